// One render attempt over a fake browser: what the page is told, which channel messages count,
// the white-image repeat and the time limits.

#include <gtest/gtest.h>

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <cstdlib>
#include <functional>
#include <vector>

#include "app/data/printing/receipt_capture.h"
#include "tests/support/task_runner.h"

namespace zelmora {
namespace {

using namespace Qt::Literals::StringLiterals;

class FakeBrowser : public ReceiptCaptureBrowser {
 public:
  bool isReady() const override { return ready; }
  bool isAttached() const override { return true; }
  void setViewSize(int width, int height) override { sizes.emplace_back(width, height); }
  bool load(const QUrl& url) override {
    loaded.push_back(url);
    return true;
  }
  void evaluate(const QString&, std::function<void(QString)> done) override {
    if (heightAnswer) done(*heightAnswer);
  }
  void execute(const QString& script) override {
    scripts.push_back(script);
    if (onCapture) onCapture(script);
  }
  void afterNextFrame(std::function<void()> then) override { then(); }

  bool ready = true;
  std::optional<QString> heightAnswer = u"\"950\""_s;
  std::function<void(const QString&)> onCapture;
  std::vector<std::pair<int, int>> sizes;
  std::vector<QUrl> loaded;
  std::vector<QString> scripts;
};

QString pngUrl(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return u"data:image/png;base64,"_s + QString::fromLatin1(bytes.toBase64());
}

QImage drawn(int width, int height) {
  QImage image(width, height, QImage::Format_ARGB32);
  image.fill(Qt::white);
  image.setPixelColor(5, 100, Qt::black);
  return image;
}

struct CaptureRig {
  FakeBrowser browser;
  ReceiptCapture capture{
      &browser, u"/*library*/"_s,
      ReceiptCaptureTimings{
          .settleMs = 1, .safetyMs = 50, .heightMs = 50, .attemptMs = 1500, .whiteRepeatMs = 10}};
  std::shared_ptr<zelmora_test::TaskOutcome<std::optional<QImage>>> run(int width = 576) {
    auto outcome = zelmora_test::start(capture.renderHtml(u"<p>page</p>"_s, width));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !browser.loaded.empty() || outcome->done; }, 2000));
    return outcome;
  }
  void post(const QString& text) { capture.onChannelMessage(capture.token() + u'|' + text); }
};

TEST(ReceiptCaptureAttempt, LoadsPrivatePageMeasuresAndCaptures) {
  CaptureRig rig;
  auto outcome = rig.run(384);
  ASSERT_EQ(rig.browser.loaded.size(), 1u);
  const QString path = rig.browser.loaded[0].toLocalFile();
  EXPECT_EQ(QFileInfo(path).fileName(), u"pos_receipt_render.html"_s);
  EXPECT_EQ(rig.browser.loaded[0].query(), u"r="_s + rig.capture.token());
  EXPECT_NE(QFileInfo(path).absolutePath(), QDir::tempPath());  // a folder of its own
  EXPECT_EQ(QFileInfo(QFileInfo(path).absolutePath()).permissions() &
                (QFile::ReadOther | QFile::WriteOther),
            0);
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), "<p>page</p>");

  rig.capture.onPageFinished();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !rig.browser.scripts.empty(); }, 2000));
  EXPECT_EQ(rig.browser.sizes.front(), std::make_pair(384, 800));
  EXPECT_EQ(rig.browser.sizes.back(), std::make_pair(384, 950));  // the quoted height
  EXPECT_TRUE(rig.browser.scripts[0].contains(u"var token = '"_s + rig.capture.token() + u'\''));
  EXPECT_TRUE(rig.browser.scripts[0].contains(u"var width = 384;"_s));
  EXPECT_TRUE(rig.browser.scripts[0].contains(u"/*library*/"_s));

  rig.capture.onChannelMessage(u"CONSOLE_LOG: OK"_s);
  rig.post(u"{}"_s);
  rig.post(u"[object Promise]"_s);
  EXPECT_FALSE(outcome->done);
  rig.post(pngUrl(drawn(384, 800)));
  ASSERT_TRUE(QTest::qWaitFor([&] { return outcome->done; }, 2000));
  ASSERT_TRUE(outcome->get().has_value());
  EXPECT_EQ(outcome->get()->size(), QSize(384, 133));
  EXPECT_FALSE(rig.capture.busy());
}

