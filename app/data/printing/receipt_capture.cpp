/*
 * Turns a receipt's HTML into an image by opening it in a browser view, running html2canvas there
 * and decoding the PNG it posts back. An attempt writes the page to a private folder, loads it or
 * rewrites the open document, then waits for one outcome. A load report or the page's ready
 * message leads through measuring to the capture script, whose messages return through the
 * channel. The token and the generation number shut out late answers of earlier attempts. The
 * fields describe a single attempt, so renders on one object must not overlap.
 */
#include "app/data/printing/receipt_capture.h"

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QPointer>
#include <QtCore/QRandomGenerator>

#include <cmath>
#include <coroutine>
#include <memory>
#include <utility>

#include "app/common/utils/application_end.h"
#include "app/common/utils/logger.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

const QString kPngPrefix = u"data:image/png;base64,"_s;
const QString kConsole = u"CONSOLE_LOG:"_s;

// Resumes the render once the capture reports its outcome: through the event loop, as the
// signal awaiter did, or at once when the application ends first (no loop runs then, and a
// print waiting on the render would never end).
class CaptureOutcome {
 public:
  explicit CaptureOutcome(ReceiptCapture& capture) : capture_(capture) {}
  // Unregisters the end handler, which holds this object's address, in case the coroutine is
  // destroyed while still waiting.
  ~CaptureOutcome() { application_end::remove(endId_); }
  CaptureOutcome(const CaptureOutcome&) = delete;
  CaptureOutcome& operator=(const CaptureOutcome&) = delete;

  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> handle) {
    handle_ = handle;
    // Owns the connection and the queued call: once it is destroyed, neither can reach this
    // awaiter.
    context_ = std::make_unique<QObject>();
    QObject* context = context_.get();
    // Queued so that the render does not resume inside the emit, on the stack of the call that
    // reported the outcome.
    QObject::connect(&capture_, &ReceiptCapture::completed, context, [this, context] {
      QMetaObject::invokeMethod(
          context, [this] { finish(); }, Qt::QueuedConnection);
    });
    endId_ = application_end::add([this] {
      ended_ = true;
      finish();
    });
  }
  void await_resume() const noexcept {}
  bool ended() const { return ended_; }

 private:
  void finish() {
    // The signal and the application's end may both arrive, but a handle may be resumed only once;
    // taking it out makes the second call return. The end handler is removed first, because
    // resuming can destroy this object.
    auto handle = std::exchange(handle_, nullptr);
    if (!handle) return;
    application_end::remove(std::exchange(endId_, 0));
    handle.resume();
  }

  ReceiptCapture& capture_;
  std::unique_ptr<QObject> context_;
  std::coroutine_handle<> handle_;
  int endId_ = 0;
  bool ended_ = false;
};

QString freshToken() {
  // Four 32-bit words give 32 hex digits, which need no escaping in the page's address or inside a
  // quoted script string.
  quint32 words[4];
  QRandomGenerator::system()->fillRange(words);
  return QString::fromLatin1(
      QByteArray(reinterpret_cast<const char*>(words), sizeof words).toHex());
}

// A result the browser hands back JSON-encoded loses its outer quotes.
QString unquoted(QString text) {
  text = text.trimmed();
  if (text.size() >= 2 && text.startsWith(u'"') && text.endsWith(u'"')) {
    // The string is parsed as the single element of an array, because QJsonDocument holds an array
    // or object at its root. This also resolves escapes; a quoted "1350" becomes 1350.
    const QJsonDocument doc = QJsonDocument::fromJson("[" + text.toUtf8() + "]");
    if (doc.isArray() && doc.array().size() == 1 && doc.array().at(0).isString())
      return doc.array().at(0).toString();
    return text.mid(1, text.size() - 2);
  }
  return text;
}

