/*
 * Turns receipt HTML into an image for printing. The markup is sanitised, rewritten and wrapped
 * into a full page, the registered view draws that page, and a usable picture is trimmed at the
 * bottom and narrowed to the print width. Requests pass through a first-in, first-out queue of
 * suspended coroutines, so the view works on one page at a time, and whoever finishes hands the
 * turn on. The queue, the registered view and the preview state live in function-local statics
 * without a lock, so all of this has to run on one thread.
 */
#include "app/data/printing/html_receipt_renderer.h"

#include <QCoro/QCoroTimer>
#include <QtCore/QElapsedTimer>
#include <QtCore/QRegularExpression>
#include <QtCore/QTimer>

#include <coroutine>
#include <deque>
#include <functional>
#include <memory>
#include <utility>

#include "app/common/utils/application_end.h"
#include "app/common/utils/logger.h"
#include "app/data/app_config/app_config.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

constexpr auto kInsensitive = QRegularExpression::CaseInsensitiveOption;
// The dot must also match line breaks here, or a script element or a paragraph spread over several
// lines would not be found.
constexpr auto kAcrossLines =
    QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption;

// `text` with every match of `re` replaced by what `replace` makes of it.
template <class Replace>
QString replaceEach(const QString& text, const QRegularExpression& re, Replace replace) {
  QString out;
  // `at` is the end of the last match; the text between two matches is copied as it stands. With
  // no match it stays 0 and the whole text comes back.
  qsizetype at = 0;
  for (auto it = re.globalMatch(text); it.hasNext();) {
    const auto m = it.next();
    out += text.mid(at, m.capturedStart() - at) + replace(m);
    at = m.capturedEnd();
  }
  return out + text.mid(at);
}

// ---- sanitising ----

// A value the browser would run as script: entities and spaces do not hide the scheme from it.
bool isScriptAddress(QString value) {
  // The closing semicolon is optional because browsers also accept a numeric reference without it.
  // "&#106;avascript:" has its 106 turned into "j" and is then recognised as "javascript:".
  static const QRegularExpression numeric(u"&#(x[0-9a-f]+|[0-9]+);?"_s, kInsensitive);
  QString decoded = replaceEach(value, numeric, [](const QRegularExpressionMatch& m) -> QString {
    const QString digits = m.captured(1);
    bool ok = false;
    // A leading x marks hexadecimal: "x6a" loses its x and is read in base 16 as 106, the same "j"
    // as the decimal form.
    const char32_t code = digits.startsWith(u'x', Qt::CaseInsensitive)
                              ? digits.mid(1).toUInt(&ok, 16)
                              : digits.toUInt(&ok, 10);
    // Zero, a number beyond the Unicode range and one too large for toUInt all decode to nothing.
    return ok && code > 0 && code < 0x110000 ? QString::fromUcs4(&code, 1) : QString();
  });
  decoded.replace(u"&colon;"_s, u":"_s, Qt::CaseInsensitive);
  // Browsers drop tabs and line breaks inside an address, so their named forms are removed rather
  // than decoded.
  decoded.replace(u"&tab;"_s, QString(), Qt::CaseInsensitive);
  decoded.replace(u"&newline;"_s, QString(), Qt::CaseInsensitive);
  // Drops control characters and spaces and lowers the case, so "Java script:" and "javascript:"
  // compare alike. The test is on the start of the value only, where a scheme stands.
  QString compact;
  for (QChar c : decoded)
    if (c.unicode() > 0x20) compact += c.toLower();
  return compact.startsWith(u"javascript:"_s) || compact.startsWith(u"vbscript:"_s);
}

// One opening tag rebuilt without event attributes, script addresses and inline documents.
QString cleanTag(const QString& tag) {
  static const QRegularExpression head(u"^<[^\\s/>]+"_s);
  // Group 2 is the attribute's name and group 3 its value with the quotes still on; group 3 is
  // empty for a bare attribute such as "checked".
  static const QRegularExpression attribute(
      uR"((\s+)([^\s=/>"']+)(?:\s*=\s*("[^"]*"|'[^']*'|[^\s>"']+))?)"_s);
  const QString name = head.match(tag).captured(0);
  QString out = name;
  qsizetype at = name.size();
  for (auto it = attribute.globalMatch(tag, at); it.hasNext();) {
    const auto m = it.next();
    if (m.capturedStart() != at) break;  // past the attributes
    at = m.capturedEnd();
    const QString key = m.captured(2).toLower();
    QString value = m.captured(3);
    // Without its quotes the value begins with the scheme, which is what isScriptAddress compares.
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\''))
      value = value.mid(1, value.size() - 2);
    // The key is already in lower case, so the prefix covers onclick as well as onLoad. A skipped
    // attribute takes the white space before it along, since that is part of the match.
    if (key.startsWith(u"on"_s) || key == u"srcdoc"_s) continue;
    if (!m.captured(3).isEmpty() && isScriptAddress(value)) continue;
    // The matched text is copied, not the unquoted value, so a kept attribute retains its own
    // quotes and spacing.
    out += m.captured(0);
  }
  return out + tag.mid(at);
}

