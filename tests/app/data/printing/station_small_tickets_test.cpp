// The small tickets of one station, printed through the real network transport to a test printer
// on 127.0.0.1; images are downloaded from a content host on 127.0.0.1. Decoded tickets are saved
// under bin/../small_tickets/ for reviewers (PNGs, the label test page as its TSC text).

#include <gtest/gtest.h>

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtGui/QPainter>

#include <functional>
#include <utility>
#include <vector>

#include "app/common/utils/date_time_utils.h"
#include "app/common/utils/image_utils.h"
#include "app/common/utils/utils_context.h"
#include "app/data/printing/printer_customer_util.h"
#include "app/data/printing/printer_exceptions.h"
#include "app/data/printing/station_small_tickets.h"
#include "tests/support/escpos_printout.h"
#include "tests/support/fake_printer.h"
#include "tests/support/http_test_server.h"
#include "tests/support/png_file.h"
#include "tests/support/qr_reader.h"
#include "tests/support/task_runner.h"
#include "tests/support/test_paths.h"

namespace zelmora {
namespace {

using namespace std::chrono_literals;
using namespace Qt::Literals::StringLiterals;
using zelmora_test::CannedResponse;
using zelmora_test::FakePrinter;
using zelmora_test::HttpTestServer;
using zelmora_test::runTask;

using zelmora_test::kDrawerKick;
// The shift test counts this sequence in the raw bytes and expects it once per printed receipt, so
// it has to match byte for byte what a station with beepAlert sends.
const QByteArray kBeep = QByteArray::fromHex("1b420209");
// The hex escape ends at '!', which is no hex digit, so the literal is three bytes: 0x1B, '!' and
// '?'. The label test strips them from the job first, because their 0x1B would otherwise trip its
// check for stray escape bytes.
const QByteArray kSmallTicketLabelQuery("\x1B!?", 3);

// Registers itself as the current UtilsContext for as long as it lives. The destructor sets the
// context to null and does not restore an earlier one, so two of these must not overlap. The
// context holds the object's address, so a copy would not be the registered one. Tests change the
// fields after construction, and the overrides read them at call time.
struct SmallTicketShop : UtilsContext {
  Currency shopCurrency = Currency::usd;
  QString language = u"en"_s;
  QString resources;
  SmallTicketShop() { UtilsContext::setCurrent(this); }
  ~SmallTicketShop() override { UtilsContext::setCurrent(nullptr); }
  Currency currency() const override { return shopCurrency; }
  QString languageCode() const override { return language; }
  QString resourceUrl() const override { return resources; }
};

// Stands in for HTML rendering: whatever the markup, the result is a white image of the requested
// width, 48 rows high, with a black top row. The markup is kept in call order, which lets the
// shift test check both the sequence and how often a receipt was drawn.
class TopLineRenderer : public ReceiptImageRenderer {
 public:
  QCoro::Task<std::optional<QImage>> renderHtmlToImage(QString html, printer_bridge::PaperSize,
                                                       int widthPx) override {
    htmls.push_back(html);
    QImage image(widthPx, 48, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int x = 0; x < widthPx; ++x) image.setPixelColor(x, 0, Qt::black);
    co_return image;
  }
  std::vector<QString> htmls;
};

// Encodes a PNG whose left half is black and right half white. For 160x40 the columns 0 to 79 are
// black and 80 to 159 white, so one pixel probed on either side of the middle shows that the
// picture arrived uncropped and not mirrored.
QByteArray pngBytes(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::white);
  // The painter is a temporary and is destroyed at the end of this statement, so painting has
  // finished before the image is saved below.
  QPainter(&image).fillRect(0, 0, width / 2, height, Qt::black);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

QString outputDir() {
  // mkpath also succeeds when the directory already exists, so each saving test can call this
  // without caring which one ran first.
  const QString dir = zelmora_test::binPath(u"../small_tickets");
  QDir().mkpath(dir);
  return dir;
}

// The ticket as a reviewer would read it: its text lines with its images between them.
void saveTicket(const zelmora_test::EscPosPrintout& out, const QString& name) {
  // The page height is summed before anything is drawn, so this loop and the drawing loop must
  // apply the same rule: an image marker takes its image's height, any other line takes 18. Two
  // text lines and one 48-row image give 8 + 36 + 48 = 92. Drawing starts at 4 and ends at 88,
  // which leaves 4 rows at the bottom.
  const int lineHeight = 18;
  int height = 8;
  // Pairs the n-th image marker with the n-th decoded image. A marker with no image left counts as
  // a text line, which keeps the index in range.
  std::size_t next = 0;
  for (const QString& line : out.lines)
    height += line.startsWith(u"[image"_s) && next < out.images.size() ? out.images[next++].height()
                                                                       : lineHeight;
  QImage page(576, height, QImage::Format_RGB32);
  page.fill(Qt::white);
  QPainter painter(&page);
  painter.setPen(Qt::black);
  QFont font(u"Monospace"_s);
  font.setPixelSize(14);
  painter.setFont(font);
  int y = 4;
  // The second pass walks the images again from the start; without the reset the markers would be
  // drawn as text.
  next = 0;
  for (const QString& line : out.lines) {
    if (line.startsWith(u"[image"_s) && next < out.images.size()) {
      const QImage& image = out.images[next++];
      // Centres the image on the 576-dot page: one that is 376 wide starts at x = 100.
      painter.drawImage((576 - image.width()) / 2, y, image);
      y += image.height();
    } else {
      // drawText takes the baseline, not the top of the line, so the text sits 14 pixels down in
      // its 18-pixel row.
      painter.drawText(4, y + 14, line);
      y += lineHeight;
    }
  }
  // Ends painting on the page before it is handed over to be written.
  painter.end();
  zelmora_test::writePng(page, outputDir() + u'/' + name + u".png"_s);
}

// One shop, one test printer and one content host per test case. The shop is declared first, so it
// is constructed before the other members and destroyed after them, and the context stays
// registered for their whole life. Tests adjust shop, station and fetch before they print.
struct SmallTicketRig {
  SmallTicketShop shop;
  FakePrinter printer;
  HttpTestServer content;
  TopLineRenderer renderer;
  POSPrinterDevice station;
  PrinterImageFetch fetch;

