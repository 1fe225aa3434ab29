/*
 * Hosts the portal page in a browser view and turns its navigations, load reports and download
 * messages into page states, opened links and saved files. loadUrl comes first: it fixes the
 * portal origin, installs the scripts and starts the load, after which PortalPage passes
 * navigation requests to onNavigationRequest. Addresses stopped there are remembered in refused_
 * and handedOff_, so that the load failure reported later is not mistaken for a broken page. A
 * download travels from the page script through a window message to the isolated script, over the
 * web channel to the bridge, then through onChannelMessage to saveFile.
 */
#include "app/presentation/widgets/web_view/desktop_webview_handler.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QStandardPaths>
#include <QtGui/QDesktopServices>
#include <QtNetwork/QSslCertificate>
#include <QtWebChannel/QWebChannel>
#include <QtWebEngineCore/QWebEngineCertificateError>
#include <QtWebEngineCore/QWebEngineLoadingInfo>
#include <QtWebEngineCore/QWebEnginePage>
#include <QtWebEngineCore/QWebEngineProfile>
#include <QtWebEngineCore/QWebEngineScript>
#include <QtWebEngineCore/QWebEngineScriptCollection>
#include <QtWebEngineCore/QWebEngineSettings>
#include <QtWebEngineWidgets/QWebEngineView>

#include "app/common/network/app_http_overrides.h"
#include "app/common/utils/logger.h"
#include "app/env/env.h"
#include "app/presentation/kit/confirm_dialogs.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/widgets/web_view/web_download.h"
#include "app/presentation/widgets/web_view/webview_policy.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora::webview {

namespace {

const QString kTag = u"[WebView] "_s;

// The page's own calls arrive here through the channel.
class PosDownloadBridge : public QObject {
  Q_OBJECT

 public:
  // The handler is both parent and target, so the bridge does not outlive the object it calls.
  explicit PosDownloadBridge(DesktopWebviewHandler* handler)
      : QObject(handler), handler_(handler) {}

  // Q_INVOKABLE puts the method in the meta-object, which is how the web channel offers it to the
  // isolated script. Its name must match the target.postMessage call there.
  Q_INVOKABLE void postMessage(const QString& message) { handler_->onChannelMessage(message); }

 private:
  DesktopWebviewHandler* handler_;
};

// An origin as a page's `location.origin` spells it: no default port, no trailing slash.
QString originText(const QUrl& url) {
  QUrl origin;
  origin.setScheme(url.scheme().toLower());
  origin.setHost(url.host().toLower());
  // For https, port 443 or no port gives an origin without a port, while 8443 stays in the text.
  // The scripts compare this text with location.origin character by character, so a default port
  // left in would stop both of them.
  const int defaultPort = origin.scheme() == "https"_L1  ? 443
                          : origin.scheme() == "http"_L1 ? 80
                                                         : -1;
  if (url.port(defaultPort) != defaultPort) origin.setPort(url.port());
  return origin.toString(QUrl::FullyEncoded);
}

QString jsString(const QString& text) {
  // JSON does the quoting and escaping: the text a"b becomes ["a\"b"], and cutting the first and
  // last byte leaves "a\"b", a complete script literal with its quotes.
  const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
  return QString::fromUtf8(array.mid(1, array.size() - 2));
}

// A certificate the ordinary checks refused is taken only when its issuer is missing from the
// browser's store but is one of the authorities the application trusts (a private deployment's
// or a test CA), and the certificate is valid now and names the host.
bool trustedByApplication(const QWebEngineCertificateError& error) {
  // Any other kind of error, such as an expired certificate or a wrong host name, ends here with a
  // refusal, as does one the browser does not let the application override.
  if (!error.isOverridable() ||
      error.type() != QWebEngineCertificateError::CertificateAuthorityInvalid)
    return false;
  const auto chain = error.certificateChain();
  if (chain.isEmpty()) return false;
  const QSslCertificate& leaf = chain.first();
  const QDateTime now = QDateTime::currentDateTimeUtc();
  // The dates are checked here because the browser reports one error type, and this one speaks of
  // the authority alone.
  if (leaf.isNull() || now < leaf.effectiveDate() || now > leaf.expiryDate()) return false;
  const QString host = error.url().host().toLower();
  const auto names = leaf.subjectAlternativeNames();
  // The comparison is for the whole name without regard to case. A wildcard entry such as
  // "*.shop.test" therefore does not match the host "pos.shop.test".
  const bool namesHost = std::any_of(names.begin(), names.end(),
                                     [&](const QString& name) { return name.toLower() == host; });
  if (!namesHost) return false;
  const auto trusted = AppHttpOverrides::sslConfiguration().caCertificates();
  return std::any_of(chain.begin(), chain.end(),
                     [&](const QSslCertificate& c) { return trusted.contains(c); });
}

// Forwards the browser's virtual calls to the handler. Its pointer to the handler stays valid
// because the handler deletes the page in its own destructor.
class PortalPage : public QWebEnginePage {
 public:
  PortalPage(QWebEngineProfile* profile, DesktopWebviewHandler* handler)
      : QWebEnginePage(profile, handler), handler_(handler) {}

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override {
    // The answer decides at once whether the browser goes on; false cancels the navigation, which
    // may then be reported as a failed load.
    return handler_->onNavigationRequest(url, isMainFrame, type == NavigationTypeRedirect);
  }

