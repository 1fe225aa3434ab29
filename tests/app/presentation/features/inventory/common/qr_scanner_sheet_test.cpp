// The camera QR scanner sheet over a fed frame source and virtual time: the repeat guard, the
// count of processed scans, the decoder on real sticker images off the UI thread, the sheet
// without a camera, keyboard, contrast and pictures.
#include <gtest/gtest.h>

#include <QtCore/QThread>
#include <QtGui/QPainter>
#include <QtGui/QTransform>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <condition_variable>
#include <mutex>

#include "app/common/utils/qr_code.h"
#include "app/data/printing/printer_ingredient_util.h"
#include "app/presentation/features/inventory/common/widgets/qr_scanner/inventory_qr_scanner_sheet.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/themed_label.h"
#include "tests/app/presentation/features/payment/payment_widget_rig.h"
#include "tests/support/fixed_clock.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace qr_scanner_sheet_test {

// What the test sees of a source the sheet owns (and deletes).
struct SourceLog {
  // Counts the attempts, including those of a source that then reports no camera.
  int starts = 0;
  // Counts only the stops of a running source, so a repeated `stop()` adds nothing and a test can
  // expect exactly 1.
  int stops = 0;
};

// The test drives this source by hand: `detect()` emits codes as if already decoded, and `feed()`
// emits a picture. The counts live in the shared log so that they can still be read after the
// source is deleted.
class FedFrameSource final : public BarcodeFrameSource {
 public:
  FedFrameSource(std::shared_ptr<SourceLog> log, bool camera)
      : log_(std::move(log)), camera_(camera) {}
  void start() override {
    ++log_->starts;
    if (!camera_) {
      // Emitted from inside `start()`, so a listener has to be connected before it starts the
      // source. `active_` stays false, and a later `stop()` is not counted.
      emit unavailable();
      return;
    }
    active_ = true;
  }
  void stop() override {
    if (active_) ++log_->stops;
    active_ = false;
  }
  bool isActive() const override { return active_; }
  void detect(const QStringList& codes) { emit detected(codes); }
  void feed(const QImage& frame) { emit frameReady(frame); }

 private:
  std::shared_ptr<SourceLog> log_;
  bool camera_;
  bool active_ = false;
};