// The library's source is part of the script but runs only when the page has no html2canvas yet. A
// drawing is posted behind the token as a PNG data URL, a failure as a text starting with ERROR.
// When toDataURL throws, as it does for a canvas tainted by another origin's image, the page is
// drawn again without images. Scale 1 keeps one image pixel per CSS pixel.
const char* const kCaptureScript = R"JS((async function () {
  var token = '%TOKEN%';
  var width = %WIDTH%;
  function post(message) {
    var text = token + '|' + message;
    try {
      if (typeof ReceiptCaptureChannel !== 'undefined' && ReceiptCaptureChannel.postMessage) { ReceiptCaptureChannel.postMessage(text); return; }
      if (window.ReceiptCaptureChannel && window.ReceiptCaptureChannel.postMessage) { window.ReceiptCaptureChannel.postMessage(text); return; }
      if (window.chrome && window.chrome.webview) window.chrome.webview.postMessage(text);
    } catch (e) {}
  }
  try {
    window.scrollTo(0, 0);
    post('CONSOLE_LOG: Starting html2canvas capture');
    function find() {
      if (typeof html2canvas === 'function') return html2canvas;
      if (typeof window.html2canvas === 'function') return window.html2canvas;
      return null;
    }
    var h2c = find();
    if (!h2c) {
%LIBRARY%
      h2c = find();
    }
    if (!h2c) { post('CONSOLE_LOG: ERROR: html2canvas script not loaded yet'); return; }
    var images = Array.prototype.slice.call(document.images || []);
    await Promise.all(images.map(function (img) {
      return new Promise(function (resolve) {
        // A broken image is complete too: its error fired before anyone listened.
        if (img.complete) { resolve(); return; }
        var done = false;
        function finish() { if (!done) { done = true; resolve(); } }
        img.addEventListener('load', finish);
        img.addEventListener('error', finish);
        setTimeout(finish, 800);
      });
    }));
    images.forEach(function (img) { if (!img.complete || img.naturalWidth === 0) img.style.display = 'none'; });
    var b = document.body, d = document.documentElement;
    var full = Math.max(b ? b.scrollHeight : 0, b ? b.offsetHeight : 0, d ? d.scrollHeight : 0, d ? d.offsetHeight : 0, 800);
    function options(skipImages) {
      return {
        x: 0, y: 0, width: width, height: full, windowWidth: width, windowHeight: full, scale: 1,
        scrollX: 0, scrollY: 0, backgroundColor: '#ffffff', useCORS: true, allowTaint: false,
        imageTimeout: 5000, logging: false,
        ignoreElements: function (el) {
          return el.tagName === 'SCRIPT' || el.id === 'wv_debug_top' || (skipImages && el.tagName === 'IMG');
        }
      };
    }
    var canvas = await h2c(document.body, options(false));
    if (canvas) {
      var url = null;
      try {
        url = canvas.toDataURL('image/png');
      } catch (e) {
        post('CONSOLE_LOG: toDataURL failed (' + (e && e.message) + '), retrying without external images');
        var plain = await h2c(document.body, options(true));
        url = plain ? plain.toDataURL('image/png') : null;
      }
      if (url && url.indexOf('data:image/png;base64,') === 0) { post(url); return; }
    }
    post('ERROR: h2cCanvas returned null or empty toDataURL');
  } catch (e) {
    post('ERROR: ' + ((e && e.message) || String(e)));
  }
})();)JS";

// Posts "<token>|PAGE_READY" once the document is parsed, each image has loaded or failed (or
// the image wait is over) and the fonts are in. Only in the attempt's own document: a fresh
// load carries the token in its address, a rewritten page in the window.
const char* const kReadyScript = R"JS((async function () {
  var token = '%TOKEN%';
  if (location.search.indexOf('r=' + token) < 0 && window.receiptPageToken !== token) return;
  var until = Date.now() + %IMAGE_MS%;
  function bounded(promise) {
    return Promise.race([promise, new Promise(function (resolve) {
      setTimeout(resolve, Math.max(0, until - Date.now()));
    })]);
  }
  try {
    if (document.readyState === 'loading')
      await new Promise(function (resolve) { document.addEventListener('DOMContentLoaded', resolve); });
    var images = Array.prototype.slice.call(document.images || []);
    await Promise.all(images.map(function (img) {
      if (img.complete) return null;
      return bounded(new Promise(function (resolve) {
        img.addEventListener('load', resolve);
        img.addEventListener('error', resolve);
      }));
    }));
    if (document.fonts && document.fonts.ready) await bounded(document.fonts.ready);
  } catch (e) {}
  try { window.ReceiptCaptureChannel.postMessage(token + '|PAGE_READY'); } catch (e) {}
})();)JS";

// The page of the last good render is kept: its document is replaced in place, so the capture
// library it already ran stays loaded and compiled.
const char* const kRewriteScript = R"JS((function () {
  var page = %PAGE%;
  document.open();
  document.write(page);
  document.close();
  window.receiptPageToken = '%TOKEN%';
})();
)JS";

const QString kPageReady = u"PAGE_READY"_s;

}  // namespace

