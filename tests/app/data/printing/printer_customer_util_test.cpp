// Finished receipts printed through a real station session to a test printer on 127.0.0.1,
// with the renderer replaced: what reaches the paper, in order, and what does not.

#include <gtest/gtest.h>

#include <vector>

#include "app/data/printing/printer_customer_util.h"
#include "app/data/printing/station_printer.h"
#include "app/data/printing/station_session.h"
#include "tests/support/escpos_printout.h"
#include "tests/support/fake_printer.h"
#include "tests/support/task_runner.h"

namespace zelmora {
namespace {

using namespace std::chrono_literals;
using namespace Qt::Literals::StringLiterals;
using zelmora_test::FakePrinter;

// Draws one black line across the middle of a 120-dot page, or gives no image when told to fail.
// The HTML and width are recorded before that choice, so a failed render can be seen to have been
// asked for.
class FakeRenderer : public ReceiptImageRenderer {
 public:
  explicit FakeRenderer(bool succeeds = true) : succeeds_(succeeds) {}
  QCoro::Task<std::optional<QImage>> renderHtmlToImage(QString html, printer_bridge::PaperSize,
                                                       int widthPx) override {
    htmls.push_back(html);
    widths.push_back(widthPx);
    if (!succeeds_) co_return std::nullopt;
    QImage image(widthPx, 120, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int x = 0; x < widthPx; ++x) image.setPixelColor(x, 60, Qt::black);
    co_return image;
  }
  std::vector<QString> htmls;
  std::vector<int> widths;