  SmallTicketRig() {
    // Scripted replies to the printer's status queries. The tests that expect printed() run with
    // these two in place.
    printer.answerStatus(1, QByteArray::fromHex("16"));
    printer.answerStatus(4, QByteArray::fromHex("12"));
    // Base for relative image addresses: "logo.png" becomes "/files/logo.png" on the content host,
    // the path the address test serves.
    shop.resources = content.baseUrl() + u"/files/"_s;
    station.id = u"st-1"_s;
    station.name = u"Counter"_s;
    station.type = ConnectionType::tcp;
    station.ip = u"127.0.0.1"_s;
    station.port = printer.port();
    station.paperSize = DevicePaperSize::mm80;
    // Both kinds are allowed by default. Tests take one away to see a ticket turned down without a
    // connection.
    station.billTypes = {BillType::customer_receipt, BillType::shift_receipt};
  }

  // Builds a new instance from the rig's present state, so fetch options have to be set before
  // this call. The result holds a pointer to the rig's renderer and must not outlive the rig.
  // Random draws through the hook are fixed at 0.0 and do not vary between runs.
  StationSmallTickets tickets() {
    StationSmallTicketsDeps deps;
    deps.printer.random = [] { return 0.0; };
    deps.printer.log = [](LogLevel, const QString&) {};
    deps.renderer = &renderer;
    deps.imageFetch = fetch;
    deps.log = [](LogLevel, const QString&) {};
    return StationSmallTickets(std::move(deps));
  }

  // Callers usually create the ticket printer as a temporary in the same expression. It lives
  // until the full expression ends, so the coroutine still has its object while it is driven here;
  // keeping the task for a later statement would lose that. An exception raised inside the task
  // comes out of this call, which the unreachable printer check depends on.
  template <class T>
  T run(QCoro::Task<T> task) {
    return runTask(std::move(task), 20000);
  }

