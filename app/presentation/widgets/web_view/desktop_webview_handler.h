#pragma once

// The web-page host on Qt WebEngine: one page in the shared portal profile, the navigation
// rules of webview_policy.h, the "POSDownload" script channel for pages of the portal's
// origin, and the loading and error states of the page.

#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QUrl>
#include <functional>
#include <memory>

#include "app/presentation/widgets/web_view/webview_handler.h"

class QWebChannel;
class QWebEnginePage;
class QWebEngineProfile;
class QWebEngineView;

namespace zelmora::webview {

struct WebviewOptions {
  QUrl portalOrigin;    // pages that get the channel; empty: the origin of the first address
  QString resourceUrl;  // the content host; its "/download" links open outside
  std::shared_ptr<UrlOpener> opener;  // none: DesktopUrlOpener
  QString downloadFolder;             // empty: downloadFolder()
  bool loopbackHttp = false;          // see NavigationRules
  // Asked before a saved document is opened; calls `open` when the user agrees. None: a
  // confirmation popup over the view.
  std::function<void(const QString& path, std::function<void()> open)> confirmOpen;
};

// The one browser profile of the process, kept in userDataFolder(): cookies and storage stay,
// the HTTP cache is in memory only and visited links are not kept. Made on first use.
QWebEngineProfile* portalProfile();

class DesktopWebviewHandler : public WebviewHandler {
  Q_OBJECT

 public:
  explicit DesktopWebviewHandler(WebviewOptions options, QObject* parent = nullptr);
  ~DesktopWebviewHandler() override;

  void loadUrl(const QUrl& url) override;
  void reload() override;
  void dispose() override;
  QWidget* view() const override;
  PageState pageState() const override { return state_; }

  QWebEnginePage* page() const { return page_; }
  const QUrl& portalOrigin() const { return portalOrigin_; }

  // The decision for a navigation the page requests; acts on it (opens outside, shows the
  // error state) and answers whether the browser may go on.
  bool onNavigationRequest(const QUrl& url, bool isMainFrame, bool isRedirect);
  // A message of the "POSDownload" channel from the page now shown.
  void onChannelMessage(const QString& text);

 signals:
  // A channel message was handled: the path saved, or the error.
  void downloadSaved(const QString& path);
  void downloadFailed(const QString& error);

 private:
  void setState(PageState state);
  void installScripts();
  void saveFile(const QString& base64, const QString& fileName);

  WebviewOptions options_;
  QUrl portalOrigin_;
  QWebEnginePage* page_ = nullptr;
  QPointer<QWebEngineView> view_;
  QWebChannel* channel_ = nullptr;
  QObject* bridge_ = nullptr;
  PageState state_ = PageState::loading;
  QUrl refused_;          // the last address refused in the main frame
  QSet<QUrl> handedOff_;  // prevented navigations whose failed load is not an error
  bool scriptsInstalled_ = false;
};

}  // namespace zelmora::webview