ReceiptCapture::ReceiptCapture(ReceiptCaptureBrowser* browser, QString library,
                               ReceiptCaptureTimings timings, QObject* parent)
    : QObject(parent), browser_(browser), library_(std::move(library)), timings_(timings) {
  safety_.setSingleShot(true);
  limit_.setSingleShot(true);
  // The page did not report its load in time: it is asked whether it is ready, again at each
  // round, and never captured half loaded.
  connect(&safety_, &QTimer::timeout, this, [this] {
    if (!open() || captured_) return;
    if (readyRounds_++ == 0)
      logger().w(u"[HtmlReceiptRenderer] the page has not reported its load after "_s +
                 QString::number(timings_.safetyMs) + u"ms: waiting for it to be ready"_s);
    if (browser_ && browser_->isReady()) browser_->execute(readyScript(token_, timings_.imageMs));
    safety_.start(timings_.safetyMs);
  });
}

ReceiptCapture::~ReceiptCapture() {
  HtmlReceiptRenderer::unregisterView(this);
}

bool ReceiptCapture::isAttached() const {
  return browser_ && browser_->isAttached();
}

bool ReceiptCapture::isUsable() const {
  // Without the library the capture script can only wait out the attempt's limit.
  return isAttached() && browser_->isReady() && !library_.isEmpty();
}

QString ReceiptCapture::pagePath() const {
  return folder_.filePath(QString::fromLatin1(kPageFile));
}

// Answers with the greatest of four heights but at least 800, so 640 gives 800 and 1350 gives
// 1350; a script error also gives 800.
QString ReceiptCapture::heightScript() {
  return u"(function () { try { var b = document.body, d = document.documentElement; "
         "return String(Math.max(b ? b.scrollHeight : 0, b ? b.offsetHeight : 0, "
         "d ? d.scrollHeight : 0, d ? d.offsetHeight : 0, 800)); } catch (e) { return '800'; } "
         "})()"_s;
}

// Images and fonts share one deadline, imageMs after the script starts, so a picture that neither
// loads nor fails cannot hold back the message.
QString ReceiptCapture::readyScript(const QString& token, int imageMs) {
  return QString::fromUtf8(kReadyScript)
      .replace(u"%TOKEN%"_s, token)
      .replace(u"%IMAGE_MS%"_s, QString::number(imageMs));
}

QString ReceiptCapture::rewriteScript(const QString& page, const QString& token, int imageMs) {
  // A JSON string is a JavaScript string literal.
  const QByteArray literal = QJsonDocument(QJsonArray{page}).toJson(QJsonDocument::Compact);
  // The page goes in last, so a receipt that happens to contain %TOKEN% is left as it is. Cutting
  // the first and last character takes off the array's brackets and leaves the quoted string.
  return QString::fromUtf8(kRewriteScript)
             .replace(u"%TOKEN%"_s, token)
             .replace(u"%PAGE%"_s, QString::fromUtf8(literal.mid(1, literal.size() - 2))) +
         readyScript(token, imageMs);
}

// The file is the same for each attempt; the token in the query makes the address new and lets the
// ready script recognise its own document.
QUrl ReceiptCapture::pageUrl() const {
  QUrl url = QUrl::fromLocalFile(pagePath());
  url.setQuery(u"r="_s + token_);
  return url;
}

// The library is inserted last, so its source is not searched for the other placeholders.
QString ReceiptCapture::captureScript(const QString& library, const QString& token, int width) {
  return QString::fromUtf8(kCaptureScript)
      .replace(u"%TOKEN%"_s, token)
      .replace(u"%WIDTH%"_s, QString::number(width))
      .replace(u"%LIBRARY%"_s, library);
}

void ReceiptCapture::complete(std::optional<QImage> image) {
  if (!open()) return;
  // An optional inside an optional: from here on it has a value even when no image came, which
  // tells a failed outcome from a pending one. It is set before the signal because the resumed
  // render reads it.
  result_ = std::move(image);
  emit completed();
}