TEST(ReceiptCaptureAttempt, StaleTokenIsIgnoredAndEachAttemptHasItsOwn) {
  CaptureRig rig;
  auto first = rig.run();
  const QString earlier = rig.capture.token();
  rig.post(u"ERROR: boom"_s);
  ASSERT_TRUE(QTest::qWaitFor([&] { return first->done; }, 2000));
  EXPECT_FALSE(first->get().has_value());

  rig.browser.loaded.clear();
  auto second = rig.run();
  EXPECT_NE(rig.capture.token(), earlier);
  // A late image of the earlier page, and one without any token.
  rig.capture.onChannelMessage(earlier + u'|' + pngUrl(drawn(576, 800)));
  rig.capture.onChannelMessage(pngUrl(drawn(576, 800)));
  rig.capture.onChannelMessage(u"\""_s + earlier + u"|ERROR: late\""_s);
  EXPECT_FALSE(second->done);
  // A JSON-quoted message of its own counts.
  rig.capture.onChannelMessage(u"\""_s + rig.capture.token() + u'|' + pngUrl(drawn(576, 300)) +
                               u'"');
  ASSERT_TRUE(QTest::qWaitFor([&] { return second->done; }, 2000));
  ASSERT_TRUE(second->get().has_value());
  EXPECT_EQ(second->get()->height(), 133);
}

TEST(ReceiptCaptureAttempt, AfterAGoodRenderThePageIsReusedUntilAnAttemptFails) {
  CaptureRig rig;
  auto first = rig.run();
  rig.capture.onPageFinished();
  ASSERT_TRUE(QTest::qWaitFor([&] { return rig.browser.scripts.size() == 1; }, 2000));
  rig.post(pngUrl(drawn(576, 800)));
  ASSERT_TRUE(QTest::qWaitFor([&] { return first->done; }, 2000));
  ASSERT_TRUE(first->get().has_value());

  // The next receipt goes into the loaded page as a string literal, with its own token.
  const QString page = uR"(<p title="a">'x' \ </script></p>)"_s;
  auto second = zelmora_test::start(rig.capture.renderHtml(page, 576));
  ASSERT_TRUE(QTest::qWaitFor([&] { return rig.browser.scripts.size() == 2; }, 2000));
  EXPECT_EQ(rig.browser.loaded.size(), 1u);
  const QString rewrite = rig.browser.scripts[1];
  EXPECT_TRUE(rewrite.contains(u"var token = '"_s + rig.capture.token() + u'\''));
  EXPECT_TRUE(rewrite.contains(uR"(var page = "<p title=\"a\">'x' \\ </script></p>";)"_s));
  // Only its own token's ready message starts the capture.
  rig.capture.onChannelMessage(u"0123|PAGE_READY"_s);
  rig.capture.onChannelMessage(u"PAGE_READY"_s);
  EXPECT_EQ(rig.browser.scripts.size(), 2u);
  rig.post(u"PAGE_READY"_s);
  ASSERT_TRUE(QTest::qWaitFor([&] { return rig.browser.scripts.size() == 3; }, 2000));
  EXPECT_TRUE(rig.browser.scripts[2].contains(u"html2canvas"_s));
  rig.post(u"ERROR: boom"_s);
  ASSERT_TRUE(QTest::qWaitFor([&] { return second->done; }, 2000));
  EXPECT_FALSE(second->get().has_value());

  // A page that failed is loaded afresh.
  auto third = zelmora_test::start(rig.capture.renderHtml(page, 576));
  EXPECT_TRUE(QTest::qWaitFor([&] { return rig.browser.loaded.size() == 2; }, 2000));
  EXPECT_EQ(rig.browser.scripts.size(), 3u);
  rig.post(u"ERROR: end"_s);
  ASSERT_TRUE(QTest::qWaitFor([&] { return third->done; }, 2000));
}

// A page slower than the safety timer is asked, round after round, to say when it is ready, and
// is captured only then: a capture of a half-loaded page drops what came late.
TEST(ReceiptCaptureAttempt, APageThatHasNotLoadedIsCapturedOnlyOnceReady) {
  CaptureRig rig;
  auto outcome = rig.run();
  ASSERT_TRUE(QTest::qWaitFor([&] { return rig.browser.scripts.size() >= 3; }, 2000));
  for (const QString& script : rig.browser.scripts) {
    EXPECT_FALSE(script.contains(u"html2canvas"_s));
    EXPECT_TRUE(script.contains(u"var token = '"_s + rig.capture.token() + u'\''));
    EXPECT_TRUE(script.contains(u"PAGE_READY"_s));
    EXPECT_TRUE(script.contains(u"document.fonts.ready"_s));
  }
  rig.post(u"PAGE_READY"_s);
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return rig.browser.scripts.back().contains(u"html2canvas"_s); }, 2000));
  // The page's load reported late and a second ready message change nothing.
  const size_t asked = rig.browser.scripts.size();
  rig.capture.onPageFinished();
  rig.post(u"PAGE_READY"_s);
  QTest::qWait(150);
  EXPECT_EQ(rig.browser.scripts.size(), asked);
  rig.post(pngUrl(drawn(576, 800)));
  ASSERT_TRUE(QTest::qWaitFor([&] { return outcome->done; }, 2000));
  EXPECT_TRUE(outcome->get().has_value());
}