 private:
  bool succeeds_;
};

struct Printed {
  QByteArray bytes;  // what the body sent, after the station's set-up
  zelmora_test::EscPosPrintout out;
};

// Runs the body inside one print job of a fresh station and returns what the printer received from
// it, raw and decoded. The job sends a marker before the body, so the station's own set-up can be
// cut off and checks such as "no beep" apply only to what follows.
Printed printOn(DevicePaperSize paper, const std::function<QCoro::Task<>(StationSession&)>& body) {
  FakePrinter printer;
  printer.answerStatus(1, QByteArray::fromHex("16"));
  printer.answerStatus(4, QByteArray::fromHex("12"));
  POSPrinterDevice s;
  s.id = u"st-bill"_s;
  s.name = u"Bill"_s;
  s.type = ConnectionType::tcp;
  s.ip = u"127.0.0.1"_s;
  s.port = printer.port();
  s.paperSize = paper;
  s.deviceType = POSDeviceType::thermal;
  StationPrinterDeps deps;
  // A fixed random value and a silent log keep runs repeatable.
  deps.random = [] { return 0.0; };
  deps.log = [](LogLevel, const QString&) {};
  deps.networkTimeout = 5000ms;
  StationPrinter station(std::move(s), std::move(deps));
  const QByteArray marker = "<<body>>";
  // The lambdas capture by reference, which holds because the job has finished before printOn goes
  // on to read the bytes.
  zelmora_test::runTask(station.print([&](StationSession& session) -> QCoro::Task<> {
    co_await session.send(marker);
    co_await body(session);
  }),
                        15000);
  const QByteArray all = printer.receivedOn(0);
  const QByteArray sent = all.mid(all.indexOf(marker) + marker.size());
  return {sent, zelmora_test::readEscPos(sent)};
}

const QByteArray kBeep = QByteArray::fromHex("1b420209");  // ESC B: two beeps
const QByteArray kCut = QByteArray::fromHex("1d5630");

TEST(PrinterCustomerUtil, HtmlPrintsAsAnImageAtTheStationsWidth) {
  struct WidthCase {
    DevicePaperSize paper;
    int dots;
  };
  // The renderer must be asked for the paper's width in dots, 384 for 58 mm and 576 for 80 mm, and
  // the image must reach the printer at that width, not scaled on the way.
  for (const WidthCase c :
       {WidthCase{DevicePaperSize::mm58, 384}, WidthCase{DevicePaperSize::mm80, 576}}) {
    FakeRenderer renderer;
    bool answer = false;
    const Printed p = printOn(c.paper, [&](StationSession& s) -> QCoro::Task<> {
      answer = co_await PrinterCustomerUtil::printCustomerByImg(s, true, u"<p>bill</p>"_s, "S58",
                                                                "S80", renderer);
    });
    EXPECT_TRUE(answer);
    ASSERT_EQ(renderer.widths, std::vector<int>{c.dots});
    ASSERT_EQ(p.out.images.size(), 1u);
    EXPECT_EQ(p.out.images[0].width(), c.dots);
    // The ready-made bytes for both papers are passed along too, and must stay unsent when there
    // is HTML.
    EXPECT_FALSE(p.bytes.contains("S58") || p.bytes.contains("S80"));
    // Content, beep, five feeds and the cut, in that order.
    const qsizetype beep = p.bytes.indexOf(kBeep);
    // indexOf gives -1 when there is no beep, which would otherwise pass the order check below.
    ASSERT_GE(beep, 0);
    // The five feeds must come directly before the cut, though bytes may follow it.
    EXPECT_TRUE(p.bytes.endsWith(QByteArray(5, '\n') + kCut) ||
                p.bytes.contains(QByteArray(5, '\n') + kCut));
    EXPECT_LT(beep, p.bytes.indexOf(kCut));
    EXPECT_EQ(p.out.cuts, 1);
  }
}

// Missing and empty HTML are treated alike: the renderer is not called, and the station's paper
// decides which of the two byte strings is sent.
TEST(PrinterCustomerUtil, BytesForThePaperWhenThereIsNoHtml) {
  for (const std::optional<QString>& html :
       {std::optional<QString>(), std::optional<QString>(u""_s)}) {
    FakeRenderer renderer;
    const Printed p = printOn(DevicePaperSize::mm58, [&](StationSession& s) -> QCoro::Task<> {
      EXPECT_TRUE(co_await PrinterCustomerUtil::printCustomerByImg(s, false, html, "S58-BYTES",
                                                                   "S80-BYTES", renderer));
    });
    EXPECT_TRUE(renderer.widths.empty());
    EXPECT_TRUE(p.bytes.contains("S58-BYTES"));
    EXPECT_FALSE(p.bytes.contains("S80-BYTES"));
    EXPECT_FALSE(p.bytes.contains(kBeep));  // beepAlert off
    EXPECT_EQ(p.out.cuts, 1);
  }
}

TEST(PrinterCustomerUtil, FailedRenderSendsOnlyTheStyleCommands) {
  FakeRenderer failing(false);
  // Both start as true, so a false afterwards can only have come from the calls.
  bool customer = true, transaction = true;
  const Printed p = printOn(DevicePaperSize::mm80, [&](StationSession& s) -> QCoro::Task<> {
    customer = co_await PrinterCustomerUtil::printCustomerByImg(s, true, u"<p>x</p>"_s, "S58",
                                                                "S80", failing);
    transaction = co_await PrinterCustomerUtil::printTransactionByImg(s, u"<p>x</p>"_s, "S58",
                                                                      "S80", true, failing);
  });
  EXPECT_FALSE(customer);
  EXPECT_FALSE(transaction);
  EXPECT_TRUE(p.out.images.empty());
  // A failed render leaves no beep, cut or text on the paper, and it does not fall back to the
  // ready-made bytes either.
  EXPECT_EQ(p.out.cuts, 0);
  EXPECT_FALSE(p.bytes.contains(kBeep));
  EXPECT_TRUE(p.out.textLines().isEmpty());
  EXPECT_FALSE(p.bytes.contains("S80"));
}

// The merchant flag only picks the label, which must be the last text on the paper. The job is
// otherwise the same for both copies: one image, one cut and no beep.
TEST(PrinterCustomerUtil, TransactionCopyLabelAndNoBeep) {
  struct CopyCase {
    bool isMerchant;
    QString label;
  };
  for (const CopyCase& c :
       {CopyCase{true, u"MERCHANT COPY"_s}, CopyCase{false, u"CUSTOMER COPY"_s}}) {
    FakeRenderer renderer;
    const Printed p = printOn(DevicePaperSize::mm80, [&](StationSession& s) -> QCoro::Task<> {
      EXPECT_TRUE(co_await PrinterCustomerUtil::printTransactionByImg(s, u"<p>card</p>"_s, {}, {},
                                                                      c.isMerchant, renderer));
    });
    ASSERT_EQ(p.out.images.size(), 1u);
    // With no text at all the index is -1 and value() gives an empty string, so the check fails
    // instead of reading out of range.
    EXPECT_EQ(p.out.textLines().value(p.out.textLines().size() - 1).trimmed(), c.label);
    EXPECT_FALSE(p.bytes.contains(kBeep));
    EXPECT_EQ(p.out.cuts, 1);
    // Counted after the marker, so a reset in the station's set-up cannot satisfy this.
    EXPECT_GE(p.out.resets, 1);
  }
}

}  // namespace
}  // namespace zelmora
