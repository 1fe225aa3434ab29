#include "app/presentation/widgets/receipt_renderer/html_receipt_renderer_widget.h"

#include <QtCore/QFile>
#include <QtCore/QTimer>
#include <QtGui/QFontDatabase>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QScreen>
#include <QtWebChannel/QWebChannel>
#include <QtWebEngineCore/QWebEnginePage>
#include <QtWebEngineCore/QWebEngineProfile>
#include <QtWebEngineCore/QWebEngineScript>
#include <QtWebEngineCore/QWebEngineScriptCollection>
#include <QtWebEngineCore/QWebEngineSettings>
#include <QtWebEngineWidgets/QWebEngineView>
#include <QtWidgets/QGraphicsDropShadowEffect>

#include <algorithm>

#include "app/common/di/app_handler.h"
#include "app/common/utils/logger.h"
#include "app/data/printing/html_receipt_renderer.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/theme/scale.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

// The page's posts arrive here.
class ReceiptChannelBridge : public QObject {
  Q_OBJECT

 public:
  explicit ReceiptChannelBridge(ReceiptCapture* capture, QObject* parent)
      : QObject(parent), capture_(capture) {}
  Q_INVOKABLE void postMessage(const QString& text) { capture_->onChannelMessage(text); }

 private:
  ReceiptCapture* capture_;
};

// The dimmed backdrop over the whole window with the page in a rounded box; a tap on the
// backdrop, Escape or Return dismisses it until the next render.
class ReceiptPreviewOverlay : public QWidget {
  Q_OBJECT

 public:
  explicit ReceiptPreviewOverlay(QWidget* window) : QWidget(window) {
    setObjectName(u"receiptPreviewBackdrop"_s);
    setFocusPolicy(Qt::StrongFocus);
    box_ = new QWidget(this);
    box_->setObjectName(u"receiptPreviewBox"_s);
    auto* shadow = new QGraphicsDropShadowEffect(box_);
    shadow->setBlurRadius(24);
    shadow->setOffset(0, 4);
    shadow->setColor(QColor(0, 0, 0, 90));
    box_->setGraphicsEffect(shadow);
    box_->setAutoFillBackground(true);
    QPalette palette = box_->palette();
    palette.setColor(QPalette::Window, Qt::white);
    box_->setPalette(palette);
    close_ =
        new SvgIcon(u"assets/icons/bottom_sheet_close.svg"_s, {.width = 24, .height = 24}, this);
    close_->setObjectName(u"receiptPreviewClose"_s);
    close_->setAutoFillBackground(true);
    close_->setPalette(palette);
    close_->setAttribute(Qt::WA_TransparentForMouseEvents);  // decorative
  }

  QWidget* box() const { return box_; }

  bool isShown() const { return shown_; }

  // Shown: over the whole window, the box centred. Otherwise the page is still laid out at
  // full size, off to the side where nothing sees or touches it.
  void place(int width, int height, bool shown) {
    shown_ = shown;
    QWidget* window = parentWidget();
    setAttribute(Qt::WA_TransparentForMouseEvents, !shown);
    if (!shown) {
      setGeometry(-9999, -9999, width, height);
      box_->setGeometry(0, 0, width, height);
      box_->clearMask();
      close_->hide();
      show();
      return;
    }
    setGeometry(window->rect());
    const QSize screen = window->size();
    const int x = screen.width() > width ? (screen.width() - width) / 2 : 10;
    const double maxHeight = std::clamp(0.85 * screen.height(), 200.0, 10000.0);
    const int visible = static_cast<int>(std::clamp<double>(height, 100, maxHeight));
    const int y = (screen.height() - visible) / 2 > 20 ? (screen.height() - visible) / 2 : 20;
    box_->setGeometry(x, y, width, visible);
    QPainterPath path;
    path.addRoundedRect(QRectF(0, 0, width, visible), 16, 16);
    box_->setMask(QRegion(path.toFillPolygon().toPolygon()));
    const QSize glyph = close_->sizeHint();
    // Flush with the box's corner on a phone (inside the window even where the page is wider);
    // beside the box elsewhere.
    const int right = AppHandler::instance().isSmallDevice()
                          ? std::min(x + width, screen.width())
                          : x + width + static_cast<int>(Scale::w(52));
    close_->setGeometry(right - glyph.width(), y, glyph.width(), glyph.height());
    close_->show();
    raise();
    show();
    setFocus(Qt::OtherFocusReason);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (!shown_) return;
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, qRound(0.54 * 255)));
  }
  void mousePressEvent(QMouseEvent*) override {
    if (shown_) HtmlReceiptRenderer::hidePreviewOverlay();
  }
  void keyPressEvent(QKeyEvent* event) override {
    if (shown_ && (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return ||
                   event->key() == Qt::Key_Enter)) {
      HtmlReceiptRenderer::hidePreviewOverlay();
      return;
    }
    QWidget::keyPressEvent(event);
  }

 private:
  QWidget* box_;
  SvgIcon* close_;
  bool shown_ = false;
};