  // The page's console reaches the log without the addresses' queries.
  void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message,
                                int lineNumber, const QString& sourceID) override {
    const QString line = kTag + u"console: "_s + message + u" ("_s + loggableUrl(QUrl(sourceID)) +
                         u':' + QString::number(lineNumber) + u')';
    if (level == ErrorMessageLevel) {
      logger().w(line);
    } else {
      logger().d(line);
    }
  }

  // Windows a page opens (target="_blank") are not made.
  QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }

 private:
  DesktopWebviewHandler* handler_;
};

// Runs in the isolated world and relays marked window messages of the top page to the bridge.
// Messages that arrive before the channel is ready wait in the queue and are sent in order once it
// is. start() may find no transport yet at document creation, so it is tried again with each
// queued message and at DOMContentLoaded; the starting flag keeps a second channel from being
// opened.
const char* kIsolatedScript = R"JS(
(function () {
  var origin = %1;
  if (window.top !== window || window.location.origin !== origin) return;
  var queue = [], target = null, starting = false;
  function start() {
    if (target || starting || typeof qt === 'undefined' || !qt.webChannelTransport) return;
    starting = true;
    new QWebChannel(qt.webChannelTransport, function (channel) {
      target = channel.objects.POSDownload;
      queue.splice(0).forEach(function (m) { target.postMessage(m); });
    });
  }
  window.addEventListener('message', function (event) {
    var data = event.data;
    if (event.source !== window || event.origin !== origin) return;
    if (!data || data.zelmoraChannel !== 'POSDownload' || typeof data.message !== 'string') return;
    if (target) { target.postMessage(data.message); } else { queue.push(data.message); start(); }
  });
  start();
  document.addEventListener('DOMContentLoaded', start);
})();
)JS";

// Runs in the page's own world, which shares no script objects with the isolated one, so the call
// crosses over as a window message. The zelmoraChannel mark and the field names must match what
// the isolated script tests. The message is turned into a string because the other side drops
// anything else, and the frozen, fixed property cannot be replaced by page code.
const char* kPageScript = R"JS(
(function () {
  var origin = %1;
  if (window.top !== window || window.location.origin !== origin) return;
  var channel = Object.freeze({
    postMessage: function (message) {
      window.postMessage({ zelmoraChannel: 'POSDownload', message: String(message) }, origin);
    }
  });
  Object.defineProperty(window, 'POSDownload', { value: channel, writable: false, configurable: false });
})();
)JS";

// The parameters are taken by value so that they live in the coroutine while the dialog is open;
// references to the caller's variables would dangle after the first suspension.
QCoro::Task<> askBeforeOpening(QPointer<QWidget> context, QString path,
                               std::function<void()> open) {
  // saveFile does not await this task, so an exception that left it would reach nobody. It is
  // logged here instead.
  try {
    // The view may already be gone, in which case there is nothing to ask over and the file simply
    // stays saved.
    if (!context) co_return;
    ConfirmDialogOptions options{.title = kitText("inventory.downloadComplete")};
    auto asked = handleConfirmDialog(context, QFileInfo(path).fileName(), std::move(open),
                                     std::move(options));
    co_await std::move(asked);
  } catch (const std::exception& error) {
    logger().e(kTag + u"cannot ask to open the saved file"_s, QString::fromUtf8(error.what()));
  }
}

}  // namespace

bool DesktopUrlOpener::canOpen(const QUrl& url) {
  // "file" has to stay in the list: saveFile asks canOpen before it opens a saved document and
  // does nothing when the answer is no.
  static const QStringList schemes{u"http"_s, u"https"_s, u"file"_s, u"mailto"_s, u"tel"_s};
  return url.isValid() && schemes.contains(url.scheme().toLower());
}