// Gives the trimmed picture, or nothing on an error, the time limit or the application's end. The
// object may be destroyed during any co_await, so self is tested after each one before a member is
// touched.
QCoro::Task<std::optional<QImage>> ReceiptCapture::renderHtml(QString page, int widthPx) {
  cancelSafetyTimer();
  ++generation_;
  busy_ = true;
  captured_ = false;
  readyRounds_ = 0;
  rewriting_ = false;
  result_.reset();
  token_ = freshToken();
  width_ = widthPx;
  height_ = 800;
  if (browser_) browser_->setViewSize(width_, height_);

  QPointer<ReceiptCapture> self(this);
  if (browser_) {
    // The end of the next frame, at most 100 ms: the frame brings the limit forward, and a
    // frame reported after the wait finds its timer gone.
    QTimer frame;
    frame.setSingleShot(true);
    frame.start(100);
    QPointer<QTimer> wake(&frame);
    browser_->afterNextFrame([wake] {
      if (wake && wake->isActive()) wake->start(0);
    });
    TimerOrEnd drawn(frame);
    co_await drawn;
    if (!self) co_return std::nullopt;
    if (drawn.ended()) {
      busy_ = false;
      co_return std::nullopt;
    }
  }
  {
    QTimer settle;
    settle.setSingleShot(true);
    settle.start(timings_.settleMs);
    TimerOrEnd settled(settle);
    co_await settled;
    if (!self) co_return std::nullopt;
    if (settled.ended()) {
      busy_ = false;
      co_return std::nullopt;
    }
  }

  QString error;
  if (!folder_.isValid()) {
    error = u"no private folder for the render page: "_s + folder_.errorString();
  } else {
    // The enclosing block closes the file before the browser is told to read it.
    QFile file(pagePath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(page.toUtf8()) < 0 ||
        !file.flush()) {
      error = file.errorString();
    }
  }
  if (error.isEmpty() && browser_ && browser_->isReady()) {
    // Set by a load that finishes during a render, cleared by a load error or an outcome without
    // an image; when clear, the file is loaded afresh.
    rewriting_ = pageReusable_;
    if (rewriting_) {
      browser_->execute(rewriteScript(page, token_, timings_.imageMs));
    } else if (!browser_->load(pageUrl())) {
      error = u"the view refused the page"_s;
    }
  }
  if (!error.isEmpty()) {
    logger().e(u"[HtmlReceiptRenderer Singleton] Failed to render HTML (WebView): "_s + error);
    busy_ = false;
    co_return std::nullopt;
  }

  safety_.start(timings_.safetyMs);
  QElapsedTimer clock;
  clock.start();
  // The limit counts from here, so the frame and settling waits above are not part of it.
  limit_.start(timings_.attemptMs);
  // The lambda refers to clock, a local of this coroutine, so it must be disconnected before the
  // coroutine returns; if the object is gone, the connection went with it.
  const auto timeout = connect(&limit_, &QTimer::timeout, this, [this, &clock] {
    logger().e(u"[HtmlReceiptRenderer Singleton] Timeout rendering HTML after "_s +
               QString::number(clock.elapsed()) + u"ms"_s);
    complete(std::nullopt);
  });
  bool ended = false;
  // The outcome may have been reported during the load already, and a signal emitted before the
  // wait would not come again.
  if (!result_) {
    CaptureOutcome outcome(*this);
    co_await outcome;
    ended = outcome.ended();
  }
  if (!self) co_return std::nullopt;
  disconnect(timeout);
  limit_.stop();
  if (ended) {
    cancelSafetyTimer();
    busy_ = false;
    co_return std::nullopt;
  }
  logger().i(u"[HtmlReceiptRenderer Singleton] WebView & html2canvas total render time: "_s +
             QString::number(clock.elapsed()) + u"ms"_s);
  cancelSafetyTimer();
  busy_ = false;
  std::optional<QImage> result = result_.value_or(std::nullopt);
  // A page that gave no image is not trusted again: the next attempt loads afresh.
  if (!result) pageReusable_ = false;
  co_return result;
}

void ReceiptCapture::onPageFinished() {
  // The browser may report a replaced document as loaded before its images are: only the
  // page's own ready message counts then.
  if (rewriting_) return;
  if (busy_) pageReusable_ = true;
  if (open()) measureAndCapture();
}

void ReceiptCapture::onLoadError() {
  pageReusable_ = false;
  // The attempt goes on after a load error: the capture runs at the view's present height, without
  // measuring.
  if (open()) captureFrame();
}