namespace {

// Before the page's own script: the channel object the page and the capture script post to,
// queueing until the web channel is up.
const char* const kChannelBootstrap = R"JS(
(function () {
  if (window.ReceiptCaptureChannel) return;
  var queue = [], target = null;
  window.ReceiptCaptureChannel = {
    postMessage: function (m) { if (target) target.postMessage(String(m)); else queue.push(String(m)); }
  };
  function start() {
    if (target || typeof qt === 'undefined' || !qt.webChannelTransport) return;
    new QWebChannel(qt.webChannelTransport, function (channel) {
      target = channel.objects.ReceiptCaptureChannel;
      queue.splice(0).forEach(function (m) { target.postMessage(m); });
    });
  }
  start();
  document.addEventListener('DOMContentLoaded', start);
})();
)JS";

QString resourceText(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll());
}

// Only the render page itself: receipt links and redirects go nowhere.
class ReceiptPage : public QWebEnginePage {
 public:
  using QWebEnginePage::QWebEnginePage;

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override {
    return !isMainFrame || url.isLocalFile() || url.scheme() == u"about"_s;
  }
  QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }
  void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString& message, int,
                                const QString&) override {
    logger().d(u"[WebView Console] "_s + message.left(200));
  }
};

}  // namespace

QString HtmlReceiptRendererWidget::captureLibrary() {
  static const QString library = resourceText(u":/receipt_capture/html2canvas.min.js"_s);
  return library;
}

QStringList HtmlReceiptRendererWidget::pageFontFamilies() {
  QStringList families;
  for (const QString& name : {u"Calibri"_s, u"Arial"_s, u"Segoe UI"_s, u"sans-serif"_s}) {
    QFont font(name);
    font.setStyleHint(QFont::SansSerif);
    families << QFontInfo(font).family();
  }
  return families;
}

HtmlReceiptRendererWidget::HtmlReceiptRendererWidget(QWidget* parent, ReceiptCaptureTimings timings)
    : QWidget(parent) {
  setObjectName(u"htmlReceiptRenderer"_s);
  setFixedSize(0, 0);
  capture_ = std::make_unique<ReceiptCapture>(static_cast<ReceiptCaptureBrowser*>(this),
                                              captureLibrary(), timings);
  if (captureLibrary().isEmpty())
    logger().e(
        u"[HtmlReceiptRenderer] the capture library is not built in: receipts cannot be "
        "drawn (run scripts/setup, then build again)"_s);
  try {
    // Off the record: no cookies, storage or cache outlive the process, and none are shared
    // with the portal.
    profile_ = new QWebEngineProfile(this);
    profile_->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    profile_->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    QWebEngineScript bootstrap;
    bootstrap.setName(u"receiptChannel"_s);
    bootstrap.setInjectionPoint(QWebEngineScript::DocumentCreation);
    bootstrap.setWorldId(QWebEngineScript::MainWorld);
    bootstrap.setRunsOnSubFrames(false);
    bootstrap.setSourceCode(resourceText(u":/qtwebchannel/qwebchannel.js"_s) +
                            QString::fromUtf8(kChannelBootstrap));
    profile_->scripts()->insert(bootstrap);

    page_ = new ReceiptPage(profile_, this);
    QWebEngineSettings* settings = page_->settings();
    settings->setAttribute(QWebEngineSettings::JavascriptEnabled, true);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    settings->setAttribute(QWebEngineSettings::ShowScrollBars, false);
    channel_ = new QWebChannel(this);
    bridge_ = new ReceiptChannelBridge(capture_.get(), this);
    channel_->registerObject(QString::fromLatin1(ReceiptCapture::kChannel), bridge_);
    page_->setWebChannel(channel_);
    connect(page_, &QWebEnginePage::loadFinished, this, [this](bool ok) {
      if (ok) {
        capture_->onPageFinished();
      } else {
        capture_->onLoadError();
      }
    });

    if (HtmlReceiptRenderer::isPreviewVisible()) {
      // The view lives in the preview box from the start (a web view does not move between
      // windows): made once the widget has its window.
      QTimer::singleShot(0, this, [this] {
        preview_ = new ReceiptPreviewOverlay(window());
        makeView(preview_->box());
        updatePreview();
      });
    } else {
      makeView(offScreenHolder());
    }
  } catch (const std::exception& error) {
    logger().e(u"[HtmlReceiptRenderer] initialising the web view controller failed"_s,
               QString::fromUtf8(error.what()));
    delete view_;
  }
  HtmlReceiptRenderer::registerView(capture_.get());
  QPointer<HtmlReceiptRendererWidget> self(this);
  HtmlReceiptRenderer::setPreviewListener([self] {
    if (self) self->updatePreview();
  });
}

