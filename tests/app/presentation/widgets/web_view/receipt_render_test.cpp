// Receipts drawn by the real browser off screen: the sample café's customer receipt at both
// print widths, through a station session to a test printer on 127.0.0.1, and the preview.
// The images land under bin/receipt_render/ for reviewers.

#include <gtest/gtest.h>

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QRawFont>
#include <QtGui/QWindow>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <functional>
#include <map>
#include <utility>

#include "app/common/di/app_handler.h"
#include "app/data/app_config/app_config.h"
#include "app/data/datasources/local/shared_preferences.h"
#include "app/data/printing/html_receipt_renderer.h"
#include "app/data/printing/printer_customer_util.h"
#include "app/data/printing/receipt_payload_mapper.h"
#include "app/data/printing/station_order_printing.h"
#include "app/data/printing/station_printer.h"
#include "app/data/printing/station_session.h"
#include "app/presentation/widgets/receipt_renderer/html_receipt_renderer_widget.h"
#include "tests/support/cafe_receipt.h"
#include "tests/support/escpos_printout.h"
#include "tests/support/fake_printer.h"
#include "tests/support/png_file.h"
#include "tests/support/task_runner.h"
#include "tests/support/test_paths.h"

namespace zelmora {
namespace {

using namespace std::chrono_literals;
using namespace Qt::Literals::StringLiterals;
using zelmora_test::FakePrinter;
using zelmora_test::runTask;

// The template's logo and QR hosts are not looked up: the browser's own resolver would ask a
// public name server. Loopback still resolves, for the web-page host's tests in this process.
[[maybe_unused]] const bool kLoopbackOnly = [] {
  QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
  flags += " --host-resolver-rules=\"MAP * ~NOTFOUND, EXCLUDE 127.0.0.1, EXCLUDE localhost\"";
  qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
  return true;
}();

const QString kOut = zelmora_test::binPath(u"receipt_render");

QString cafeReceipt(QStringList* names = nullptr) {
  return zelmora_test::cafeReceiptHtml(zelmora_test::sourceDir(), names);
}

class ReceiptRenderTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    QDir().mkpath(kOut);
    window_ = new QWidget;
    window_->resize(1280, 800);
    renderer_ = new HtmlReceiptRendererWidget(window_);
  }
  static void TearDownTestSuite() {
    delete window_;
    window_ = nullptr;
    renderer_ = nullptr;
  }
  static QWidget* window_;
  static HtmlReceiptRendererWidget* renderer_;
};
QWidget* ReceiptRenderTest::window_ = nullptr;
HtmlReceiptRendererWidget* ReceiptRenderTest::renderer_ = nullptr;

// The renderer's web view lives in a window of its own that is never shown: no other window
// shows (a top-level view marked not to show on screen is mapped anyway on X11), the main window
// keeps its plain surface rather than being composited through OpenGL for a view nobody sees,
// and a receipt draws whether the main window is shown, minimised or hidden.
TEST(ReceiptRendererWindow, NoWindowButTheMainOneIsVisible) {
  QWidget window;
  window.resize(1280, 800);
  auto* renderer = new HtmlReceiptRendererWidget(&window);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  ASSERT_NE(renderer->view(), nullptr);
  EXPECT_NE(renderer->view()->window(), &window);
  EXPECT_FALSE(renderer->view()->isVisible());
  const QString html = cafeReceipt();
  ASSERT_FALSE(html.isEmpty());
  const std::pair<const char*, std::function<void()>> states[] = {
      {"shown", [&] { window.showNormal(); }},
      {"minimised", [&] { window.showMinimized(); }},
      {"hidden", [&] { window.hide(); }},
  };
  for (const auto& [state, enter] : states) {
    enter();
    const auto image = runTask(
        HtmlReceiptRenderer::renderHtmlToImage(html, printer_bridge::PaperSize::mm80, 576), 60000);
    ASSERT_TRUE(image.has_value()) << state;
    EXPECT_EQ(image->width(), 576) << state;
    EXPECT_TRUE(HtmlReceiptRenderer::hasNonWhitePixels(*image)) << state;
    EXPECT_EQ(window.windowHandle()->surfaceType(), QSurface::RasterSurface) << state;
    QStringList visible;
    for (QWidget* top : QApplication::topLevelWidgets())
      if (top != &window && top->isVisible()) visible << top->objectName();
    EXPECT_EQ(visible, QStringList()) << state;
  }
}

