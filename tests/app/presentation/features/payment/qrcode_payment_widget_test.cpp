/*
 * Opens the payment QR dialog with a link, with a link and an image text, or with neither, and
 * checks which content the square settles on and what pixels it paints. The fixture installs
 * process-wide state, an image cache in a temporary folder and a log sink, before a dialog opens
 * and takes both back on teardown. open() starts the dialog as a task and leaves it pending;
 * expectUsable() cancels it and waits for that task to end. The last test needs no dialog and
 * checks the base64 helpers alone.
 */
#include <gtest/gtest.h>

#include <QtCore/QBuffer>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtTest/QTest>

#include "app/common/utils/image_utils.h"
#include "app/common/utils/qr_code.h"
#include "app/presentation/features/payment/sheets/payment_qr_code_dialog.h"
#include "app/presentation/features/payment/widgets/qrcode_payment_widget.h"
#include "app/presentation/kit/image_cache.h"
#include "app/presentation/kit/network_image.h"
#include "app/presentation/kit/themed_label.h"
#include "payment_dialog_rig.h"
#include "tests/app/presentation/kit/png_bytes.h"
#include "tests/support/http_test_server.h"
#include "tests/support/task_runner.h"

namespace zelmora {
namespace {

using namespace payment_test;
using Content = QRCodePaymentWidget::Content;

// Fully opaque, and PNG is lossless, so a painted pixel can be compared with this value exactly.
constexpr QRgb kFill = 0xFF2A7F3F;

QByteArray png(int width, int height, QRgb fill = kFill) {
  return zelmora_test::pngOf(width, height, fill);
}

QString dataUri(const QByteArray& bytes) {
  return qs("data:image/png;base64,") + QString::fromLatin1(bytes.toBase64());
}

const QString kLink = qs("http://127.0.0.1:18480/_sample/pay/t1");

// The QR view over an image cache in a temporary folder and a rig that serves one image.
class QRContentTest : public testing::Test {
 protected:
  // The cache is replaced before any dialog exists, so image loads go to the temporary folder and
  // give up after two seconds.
  QRContentTest() {
    ImageCacheOptions options;
    options.folder = folder.path() + qs("/images");
    options.timeout = std::chrono::milliseconds(2000);
    ImageCache::setInstance(std::make_unique<ImageCache>(options));
    server.route(
        "GET", "/qr.png",
        zelmora_test::CannedResponse{200, png(8, 8, 0xFF1E3A8A), {{"Content-Type", "image/png"}}});
    QRCodePaymentWidget::setLogSink([this](const QString& line) { logs << line; });
  }
  // The sink captures this fixture and the cache points into its folder. Both are process-wide, so
  // they are taken back here, while the members they use are still alive.
  ~QRContentTest() override {
    QRCodePaymentWidget::setLogSink({});
    ImageCache::setInstance(nullptr);
  }

  // Opens the QR view with these texts; the test closes it.
  QRCodePaymentWidget* open(std::optional<QString> link, std::optional<QString> image) {
    // The outcome is kept in the fixture because the dialog's task is still running when open()
    // returns; expectUsable() reads it after the cancel.
    done = zelmora_test::start(showPaymentQRCodeDialog(
        rig.page, std::move(image), {}, gates.check(), {}, std::move(link), rig.timers));
    rig.settle();
    return rig.find<QRCodePaymentWidget>("qrCodePayment");
  }
  // The rest of the dialog is there and works.
  void expectUsable() {
    EXPECT_TRUE(rig.find<ThemedLabel>("description")->isVisible());
    for (const char* name : {"checkButton", "printButton", "cancelButton"})
      EXPECT_TRUE(rig.button(name)->isVisible()) << name;
    rig.tap("cancelButton");
    EXPECT_EQ(rig.root->depth(), 1);
    // The route leaves the stack first, which the depth of 1 shows; the task may end later, so it
    // gets up to two seconds of event loop.
    EXPECT_TRUE(QTest::qWaitFor([&] { return done->done; }, 2000));
  }