  // Decodes what the printer has received so far, across jobs. A test that prints twice and wants
  // the second ticket alone must call clearReceived() in between.
  zelmora_test::EscPosPrintout out() const { return zelmora_test::readEscPos(printer.received()); }
};

TEST(WithdrawalVoucher, AmountInShopCurrencyAndFixedTimePattern) {
  // Both cases print the same amount, 150000. It is given in hundredths in either currency: 150000
  // / 100 = 1500, shown as $1,500.00 for usd and as 1.500, without decimals, for vnd. The date
  // pattern stays the same in both languages; the labels change.
  struct Case {
    const char* name;
    Currency currency;
    const char* language;
    const char* title;
    const char* amountLine;
    const char* timeLine;
    const char* staffLine;
    const char* reasonLine;  // the control bytes of the reason print as a blank, not a cut
  };
  const Case cases[] = {
      {"usd_en", Currency::usd, "en", "PAYMENT VOUCHER", "Amount: $1,500.00",
       "Time: 03/05/2026, 14:07:09", "Staff: Lan Nguyen", "Reason: Doi tien V0 le"},
      {"vnd_vi", Currency::vnd, "vi", "PHIEU CHI", "So tien: 1.500",
       "Thoi gian: 03/05/2026, 14:07:09", "Nguoi thuc hien: Lan Nguyen", "Ly do: Doi tien V0 le"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SmallTicketRig rig;
    rig.shop.shopCurrency = c.currency;
    rig.shop.language = QString::fromLatin1(c.language);
    // Two copies are asked for, hence two cuts and two titles below.
    rig.station.setting.numberConsecutive.shiftReceipt = 2;
    // The reason carries a raw 0x1D in front of "V0". Sent unchanged, those bytes would be the
    // ESC/POS cut command and the cut count would rise above two. The accents are dropped as well,
    // so "Đổi tiền" is expected as "Doi tien".
    const PrintExecutionResult result = rig.run(rig.tickets().printWithdrawalReceipt(
        rig.station, u"Đổi tiền\x1dV0 lẻ"_s, DateTime::local(2026, 3, 5, 14, 7, 9), u"Lan Nguyễn"_s,
        150000));
    EXPECT_EQ(result, PrintExecutionResult::printed());
    const auto out = rig.out();
    const QStringList lines = out.textLines();
    EXPECT_EQ(out.cuts, 2) << "one voucher per copy";
    EXPECT_EQ(lines.count(QString::fromLatin1(c.title)), 2) << lines.join(u'|').toStdString();
    EXPECT_TRUE(lines.contains(QString::fromLatin1(c.amountLine)))
        << lines.join(u'|').toStdString();
    EXPECT_TRUE(lines.contains(QString::fromLatin1(c.timeLine))) << lines.join(u'|').toStdString();
    EXPECT_TRUE(lines.contains(QString::fromLatin1(c.staffLine)));
    EXPECT_TRUE(lines.contains(QString::fromLatin1(c.reasonLine)))
        << lines.join(u'|').toStdString();
    // The length is given because the sequence ends in a zero byte; without it the literal would
    // stop there and two bytes would be enough to match.
    EXPECT_TRUE(rig.printer.received().contains(QByteArray("\x1b\x61\x00", 3)));
    // Bytes the decoder could not interpret end up here, so an empty value means the whole stream
    // was understood.
    EXPECT_TRUE(out.unknown.isEmpty()) << out.unknown.toHex().toStdString();
    saveTicket(out, u"withdrawal_"_s + QString::fromLatin1(c.name));
  }
}

TEST(WithdrawalVoucher, StationWithoutShiftReceiptsIsNotOpened) {
  SmallTicketRig rig;
  // The voucher belongs to the shift receipts, so a station with customer receipts alone must
  // refuse it before any connection is made.
  rig.station.billTypes = {BillType::customer_receipt};
  const PrintExecutionResult result = rig.run(rig.tickets().printWithdrawalReceipt(
      rig.station, u"x"_s, DateTimeUtils::now(), u"Lan"_s, 100));
  EXPECT_FALSE(result.success);
  EXPECT_EQ(rig.printer.connectionCount(), 0);
}

TEST(PaymentQrBill, DataUriImagePrintsTheImageNotACode) {
  SmallTicketRig rig;
  const QString uri =
      u"data:image/png;base64,"_s + QString::fromLatin1(pngBytes(160, 40).toBase64());
  // Makes sure the address really counts as embedded image data; otherwise the test would exercise
  // the download path instead.
  ASSERT_TRUE(isBase64Image(uri));
  // Image and text are both supplied, and the image wins: the payment text must not appear as a
  // generated code.
  const auto result =
      rig.run(rig.tickets().printQRCodePayment(rig.station, uri, u"payment-text"_s));
  EXPECT_EQ(result, PrintExecutionResult::printed());
  const auto out = rig.out();
  // Asserted rather than expected, because the next lines index the first image.
  ASSERT_EQ(out.images.size(), 1u);
  EXPECT_EQ(out.images[0].width(), PrinterUtils::kImageWidth);
  // The source turns from black to white at half its width, and so does the scaled print: x = 20
  // lies in the black half and x = 300 in the white half.
  EXPECT_EQ(out.images[0].pixelColor(20, 10), QColor(Qt::black));
  EXPECT_EQ(out.images[0].pixelColor(300, 10), QColor(Qt::white));
  EXPECT_TRUE(zelmora_test::readQrCodes(out.images[0]).empty()) << "no code was generated";
  EXPECT_TRUE(out.textLines().contains(u"Please scan the QR Code to pay!"_s));
  EXPECT_EQ(out.cuts, 1);
  saveTicket(out, u"qr_bill_image"_s);
}

TEST(PaymentQrBill, TextOnlyPrintsAScannableCode) {
  SmallTicketRig rig;
  rig.shop.language = u"vi"_s;
  const QString text = u"00020101021238570010A000000727012700069704220113VQRQ0001234"_s;
  const auto result = rig.run(rig.tickets().printQRCodePayment(rig.station, std::nullopt, text));
  EXPECT_EQ(result, PrintExecutionResult::printed());
  const auto out = rig.out();
  ASSERT_EQ(out.images.size(), 1u);
  EXPECT_EQ(out.images[0].width(), PrinterUtils::kQrSide);
  // Reads the code back from the printed raster, so the check covers drawing, encoding for the
  // printer and decoding, and compares the content byte for byte.
  const auto codes = zelmora_test::readQrCodes(out.images[0]);
  ASSERT_EQ(codes.size(), 1u);
  EXPECT_EQ(codes[0], text.toUtf8());
  EXPECT_TRUE(out.textLines().contains(u"Vui long quet ma QR de thanh toan!"_s));
  saveTicket(out, u"qr_bill_code"_s);
}

TEST(PaymentQrBill, NothingToShowOrNoCustomerReceiptIsSkippedUnopened) {
  SmallTicketRig rig;
  // Customer receipts are allowed here, so the skip comes from having neither image nor text. The
  // second call has a text but a station that does not take customer receipts. The connection
  // count at the end covers both.
  EXPECT_EQ(rig.run(rig.tickets().printQRCodePayment(rig.station, std::nullopt, std::nullopt)),
            PrintExecutionResult::skippedResult());
  rig.station.billTypes = {BillType::shift_receipt};
  EXPECT_EQ(rig.run(rig.tickets().printQRCodePayment(rig.station, std::nullopt, u"x"_s)),
            PrintExecutionResult::skippedResult());
  EXPECT_EQ(rig.printer.connectionCount(), 0);
}

TEST(PaymentQrBill, ImageAddressesAreLoadedFromTheirHost) {
  // A relative source is joined to the shop's resource address, while an absolute one is used as
  // it stands, even outside "/files/".
  struct Case {
    const char* name;
    bool relative;
    const char* path;
  };
  for (const Case c :
       {Case{"relative", true, "/files/logo.png"}, Case{"absolute", false, "/elsewhere/pay.png"}}) {
    SCOPED_TRACE(c.name);
    SmallTicketRig rig;
    rig.content.route("GET", c.path,
                      CannedResponse{200, pngBytes(80, 80), {{"Content-Type", "image/png"}}});
    const QString source =
        c.relative ? u"logo.png"_s : rig.content.baseUrl() + QString::fromLatin1(c.path);
    const auto result =
        rig.run(rig.tickets().printQRCodePayment(rig.station, source, std::nullopt));
    EXPECT_EQ(result, PrintExecutionResult::printed());
    // Exactly one request: the image is neither fetched twice nor looked up under another path
    // first and then here.
    EXPECT_EQ(rig.content.countOf("GET", c.path), 1);
    const auto out = rig.out();
    ASSERT_EQ(out.images.size(), 1u);
    EXPECT_EQ(out.images[0].width(), PrinterUtils::kImageWidth);
    // Square, as the source: the raster bands round the height up to whole 24-dot bands.
    EXPECT_GE(out.images[0].height(), PrinterUtils::kImageWidth);
    // Rounding up to a multiple of 24 adds between 0 and 23 rows, hence the strict upper limit.
    EXPECT_LT(out.images[0].height(), PrinterUtils::kImageWidth + 24);
    EXPECT_EQ(out.images[0].pixelColor(100, 100), QColor(Qt::black));
    EXPECT_EQ(out.images[0].pixelColor(220, 100), QColor(Qt::white));
  }
}

// A download that fails in any way, or an address that is no web address, leaves the ticket
// without its image; the rest of the ticket still prints.
TEST(PaymentQrBill, UnloadableImageLeavesTheTicketWithoutIt) {
  struct Case {
    const char* name;
    const char* source;  // "@" stands for the content host
    int maxBytes;
  };
  // Apart from the cause under test, the served responses carry a usable PNG, so a rejection can
  // be traced to that cause. The oversized one is a valid picture followed by 4000 zero bytes
  // against a limit of 2000, and the 404 has a picture as its body, so the status has to be
  // honoured.
  const Case cases[] = {
      {"times out", "@/slow.png", 5 * 1024 * 1024},
      {"over the size cap", "@/big.png", 2000},
      {"missing", "@/missing.png", 5 * 1024 * 1024},
      {"not base64, taken as an address", "data:image/png;base64,#not*base64!", 5 * 1024 * 1024},
      {"not a web address", "ftp://127.0.0.1/pay.png", 5 * 1024 * 1024},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SmallTicketRig rig;
    rig.content.route("GET", "/slow.png", CannedResponse{200, pngBytes(80, 80), {}}.after(5000));
    rig.content.route("GET", "/big.png",
                      CannedResponse{200, pngBytes(80, 80) + QByteArray(4000, '\0'), {}});
    rig.content.route("GET", "/missing.png", CannedResponse{404, pngBytes(80, 80), {}});
    // Far shorter than the delay on the slow route. Both options must be set before tickets()
    // hands the fetch settings over.
    rig.fetch.options.timeout = 300ms;
    rig.fetch.options.maxBytes = c.maxBytes;
    QString source = QString::fromLatin1(c.source);
    if (source.startsWith(u'@')) source.replace(0, 1, rig.content.baseUrl());
    // None of the sources may pass as embedded data, not even the malformed data address, so they
    // are all handled as addresses to load.
    EXPECT_FALSE(isBase64Image(source));
    // A text is passed too, which would print as a code if no image had been given. A failed image
    // must not fall back to it.
    const auto result = rig.run(rig.tickets().printQRCodePayment(rig.station, source, u"t"_s));
    EXPECT_EQ(result, PrintExecutionResult::printed());
    const auto out = rig.out();
    EXPECT_TRUE(out.images.empty()) << "no QR code stands in for the image";
    EXPECT_TRUE(out.textLines().contains(u"Please scan the QR Code to pay!"_s));
    EXPECT_EQ(out.cuts, 1);
  }
}

// Pins the limits used when nobody sets any: ten seconds and 5 * 1024 * 1024 = 5242880 bytes.
TEST(PrinterImageFetch, DefaultsBoundTheDownload) {
  const PrinterImageFetch fetch;
  EXPECT_EQ(fetch.options.timeout, 10s);
  EXPECT_EQ(fetch.options.maxBytes, 5 * 1024 * 1024);
}

TEST(CardReceipts, MerchantCopyFirstThenCustomerCopy) {
  SmallTicketRig rig;
  CustomerReceiptImageRes receipt;
  receipt.html = u"<p>card</p>"_s;
  // One receipt gives two tickets, each with its own image and cut; a declined payment below gives
  // the merchant's alone.
  EXPECT_EQ(rig.run(rig.tickets().printCreditBill(rig.station, receipt)),
            PrintExecutionResult::printed());
  auto out = rig.out();
  EXPECT_EQ(out.images.size(), 2u);
  EXPECT_EQ(out.cuts, 2);
  const QStringList lines = out.textLines();
  const auto merchant = lines.indexOf(u"MERCHANT COPY"_s);
  const auto customer = lines.indexOf(u"CUSTOMER COPY"_s);
  // indexOf returns -1 for a missing line. With the merchant line known to be present, the
  // comparison after it also proves that the customer line exists.
  ASSERT_GE(merchant, 0) << lines.join(u'|').toStdString();
  EXPECT_GT(customer, merchant);
  saveTicket(out, u"card_receipt"_s);

  // The printout is decoded from everything received, so the approved tickets must be dropped
  // before the declined one is counted.
  rig.printer.clearReceived();
  EXPECT_EQ(rig.run(rig.tickets().printCreditBillDecline(rig.station, receipt)),
            PrintExecutionResult::printed());
  out = rig.out();
  EXPECT_EQ(out.images.size(), 1u);
  EXPECT_EQ(out.textLines().filter(u"COPY"_s), QStringList{u"MERCHANT COPY"_s});
}

TEST(CardReceipts, UndrawableReceiptFailsAndNoCustomerReceiptSkips) {
  // A renderer that yields no image, to show that the print then reports failure instead of
  // sending a ticket without its receipt.
  struct NoImage : ReceiptImageRenderer {
    QCoro::Task<std::optional<QImage>> renderHtmlToImage(QString, printer_bridge::PaperSize,
                                                         int) override {
      co_return std::nullopt;
    }
  } none;
  SmallTicketRig rig;
  CustomerReceiptImageRes receipt;
  receipt.html = u"<p>card</p>"_s;
  StationSmallTicketsDeps deps;
  deps.printer.log = [](LogLevel, const QString&) {};
  deps.renderer = &none;
  deps.log = [](LogLevel, const QString&) {};
  EXPECT_EQ(rig.run(StationSmallTickets(deps).printCreditBill(rig.station, receipt)),
            PrintExecutionResult::failedResult());
  // The failed attempt may or may not have opened a connection; the test leaves that open and
  // requires just that the skipped print adds none.
  const int opened = rig.printer.connectionCount();
  rig.station.billTypes = {BillType::shift_receipt};
  EXPECT_EQ(rig.run(rig.tickets().printCreditBill(rig.station, receipt)),
            PrintExecutionResult::skippedResult());
  EXPECT_EQ(rig.printer.connectionCount(), opened);
}

TEST(CashDrawer, KickByConnection) {
  // The drawer is kicked over a direct connection; a relayed station is skipped without touching
  // the network. An unreachable printer is reported here as a failed result, whereas the ticket
  // prints further down raise an exception for it.
  struct Case {
    const char* name;
    ConnectionType type;
    bool reachable;
    PrintExecutionResult expected;
    int kicks;
  };
  const Case cases[] = {
      {"tcp", ConnectionType::tcp, true, PrintExecutionResult::printed(), 1},
      {"relayed", ConnectionType::pos_proxy, true, PrintExecutionResult::skippedResult(), 0},
      {"unreachable", ConnectionType::tcp, false, PrintExecutionResult::failedResult(), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SmallTicketRig rig;
    rig.station.type = c.type;
    // The relayed station has its remote id filled in and is skipped all the same.
    rig.station.remotePrinterId = u"remote-1"_s;
    if (!c.reachable) rig.station.port = zelmora_test::unusedLoopbackPort();
    EXPECT_EQ(rig.run(rig.tickets().openDrawer(rig.station)), c.expected);
    EXPECT_EQ(rig.printer.received().count(kDrawerKick), c.kicks);
    if (c.type == ConnectionType::pos_proxy) EXPECT_EQ(rig.printer.connectionCount(), 0);
  }
}

TEST(ShiftReport, EveryReceiptPerCopyWithTheStationsBeep) {
  SmallTicketRig rig;
  rig.station.setting.numberConsecutive.shiftReceipt = 2;
  rig.station.setting.beepAlert = true;
  CustomerReceiptImageRes total, product;
  total.html = u"<p>total</p>"_s;
  product.html = u"<p>product</p>"_s;
  // Copies are the outer loop: two copies of two receipts print as total, product, total, product.
  // That makes four images, four cuts and four beeps, and the renderer is asked again for the
  // second copy.
  EXPECT_EQ(rig.run(rig.tickets().printShift(rig.station, {total, product})),
            PrintExecutionResult::printed());
  const auto out = rig.out();
  EXPECT_EQ(out.images.size(), 4u);
  EXPECT_EQ(out.cuts, 4);
  EXPECT_EQ(rig.printer.received().count(kBeep), 4);
  const std::vector<QString> expected{total.html.value(), product.html.value(), total.html.value(),
                                      product.html.value()};
  EXPECT_EQ(rig.renderer.htmls, expected);
  saveTicket(out, u"shift_report"_s);

  rig.station.billTypes = {BillType::customer_receipt};
  EXPECT_EQ(rig.run(rig.tickets().printShift(rig.station, {total})),
            PrintExecutionResult::skippedResult());
  // Still one after both calls: the four receipts shared a single connection, and the skipped
  // report opened none.
  EXPECT_EQ(rig.printer.connectionCount(), 1);
}

TEST(StationTestPage, ReceiptStationNamesItselfAndItsAddress) {
  // The title uses the model name if there is one, then the station name, and "..." when both are
  // missing.
  struct Case {
    const char* name;
    std::optional<QString> modelName;
    std::optional<QString> stationName;
    ConnectionType type;
    const char* title;
    bool ip;
  };
  const Case cases[] = {
      {"model", u"TM-80"_s, u"Counter"_s, ConnectionType::tcp, "Test Print for TM-80", true},
      {"name", std::nullopt, u"Counter"_s, ConnectionType::tcp, "Test Print for Counter", true},
      {"neither", std::nullopt, std::nullopt, ConnectionType::tcp, "Test Print for ...", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SmallTicketRig rig;
    rig.station.modelName = c.modelName;
    rig.station.name = c.stationName;
    EXPECT_EQ(rig.run(rig.tickets().printTest(rig.station)), PrintExecutionResult::printed());
    const auto out = rig.out();
    const QStringList lines = out.textLines();
    ASSERT_GE(lines.size(), 3) << lines.join(u'|').toStdString();
    EXPECT_EQ(lines[0], QString::fromLatin1(c.title));
    EXPECT_EQ(lines.contains(u"IP: 127.0.0.1"_s), c.ip);
    EXPECT_EQ(out.cuts, 1);
    // One saved page is enough, so the model case alone writes the file.
    if (c.modelName) saveTicket(out, u"test_page"_s);
  }
  // Not a network station: no address line.
  POSPrinterDevice usb;
  // The address is filled in on purpose of the check: its absence from the label then follows from
  // the connection type and not from an empty field.
  usb.type = ConnectionType::usb;
  usb.ip = u"10.0.0.9"_s;
  usb.name = u"Spooled"_s;
  EXPECT_EQ(PrinterTestLabelUtil::testLabel(usb, DPI::dpi200, 30, 50).contains("IP:"), false);
}

TEST(StationTestPage, LabelStationGetsOneTscBufferAtItsResolution) {
  SmallTicketRig rig;
  rig.printer.answerLabelStatus(0x00);
  rig.station.mode = DevicePrinterMode::label;
  // The quotes test escaping. A bare quote would end the TSC string early, so each is expected as
  // \["], and the accent is dropped: "Nhãn" becomes "Nhan".
  rig.station.modelName = u"Nhãn \"XP\""_s;
  rig.station.setting.dpi = DPI::dpi300;
  rig.station.setting.paperWidth = 40;
  rig.station.setting.paperHeight = 25;
  EXPECT_EQ(rig.run(rig.tickets().printTest(rig.station)), PrintExecutionResult::printed());
  QByteArray job = rig.printer.receivedOn(0);
  ASSERT_TRUE(job.startsWith(kSmallTicketLabelQuery));
  // The transport asks the label printer's status before and after the job, in its language.
  job.replace(kSmallTicketLabelQuery, QByteArray());
  EXPECT_FALSE(job.contains('\x1B')) << "no ESC/POS byte reached the label printer";
  EXPECT_FALSE(job.contains('\x1D'));
  // Splitting at the line feed would leave a carriage return on the line if one is sent, so the
  // lines are matched by how they start.
  const QList<QByteArray> lines = job.split('\n');
  ASSERT_GE(lines.size(), 9);
  EXPECT_TRUE(lines[0].startsWith("INITIALPRINTER"));
  EXPECT_TRUE(lines[1].startsWith("SIZE 40.0 mm,25.0 mm")) << lines[1].toStdString();
  // The three text rows share the left margin of 24 dots and lie 48 dots apart: 24, 72 and 120.
  EXPECT_TRUE(job.contains("TEXT 24,24,")) << job.toStdString();
  EXPECT_TRUE(job.contains("Test Print for Nhan \\[\"]XP\\[\"]")) << job.toStdString();
  EXPECT_TRUE(job.contains("TEXT 24,72,")) << "the address line";
  EXPECT_TRUE(job.contains("TEXT 24,120,")) << "the date line";
  EXPECT_TRUE(job.contains("PRINT"));
  EXPECT_FALSE(job.contains("CUT"));
  QFile file(outputDir() + u"/test_label.tsc.txt"_s);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(job);
}

// A connector that records what the access request did with the spooler queue.
class RecordingUsbConnector : public printer_bridge::PrinterConnector {
 public:
  // The counters live outside the connector because the connector is created by a factory and
  // owned by the code under test. The test reads them after the call, so they must outlive the
  // connector, which holds a reference.
  struct Calls {
    int connects = 0;
    int disconnects = 0;
    int sends = 0;
    QString queue;
  };
  RecordingUsbConnector(Calls& calls, bool grant) : calls_(calls), grant_(grant) {}
  QCoro::Task<bool> connect(printer_bridge::DeviceConnectorPtr device) override {
    ++calls_.connects;
    // The cast gives null for another kind of device. The queue name then stays unset and the
    // test's comparison with the expected queue fails.
    const auto usb =
        std::dynamic_pointer_cast<const printer_bridge::USBPrinterDeviceConnector>(device);
    if (usb) calls_.queue = usb->printerName();
    co_return grant_;
  }
  QCoro::Task<bool> send(QByteArray, printer_bridge::DeviceConnectorPtr) override {
    ++calls_.sends;
    co_return true;
  }
  QCoro::Task<bool> disconnect(std::optional<int>, printer_bridge::DeviceConnectorPtr) override {
    ++calls_.disconnects;
    co_return true;
  }
  QCoro::Task<printer_bridge::PrinterStatus> checkStatus(std::chrono::milliseconds) override {
    co_return printer_bridge::PrinterStatus::unknown;
  }

 private:
  Calls& calls_;
  bool grant_;
};

// A printer that takes part of a job fails the print; one that cannot be reached goes to the
// dispatcher as its connection failure.
TEST(SmallTicketFailures, LostJobFailsAndUnreachablePrinterRaises) {
  using Op = std::function<QCoro::Task<PrintExecutionResult>(StationSmallTickets&,
                                                             const POSPrinterDevice&)>;
  CustomerReceiptImageRes receipt;
  receipt.html = u"<p>card</p>"_s;
  // Each entry starts one kind of ticket, so that all of them go through the same two failures.
  // The card entry captures the receipt by reference, which is valid because the receipt is
  // declared before the list.
  const std::vector<std::pair<const char*, Op>> ops = {
      {"withdrawal",
       [](StationSmallTickets& t, const POSPrinterDevice& s) {
         return t.printWithdrawalReceipt(s, u"r"_s, DateTimeUtils::now(), u"Lan"_s, 100);
       }},
      {"qr bill",
       [](StationSmallTickets& t, const POSPrinterDevice& s) {
         return t.printQRCodePayment(s, std::nullopt, u"pay me"_s);
       }},
      {"card receipt",
       [&receipt](StationSmallTickets& t, const POSPrinterDevice& s) {
         return t.printCreditBill(s, receipt);
       }},
      {"test page",
       [](StationSmallTickets& t, const POSPrinterDevice& s) { return t.printTest(s); }},
  };
  for (const auto& [name, op] : ops) {
    SCOPED_TRACE(name);
    SmallTicketRig rig;
    rig.printer.hangUpAfter(30);
    // Named, not a temporary: the operations take a non-const reference, and the same instance is
    // used for both failures.
    StationSmallTickets tickets = rig.tickets();
    EXPECT_EQ(rig.run(op(tickets, rig.station)), PrintExecutionResult::failedResult());

    // The operation gets the station by reference at each call, so the second run picks up the new
    // port, where nothing listens.
    rig.station.port = zelmora_test::unusedLoopbackPort();
    EXPECT_THROW(rig.run(op(tickets, rig.station)), PrinterConnectionException);
  }
}

TEST(UsbAccess, ChecksInOrderThenOpensAndClosesTheQueue) {
  // The connection type, queue name and both ids must be in order before the queue is opened, so a
  // case lacking one expects zero connects. A refusal by the spooler comes later: the connect is
  // counted, yet the answer is false.
  struct Case {
    const char* name;
    ConnectionType type;
    std::optional<QString> connectionName;
    std::optional<QString> vendorId;
    std::optional<QString> productId;
    bool grant;
    bool expected;
    int connects;
  };
  const Case cases[] = {
      {"granted", ConnectionType::usb, u"Kitchen_USB"_s, u"0x0416"_s, u"0x5011"_s, true, true, 1},
      {"refused by the spooler", ConnectionType::usb, u"Kitchen_USB"_s, u"0x0416"_s, u"0x5011"_s,
       false, false, 1},
      {"not usb", ConnectionType::tcp, u"Kitchen_USB"_s, u"0x0416"_s, u"0x5011"_s, true, false, 0},
      {"no queue name", ConnectionType::usb, u""_s, u"0x0416"_s, u"0x5011"_s, true, false, 0},
      {"no vendor id", ConnectionType::usb, u"Kitchen_USB"_s, std::nullopt, u"0x5011"_s, true,
       false, 0},
      {"no product id", ConnectionType::usb, u"Kitchen_USB"_s, u"0x0416"_s, std::nullopt, true,
       false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingUsbConnector::Calls calls;
    StationSmallTicketsDeps deps;
    deps.printer.loadProfile = []() -> QCoro::Task<printer_bridge::CapabilityProfile> {
      co_return printer_bridge::CapabilityProfile();
    };
    const bool grant = c.grant;
    // Two steps: the outer function gets the device kind and returns a factory, and the factory
    // makes the connector. Both refer to the counters, which are declared before deps and so
    // outlive it.
    deps.printer.connectors = [&calls, grant](printer_bridge::DeviceKind kind) {
      EXPECT_EQ(kind, printer_bridge::DeviceKind::usb);
      return printer_bridge::PrinterManager::ConnectorFactory(
          [&calls, grant] { return std::make_unique<RecordingUsbConnector>(calls, grant); });
    };
    deps.log = [](LogLevel, const QString&) {};
    POSPrinterDevice station;
    station.name = u"Kitchen"_s;
    station.type = c.type;
    station.connectionName = c.connectionName;
    station.vendorId = c.vendorId;
    station.productId = c.productId;
    EXPECT_EQ(runTask(StationSmallTickets(deps).requestPermission(station)), c.expected);
    EXPECT_EQ(calls.connects, c.connects);
    // The close follows a granted open. A refused one has nothing to close, so it expects no
    // disconnect even though it counts one connect.
    EXPECT_EQ(calls.disconnects, c.expected ? 1 : 0) << "an opened queue is closed again";
    EXPECT_EQ(calls.sends, 0) << "nothing is printed";
    if (c.connects) EXPECT_EQ(calls.queue, u"Kitchen_USB"_s);
  }
}

}  // namespace
}  // namespace zelmora