TEST_F(ReceiptRenderTest, CafeReceiptAtBothWidthsIsTrimmedAndCoversVietnamese) {
  ASSERT_FALSE(HtmlReceiptRendererWidget::captureLibrary().isEmpty())
      << "the capture library is not built in: run scripts/setup, then configure again";
  QStringList names;
  const QString html = cafeReceipt(&names);
  ASSERT_FALSE(html.isEmpty());
  for (const int width : {576, 384}) {
    const auto image = runTask(
        HtmlReceiptRenderer::renderHtmlToImage(
            html, width == 384 ? printer_bridge::PaperSize::mm58 : printer_bridge::PaperSize::mm80,
            width),
        60000);
    ASSERT_TRUE(image.has_value()) << width;
    EXPECT_EQ(image->width(), width);
    EXPECT_GT(image->height(), 40 * 20) << "forty lines";
    EXPECT_TRUE(HtmlReceiptRenderer::hasNonWhitePixels(*image));
    // Trimmed: the last 32 rows below the content are paper, the row above them is not all.
    EXPECT_EQ(HtmlReceiptRenderer::trimBottomWhiteSpace(*image).height(), image->height());
    image->save(kOut + u"/cafe_receipt_"_s + QString::number(width) + u".png"_s);
  }
  // Every letter of the menu's names has a glyph in a font the page resolves to.
  const QStringList families = HtmlReceiptRendererWidget::pageFontFamilies();
  QString missing;
  for (const QString& name : names) {
    for (const QChar c : name) {
      if (!c.isLetter()) continue;
      bool covered = false;
      for (const QString& family : families) {
        QFont font(family);
        if (QRawFont::fromFont(font).supportsCharacter(c)) {
          covered = true;
          break;
        }
      }
      if (!covered && !missing.contains(c)) missing += c;
    }
  }
  EXPECT_TRUE(missing.isEmpty()) << missing.toStdString() << " in "
                                 << families.join(u", "_s).toStdString();
}

// A receipt put into the kept page draws the same pixels as the page loaded afresh.
TEST_F(ReceiptRenderTest, KeptPageDrawsWhatAFreshLoadDraws) {
  auto* fresh = new HtmlReceiptRendererWidget(window_);
  const QString html = cafeReceipt();
  std::vector<QImage> images;
  for (int i = 0; i < 3; ++i) {
    const auto image = runTask(
        HtmlReceiptRenderer::renderHtmlToImage(html, printer_bridge::PaperSize::mm80, 576), 60000);
    ASSERT_TRUE(image.has_value()) << i;
    images.push_back(image->convertToFormat(QImage::Format_RGB32));
  }
  delete fresh;
  HtmlReceiptRenderer::registerView(&renderer_->capture());
  EXPECT_EQ(images[1], images[0]);
  EXPECT_EQ(images[2], images[0]);
}

// A logo host on 127.0.0.1, cold at first: its first answer comes `firstDelayMs` late, later
// ones at once; uncached and open to every origin.
class ColdImageHost {
 public:
  explicit ColdImageHost(int firstDelayMs) {
    QImage logo(200, 60, QImage::Format_RGB32);
    logo.fill(Qt::black);
    QBuffer buffer(&png_);
    buffer.open(QIODevice::WriteOnly);
    logo.save(&buffer, "PNG");
    server_.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this, firstDelayMs] {
      while (QTcpSocket* socket = server_.nextPendingConnection()) {
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QTimer::singleShot(answered_++ == 0 ? firstDelayMs : 0, socket, [this, socket] {
          socket->write(
              "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\n"
              "Access-Control-Allow-Origin: *\r\nCache-Control: no-store\r\n"
              "Connection: close\r\nContent-Length: " +
              QByteArray::number(png_.size()) + "\r\n\r\n" + png_);
          socket->disconnectFromHost();
        });
      }
    });
  }
  QString url() const {
    return u"http://127.0.0.1:"_s + QString::number(server_.serverPort()) + u"/logo.png"_s;
  }

 private:
  QTcpServer server_;
  QByteArray png_;
  int answered_ = 0;
};