// The flag that tells outside links from system ones makes no difference here; both go to the
// desktop's handler for the scheme. A failure is logged and not reported to the caller.
void DesktopUrlOpener::open(const QUrl& url, bool) {
  if (!QDesktopServices::openUrl(url)) {
    logger().w(kTag + u"the system could not open "_s + loggableUrl(url));
  }
}

// Needs a living application object, because the profile is found among its children and is made
// as one of them.
QWebEngineProfile* portalProfile() {
  // The application owns the one portal profile: ask it rather than keep a second pointer.
  for (QObject* child : QCoreApplication::instance()->children())
    if (auto* found = qobject_cast<QWebEngineProfile*>(child);
        found && found->storageName() == u"Webview2"_s)
      return found;
  // The temporary folder is the last resort, used when the system names no data location.
  const QString fallback = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  const QString folder =
      userDataFolder(builtInEnv().projectName, qEnvironmentVariable("LOCALAPPDATA"),
                     fallback.isEmpty() ? QDir::tempPath() : fallback);
  // Cookies and storage of the operator's portal: for this user's eyes only. A folder that
  // cannot be made is still handed to the browser, which then keeps what it can in memory.
  if (QDir().mkpath(folder)) {
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  // The storage name must equal the one searched for above. With a different name every call would
  // miss the existing profile and make another one on the same folder.
  auto* profile = new QWebEngineProfile(u"Webview2"_s, QCoreApplication::instance());
  profile->setPersistentStoragePath(folder);
  profile->setCachePath(folder + u"/cache"_s);
  // Portal addresses carry an access token: none of them is written to a disk cache.
  profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
  profile->setPersistentCookiesPolicy(QWebEngineProfile::AllowPersistentCookies);
  return profile;
}

// Builds the page, the channel and the view and connects the page's signals, but loads nothing.
// Scripts wait for loadUrl, since they need the portal origin.
DesktopWebviewHandler::DesktopWebviewHandler(WebviewOptions options, QObject* parent)
    : WebviewHandler(parent), options_(std::move(options)) {
  // Filled in here so that the later code can call the opener without a null check.
  if (!options_.opener) options_.opener = std::make_shared<DesktopUrlOpener>();
  page_ = new PortalPage(portalProfile(), this);
  channel_ = new QWebChannel(this);
  bridge_ = new PosDownloadBridge(this);
  // The name is the key under which the isolated script looks up channel.objects.POSDownload.
  channel_->registerObject(u"POSDownload"_s, bridge_);
  view_ = new QWebEngineView();
  view_->setObjectName(u"webView"_s);
  view_->setPage(page_);

  // An empty address is passed on as a null string.
  connect(page_, &QWebEnginePage::urlChanged, this,
          [this](const QUrl& url) { url_.add(url.isEmpty() ? QString() : url.toString()); });
  connect(page_, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo& info) {
    switch (info.status()) {
      case QWebEngineLoadingInfo::LoadStartedStatus:
        // A refused or handed-off navigation may still report its start: it is no load.
        if (info.url() != refused_ && !handedOff_.contains(info.url())) {
          setState(PageState::loading);
        }
        break;
      case QWebEngineLoadingInfo::LoadSucceededStatus:
        // Done after every successful load, so the address just visited does not stay in the
        // profile's list of visited links.
        portalProfile()->clearAllVisitedLinks();
        setState(PageState::shown);
        break;
      case QWebEngineLoadingInfo::LoadFailedStatus:
        // remove() answers true when the address was in the set and takes it out, so one entry
        // excuses one failure. The state goes back to shown because the page that asked for the
        // link is still there.
        if (handedOff_.remove(info.url())) {
          setState(PageState::shown);
          break;
        }
        // Tested before the general case so that a refusal keeps its own state and is not logged
        // as a failed load.
        if (info.url() == refused_) {
          setState(PageState::refused);
          break;
        }
        logger().w(kTag + u"page failed to load: "_s + loggableUrl(info.url()),
                   info.errorString() + u" ("_s + QString::number(info.errorCode()) + u')');
        setState(PageState::failed);
        break;
      case QWebEngineLoadingInfo::LoadStoppedStatus:
        // A stop ends a running load and leaves what has arrived so far. States such as refused or
        // failed are kept.
        if (state_ == PageState::loading) setState(PageState::shown);
        break;
    }
  });
  connect(page_, &QWebEnginePage::renderProcessTerminated, this,
          [this](QWebEnginePage::RenderProcessTerminationStatus status, int exitCode) {
            // A normal end of the page process is no error; a crash, a kill or an abnormal exit
            // falls through to the failed state.
            if (status == QWebEnginePage::NormalTerminationStatus) return;
            logger().w(kTag + u"page process ended, code "_s + QString::number(exitCode));
            setState(PageState::failed);
          });
  connect(page_, &QWebEnginePage::certificateError, this,
          [](const QWebEngineCertificateError& error) {
            // The signal hands over a const reference, while accepting and rejecting change the
            // object, so the answer is given through a copy.
            QWebEngineCertificateError decision = error;
            if (trustedByApplication(decision)) {
              decision.acceptCertificate();
              return;
            }
            logger().w(kTag + u"certificate refused for "_s + loggableUrl(error.url()),
                       error.description());
            decision.rejectCertificate();
          });
}