HtmlReceiptRendererWidget::~HtmlReceiptRendererWidget() {
  HtmlReceiptRenderer::unregisterView(capture_.get());
  HtmlReceiptRenderer::setPreviewListener({});
  // The page before its profile.
  delete view_;
  delete holder_;
  delete page_;
  page_ = nullptr;
}

QWebEngineView* HtmlReceiptRendererWidget::view() const {
  return view_;
}

QWidget* HtmlReceiptRendererWidget::preview() const {
  return preview_;
}

bool HtmlReceiptRendererWidget::isPreviewShown() const {
  return preview_ && preview_->isShown();
}

QWidget* HtmlReceiptRendererWidget::offScreenHolder() {
  // A window of its own that is never shown: the page runs and draws for the capture all the
  // same (the browser's switches keep a hidden page at full speed), nothing is mapped on screen,
  // and the main window keeps its plain surface instead of being composited through OpenGL for
  // a view nobody sees. Shown, even marked not to show on screen, it would be mapped on X11 once
  // the web view's delegate recreates it.
  auto* holder = new QWidget();
  holder->setObjectName(u"receiptRenderHolder"_s);
  holder->resize(576, 800);
  holder_ = holder;
  return holder;
}

void HtmlReceiptRendererWidget::makeView(QWidget* box) {
  view_ = new QWebEngineView(box);
  view_->setObjectName(u"receiptRenderView"_s);
  view_->setPage(page_);
  view_->resize(576, 800);
  view_->show();
}

bool HtmlReceiptRendererWidget::isAttached() const {
  return view_ != nullptr;
}

void HtmlReceiptRendererWidget::setViewSize(int width, int height) {
  if (!view_) return;
  if (holder_) holder_->resize(width, height);
  view_->resize(width, height);
  updatePreview();
}

bool HtmlReceiptRendererWidget::load(const QUrl& url) {
  if (!page_) return false;
  page_->load(url);
  return true;
}

void HtmlReceiptRendererWidget::evaluate(const QString& script, std::function<void(QString)> done) {
  if (!page_) return;
  page_->runJavaScript(
      script, QWebEngineScript::MainWorld,
      [done = std::move(done)](const QVariant& result) { done(result.toString()); });
}

void HtmlReceiptRendererWidget::execute(const QString& script) {
  if (page_) page_->runJavaScript(script, QWebEngineScript::MainWorld);
}

void HtmlReceiptRendererWidget::afterNextFrame(std::function<void()> then) {
  if (view_) view_->update();
  // A frame of the view at 60 Hz.
  QTimer::singleShot(16, this, std::move(then));
}

void HtmlReceiptRendererWidget::updatePreview() {
  if (!view_ || !preview_) return;
  const bool show = !HtmlReceiptRenderer::isPreviewDismissed() && !capture_->token().isEmpty();
  preview_->place(view_->width(), view_->height(), show);
}

}  // namespace zelmora

#include "html_receipt_renderer_widget.moc"