// Rows holding a run of at least `run` dark dots: the logo's, never a line of text.
int solidRows(const QImage& image, int run = 150) {
  int rows = 0;
  for (int y = 0; y < image.height(); ++y) {
    int longest = 0;
    for (int x = 0, now = 0; x < image.width(); ++x) {
      now = qGray(image.pixel(x, y)) < 64 ? now + 1 : 0;
      longest = std::max(longest, now);
    }
    if (longest >= run) ++rows;
  }
  return rows;
}

// The first receipt after start is drawn whole even when its page loads slower than the
// renderer's safety timer: a logo that comes late is in it, as in every later receipt.
TEST_F(ReceiptRenderTest, FirstReceiptWaitsForALateLogoAsLaterOnesDo) {
  ColdImageHost host(2500);
  auto* fresh = new HtmlReceiptRendererWidget(window_, {.safetyMs = 300});
  const QString html =
      u"<p style=\"text-align: center;\">Zel Café</p><div style=\"text-align: "
      "center;\"><img src=\""_s +
      host.url() + u"\" alt=\"Zel Café\"/></div><p>Tổng cộng 70.000 đ</p>"_s;
  std::vector<QImage> images;
  for (int i = 0; i < 2; ++i) {
    const auto image = runTask(
        HtmlReceiptRenderer::renderHtmlToImage(html, printer_bridge::PaperSize::mm80, 576), 60000);
    ASSERT_TRUE(image.has_value()) << i;
    images.push_back(image->convertToFormat(QImage::Format_RGB32));
  }
  delete fresh;
  HtmlReceiptRenderer::registerView(&renderer_->capture());
  // The 60 rows of the logo, give or take a smoothed edge.
  EXPECT_GE(solidRows(images[0]), 58) << "the logo in the first receipt";
  EXPECT_GE(solidRows(images[1]), 58) << "the logo in a later receipt";
  EXPECT_EQ(images[0].size(), images[1].size());
  EXPECT_TRUE(images[0] == images[1]);
}

// The bills the customer receipt assembly binds for the sample café's order in both shops (the
// golden files the data tests compare against), with the VND shop's payment code put back.
TEST_F(ReceiptRenderTest, SampleCafeBillsOfBothShopsAtBothWidths) {
  const QString golden =
      zelmora_test::sourcePath(u"tests/app/data/repositories/fixtures/customer_receipt/");
  const std::optional<QString> code = ReceiptPayloadMapper::generateQrLink(
      u"https://img.vietqr.io/image/vcb-0123456789-compact2.png?amount=[AMOUNT]"_s, 15000,
      u"1042"_s);
  ASSERT_TRUE(code && code->startsWith(u"data:image/png;base64,"_s));
  std::map<QString, int> heights;
  for (const QString& shop : {u"shop-hcm"_s, u"shop-sf"_s}) {
    QFile file(golden + shop + u".golden.html"_s);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    QString html = QString::fromUtf8(file.readAll());
    EXPECT_FALSE(html.contains(u"&lt;"_s)) << "markup printed as text";
    html.replace(u"data:image/png;base64,(code)"_s, *code);
    EXPECT_EQ(html.contains(*code), shop == u"shop-hcm"_s);
    for (const int width : {576, 384}) {
      SCOPED_TRACE((shop + u' ' + QString::number(width)).toStdString());
      const auto image = runTask(
          HtmlReceiptRenderer::renderHtmlToImage(
              html,
              width == 384 ? printer_bridge::PaperSize::mm58 : printer_bridge::PaperSize::mm80,
              width),
          60000);
      ASSERT_TRUE(image.has_value());
      EXPECT_EQ(image->width(), width);
      EXPECT_TRUE(HtmlReceiptRenderer::hasNonWhitePixels(*image));
      heights[shop + QString::number(width)] = image->height();
      image->save(kOut + u"/customer_bill_"_s + shop + u'_' + QString::number(width) + u".png"_s);
    }
  }
  // The payment code and its bank lines make the VND bill taller at either width.
  for (const char* width : {"576", "384"})
    EXPECT_GT(heights[u"shop-hcm"_s + QLatin1String(width)],
              heights[u"shop-sf"_s + QLatin1String(width)] + 150)
        << width;
}