// Takes things down by hand while the members still exist. Left to the parent's cleanup, the page
// would go after them, although PortalPage calls back into this object.
DesktopWebviewHandler::~DesktopWebviewHandler() {
  url_.close();
  // The view goes before its page, the page before the profile.
  delete view_.data();
  delete page_;
}

QWidget* DesktopWebviewHandler::view() const {
  return view_.data();
}

// Signals changes only. The state starts as loading, so the first loadUrl sends no signal for it.
// The member is set before the signal, so a slot that asks pageState() gets the new value.
void DesktopWebviewHandler::setState(PageState state) {
  if (state_ == state) return;
  state_ = state;
  emit pageStateChanged(state);
}

// Runs once, at the first loadUrl, after portalOrigin_ is set. The origin is written into the
// script texts, so a later change of portalOrigin_ would not reach them.
void DesktopWebviewHandler::installScripts() {
  if (scriptsInstalled_) return;
  scriptsInstalled_ = true;
  auto* settings = page_->settings();
  settings->setAttribute(QWebEngineSettings::JavascriptEnabled, true);
  // The browser's own error page stays off; a failed load shows itself through pageStateChanged
  // instead.
  settings->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
  settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
  settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
  page_->setBackgroundColor(Qt::white);

  // The channel lives in a world of its own: the page reaches it only through the
  // "POSDownload" object defined for pages of the portal's origin, and frames of other origins
  // cannot reach it at all.
  const QString origin = jsString(originText(portalOrigin_));
  QFile library(u":/qtwebchannel/qwebchannel.js"_s);
  QString librarySource;
  if (library.open(QIODevice::ReadOnly)) {
    librarySource = QString::fromUtf8(library.readAll());
  } else {
    logger().e(kTag + u"the script channel library is missing"_s);
  }
  QWebEngineScript isolated;
  isolated.setName(u"zelmora-posdownload-bridge"_s);
  isolated.setWorldId(QWebEngineScript::ApplicationWorld);
  // At document creation the listener is in place before the page's own scripts run, so an early
  // message is not lost.
  isolated.setInjectionPoint(QWebEngineScript::DocumentCreation);
  isolated.setRunsOnSubFrames(false);
  // The library comes first in the same script, because the relay needs QWebChannel defined in its
  // own world. The origin is filled into the relay text alone, so a percent sign in the library is
  // left as it is.
  isolated.setSourceCode(librarySource + QString::fromLatin1(kIsolatedScript).arg(origin));
  QWebEngineScript pageSide;
  pageSide.setName(u"zelmora-posdownload"_s);
  pageSide.setWorldId(QWebEngineScript::MainWorld);
  pageSide.setInjectionPoint(QWebEngineScript::DocumentCreation);
  pageSide.setRunsOnSubFrames(false);
  pageSide.setSourceCode(QString::fromLatin1(kPageScript).arg(origin));
  page_->scripts().insert(isolated);
  page_->scripts().insert(pageSide);
  // The world must be the one given to the isolated script: qt.webChannelTransport appears only
  // there, and without it start() never opens the channel.
  page_->setWebChannel(channel_, QWebEngineScript::ApplicationWorld);
}

void DesktopWebviewHandler::loadUrl(const QUrl& url) {
  // Set by the first call and kept; later addresses do not move the origin that gets the channel.
  if (portalOrigin_.isEmpty()) {
    portalOrigin_ = options_.portalOrigin.isEmpty() ? url : options_.portalOrigin;
  }
  // Must come before the load, since inserted scripts take effect for documents created
  // afterwards.
  installScripts();
  const auto decision = decideNavigation(
      {.url = url, .isMainFrame = true, .isRedirect = false},
      {.resourceUrl = options_.resourceUrl,
       .canOpen = [opener = options_.opener](const QUrl& u) { return opener->canOpen(u); },
       .loopbackHttp = options_.loopbackHttp});
  // Of the possible decisions only a refusal ends here, before the browser sees the address. The
  // others go on to the load.
  if (decision == NavigationDecision::refuse) {
    refused_ = url;
    logger().w(kTag + u"address refused: "_s + loggableUrl(url));
    setState(PageState::refused);
    return;
  }
  setState(PageState::loading);
  page_->load(url);
}

