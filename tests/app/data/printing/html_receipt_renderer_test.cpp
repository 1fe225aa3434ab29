// The render page as text, the image checks, and the request queue over fake views.

#include <gtest/gtest.h>

#include <QCoro/QCoroTimer>
#include <QtCore/QRegularExpression>
#include <QtCore/QTimer>

#include <cstdlib>
#include <vector>

#include "app/common/utils/application_end.h"
#include "app/data/printing/html_receipt_renderer.h"
#include "tests/support/task_runner.h"

namespace zelmora {
namespace {

using namespace Qt::Literals::StringLiterals;
using printer_bridge::PaperSize;
using zelmora_test::runTask;

// The address ends in a slash while receipt paths start with one; the expected results below hold
// a single slash between them. The name is in lower case so that the footer check can see it
// turned into capitals.
const ReceiptPageEnv kEnv{.resourceUrl = u"https://cdn.example.test/"_s,
                          .projectName = u"cafe-pos"_s};

// Width and environment have defaults, so a test names just the one it varies. The width is the
// paper width in dots that the viewport checks look for.
QString page(const QString& html, int width = 576, const ReceiptPageEnv& env = kEnv) {
  return HtmlReceiptRenderer::buildStyledHtml(html, width, env);
}

// The body between <body> and </body>, without the footer we add.
QString body(const QString& html, const ReceiptPageEnv& env = kEnv) {
  // Cuts the receipt part out of a full page, so the cases compare exact text without repeating
  // the style sheet and script. The tag has six characters; skipping seven also drops the one
  // character that follows it.
  QString out = page(html, 576, env);
  out = out.mid(out.indexOf(u"<body>"_s) + 7);
  out = out.left(out.indexOf(u"\n</body>"_s));
  // The marker includes the line break tag put before the footer. When it is not found the text is
  // returned whole, so a missing footer does not spoil a body comparison.
  const qsizetype footer = out.indexOf(u"<br><div class=\"receipt-trademark-footer\""_s);
  return footer < 0 ? out : out.left(footer);
}

// One row of the table below. The environment comes last with a default, so a case gives it only
// when it needs another one, as the case with the empty host does.
struct BodyCase {
  const char* name;
  QString html;
  QString expected;
  ReceiptPageEnv env = kEnv;
};

// The image cases keep two rewrites apart: the host goes in front of root and "undefined"
// addresses, and the crossorigin attribute is added where none exists. A data address gets
// neither, an existing attribute stays while its address still changes, and an empty host leaves
// the address but still adds the attribute.
TEST(ReceiptRenderPage, RewritesTheReceiptBody) {
  // Struck-through text depends on the tag: a span is replaced by an s element and loses its other
  // styles, a paragraph keeps its tag and remaining styles around a new s element, and a table
  // cell just loses the declaration. Content already inside an s element is not wrapped twice. An
  // unclosed script is removed up to the end of the receipt.
  const std::vector<BodyCase> cases = {
      {"rootAddressGetsHostAndCors", uR"h(<img src="/logo/a.png">)h"_s,
       uR"h(<img crossorigin="anonymous" src="https://cdn.example.test/logo/a.png">)h"_s},
      {"undefinedPrefixAndSingleQuotes", uR"h(<img src='undefined/q.png'>)h"_s,
       uR"h(<img crossorigin="anonymous" src='https://cdn.example.test/q.png'>)h"_s},
      {"dataUrlKeepsAddressNoCors", uR"h(<img src="data:image/png;base64,AAAA">)h"_s,
       uR"h(<img src="data:image/png;base64,AAAA">)h"_s},
      {"existingCorsStays", uR"h(<IMG crossorigin="use-credentials" src="/a.png">)h"_s,
       uR"h(<IMG crossorigin="use-credentials" src="https://cdn.example.test/a.png">)h"_s},
      {"emptyHostRewritesNothing", uR"h(<img src="/a.png">)h"_s,
       uR"h(<img crossorigin="anonymous" src="/a.png">)h"_s, ReceiptPageEnv{}},
      {"spanBecomesS",
       uR"h(<span class="x" style="color:red; text-decoration : line-through;">Tea</span>)h"_s,
       u"<s>Tea</s>"_s},
      {"spanAlreadyS", uR"h(<span style="text-decoration: line-through">  <s>Tea</s></span>)h"_s,
       u"  <s>Tea</s>"_s},
      {"paragraphKeepsTagAcrossLines",
       u"<p class=\"a\" style=\"text-decoration:line-through;font-weight:bold\">Bánh\nmì</p>"_s,
       u"<p class=\"a\" style=\"font-weight:bold\"><s>Bánh\nmì</s></p>"_s},
      {"paragraphAlreadyS", uR"h(<p style="text-decoration: line-through"><s>x</s></p>)h"_s,
       uR"h(<p style=""><s>x</s></p>)h"_s},
      {"blockLosesDeclaration",
       uR"h(<td style="text-decoration: line-through; width:10%">1</td>)h"_s,
       uR"h(<td style=" width:10%">1</td>)h"_s},
      {"scriptElementRemoved", u"<p>a</p><SCRIPT type=\"x\">alert(1)</script ><p>b</p>"_s,
       u"<p>a</p><p>b</p>"_s},
      {"unclosedScriptRemoved", u"<p>a</p><script>alert(1)"_s, u"<p>a</p>"_s},
      {"eventAttributeRemoved", uR"h(<img src="data:x" onerror="alert(1)" alt='q'>)h"_s,
       uR"h(<img src="data:x" alt='q'>)h"_s},
      {"eventAttributeUnquoted", uR"h(<div ONCLICK=go() class="k">x</div>)h"_s,
       uR"h(<div class="k">x</div>)h"_s},
      {"scriptAddressRemoved", uR"h(<a href=" JaVa&#x53;cript:alert(1)">x</a>)h"_s, u"<a>x</a>"_s},
      {"plainLinkKept", uR"h(<a href="https://shop.test/a">x</a>)h"_s,
       uR"h(<a href="https://shop.test/a">x</a>)h"_s},
  };
  // Expectations rather than assertions, so one failing rewrite does not hide the cases after it;
  // the name tells which row failed.
  for (const BodyCase& c : cases) EXPECT_EQ(body(c.html, c.env), c.expected) << c.name;
}

// Sizes not set by the receipt follow from its base size: heading is base plus 4, title plus 12,
// small minus 4. With a base of 22 that gives title 34 and small 18, while the receipt's own
// heading of 40 stands. Without a base rule the base is 24.
TEST(ReceiptRenderPage, FontSizesComeFromTheReceiptsOwnRules) {
  struct SizeCase {
    const char* name;
    QString html;
    int base, heading, title, small;
  };
  const std::vector<SizeCase> cases = {
      {"none", u"<p>x</p>"_s, 24, 28, 36, 20},
      {"body30", u"<style>body { font-size: 30px; }</style>"_s, 30, 34, 42, 26},
      {"tablePWithOwnHeading",
       u"<style>table  p{font-size:22px !important} p.heading { font-size: 40px }</style>"_s, 22,
       40, 34, 18},
      {"titleAndSmallOnly",
       u"<style>.title {font-size: 50px} .small-text{ font-size:12px}</style>"_s, 24, 28, 50, 12},
  };
  for (const SizeCase& c : cases) {
    const QString out = page(c.html);
    // The text searched for includes the line height, which the receipts' own rules lack, so a
    // match must come from the generated style and not from the receipt's style copied into the
    // page.
    EXPECT_TRUE(out.contains(u"font-size: %1px !important; line-height: 1.35"_s.arg(c.base)))
        << c.name;
    // The paired selector serves the same purpose: the sample receipts write a single selector, so
    // their own rules cannot satisfy this check.
    EXPECT_TRUE(out.contains(u".heading, .heading * { font-size: %1px"_s.arg(c.heading))) << c.name;
    EXPECT_TRUE(out.contains(u".title, .title * { font-size: %1px"_s.arg(c.title))) << c.name;
    EXPECT_TRUE(out.contains(u".small-text, .small-text * { font-size: %1px"_s.arg(c.small)))
        << c.name;
  }
}

TEST(ReceiptRenderPage, FooterViewportAndOurScriptOnly) {
  const QString plain = page(u"<p>x</p>"_s, 384);
  // Counted over the whole page, so the class name may not turn up a second time, for example in
  // the style sheet.
  EXPECT_EQ(plain.count(u"receipt-trademark-footer"_s), 1);
  EXPECT_TRUE(plain.contains(u"Powered by CAFE-POS"_s));
  EXPECT_TRUE(plain.contains(u"content=\"width=384, initial-scale=1.0"_s));
  EXPECT_TRUE(page(u"x"_s, 576).contains(u"content=\"width=576, initial-scale=1.0"_s));
  // With an empty environment the footer falls back to a fixed name instead of printing a blank
  // one.
  EXPECT_TRUE(page(u"x"_s, 576, {}).contains(u"Powered by QUELLIX POS"_s));

  // A receipt that brings its own footer keeps it and gets no second one, so the count stays at
  // one.
  const QString own = page(u"<div class=\"receipt-trademark-footer\">ours</div>"_s);
  EXPECT_EQ(own.count(u"receipt-trademark-footer"_s), 1);

  // Our page script is the only script left, and it comes before the receipt.
  const QString hostile = page(u"<script>steal()</script><p>x</p>"_s);
  // A closing tag has a slash after the bracket and does not match, so this counts opening tags
  // alone.
  EXPECT_EQ(hostile.count(u"<script"_s), 1);
  EXPECT_TRUE(hostile.contains(u"ReceiptCaptureChannel.postMessage('CONSOLE_LOG: OK')"_s));
  EXPECT_FALSE(hostile.contains(u"steal"_s));
  // The count above has already shown that a script exists, so a position of -1 for a missing
  // script cannot pass here unnoticed.
  EXPECT_LT(hostile.indexOf(u"<script"_s), hostile.indexOf(u"<body>"_s));
}

// A new QImage has undefined pixels, so the fill is needed before a test can rely on the
// background being white.
QImage paper(int width, int height) {
  QImage image(width, height, QImage::Format_ARGB32);
  image.fill(Qt::white);
  return image;
}

// The kept height is the last dark row plus 1 plus 32, at least 100 and at most the image's own
// height. Row 700 gives 733, row 10 would give 43 and is raised to 100, and row 790 would give 823
// and stops at 800. An image without content keeps its full height.
TEST(ReceiptImageChecks, TrimKeepsThirtyTwoRowsAndAtLeastAHundred) {
  struct TrimCase {
    int lastDarkRow;  // -1: none
    int expected;
  };
  for (const TrimCase c :
       {TrimCase{10, 100}, TrimCase{700, 733}, TrimCase{790, 800}, TrimCase{-1, 800}}) {
    QImage image = paper(40, 800);
    // The dark pixel sits in the last column, so a scan that stops short of the right edge would
    // miss it and return the wrong height.
    if (c.lastDarkRow >= 0) image.setPixelColor(39, c.lastDarkRow, QColor(0, 0, 0));
    const QImage trimmed = HtmlReceiptRenderer::trimBottomWhiteSpace(image);
    EXPECT_EQ(trimmed.height(), c.expected) << c.lastDarkRow;
    EXPECT_EQ(trimmed.width(), 40);
  }
}

// A trimmed image keeps its rows however its source changes or goes, and writing into it leaves
// the source alone; an indexed image is cropped the same.
TEST(ReceiptImageChecks, ATrimmedImageKeepsItsRowsApartFromItsSource) {
  QImage source = paper(40, 800);
  source.setPixelColor(5, 700, QColor(0, 0, 0));
  QImage trimmed = HtmlReceiptRenderer::trimBottomWhiteSpace(source);
  // Wipes the source after the trim. If the result still pointed into the source's pixels, its
  // dark pixel at row 700 would turn white as well.
  source.fill(Qt::white);
  ASSERT_EQ(trimmed.height(), 733);
  EXPECT_EQ(trimmed.pixelColor(5, 700), QColor(0, 0, 0));
  trimmed.setPixelColor(5, 700, QColor(255, 0, 0));
  EXPECT_EQ(trimmed.pixelColor(5, 700), QColor(255, 0, 0));

  QImage other = paper(40, 800);
  other.setPixelColor(5, 700, QColor(0, 0, 0));
  QImage fromGone = HtmlReceiptRenderer::trimBottomWhiteSpace(QImage(other));
  // The temporary passed above shared its pixels with this image, so clearing it drops the
  // source's last hold on them. The result must own its rows or hold a reference to them.
  other = QImage();
  EXPECT_EQ(fromGone.pixelColor(5, 700), QColor(0, 0, 0));

  QImage indexed = paper(40, 800);
  indexed.setPixelColor(5, 700, QColor(0, 0, 0));
  // This format uses one byte per pixel and a colour table. A crop that assumes four bytes per
  // pixel would take wrong rows, and one that loses the table would give wrong colours.
  indexed = indexed.convertToFormat(QImage::Format_Indexed8);
  const QImage trimmedIndexed = HtmlReceiptRenderer::trimBottomWhiteSpace(indexed);
  EXPECT_EQ(trimmedIndexed.height(), 733);
  EXPECT_EQ(trimmedIndexed.format(), QImage::Format_Indexed8);
  EXPECT_EQ(trimmedIndexed.pixelColor(5, 700), QColor(0, 0, 0));
}

TEST(ReceiptImageChecks, ContentIsAnyChannelBelow240) {
  QImage image = paper(8, 8);
  // A grey of exactly 240 still counts as paper; the limit itself is not content.
  image.fill(QColor(240, 240, 240));
  EXPECT_FALSE(HtmlReceiptRenderer::hasNonWhitePixels(image));
  EXPECT_FALSE(HtmlReceiptRenderer::hasNonWhitePixels(paper(8, 8)));
  // One channel one step lower, in the very last pixel, is enough. This also shows that the scan
  // reaches the bottom right corner.
  image.setPixelColor(7, 7, QColor(240, 239, 240));
  EXPECT_TRUE(HtmlReceiptRenderer::hasNonWhitePixels(image));
  // Alpha is not looked at: a transparent white pixel is still paper.
  QImage clear = paper(4, 4);
  clear.fill(QColor(255, 255, 255, 0));
  EXPECT_FALSE(HtmlReceiptRenderer::hasNonWhitePixels(clear));
}

// A view whose attempts answer from a script of outcomes, each after a short delay.
class ScriptedView : public ReceiptRenderView {
 public:
  // Outcomes are used up in order of attempts, across requests too. An empty outcome is an attempt
  // that drew nothing; an image is handed back as it is.
  explicit ScriptedView(std::vector<std::optional<QImage>> outcomes)
      : outcomes_(std::move(outcomes)) {}

  QCoro::Task<std::optional<QImage>> renderHtml(QString page, int widthPx) override {
    // The renderer must finish one attempt before it begins another. An expectation is used
    // because a gtest assertion contains a plain return, which a coroutine does not allow.
    EXPECT_FALSE(inside_) << "two attempts at once";
    inside_ = true;
    pages.push_back(page);
    widths.push_back(widthPx);
    QTimer delay;
    delay.setSingleShot(true);
    delay.start(20);
    // Suspends here so that other requests get a chance to run while this attempt is open; without
    // the wait an overlap could not show up.
    co_await delay;
    inside_ = false;
    // The page was stored before the wait, so the last index is this attempt's own as long as
    // attempts do not overlap. Attempts beyond the script fail.
    const size_t at = pages.size() - 1;
    co_return at < outcomes_.size() ? outcomes_[at] : std::nullopt;
  }
  bool isAttached() const override { return true; }
  bool isUsable() const override { return usable; }

  std::vector<QString> pages;
  std::vector<int> widths;
  bool usable = true;

 private:
  std::vector<std::optional<QImage>> outcomes_;
  bool inside_ = false;
};

// The one dark pixel decides the height after trimming, which lets a test recognise an image by
// its height: row 200 comes out as 233.
QImage receiptImage(int width, int height, int lastDarkRow) {
  QImage image = paper(width, height);
  image.setPixelColor(0, lastDarkRow, Qt::black);
  return image;
}

// The registration outlives a test unless it is undone, so the destructor removes it even when an
// assertion leaves the test early. Declare it after the view, so that it is destroyed first and
// the renderer does not keep a dead pointer.
struct Registered {
  explicit Registered(ReceiptRenderView* view) : view_(view) {
    HtmlReceiptRenderer::registerView(view);
  }
  ~Registered() { HtmlReceiptRenderer::unregisterView(view_); }
  ReceiptRenderView* view_;
};

TEST(ReceiptRendererQueue, ThreeAttemptsThenNone) {
  // The second attempt returns an image, but a purely white one, which has to count as a failure
  // like the two empty outcomes.
  ScriptedView view({std::nullopt, paper(576, 800), std::nullopt});
  Registered registered(&view);
  const auto image =
      runTask(HtmlReceiptRenderer::renderHtmlToImage(u"<p>x</p>"_s, PaperSize::mm80, 576), 5000);
  EXPECT_FALSE(image.has_value());
  ASSERT_EQ(view.pages.size(), 3u);
  EXPECT_TRUE(view.pages[0].contains(u"width=576"_s));
}

TEST(ReceiptRendererQueue, SucceedsOnALaterAttemptTrimmedAndReduced) {
  // Drawn at twice the width (a scaled screen): reduced to the asked width, after the trim.
  ScriptedView view({std::nullopt, receiptImage(768, 1600, 1000)});
  Registered registered(&view);
  const auto image =
      runTask(HtmlReceiptRenderer::renderHtmlToImage(u"<p>x</p>"_s, PaperSize::mm58, 384), 5000);
  ASSERT_TRUE(image.has_value());
  EXPECT_EQ(view.pages.size(), 2u);
  EXPECT_EQ(image->width(), 384);
  // The height proves the order of steps. Trimming first gives 1000 + 33 = 1033 rows, halved to
  // 517; reducing first would put the dark row at 500 and give 533.
  EXPECT_EQ(image->height(), 517);  // 1033 rows halved, rounded
}

TEST(ReceiptRendererQueue, NoViewMissesAtOnce) {
  // Relies on the earlier tests having removed their views, since the registration is shared by
  // the whole process.
  EXPECT_FALSE(HtmlReceiptRenderer::isAvailable());
  const auto image =
      runTask(HtmlReceiptRenderer::renderHtmlToImage(u"<p>x</p>"_s, PaperSize::mm80, 576), 5000);
  EXPECT_FALSE(image.has_value());
}

// A view that cannot draw (no browser, no capture library) gets no attempt: none of three
// would draw, and each would wait out its limit.
TEST(ReceiptRendererQueue, AViewThatCannotDrawGetsNoAttempt) {
  ScriptedView view({paper(576, 800)});
  view.usable = false;
  Registered registered(&view);
  EXPECT_FALSE(HtmlReceiptRenderer::isAvailable());
  const auto image =
      runTask(HtmlReceiptRenderer::renderHtmlToImage(u"<p>x</p>"_s, PaperSize::mm80, 576), 5000);
  EXPECT_FALSE(image.has_value());
  EXPECT_TRUE(view.pages.empty());
  // Flipped without registering again: availability is asked of the view at the time of the call,
  // not remembered from registration.
  view.usable = true;
  EXPECT_TRUE(HtmlReceiptRenderer::isAvailable());
}

// The outcomes are shared by the three requests: entries 0 to 2 go to the first, 3 to the second
// and 4 to the third. A failed request must still hand the turn on.
TEST(ReceiptRendererQueue, RequestsRunInOrderAlsoAfterAFailure) {
  // The first request fails all three attempts, the second succeeds at once.
  ScriptedView view({std::nullopt, std::nullopt, std::nullopt, receiptImage(576, 800, 200),
                     receiptImage(576, 800, 300)});
  Registered registered(&view);
  std::vector<int> finished;
  // All three are started before the event loop is run by the wait below, so the later ones really
  // have to queue behind the first.
  auto first = zelmora_test::start(
      HtmlReceiptRenderer::renderHtmlToImage(u"<p>first</p>"_s, PaperSize::mm80, 576));
  auto second = zelmora_test::start(
      HtmlReceiptRenderer::renderHtmlToImage(u"<p>second</p>"_s, PaperSize::mm80, 576));
  auto third = zelmora_test::start(
      HtmlReceiptRenderer::renderHtmlToImage(u"<p>third</p>"_s, PaperSize::mm80, 576));
  ASSERT_TRUE(QTest::qWaitFor([&] { return third->done; }, 5000));
  // Waiting for the third alone is enough: if the order holds, the two before it have finished by
  // then.
  ASSERT_TRUE(first->done && second->done);
  EXPECT_FALSE(first->get().has_value());
  ASSERT_TRUE(second->get().has_value());
  // The heights tell whose image each request received: dark row 200 gives 233 and dark row 300
  // gives 333, so swapped results would fail.
  EXPECT_EQ(second->get()->height(), 233);
  ASSERT_TRUE(third->get().has_value());
  EXPECT_EQ(third->get()->height(), 333);
  ASSERT_EQ(view.pages.size(), 5u);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(view.pages[i].contains(u"first"_s)) << i;
  EXPECT_TRUE(view.pages[3].contains(u"second"_s));
  EXPECT_TRUE(view.pages[4].contains(u"third"_s));
}

// A view whose attempt waits a minute, or until the application ends.
class EndlessView : public ReceiptRenderView {
 public:
  QCoro::Task<std::optional<QImage>> renderHtml(QString, int) override {
    ++attempts;
    QTimer wait;
    wait.setSingleShot(true);
    wait.start(60000);
    // Wakes on the timer or on the end of the application, whichever comes first. A plain wait on
    // the timer would stay suspended once the application has gone.
    TimerOrEnd waited(wait);
    co_await waited;
    co_return std::nullopt;
  }
  bool isAttached() const override { return true; }
  int attempts = 0;
};

// Kept outside the coroutine so that it can be read after the frame is gone. Two flags are needed
// because a frame can be destroyed without its body ever having resumed.
struct QueuedRenderMark {
  bool resumed = false;
  bool freed = false;
};
struct QueuedRenderFrame {
  QueuedRenderMark* mark;
  ~QueuedRenderFrame() { mark->freed = true; }
};
QCoro::Task<> queuedRender(QueuedRenderMark* mark) {
  // Created before the wait, so it lives in the frame while the request is pending; its destructor
  // reports when the coroutine is over.
  const QueuedRenderFrame frame{mark};
  (void)co_await HtmlReceiptRenderer::renderHtmlToImage(u"<p>x</p>"_s, PaperSize::mm80, 576);
  mark->resumed = true;
}

// In a child process (the application object goes): a request rendering and one waiting its
// turn both end, and their frames go, when the application ends. No event loop runs then.
[[noreturn]] void endTheApplicationWithARequestWaiting() {
  EndlessView view;
  HtmlReceiptRenderer::registerView(&view);
  QueuedRenderMark rendering;
  QueuedRenderMark waiting;
  // The returned tasks are dropped on purpose. A QCoro task starts at once and runs on without its
  // task object, so both requests stay pending.
  queuedRender(&rendering);
  queuedRender(&waiting);
  QTest::qWait(50);
  // Checks the starting position: one request is at the view, the other has not reached it, and
  // neither is done. Its own exit code keeps a failed set-up apart from a failed ending.
  if (view.attempts != 1 || rendering.resumed || waiting.resumed) std::_Exit(3);
  // Runs the destructor by hand to end the application. The object must not be used or destroyed
  // again afterwards, so the process leaves through _Exit, which skips static destructors and exit
  // handlers.
  QCoreApplication::instance()->~QCoreApplication();
  const bool ended = rendering.resumed && rendering.freed && waiting.resumed && waiting.freed;
  std::_Exit(ended ? 0 : 1);
}

TEST(ReceiptRendererQueue, RequestsPendingAtTheApplicationsEndEndAndFreeTheirFrames) {
  // The child runs this test again from the start rather than a fork of a process with threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Passes on a normal exit with code 0 alone, so a crash during the shutdown fails the test just
  // as codes 1 and 3 do.
  EXPECT_EXIT(endTheApplicationWithARequestWaiting(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace zelmora