void ReceiptCapture::measureAndCapture() {
  // The load report and one or more ready messages can each lead here; captured_ lets the first
  // through and stops the rest.
  if (captured_ || !busy_) return;
  captured_ = true;
  cancelSafetyTimer();
  const int generation = generation_;
  QPointer<ReceiptCapture> self(this);
  // The height answer or its time limit, whichever comes first, goes on to the capture.
  auto answered = std::make_shared<bool>(false);
  auto onHeight = [self, generation, answered](std::optional<QString> text) {
    if (*answered || !self || self->generation_ != generation) return;
    *answered = true;
    bool ok = false;
    const double value = unquoted(text.value_or(u"800"_s)).toDouble(&ok);
    // With a height of 800, an answer of 1350 resizes the view, while 800.6 is within a pixel and
    // 40 is below the accepted range. Text that is no number, such as null, also leaves the size
    // alone.
    if (ok && value > 50 && std::abs(value - self->height_) > 1 && self->isAttached()) {
      self->height_ = static_cast<int>(std::lround(value));
      self->browser_->setViewSize(self->width_, self->height_);
    }
    // The capture waits for a frame at the new size, then for another turn of the event loop, so
    // it does not run inside the browser's callback. A new render may have begun meanwhile, hence
    // the second generation test.
    self->browser_->afterNextFrame([self, generation] {
      QTimer::singleShot(0, self, [self, generation] {
        if (self && self->generation_ == generation) self->captureFrame();
      });
    });
  };
  const QString script = heightScript();
  QTimer::singleShot(timings_.heightMs, this, [onHeight, script, answered] {
    if (*answered) return;
    logger().w(u"[HtmlReceiptRenderer] JS evaluation timed out (400ms): "_s + script.left(60) +
               u"..."_s);
    onHeight(u"null"_s);
  });
  if (browser_ && browser_->isReady()) {
    browser_->evaluate(script, [onHeight](QString text) { onHeight(std::move(text)); });
  } else {
    onHeight(std::nullopt);
  }
}

void ReceiptCapture::captureFrame() {
  if (!open() || !browser_ || !browser_->isReady()) return;
  browser_->execute(captureScript(library_, token_, width_));
}

// Sorts a message in a fixed order: console lines are logged with or without a token, then
// messages lacking this attempt's token are dropped. What remains is the ready notice, a picture
// or an error.
void ReceiptCapture::onChannelMessage(const QString& message) {
  const QString text = unquoted(message);
  const QString ours = token_ + u'|';
  const bool carriesToken = !token_.isEmpty() && text.startsWith(ours);
  // Views into the message: an image's data URL is hundreds of kilobytes.
  const QStringView body = carriesToken ? QStringView(text).mid(ours.size()) : QStringView(text);
  // A console line does not end the attempt, even the one saying that html2canvas is missing; that
  // attempt runs until its limit.
  if (body.startsWith(kConsole)) {
    logger().d(u"[WebView Console] "_s + body.mid(kConsole.size()).toString());
    return;
  }
  if (!carriesToken) {
    if (open()) logger().d(u"[HtmlReceiptRenderer Singleton] ignored a message of another page"_s);
    return;
  }
  if (!open()) return;
  // How a promise looks as JSON and as text; neither says anything about the outcome.
  if (body == u"{}"_s || body == u"[object Promise]"_s) return;
  if (body == kPageReady) {
    measureAndCapture();
    return;
  }
  // Looked for anywhere in the body, not just at its start; text without it, such as ERROR: and a
  // reason, ends the attempt with no image.
  const qsizetype at = body.indexOf(kPngPrefix);
  if (at < 0) {
    logger().w(u"[HtmlReceiptRenderer Singleton] html2canvas result error: "_s + body.toString());
    complete(std::nullopt);
    return;
  }
  QElapsedTimer clock;
  clock.start();
  const QByteArray bytes =
      QByteArray::fromBase64(body.mid(at + kPngPrefix.size()).trimmed().toLatin1());
  QImage image;
  if (!image.loadFromData(bytes, "PNG")) {
    complete(std::nullopt);
    return;
  }
  image = HtmlReceiptRenderer::trimBottomWhiteSpace(image);
  if (!HtmlReceiptRenderer::hasNonWhitePixels(image)) {
    logger().w(
        u"[HtmlReceiptRenderer Singleton] Captured image has only white pixels! Retrying "
        "capture in 150ms..."_s);
    // The attempt stays open, so the repeats go on until a picture has content or the limit ends
    // the wait. The generation keeps a repeat from running in a later attempt.
    const int generation = generation_;
    QTimer::singleShot(timings_.whiteRepeatMs, this, [this, generation] {
      if (generation_ == generation) captureFrame();
    });
    return;
  }
  logger().i(u"[HtmlReceiptRenderer Singleton] PNG decode & trim completed in "_s +
             QString::number(clock.elapsed()) + u"ms, img: "_s + QString::number(image.width()) +
             u'x' + QString::number(image.height()));
  complete(std::move(image));
}

}  // namespace zelmora