POSPrinterDevice billStation(quint16 port, DevicePaperSize paper) {
  POSPrinterDevice s;
  s.id = u"st-bill"_s;
  s.name = u"Bill"_s;
  s.type = ConnectionType::tcp;
  s.ip = u"127.0.0.1"_s;
  s.port = port;
  s.paperSize = paper;
  s.deviceType = POSDeviceType::thermal;
  return s;
}

QByteArray printWith(DevicePaperSize paper, const StationPrinter::SessionBody& body) {
  FakePrinter printer;
  printer.answerStatus(1, QByteArray::fromHex("16"));
  printer.answerStatus(4, QByteArray::fromHex("12"));
  StationPrinterDeps deps;
  deps.random = [] { return 0.0; };
  deps.log = [](LogLevel, const QString&) {};
  deps.networkTimeout = 5000ms;
  StationPrinter station(billStation(printer.port(), paper), std::move(deps));
  runTask(station.print(body), 90000);
  return printer.receivedOn(0);
}

TEST_F(ReceiptRenderTest, PrintedThroughAStationAsImageBands) {
  const QString html = cafeReceipt();
  bool printed = false;
  const QByteArray bytes =
      printWith(DevicePaperSize::mm80, [&](StationSession& s) -> QCoro::Task<> {
        printed = co_await PrinterCustomerUtil::printCustomerByImg(s, true, html, {}, {});
      });
  ASSERT_TRUE(printed);
  const zelmora_test::EscPosPrintout out = zelmora_test::readEscPos(bytes);
  ASSERT_EQ(out.images.size(), 1u);
  EXPECT_EQ(out.images[0].width(), 576);
  EXPECT_GT(out.images[0].height(), 800);
  EXPECT_TRUE(bytes.contains(QByteArray::fromHex("1b420209")));  // the beep
  EXPECT_TRUE(bytes.contains(QByteArray(5, '\n') + QByteArray::fromHex("1d5630")));
  EXPECT_EQ(out.cuts, 1);
  zelmora_test::writePng(out.images[0], kOut + u"/cafe_receipt_printed_576.png"_s);

  // A card receipt on 58 mm paper, the customer's copy.
  bool card = false;
  const QByteArray cardBytes =
      printWith(DevicePaperSize::mm58, [&](StationSession& s) -> QCoro::Task<> {
        card = co_await PrinterCustomerUtil::printTransactionByImg(
            s, u"<p style=\"text-align:center\">VISA **** 4242</p><p>Tổng cộng: 120.000 đ</p>"_s,
            {}, {}, false);
      });
  ASSERT_TRUE(card);
  const zelmora_test::EscPosPrintout cardOut = zelmora_test::readEscPos(cardBytes);
  ASSERT_EQ(cardOut.images.size(), 1u);
  EXPECT_EQ(cardOut.images[0].width(), 384);
  EXPECT_EQ(cardOut.textLines().value(cardOut.textLines().size() - 1).trimmed(),
            u"CUSTOMER COPY"_s);
  EXPECT_FALSE(cardBytes.contains(QByteArray::fromHex("1b420209")));
}