// ---- the page ----

const char* const kStyleSheet = R"CSS(
* { box-sizing: border-box; -webkit-print-color-adjust: exact; print-color-adjust: exact; scrollbar-width: none; }
*::-webkit-scrollbar { display: none; width: 0; height: 0; }
html, body { margin: 0 auto; padding: 0; width: 100%; max-width: 100%; background: #ffffff; color: #000000;
  font-family: "Calibri", "Arial", "Segoe UI", sans-serif; font-size: %BASE%px !important; line-height: 1.35;
  word-break: break-word; overflow-wrap: anywhere; overflow: hidden; -webkit-font-smoothing: antialiased; }
p, span, div { color: #000000 !important; font-size: %BASE%px; text-align: inherit; }
[style*="center"], [align="center"], tr[style*="center"] td, td[style*="center"], th[style*="center"],
[style*="center"] *, center { text-align: center !important; }
[style*="right"], [align="right"], tr[style*="right"] td, td[style*="right"], th[style*="right"],
[style*="right"] * { text-align: right !important; }
[style*="left"], [align="left"], tr[style*="left"] td, td[style*="left"], th[style*="left"],
[style*="left"] * { text-align: left !important; }
p { margin: 2px 0; padding: 0; line-height: 1.35; }
.heading, .heading * { font-size: %HEADING%px !important; }
.title, .title * { font-size: %TITLE%px !important; }
.small-text, .small-text * { font-size: %SMALL%px !important; }
img { max-width: 100%; height: auto; }
.receipt-header img, .receipt-logo, .logo, img.logo, img[src*="logo"] { display: block; margin: 0 auto; }
.receipt-qr-footer img, .receipt-qr img, img[src*="data:image/png;base64"], img[src*="vietqr"] {
  width: 300px !important; max-width: 300px !important; height: auto !important; display: block !important; margin: 0 auto !important; }
img[src^="undefined"], img[src=""], img:not([src]) { display: none; }
table { width: 100%; max-width: 100%; border-collapse: collapse; border-spacing: 0; margin: 4px auto 8px auto; }
table table { width: 100%; max-width: 100%; border-collapse: collapse; border-spacing: 0; margin: 2px 0 4px 0; }
th, td { padding: 3px 4px; vertical-align: top; word-break: break-word; white-space: normal; font-size: %BASE%px; color: #000000; }
td p, th p { font-size: %BASE%px; margin: 2px 0 3px 0; word-break: break-word; }
td span, td div, th span, th div { font-size: %BASE%px; }
td:first-child, th:first-child, .product-name, .item-name { word-break: break-word; white-space: normal; }
/* html2canvas draws a block's text decoration at the block's top: only inline s draws it. */
p, div, tr, td, th, table { text-decoration: none !important; }
s, del, strike, .strikethrough, .line-through { text-decoration: line-through !important; line-height: 1.1; display: inline; }
)CSS";

struct FontSizes {
  int base = 24, heading = 28, title = 36, small = 20;
};

// Takes the text sizes from the template's own style rules. A body rule of 20px gives base 20,
// heading 24, title 32 and small 16; a rule for one of the three classes then overrides its
// derived size. Without any such rule the defaults of FontSizes stand.
FontSizes fontSizesOf(const QString& html) {
  // Only the first match counts, and font-size has to be the first declaration after the brace.
  static const QRegularExpression baseRule(uR"((?:table\s+p|p|body)\s*\{\s*font-size:\s*(\d+)px)"_s,
                                           kInsensitive);
  FontSizes sizes;
  if (const auto m = baseRule.match(html); m.hasMatch()) {
    bool ok = false;
    const int base = m.captured(1).toInt(&ok);
    // A run of digits too long for an int falls back to 24, and the other three sizes are derived
    // from that.
    sizes.base = ok ? base : 24;
    sizes.heading = sizes.base + 4;
    sizes.title = sizes.base + 12;
    sizes.small = sizes.base - 4;
  }
  // Runs after the base rule, so a template's "heading { font-size: 30px" wins over base + 4. A
  // number that does not fit an int leaves the derived size in place.
  const auto own = [&](const QString& word, int& size) {
    const QRegularExpression rule(u"(?:p\\.)?"_s + word + uR"(\s*\{\s*font-size:\s*(\d+)px)"_s,
                                  kInsensitive);
    if (const auto m = rule.match(html); m.hasMatch()) {
      bool ok = false;
      const int value = m.captured(1).toInt(&ok);
      if (ok) size = value;
    }
  };
  own(u"heading"_s, sizes.heading);
  own(u"title"_s, sizes.title);
  own(u"small-text"_s, sizes.small);
  return sizes;
}

QString absoluteImageAddresses(const QString& html, QString base) {
  if (base.isEmpty()) return html;
  // The slash is taken off here because both replacements below add one; otherwise the address
  // would hold two.
  if (base.endsWith(u'/')) base.chop(1);
  QString out = html;
  for (const QChar quote : {u'"', u'\''}) {
    const QString src = u"src="_s + quote;
    // Templates can carry the word "undefined" where a host belongs: src="undefined/a.png" becomes
    // the base followed by /a.png, just as src="/a.png" does in the next step.
    out.replace(src + u"undefined/"_s, src + base + u'/');
    out.replace(src + u'/', src + base + u'/');
  }
  return out;
}

// A canvas that has drawn an image from another origin without CORS can no longer be read, so such
// images are requested anonymously. Images with a data: source, or with a crossorigin attribute
// already, are returned unchanged.
QString crossOriginImages(const QString& html) {
  // Quoted values are matched as a whole, so a > inside an alt text does not end the tag early.
  static const QRegularExpression img(uR"(<img\b((?:[^>"']|"[^"]*"|'[^']*')*)>)"_s, kInsensitive);
  static const QRegularExpression dataSrc(uR"(\bsrc\s*=\s*["']?\s*data:)"_s, kInsensitive);
  return replaceEach(html, img, [](const QRegularExpressionMatch& m) -> QString {
    const QString rest = m.captured(1);
    if (rest.contains(u"crossorigin="_s, Qt::CaseInsensitive) || dataSrc.match(rest).hasMatch())
      return m.captured(0);
    QString trimmed = rest;
    while (!trimmed.isEmpty() && trimmed.front().isSpace()) trimmed.remove(0, 1);
    return u"<img crossorigin=\"anonymous\" "_s + trimmed + u'>';
  });
}

// Content that already opens with an s element is left alone, so the line is not wrapped twice.
// Trimming serves the test only; the returned text keeps its spaces.
QString wrapInS(const QString& content) {
  return content.trimmed().startsWith(u"<s>"_s, Qt::CaseInsensitive)
             ? content
             : u"<s>"_s + content + u"</s>"_s;
}

// Moves line-through from style attributes into inline s elements in three passes: table cells,
// rows and divs just lose the declaration, paragraphs lose it and get their content wrapped, and
// spans are replaced by their wrapped content. `<p style="color: red; text-decoration:
// line-through;">A</p>` becomes `<p style="color: red; "><s>A</s></p>`.
QString strikeThroughInline(const QString& html) {
  static const QString decl = uR"(text-decoration\s*:\s*line-through\s*;?)"_s;
  static const QRegularExpression declaration(decl, kInsensitive);
  static const QRegularExpression blockTag(uR"(<(?:td|tr|div)\b[^>]*>)"_s, kInsensitive);
  static const QRegularExpression paragraph(
      uR"re((<p\b[^>]*\bstyle\s*=\s*["'][^"']*))re"_s + decl + uR"re(([^>]*>)(.*?)</p>)re"_s,
      kAcrossLines);
  static const QRegularExpression span(
      uR"re(<span\b[^>]*\bstyle\s*=\s*["'][^"']*)re"_s + decl + uR"re([^>]*>(.*?)</span>)re"_s,
      kAcrossLines);
  QString out = replaceEach(html, blockTag, [](const QRegularExpressionMatch& m) -> QString {
    // Nothing is put in its place: the style sheet switches text decoration off for these blocks
    // anyway.
    return QString(m.captured(0)).remove(declaration);
  });
  out = replaceEach(out, paragraph, [](const QRegularExpressionMatch& m) -> QString {
    // Groups 1 and 2 are the opening tag before and after the declaration, so the paragraph's
    // other styles survive; group 3 is the content up to the nearest closing tag.
    return m.captured(1) + m.captured(2) + wrapInS(m.captured(3)) + u"</p>"_s;
  });
  out = replaceEach(out, span, [](const QRegularExpressionMatch& m) -> QString {
    return wrapInS(m.captured(1));
  });
  return out;
}