TEST(ReceiptCaptureAttempt, WhiteCaptureIsRepeatedWithinTheAttempt) {
  CaptureRig rig;
  int captures = 0;
  QImage white(576, 800, QImage::Format_ARGB32);
  white.fill(Qt::white);
  rig.browser.onCapture = [&](const QString& script) {
    if (!script.contains(u"html2canvas"_s)) return;
    ++captures;
    QTimer::singleShot(
        0, [&rig, &captures, white] { rig.post(pngUrl(captures < 3 ? white : drawn(576, 800))); });
  };
  rig.browser.heightAnswer.reset();  // the height script never answers: its limit goes on
  auto outcome = rig.run();
  rig.post(u"PAGE_READY"_s);
  ASSERT_TRUE(QTest::qWaitFor([&] { return outcome->done; }, 3000));
  EXPECT_EQ(captures, 3);
  ASSERT_TRUE(outcome->get().has_value());
  EXPECT_EQ(rig.browser.sizes.back(), std::make_pair(576, 800));
}

TEST(ReceiptCaptureAttempt, FailuresEndWithNone) {
  {
    // A message without an image ends the attempt at once; a later one changes nothing.
    CaptureRig rig;
    auto outcome = rig.run();
    rig.post(u"ERROR: h2cCanvas returned null or empty toDataURL"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome->done; }, 2000));
    EXPECT_FALSE(outcome->get().has_value());
  }
  {
    // Bytes that are no image.
    CaptureRig rig;
    auto outcome = rig.run();
    rig.post(u"data:image/png;base64,bm90IGFuIGltYWdl"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome->done; }, 2000));
    EXPECT_FALSE(outcome->get().has_value());
  }
  {
    // A view that could not be made: nothing loads, and the attempt's limit ends it.
    CaptureRig rig;
    rig.browser.ready = false;
    auto outcome = zelmora_test::start(rig.capture.renderHtml(u"x"_s, 576));
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome->done; }, 4000));
    EXPECT_FALSE(outcome->get().has_value());
    EXPECT_TRUE(rig.browser.loaded.empty());
    EXPECT_TRUE(rig.browser.scripts.empty());
  }
}

// Only a ready view with the capture library can draw: otherwise the renderer is unavailable.
TEST(ReceiptCaptureAttempt, UsableOnlyWithAReadyViewAndTheLibrary) {
  struct Case {
    const char* name;
    bool ready;
    QString library;
    bool usable;
  };
  const Case cases[] = {
      {"ready, library", true, u"/*library*/"_s, true},
      {"view not made", false, u"/*library*/"_s, false},
      {"library not built in", true, QString(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeBrowser browser;
    browser.ready = c.ready;
    const ReceiptCapture capture(&browser, c.library);
    EXPECT_EQ(capture.isUsable(), c.usable);
  }
}

// Marks a render as resumed, with its answer, and its frame as freed.
struct CaptureEndMark {
  bool resumed = false;
  bool freed = false;
  bool gotImage = true;
};
struct CaptureFrameMark {
  CaptureEndMark* mark;
  ~CaptureFrameMark() { mark->freed = true; }
};
QCoro::Task<> renderMarked(ReceiptCapture* capture, CaptureEndMark* mark) {
  const CaptureFrameMark frame{mark};
  const std::optional<QImage> image = co_await capture->renderHtml(u"<p>page</p>"_s, 576);
  mark->gotImage = image.has_value();
  mark->resumed = true;
}

// In a child process (the application object goes): a render still waiting, in its settling
// pause or on a page that never reports, ends without an image when the application ends, and
// its frame goes. No event loop runs then.
[[noreturn]] void endTheApplicationDuringARender(bool settling) {
  FakeBrowser browser;
  ReceiptCapture capture(
      &browser, u"/*library*/"_s,
      ReceiptCaptureTimings{
          .settleMs = settling ? 60000 : 1, .safetyMs = 60000, .attemptMs = 60000});
  CaptureEndMark mark;
  renderMarked(&capture, &mark);
  QTest::qWait(50);
  if (mark.resumed || browser.loaded.empty() == !settling) std::_Exit(3);
  QCoreApplication::instance()->~QCoreApplication();
  const bool ended = mark.resumed && mark.freed && !mark.gotImage && !capture.busy();
  std::_Exit(ended ? 0 : 1);
}

TEST(ReceiptCaptureApplicationEnd, ARenderPendingAtTheEndEndsWithoutAnImageAndFreesItsFrame) {
  // The child runs this test again from the start rather than a fork of a process with threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(endTheApplicationDuringARender(true), ::testing::ExitedWithCode(0), "")
      << "in the settling pause";
  EXPECT_EXIT(endTheApplicationDuringARender(false), ::testing::ExitedWithCode(0), "")
      << "on a page that never reports";
}

}  // namespace
}  // namespace zelmora