// The bill of a cash payment at a station with two copies: two rendered images, then one drawer
// kick, over one connection.
TEST_F(ReceiptRenderTest, CashBillPrintsItsCopiesThenOpensTheDrawer) {
  FakePrinter printer;
  printer.answerStatus(1, QByteArray::fromHex("16"));
  printer.answerStatus(4, QByteArray::fromHex("12"));
  POSPrinterDevice station;
  station.id = u"st-bill"_s;
  station.name = u"Bill"_s;
  station.ip = u"127.0.0.1"_s;
  station.port = printer.port();
  station.paperSize = DevicePaperSize::mm80;
  station.billTypes = {BillType::customer_receipt};
  station.setting.numberConsecutive.customerReceipt = 2;
  StationOrderPrintingDeps deps;
  deps.printer.random = [] { return 0.0; };
  deps.printer.log = [](LogLevel, const QString&) {};
  const StationOrderPrinting printing(std::move(deps));
  CustomerReceiptImageRes receipt;
  receipt.html = cafeReceipt();
  const PrintExecutionResult result =
      runTask(printing.printOrder(station, PrintActionTypeEnum::pay, true, true,
                                  OrderStatusEnum::completed, receipt),
              120000);
  EXPECT_EQ(result, PrintExecutionResult::printed());
  EXPECT_EQ(printer.connectionCount(), 1);
  const QByteArray bytes = printer.received();
  const zelmora_test::EscPosPrintout out = zelmora_test::readEscPos(bytes);
  ASSERT_EQ(out.images.size(), 2u);
  EXPECT_EQ(out.images[0].width(), 576);
  const QByteArray& kick = zelmora_test::kDrawerKick;
  EXPECT_EQ(bytes.count(kick), 1);
  EXPECT_GT(bytes.indexOf(kick), bytes.lastIndexOf(QByteArray::fromHex("1d5630")));
  zelmora_test::writePng(out.images[1], kOut + u"/cafe_bill_second_copy_576.png"_s);
}

TEST_F(ReceiptRenderTest, NoViewSendsOnlyTheStyleCommands) {
  // The browser gone: every attempt misses and nothing but the styles reaches the paper.
  HtmlReceiptRenderer::unregisterView(&renderer_->capture());
  bool printed = true;
  const QByteArray bytes =
      printWith(DevicePaperSize::mm80, [&](StationSession& s) -> QCoro::Task<> {
        printed = co_await PrinterCustomerUtil::printCustomerByImg(s, true, u"<p>x</p>"_s, {}, {});
      });
  HtmlReceiptRenderer::registerView(&renderer_->capture());
  EXPECT_FALSE(printed);
  const zelmora_test::EscPosPrintout out = zelmora_test::readEscPos(bytes);
  EXPECT_TRUE(out.images.empty());
  EXPECT_EQ(out.cuts, 0);
  EXPECT_FALSE(bytes.contains(QByteArray::fromHex("1b420209")));
}

// With the preview switch on, the page shows centred over a dimmed window until dismissed.
TEST_F(ReceiptRenderTest, PreviewOverlayShowsUntilDismissed) {
  QTemporaryDir prefsDir;
  std::shared_ptr<SharedPreferences> prefs =
      SharedPreferences::empty(prefsDir.filePath(u"prefs.json"_s));
  Config::Options options;
  EnvModel env;
  env.debugVisibleReceipt = true;
  options.env = env;
  runTask(Config::ensureInitialized(
      [&]() -> QCoro::Task<std::shared_ptr<SharedPreferences>> {
        co_return std::shared_ptr<SharedPreferences>(prefs);
      },
      options));
  ASSERT_TRUE(HtmlReceiptRenderer::isPreviewVisible());
  window_->show();
  // The preview's browser is made when the switch is on at start.
  auto* renderer = new HtmlReceiptRendererWidget(window_);
  ASSERT_TRUE(QTest::qWaitFor([&] { return renderer->preview() != nullptr; }, 5000));
  const QString html = cafeReceipt();

  const auto rendered = runTask(
      HtmlReceiptRenderer::renderHtmlToImage(html, printer_bridge::PaperSize::mm80, 576), 60000);
  ASSERT_TRUE(rendered.has_value());
  QWidget* backdrop = renderer->preview();
  EXPECT_EQ(backdrop->objectName(), u"receiptPreviewBackdrop"_s);
  ASSERT_TRUE(renderer->isPreviewShown());
  EXPECT_EQ(backdrop->geometry(), window_->rect());
  auto* box = backdrop->findChild<QWidget*>(u"receiptPreviewBox"_s);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->width(), 576);
  EXPECT_EQ(box->x(), (1280 - 576) / 2);
  EXPECT_EQ(box->height(), 680);  // 85 % of the window's height at most
  auto* glyph = backdrop->findChild<QWidget*>(u"receiptPreviewClose"_s);
  ASSERT_NE(glyph, nullptr);
  EXPECT_GT(glyph->geometry().right(), box->geometry().right());
  EXPECT_TRUE(backdrop->hasFocus());
  zelmora_test::writePng(window_->grab(), kOut + u"/receipt_preview_1280x800.png"_s);

  // A tap on the backdrop puts it aside, and it stays aside until the next render.
  QTest::mouseClick(backdrop, Qt::LeftButton, {}, QPoint(10, 10));
  EXPECT_FALSE(renderer->isPreviewShown());
  EXPECT_FALSE(backdrop->geometry().intersects(window_->rect()));
  QTest::qWait(0);
  EXPECT_FALSE(renderer->isPreviewShown());
  auto next = zelmora_test::start(HtmlReceiptRenderer::renderHtmlToImage(
      u"<p>next</p>"_s, printer_bridge::PaperSize::mm80, 576));
  ASSERT_TRUE(QTest::qWaitFor([&] { return renderer->isPreviewShown(); }, 10000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return next->done; }, 60000));
  ASSERT_TRUE(next->get().has_value());
  // Escape puts it aside too.
  QTest::keyClick(backdrop, Qt::Key_Escape);
  EXPECT_FALSE(renderer->isPreviewShown());

  delete renderer;
  HtmlReceiptRenderer::registerView(&renderer_->capture());
  window_->hide();
  Config::reset();
}