// The name is put in upper case before it is escaped, so the entities stay as toHtmlEscaped wrote
// them, and a name holding < or & shows as text instead of becoming markup.
QString trademarkFooter(const QString& projectName) {
  const QString name = (projectName.isEmpty() ? u"Quellix POS"_s : projectName).toUpper();
  return u"<br><div class=\"receipt-trademark-footer\" style=\"text-align: center; margin: 8px 0; "
         "font-size: 48px; color: #666666; font-weight: normal;\">"
         "<span style=\"display: block; text-align: center;\">***************</span>"
         "<span style=\"display: block; text-align: center;\">Powered by "_s +
         name.toHtmlEscaped() + u"</span></div>"_s;
}

// ---- the queue ----

struct Turn {
  // Suspends without a test of its own: renderHtmlToImage has already found the queue busy when it
  // awaits a Turn.
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> handle);
  void await_resume() const noexcept {}
};

bool& queueBusy() {
  static bool busy = false;
  return busy;
}

std::deque<std::coroutine_handle<>>& waiting() {
  static std::deque<std::coroutine_handle<>> queue;
  return queue;
}

void Turn::await_suspend(std::coroutine_handle<> handle) {
  // The handle waits at the back, and passTurn resumes from the front, so requests are served in
  // order of arrival.
  waiting().push_back(handle);
}