  QTemporaryDir folder;
  zelmora_test::HttpTestServer server;
  DialogRig rig;
  CheckGates gates;
  std::shared_ptr<zelmora_test::TaskOutcome<void>> done;
  QStringList logs;
};

TEST_F(QRContentTest, NothingGivenLeavesTheSquareEmpty) {
  auto* code = open(std::nullopt, std::nullopt);
  ASSERT_NE(code, nullptr);
  EXPECT_EQ(code->content(), Content::none);
  EXPECT_EQ(code->shimmer(), nullptr);
  EXPECT_EQ(code->size(), QSize(320, 320));
  expectUsable();
}

TEST_F(QRContentTest, ALinkIsDrawnAsTheEncodersModulesWithAQuietZone) {
  auto* code = open(kLink, std::nullopt);
  ASSERT_EQ(code->content(), Content::qrCode);
  const auto expected = encodeQr(kLink.toUtf8(), QrErrorLevel::medium);
  ASSERT_TRUE(expected);
  ASSERT_EQ(code->matrix()->dark, expected->dark);
  ASSERT_NE(code->shimmer(), nullptr);
  EXPECT_EQ(code->shimmer()->cycleMs(), 1200);
  // What is on screen: each module's centre, and the four light modules around the code.
  code->shimmer()->hide();
  const QImage shot = code->grab().toImage();
  const QRectF box = code->codeRect();
  const int modules = expected->size + 2 * QRCodePaymentWidget::kQuietZone;
  const double side = box.width() / modules;
  // The square may lose up to one pixel per module to rounding. A code of 29 modules with 4 light
  // ones on each side makes 37, so the box must be at least 283 of the 320 pixels wide.
  EXPECT_GE(box.width(), 320 - modules) << "the code fills the square";
  int wrong = 0;
  for (int row = 0; row < modules; ++row) {
    for (int column = 0; column < modules; ++column) {
      // In the quiet zone r or c is negative or reaches the code's size, so inside is false,
      // isDark() is not asked and a light pixel is expected.
      const int r = row - QRCodePaymentWidget::kQuietZone;
      const int c = column - QRCodePaymentWidget::kQuietZone;
      const bool inside = r >= 0 && c >= 0 && r < expected->size && c < expected->size;
      const bool dark = inside && expected->isDark(r, c);
      // Half a module is added to sample the centre, away from edges where neighbouring modules
      // may blend. With a side of 8, column 2 is read 20 pixels into the box.
      const QPoint at(qFloor(box.x() + (column + 0.5) * side),
                      qFloor(box.y() + (row + 0.5) * side));
      if ((qGray(shot.pixel(at)) < 128) != dark) ++wrong;
    }
  }
  EXPECT_EQ(wrong, 0);
  expectUsable();
}

TEST_F(QRContentTest, ImagesFromMemoryAndTheNetwork) {
  {
    SCOPED_TRACE("a base64 image wins over the link, fitted to the height");
    auto* code = open(kLink, dataUri(png(20, 40)));
    ASSERT_EQ(code->content(), Content::memoryImage);
    EXPECT_EQ(code->image().size(), QSize(20, 40));
    code->shimmer()->hide();
    const QImage shot = code->grab().toImage();
    // 20 x 40 at a height of 320 is 160 wide, centred: 80 to 240.
    EXPECT_EQ(shot.pixel(160, 10), kFill);
    EXPECT_EQ(shot.pixel(160, 310), kFill);
    EXPECT_EQ(shot.pixel(85, 160), kFill);
    EXPECT_NE(shot.pixel(75, 160), kFill);
    // expectUsable() does not run for this image, so the dialog is closed here before the next one
    // opens.
    rig.root->pop();
  }
  {
    SCOPED_TRACE("an address on the rig");
    auto* code = open(kLink, server.baseUrl() + qs("/qr.png"));
    ASSERT_EQ(code->content(), Content::networkImage);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return code->networkImage()->phase() == NetworkImageWidget::Phase::image; }, 5000));
    EXPECT_EQ(server.countOf("GET", "/qr.png"), 1);
    // The rig's image once faded in, fitted to the height of the square.
    code->shimmer()->hide();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return code->grab().toImage().pixel(160, 160) == 0xFF1E3A8A; }, 3000));
    expectUsable();
  }
}

// Each case also passes a good link, yet the content must stay networkImage: a refused image shows
// its placeholder and does not fall back to the code. A log line is expected just where the base64
// decodes but the bytes are refused, as with a width of 4097, one pixel over the limit.
TEST_F(QRContentTest, RefusedImagesShowThePlaceholderWithoutARequest) {
  const struct {
    const char* name;
    QString image;
    int logLines;
  } cases[] = {
      {"not base64", qs("data:image/png;base64,@@@"), 0},
      {"base64 of no image",
       qs("data:image/png;base64,") + QString::fromLatin1(QByteArray("not a png").toBase64()), 1},
      {"wider than 4096 pixels", dataUri(png(4097, 1)), 1},
      {"a file", qs("file:///etc/hostname"), 0},
      {"another scheme", qs("ftp://127.0.0.1/qr.png"), 0},
      {"no scheme", qs("qr.png"), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one fixture, so lines logged by the case before would otherwise be counted
    // here.
    logs.clear();
    auto* code = open(kLink, c.image);
    ASSERT_EQ(code->content(), Content::networkImage);
    EXPECT_EQ(code->networkImage()->phase(), NetworkImageWidget::Phase::placeholder);
    EXPECT_EQ(code->networkImage()->requested(), QString());
    EXPECT_EQ(logs.size(), c.logLines) << logs.join(u'\n').toStdString();
    expectUsable();
  }
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(QRContentTest, ALinkTooLongForACodeLeavesTheSquareEmpty) {
  // The address is 17 + 3000 = 3017 bytes, more than the 2953 bytes the largest QR code holds even
  // at its lowest error correction.
  const QString link = qs("http://127.0.0.1/") + QString(3000, u'a');
  auto* code = open(link, std::nullopt);
  EXPECT_EQ(code->content(), Content::none);
  ASSERT_EQ(logs.size(), 1);
  EXPECT_FALSE(logs[0].contains(qs("aaaa"))) << "the link stays out of the log";
  expectUsable();
}

TEST(Base64Image, TheCheckAndTheBytes) {
  EXPECT_TRUE(isBase64Image(dataUri(png(2, 2))));
  EXPECT_EQ(base64ImageBytes(dataUri(png(2, 2))), png(2, 2));
  // In order: no text, a scheme in capitals, three base64 characters where a multiple of four is
  // needed, and a type that is not an image.
  for (const auto& text :
       {std::optional<QString>(), std::optional(qs("DATA:image/png;base64,AAAA")),
        std::optional(qs("data:image/png;base64,AAA")),
        std::optional(qs("data:text/plain;base64,AAAA"))}) {
    EXPECT_FALSE(isBase64Image(text)) << text.value_or(qs("<none>")).toStdString();
    EXPECT_FALSE(base64ImageBytes(text));
  }
}

}  // namespace
}  // namespace zelmora