QImage drawnQr(const QString& text, int module = 8) {
  const auto matrix = encodeQr(text.toUtf8(), QrErrorLevel::medium);
  EXPECT_TRUE(matrix);
  // Four white modules are left on each side as the quiet zone. A code of 21 modules at 8 px each
  // gives an image (21 + 8) * 8 = 232 px wide.
  const int quiet = 4;
  QImage image((matrix->size + 2 * quiet) * module, (matrix->size + 2 * quiet) * module,
               QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  for (int r = 0; r < matrix->size; ++r)
    for (int c = 0; c < matrix->size; ++c)
      if (matrix->isDark(r, c))
        p.fillRect((c + quiet) * module, (r + quiet) * module, module, module, Qt::black);
  return image;
}

// A camera's view of `picture`: on white packaging, turned by 10°, in a 640 x 480 frame. (The
// barcode sticker leaves 16 px, three modules, beside its bars: on a darker surface zbar finds
// no quiet zone and reads nothing.)
QImage cameraFrame(const QImage& picture) {
  QImage frame(640, 480, QImage::Format_RGB32);
  frame.fill(Qt::white);
  QPainter p(&frame);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  // As large as the turned picture fits, as a sticker held up to the camera.
  const double turn = 10 * M_PI / 180;
  // The upright box around a turned w x h picture measures w·cos + h·sin by w·sin + h·cos. A
  // square of 232 px turned by 10° needs about 269 px both ways, so the scale is min(620 / 269,
  // 460 / 269), about 1.71. The limits 620 and 460 leave 10 px free at the edges of the frame.
  const double wide = picture.width() * std::cos(turn) + picture.height() * std::sin(turn);
  const double tall = picture.width() * std::sin(turn) + picture.height() * std::cos(turn);
  const double scale = std::min(620.0 / wide, 460.0 / tall);
  // The order matters. With the origin moved to the middle of the frame first, the turn and the
  // scale work around that point, and drawing the picture from minus half its size puts its centre
  // there.
  p.translate(320, 240);
  p.rotate(10);
  p.scale(scale, scale);
  p.drawImage(QPointF(-picture.width() / 2.0, -picture.height() / 2.0), picture);
  return frame;
}

struct SheetRig : payment_test::WidgetRig {
  // Opens a sheet over the rig's page; `camera` false: the source reports none.
  InventoryQrScannerSheet* open(bool camera = true) {
    auto source = std::make_unique<FedFrameSource>(log, camera);
    // Taken before the move, since the sheet owns the source afterwards. The pointer is good only
    // while that sheet lives; the next `open()` replaces it.
    fed = source.get();
    root->show();
    // The tests check the keyboard focus, which needs a window that is really shown and active.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(root));
    root->activateWindow();
    root->open(InventoryQrScannerSheet::route(
        std::move(source), [this](const QString& code) { codes << code; }, &clock));
    // If the top route is some other widget the cast gives null, which the callers' `ASSERT_NE`
    // catches.
    sheet = qobject_cast<InventoryQrScannerSheet*>(root->top()->widget());
    // The sheet slides in on real time; its first focus is set a turn after it shows.
    EXPECT_TRUE(zelmora_test::waitUntilSettled(root));
    settle();
    return sheet;
  }
  // Lays out what changed and deletes what was closed.
  void flush() {
    settle();
    EXPECT_TRUE(zelmora_test::waitUntilSettled(root));  // the sheet slides out on real time
  }

  // Time for the repeat guard moves only through `advance()`, so the 900 ms are exact and cost no
  // waiting.
  zelmora::FixedClock clock;
  std::shared_ptr<SourceLog> log = std::make_shared<SourceLog>();
  FedFrameSource* fed = nullptr;
  // Turns null by itself when the sheet is deleted; `EXPECT_FALSE(rig.sheet)` after a `flush()`
  // relies on this to prove that it closed.
  QPointer<InventoryQrScannerSheet> sheet;
  QStringList codes;
};

TEST(ScanRepeatGuardTest, TheSameCodeCountsOncePer900MsAndOthersAtOnce) {
  struct Case {
    const char* name;
    std::function<QStringList(int tick)> detection;  // every 100 ms for 2 s
    std::vector<int> acceptedTicks;
  };
  const QString longCode(300, u'7');
  std::vector<int> everyTick;
  for (int i = 0; i <= 20; ++i) everyTick.push_back(i);
  // A held code is accepted at ticks 0, 9 and 18: exactly 900 ms later is enough, and the refused
  // detections between do not start the wait again, or it would never count twice. Codes in turn
  // pass at each tick although each returns after 200 ms, so only the last accepted code is
  // compared.
  const std::vector<Case> cases = {
      {"one code held in front of the camera",
       [](int) { return QStringList{u"NL-042"_s}; },
       {0, 9, 18}},
      {"two codes in turn",
       [](int tick) { return QStringList{tick % 2 ? u"NL-042"_s : u"ABC-01"_s}; }, everyTick},
      {"a blank first code",
       [](int tick) {
         return QStringList{u"  "_s, QString::number(tick)};
       },
       everyTick},
      {"nothing usable",
       [](int) {
         return QStringList{u" "_s, QString()};
       },
       {}},
      {"a code of 300 characters", [&](int) { return QStringList{longCode}; }, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FixedClock clock(1'000'000);
    ScanRepeatGuard guard(&clock);
    std::vector<int> accepted;
    for (int tick = 0; tick <= 20; ++tick) {
      if (guard.accept(c.detection(tick))) accepted.push_back(tick);
      // The clock counts microseconds, so this is one tick of 100 ms.
      clock.advance(100'000);
    }
    EXPECT_EQ(accepted, c.acceptedTicks);
  }
  FixedClock clock;
  ScanRepeatGuard guard(&clock);
  // The result is the first code with anything in it, trimmed. The blank one before it is skipped,
  // and "X" after it is not looked at.
  EXPECT_EQ(guard.accept({u"\t"_s, u" ABC-01 "_s, u"X"_s}), u"ABC-01"_s);
}

TEST(QrScannerSheetTest, AcceptedCodesReachTheCallbackAndTheCountAndClosingStopsTheCamera) {
  SheetRig rig;
  ASSERT_NE(rig.open(), nullptr);
  EXPECT_EQ(rig.log->starts, 1);
  EXPECT_EQ(rig.sheet->statusLabel()->text(), u"Point camera at a SKU QR code"_s);
  rig.fed->detect({u" NL-042 "_s});
  rig.fed->detect({u"NL-042"_s});  // the same within 900 ms
  // 950 ms is past the guard's 900 ms, so the same code counts again.
  rig.clock.advance(950'000);
  rig.fed->detect({u"NL-042"_s});
  // A different code needs no wait, and the null text before it does not hide it.
  rig.fed->detect({QString(), u"ABC-01"_s});
  rig.fed->detect({u" "_s});
  // Five detections give three codes: the early repeat and the blank one reach neither the
  // callback nor the count, which therefore stay in step.
  EXPECT_EQ(rig.codes, (QStringList{u"NL-042"_s, u"NL-042"_s, u"ABC-01"_s}));
  EXPECT_EQ(rig.sheet->processedCount(), 3);
  EXPECT_EQ(rig.sheet->statusLabel()->text(), u"3 SKU scans processed"_s);
  EXPECT_EQ(rig.sheet->statusLabel()->textFormat(), Qt::PlainText);
  // The height starts at 0.82 of the sheet widget, which also covers the area around the visible
  // box. The 1 px allows for rounding.
  EXPECT_NEAR(rig.sheet->box()->height(), rig.sheet->height() * 0.82, 1);
  // Dragging up is negative and makes the sheet taller. 2000 px is more than the range in either
  // direction, so both ends are reached by clamping.
  rig.sheet->dragBy(-2000);
  EXPECT_DOUBLE_EQ(rig.sheet->heightFraction(), InventoryQrScannerSheet::kMaxHeight);
  rig.sheet->dragBy(2000);
  EXPECT_DOUBLE_EQ(rig.sheet->heightFraction(), InventoryQrScannerSheet::kMinHeight);

  QTest::mouseClick(rig.sheet->closeButton()->tapTarget(), Qt::LeftButton);
  rig.flush();
  EXPECT_FALSE(rig.sheet);
  // Read from the shared log, since the source itself went away with the sheet.
  EXPECT_EQ(rig.log->stops, 1);

  ASSERT_NE(rig.open(), nullptr);
  // The count belongs to one sheet and starts again with the next, although the rig's clock and
  // log go on.
  EXPECT_EQ(rig.sheet->processedCount(), 0);
  rig.fed->detect({u"NL-042"_s});  // a new sheet remembers no earlier code
  EXPECT_EQ(rig.sheet->processedCount(), 1);
}

TEST(QrScannerSheetTest, WithoutACameraItSaysSoAndClosesByKeyboard) {
  SheetRig rig;
  ASSERT_NE(rig.open(/*camera=*/false), nullptr);
  EXPECT_TRUE(rig.sheet->cameraView()->noCameraLabel()->isVisible());
  EXPECT_EQ(rig.sheet->cameraView()->noCameraLabel()->text(), u"No camera available"_s);
  QWidget* close = rig.sheet->closeButton()->tapTarget();
  EXPECT_EQ(QApplication::focusWidget(), close);
  QTest::keyClick(close, Qt::Key_Tab);
  // The close button is the only stop, so Tab comes back to it and does not leave for the page
  // below.
  EXPECT_EQ(QApplication::focusWidget(), close);  // nothing else takes the focus
  QTest::keyClick(close, Qt::Key_Escape);
  rig.flush();
  EXPECT_FALSE(rig.sheet);
  ASSERT_NE(rig.open(false), nullptr);
  // The sheet widget fills the page while its box leaves the top free, so a point near the corner
  // is outside the box.
  QTest::mouseClick(rig.sheet, Qt::LeftButton, {}, QPoint(4, 4));  // outside the sheet
  rig.flush();
  EXPECT_FALSE(rig.sheet);
}

TEST(QrScannerSheetTest, TheDecoderReadsTheStickersOffTheUiThreadAndKeepsOnlyTheNewestFrame) {
  struct Picture {
    const char* name;
    QImage image;
    QString text;
  };
  const std::vector<Picture> pictures = {
      {"a QR of the tree's encoder", drawnQr(u"ABC-01"_s), u"ABC-01"_s},
      {"the Code 128 sticker",
       PrinterIngredientUtil::renderBarcodeLabel(576, u"Sữa tươi"_s, u"NL-042"_s), u"NL-042"_s},
      {"the QR sticker",
       PrinterIngredientUtil::renderQRLabel(576, u"l"_s, u"Sữa tươi"_s, u"NL-042"_s, u"NL-042"_s),
       u"NL-042"_s},
  };
  for (const Picture& p : pictures) {
    SCOPED_TRACE(p.name);
    // The expected list has exactly one text, so a code reported twice or a stray second reading
    // fails too.
    EXPECT_EQ(decodeBarcodes(cameraFrame(p.image)), QStringList{p.text});
  }
  QImage blank(640, 480, QImage::Format_RGB32);
  blank.fill(Qt::white);
  // A frame without a code is a normal answer, an empty list.
  EXPECT_TRUE(decodeBarcodes(blank).isEmpty());

  // The first decode is held until the test lets it go; two frames arrive meanwhile.
  std::mutex lock;
  std::condition_variable changed;
  bool release = false;
  int decodes = 0;
  std::vector<QThread*> threads;
  // This runs on the decoder's thread, so what it shares with the test is guarded by `lock`.
  // `changed` serves both ways: it announces that a decode has begun, then waits for the release.
  // As `release` stays true, the second decode passes straight through.
  FrameDecoder decoder([&](const QImage& frame) {
    std::unique_lock held(lock);
    threads.push_back(QThread::currentThread());
    ++decodes;
    changed.notify_all();
    changed.wait(held, [&] { return release; });
    return decodeBarcodes(frame);
  });
  QStringList results;
  // Connected without a context object, the lambda runs on whichever thread emits. The check
  // inside it thus shows that the decoder itself hands its results over on the UI thread.
  QObject::connect(&decoder, &FrameDecoder::decoded, [&](const QStringList& codes) {
    EXPECT_EQ(QThread::currentThread(), qApp->thread());
    results << codes;
  });
  decoder.submit(cameraFrame(drawnQr(u"first"_s)));
  {
    std::unique_lock held(lock);
    // The first frame must already be in work before more are submitted. Otherwise a later one
    // could take its place while it was still waiting, and "first" would be missing from the
    // results.
    ASSERT_TRUE(changed.wait_for(held, std::chrono::seconds(5), [&] { return decodes == 1; }));
  }
  decoder.submit(cameraFrame(drawnQr(u"dropped"_s)));
  // Only one frame waits behind the one in work, so this submit replaces "dropped".
  decoder.submit(cameraFrame(drawnQr(u"newest"_s)));
  {
    // Set under the lock so that the change cannot fall between the worker's look at `release` and
    // its going to sleep, which would lose the wake-up.
    std::lock_guard held(lock);
    release = true;
  }
  changed.notify_all();
  // Waits with the event loop running, because the results arrive through it on this thread; a
  // blocking wait would never see them.
  EXPECT_TRUE(QTest::qWaitFor([&] { return results.size() == 2; }, 5000));
  EXPECT_EQ(results, (QStringList{u"first"_s, u"newest"_s}));
  // Two and not three: the dropped frame was never decoded, rather than decoded and then thrown
  // away.
  EXPECT_EQ(decodes, 2);
  for (QThread* thread : threads) EXPECT_NE(thread, qApp->thread());
}

TEST(QrScannerSheetTest, TextsReadOnTheirFacesAndPictures) {
  // 4.5 is the common minimum contrast between normal text and its background.
  EXPECT_GE(
      contrastRatio(InventoryQrScannerSheet::kStatusBlue, InventoryQrScannerSheet::kStatusFace),
      4.5);
  EXPECT_GE(contrastRatio(AppColors::text, AppColors::surface), 4.5);
  EXPECT_GE(contrastRatio(AppColors::secondaryText, AppColors::surface), 4.5);
  // The label without a camera is white on the colour otherwise used for text, so here
  // `AppColors::text` is the background.
  EXPECT_GE(contrastRatio(0xFFFFFFFF, AppColors::text), 4.5);  // "No camera available"

  const QImage sticker =
      PrinterIngredientUtil::renderQRLabel(576, u"l"_s, u"Sữa tươi"_s, u"NL-042"_s, u"NL-042"_s);
  for (const QSize size : {QSize(1280, 800), QSize(960, 640)}) {
    const QString suffix = u"_%1x%2.png"_s.arg(size.width()).arg(size.height());
    SheetRig rig;
    rig.root->resize(size);
    ASSERT_NE(rig.open(), nullptr);
    // The picture fills the view and the detection brings up the status with its count, so the
    // contrast check and the screenshot see the sheet in use.
    rig.fed->feed(cameraFrame(sticker));
    rig.fed->detect({u"NL-042"_s});
    EXPECT_TRUE(payment_test::lowContrastTexts(rig.sheet).isEmpty())
        << payment_test::lowContrastTexts(rig.sheet).join(u", "_s).toStdString();
    rig.screenshot(u"qr_scanner_sticker"_s + suffix);
    rig.sheet->dismiss();
    rig.flush();
    ASSERT_NE(rig.open(false), nullptr);
    rig.screenshot(u"qr_scanner_no_camera"_s + suffix);
  }
}

}  // namespace qr_scanner_sheet_test
}  // namespace zelmora
