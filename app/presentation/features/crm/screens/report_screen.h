#pragma once

// The shop operator's sales report, a page of its web portal, on "/report": the address (with
// the user's access and language) asked of the session once when the page opens, shown in the
// web-page host, reloaded by the header's refresh tile (on phones the app bar's refresh icon).
// Blank while the address is empty. The address carries the token, so it is never logged here (the
// host logs addresses masked).

#include <QCoro/QCoroTask>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <functional>

#include "app/presentation/kit/screen_base.h"
#include "app/presentation/widgets/web_view/desktop_webview_handler.h"

class QStackedLayout;

namespace zelmora {

class AppBarIconButton;
class ButtonContainer;
class RouteTable;

struct ReportScreenDeps {
  // The report's address; empty when the user may not see it or it cannot be made.
  std::function<QCoro::Task<QString>()> reportUrl;
  webview::WebviewOptions webOptions;
  // Makes the page host; none: the web view. Tests give a host without a browser.
  std::function<QWidget*(QUrl, std::function<void(webview::WebviewHandler*)>)> makeHost;
};

class ReportScreen : public ScreenBase {
  Q_OBJECT

 public:
  explicit ReportScreen(ReportScreenDeps deps, QWidget* parent = nullptr);
  ~ReportScreen() override;

  const QString& reportUrl() const { return url_; }
  webview::WebviewHandler* handler() const { return handler_; }
  ButtonContainer* refreshButton() const { return refresh_; }  // none on phones
  // Phones: the app bar's refresh icon.
  AppBarIconButton* phoneRefreshButton() const { return phoneRefresh_; }
  QWidget* host() const { return host_; }

 private:
  QCoro::Task<> onGetReportUrl();
  void onReload();

  ReportScreenDeps deps_;
  QString url_;
  webview::WebviewHandler* handler_ = nullptr;
  QStackedLayout* body_ = nullptr;
  QWidget* host_ = nullptr;
  ButtonContainer* refresh_ = nullptr;
  AppBarIconButton* phoneRefresh_ = nullptr;
};

// "/report": no argument and no gate, over the session holder and the environment.
void registerReportRoute(RouteTable& table);

}  // namespace zelmora