void DesktopWebviewHandler::reload() {
  // Forgotten first, or a failure of the same address would be reported as refused again.
  refused_.clear();
  setState(PageState::loading);
  page_->triggerAction(QWebEnginePage::Reload);
}

void DesktopWebviewHandler::dispose() {
  WebviewHandler::dispose();
  // Cutting the page off from the channel before the bridge is withdrawn stops further messages.
  // The page and the view themselves live until the destructor.
  page_->setWebChannel(nullptr);
  channel_->deregisterObject(bridge_);
}

bool DesktopWebviewHandler::onNavigationRequest(const QUrl& url, bool isMainFrame,
                                                bool isRedirect) {
  // The rules receive the opener as a shared copy and not through this object.
  const auto decision = decideNavigation(
      {.url = url, .isMainFrame = isMainFrame, .isRedirect = isRedirect},
      {.resourceUrl = options_.resourceUrl,
       .canOpen = [opener = options_.opener](const QUrl& u) { return opener->canOpen(u); },
       .loopbackHttp = options_.loopbackHttp});
  switch (decision) {
    case NavigationDecision::navigate:
      return true;
    case NavigationDecision::openOutside:
    case NavigationDecision::openSystem:
      // Remembered before the request is answered, because the failure report for the cancelled
      // navigation comes later and is matched by this address.
      handedOff_.insert(url);
      options_.opener->open(url, decision == NavigationDecision::openOutside);
      return false;
    case NavigationDecision::refuse:
      // A refused frame inside the page is just blocked; the page around it keeps its state and
      // nothing is logged.
      if (isMainFrame) {
        refused_ = url;
        logger().w(kTag + u"address refused: "_s + loggableUrl(url));
        setState(PageState::refused);
      }
      return false;
  }
  return false;
}

// Every message that arrives before url_ is closed leads to a single downloadSaved or
// downloadFailed; after that it is dropped without a signal.
void DesktopWebviewHandler::onChannelMessage(const QString& text) {
  if (url_.isClosed()) return;
  // The channel is only installed for portal pages; the address is checked again here, when
  // the message arrives.
  if (!isSameOrigin(page_->url(), portalOrigin_)) {
    logger().w(kTag + u"POSDownload message from a page outside the portal ignored: "_s +
               loggableUrl(page_->url()));
    emit downloadFailed(u"page outside the portal"_s);
    return;
  }
  PosDownloadMessage message;
  try {
    message = parsePosDownloadMessage(text);
  } catch (const std::exception& error) {
    const QString why = QString::fromUtf8(error.what());
    logger().e(u"Error handling POSDownload channel message: "_s + why, why);
    emit downloadFailed(why);
    return;
  }
  saveFile(message.base64, message.fileName);
}

// The try block covers decoding and writing alone. Once the file is on disk, a problem with
// opening it is no longer reported as a failed download.
void DesktopWebviewHandler::saveFile(const QString& base64, const QString& fileName) {
  QString path;
  try {
    const auto decoded = decodeBase64Payload(base64, fileName);
    const QString folder =
        options_.downloadFolder.isEmpty() ? downloadFolder() : options_.downloadFolder;
    path = saveDownload(folder, decoded.fileName, decoded.bytes);
  } catch (const std::exception& error) {
    const QString why = QString::fromUtf8(error.what());
    logger().e(u"Error saving base64 file: "_s + why, why);
    emit downloadFailed(why);
    return;
  }
  logger().d(u"Saved base64 file to "_s + path);
  emit downloadSaved(path);
  // Captures the opener and the path but not this object, so the user may answer after the handler
  // is gone.
  auto open = [opener = options_.opener, path] {
    const QUrl file = QUrl::fromLocalFile(path);
    if (opener->canOpen(file)) opener->open(file, true);
  };
  // A supplied confirmOpen replaces the popup entirely and decides whether open is called.
  if (options_.confirmOpen) {
    options_.confirmOpen(path, std::move(open));
  } else {
    askBeforeOpening(view_.data(), path, std::move(open));
  }
}

}  // namespace zelmora::webview

#include "desktop_webview_handler.moc"