// The next request starts from the event loop, not inside the one that just ended.
void passTurn() {
  // The busy flag is cleared only when nobody waits. Otherwise it stays set until the next request
  // has run, so a request arriving before the timer fires joins the queue instead of drawing
  // beside it.
  if (waiting().empty()) {
    queueBusy() = false;
    return;
  }
  const std::coroutine_handle<> next = waiting().front();
  waiting().pop_front();
  // At the application's end the queued call never runs: the next request starts then, and
  // its render ends at once without an image.
  auto started = std::make_shared<bool>(false);
  // Both the timer and the application's end hold this call. The shared flag lets the first one
  // through and turns the second into a no-op, as resuming the same suspension twice is undefined
  // behaviour.
  const auto start = [next, started] {
    if (std::exchange(*started, true)) return;
    next.resume();
  };
  const int endId = application_end::add(start);
  QTimer::singleShot(0, [start, endId] {
    application_end::remove(endId);
    start();
  });
}

struct State {
  // Not owned: a view has to unregister before it is destroyed, or the next render would use a
  // dangling pointer.
  ReceiptRenderView* view = nullptr;
  bool previewDismissed = false;
  std::function<void()> previewListener;
};

State& state() {
  static State s;
  return s;
}

}  // namespace

QString HtmlReceiptRenderer::sanitizeReceiptHtml(const QString& html) {
  // The second alternative lets an element that is never closed match up to the end of the text.
  // The word boundary keeps longer tag names that merely begin with "script" out.
  static const QRegularExpression scriptElement(uR"(<script\b.*?(?:</script\s*>|$))"_s,
                                                kAcrossLines);
  // A letter must follow the <, so closing tags and comments are not handed to cleanTag. Quoted
  // values may contain a > without ending the tag.
  static const QRegularExpression tag(uR"(<[a-zA-Z](?:[^>"']|"[^"]*"|'[^']*')*>)"_s);
  const QString withoutScripts = QString(html).remove(scriptElement);
  return replaceEach(withoutScripts, tag, [](const QRegularExpressionMatch& m) -> QString {
    return cleanTag(m.captured(0));
  });
}

QString HtmlReceiptRenderer::buildStyledHtml(const QString& html, int widthPx) {
  const EnvModel& env = Config::env();
  return buildStyledHtml(html, widthPx,
                         {.resourceUrl = env.resourceUrl, .projectName = env.projectName});
}