// On a phone the decorative close glyph sits on the box's top-right corner, inside the window,
// also for a page wider than the window.
TEST_F(ReceiptRenderTest, PhonePreviewKeepsTheCloseGlyphOnTheBoxInsideTheWindow) {
  QTemporaryDir prefsDir;
  std::shared_ptr<SharedPreferences> prefs =
      SharedPreferences::empty(prefsDir.filePath(u"prefs.json"_s));
  Config::Options options;
  EnvModel env;
  env.debugVisibleReceipt = true;
  options.env = env;
  runTask(Config::ensureInitialized(
      [&]() -> QCoro::Task<std::shared_ptr<SharedPreferences>> {
        co_return std::shared_ptr<SharedPreferences>(prefs);
      },
      options));
  AppHandler::ScopedSmallDevice phone(true);
  window_->resize(390, 844);
  window_->show();
  auto* renderer = new HtmlReceiptRendererWidget(window_);
  ASSERT_TRUE(QTest::qWaitFor([&] { return renderer->preview() != nullptr; }, 5000));
  for (const auto& [paper, width] : {std::pair{printer_bridge::PaperSize::mm58, 384},
                                     std::pair{printer_bridge::PaperSize::mm80, 576}}) {
    SCOPED_TRACE(width);
    const auto rendered =
        runTask(HtmlReceiptRenderer::renderHtmlToImage(cafeReceipt(), paper, width), 60000);
    ASSERT_TRUE(rendered.has_value());
    ASSERT_TRUE(renderer->isPreviewShown());
    QWidget* backdrop = renderer->preview();
    auto* box = backdrop->findChild<QWidget*>(u"receiptPreviewBox"_s);
    auto* glyph = backdrop->findChild<QWidget*>(u"receiptPreviewClose"_s);
    ASSERT_TRUE(box && glyph);
    EXPECT_EQ(box->width(), width);
    const QRect visibleBox = box->geometry().intersected(window_->rect());
    EXPECT_TRUE(visibleBox.contains(glyph->geometry())) << "inside the box and the window";
    EXPECT_EQ(glyph->geometry().top(), box->geometry().top());
    EXPECT_EQ(glyph->geometry().right(), visibleBox.right()) << "flush with the corner";
    if (width == 384) {
      zelmora_test::writePng(window_->grab(), kOut + u"/receipt_preview_390x844.png"_s);
    }
    QTest::keyClick(backdrop, Qt::Key_Escape);
    EXPECT_FALSE(renderer->isPreviewShown());
  }
  delete renderer;
  HtmlReceiptRenderer::registerView(&renderer_->capture());
  window_->hide();
  window_->resize(1280, 800);
  Config::reset();
}

}  // namespace
}  // namespace zelmora