QString HtmlReceiptRenderer::buildStyledHtml(const QString& html, int widthPx,
                                             const ReceiptPageEnv& env) {
  // Sanitising comes first, on the template's text alone; the steps after it work on its result
  // and add our own attributes and elements.
  QString body = sanitizeReceiptHtml(html);
  body = absoluteImageAddresses(body, env.resourceUrl);
  body = crossOriginImages(body);
  body = strikeThroughInline(body);
  // Read before the style sheet is joined on, so the sizes come from the template's rules and not
  // from our own.
  const FontSizes sizes = fontSizesOf(body);
  // A template that already carries the footer's class name does not get a second one.
  if (!body.contains(u"receipt-trademark-footer"_s)) body += trademarkFooter(env.projectName);
  const QString style = QString::fromUtf8(kStyleSheet)
                            .replace(u"%BASE%"_s, QString::number(sizes.base))
                            .replace(u"%HEADING%"_s, QString::number(sizes.heading))
                            .replace(u"%TITLE%"_s, QString::number(sizes.title))
                            .replace(u"%SMALL%"_s, QString::number(sizes.small));
  // Posting to the channel throws where the view offers no such object; the catch lets the page go
  // on loading.
  return u"<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"UTF-8\">\n"
         "<meta name=\"viewport\" content=\"width="_s +
         QString::number(widthPx) +
         u", initial-scale=1.0, maximum-scale=1.0, user-scalable=no\">\n<style>"_s + style +
         u"</style>\n<script>try { ReceiptCaptureChannel.postMessage('CONSOLE_LOG: OK'); } "
         "catch (e) {}</script>\n</head>\n<body>\n"_s +
         body + u"\n</body>\n</html>\n"_s;
}

// Finds the last row with a non-white pixel and keeps 32 rows of margin below it, but at least 100
// rows in total. With the last content in row 499 the height is 499 + 1 + 32 = 532; in row 40 it
// would be 73 and becomes 100.
QImage HtmlReceiptRenderer::trimBottomWhiteSpace(const QImage& image) {
  // The copy gives one QRgb per pixel for the scan; the cut is made from the image passed in, so
  // its format is kept.
  const QImage rgb = image.convertToFormat(QImage::Format_ARGB32);
  int last = -1;
  for (int y = rgb.height() - 1; y >= 0 && last < 0; --y) {
    const auto* row = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
    for (int x = 0; x < rgb.width(); ++x) {
      if (qRed(row[x]) < kWhiteLevel || qGreen(row[x]) < kWhiteLevel ||
          qBlue(row[x]) < kWhiteLevel) {
        last = y;
        break;
      }
    }
  }
  // A wholly white image has no content row to cut below and comes back unchanged.
  if (last < 0) return image;
  const int height = std::max(last + 1 + 32, 100);
  if (height >= image.height()) return image;
  logger().d(u"[HtmlReceiptRenderer] Trimming bottom white space from "_s +
             QString::number(image.height()) + u"px to "_s + QString::number(height) +
             u"px (lastContentY: "_s + QString::number(last) + u')');
  // The rows above the cut share the image's pixels (a receipt's are megabytes; a writer still
  // gets its own copy). Formats with a colour table are copied.
  if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32 &&
      image.format() != QImage::Format_ARGB32_Premultiplied)
    return image.copy(0, 0, image.width(), height);
  // The heap-allocated QImage keeps the shared pixels alive; the clean-up function deletes it when
  // the last user of the cut image is gone. The original bytes per line are passed on because the
  // rows still lie as they did in the full image.
  return QImage(
      image.constBits(), image.width(), height, image.bytesPerLine(), image.format(),
      [](void* held) { delete static_cast<QImage*>(held); }, new QImage(image));
}

// Stops at the first pixel with a channel below kWhiteLevel. A null image has no rows and counts
// as white.
bool HtmlReceiptRenderer::hasNonWhitePixels(const QImage& image) {
  const QImage rgb = image.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < rgb.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
    for (int x = 0; x < rgb.width(); ++x)
      if (qRed(row[x]) < kWhiteLevel || qGreen(row[x]) < kWhiteLevel || qBlue(row[x]) < kWhiteLevel)
        return true;
  }
  return false;
}

bool HtmlReceiptRenderer::isPreviewVisible() {
  return Config::env().debugVisibleReceipt;
}
bool HtmlReceiptRenderer::isPreviewDismissed() {
  return state().previewDismissed;
}

void HtmlReceiptRenderer::hidePreviewOverlay() {
  state().previewDismissed = true;
  // The listener is called after the flag is set, so it already sees the preview as dismissed.
  if (state().previewListener) state().previewListener();
}

void HtmlReceiptRenderer::setPreviewListener(std::function<void()> listener) {
  state().previewListener = std::move(listener);
}

void HtmlReceiptRenderer::registerView(ReceiptRenderView* view) {
  state().view = view;
}

void HtmlReceiptRenderer::unregisterView(ReceiptRenderView* view) {
  // A view that leaves after another has registered must not take the newer one out.
  if (state().view == view) state().view = nullptr;
}

ReceiptRenderView* HtmlReceiptRenderer::registeredView() {
  return state().view;
}

bool HtmlReceiptRenderer::isAvailable() {
  const ReceiptRenderView* view = state().view;
  return view && view->isUsable();
}

QCoro::Task<std::optional<QImage>> HtmlReceiptRenderer::renderHtmlToImage(
    QString html, printer_bridge::PaperSize paperSize, int widthPx) {
  // Nothing suspends between testing the flag and setting it, so two requests cannot both find the
  // queue free. A request that waited does not set it, since passTurn left it set.
  if (queueBusy()) {
    co_await Turn{};
  } else {
    queueBusy() = true;
  }
  std::optional<QImage> result;
  // The exception must not leave here: passTurn below has to run, or the flag would stay set and
  // later requests would wait forever.
  try {
    result = co_await render(std::move(html), paperSize, widthPx);
  } catch (const std::exception& error) {
    logger().e(u"[HtmlReceiptRenderer] render failed"_s, QString::fromUtf8(error.what()));
  }
  passTurn();
  co_return result;
}

QCoro::Task<std::optional<QImage>> HtmlReceiptRenderer::render(QString html,
                                                               printer_bridge::PaperSize paperSize,
                                                               int widthPx) {
  QElapsedTimer clock;
  clock.start();
  state().previewDismissed = false;
  // Built once, as all attempts draw the same page.
  const QString page = buildStyledHtml(html, widthPx);
  logger().d(u"[HtmlReceiptRenderer] renderHtmlToImage start, widthPx: "_s +
             QString::number(widthPx) + u", paperSize: "_s +
             QString::number(static_cast<int>(paperSize)));
  for (int attempt = 1; attempt <= kAttempts; ++attempt) {
    std::optional<QImage> image;
    // Looked up anew on each attempt, because the view may have unregistered during the wait.
    ReceiptRenderView* view = state().view;
    if (!view || !view->isUsable()) {
      // A retry cannot bring a renderer: the print hears at once.
      logger().w(u"[HtmlReceiptRenderer] the receipt renderer is unavailable"_s);
      co_return std::nullopt;
    }
    image = co_await view->renderHtml(page, widthPx);
    // A wholly white picture counts as a failed attempt, so a page that draws blank uses up its
    // attempts and ends without an image.
    if (image && !image->isNull() && hasNonWhitePixels(*image)) {
      // Trimmed before scaling, so no blank rows are scaled that would be cut anyway. A picture
      // narrower than `widthPx` is not enlarged.
      QImage done = trimBottomWhiteSpace(*image);
      if (done.width() > widthPx)
        done = done.scaledToWidth(widthPx, Qt::FastTransformation);  // nearest neighbour
      logger().i(u"[HtmlReceiptRenderer] renderHtmlToImage completed in "_s +
                 QString::number(clock.elapsed()) + u"ms on attempt "_s + QString::number(attempt) +
                 u" ("_s + QString::number(done.width()) + u'x' + QString::number(done.height()) +
                 u')');
      co_return done;
    }
    if (attempt < kAttempts) {
      logger().w(u"[HtmlReceiptRenderer] Attempt "_s + QString::number(attempt) +
                 u" failed to render HTML image, retrying in 150ms..."_s);
      QTimer wait;
      wait.setSingleShot(true);
      wait.start(kRetryDelayMs);
      // At the application's end no retry would render: the print ends without an image.
      TimerOrEnd retry(wait);
      co_await retry;
      if (retry.ended()) break;
    }
  }
  logger().w(u"[HtmlReceiptRenderer] Pre-warmed singleton instance failed after "_s +
             QString::number(kAttempts) + u" attempts ("_s + QString::number(clock.elapsed()) +
             u"ms)"_s);
  co_return std::nullopt;
}

}  // namespace zelmora
