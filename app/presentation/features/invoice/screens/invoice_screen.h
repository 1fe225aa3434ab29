#pragma once

// The shop operator's invoice portal inside the application, signed in as the current user:
// the portal address with the access token, "mode" and the tenant, built once when the page
// opens, in the web-page host. The address carries the token, so it is never logged here (the
// host logs addresses without their query).

#include <QCoro/QCoroTask>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <functional>
#include <memory>
#include <optional>

#include "app/presentation/kit/screen_base.h"
#include "app/presentation/widgets/web_view/desktop_webview_handler.h"

class QStackedLayout;

namespace zelmora {

class ButtonContainer;
class RouteTable;

// `invoiceUrl` with "token" and "mode" ("invoice") when the token is not empty and "tenantId"
// when that is not empty. Keys already in the address keep their place and take the new value;
// new keys follow. An empty or unparsable address gives the empty address (the host shows its
// error state for it).
QUrl invoicePageUrl(const QString& invoiceUrl, const std::optional<QString>& token,
                    const std::optional<QString>& tenantId);

struct InvoiceScreenDeps {
  QString invoiceUrl;
  std::function<QCoro::Task<std::optional<QString>>()> readAccessToken;  // none: no token
  std::function<std::optional<QString>()> tenantId;                      // none: no tenant
  webview::WebviewOptions webOptions;
  // Makes the page host; none: the web view. Tests give a host without a browser.
  std::function<QWidget*(QUrl, std::function<void(webview::WebviewHandler*)>)> makeHost;
};

class InvoiceScreen : public ScreenBase {
  Q_OBJECT

 public:
  explicit InvoiceScreen(InvoiceScreenDeps deps, QWidget* parent = nullptr);
  ~InvoiceScreen() override;

  const std::optional<QUrl>& pageUrl() const { return pageUrl_; }
  webview::WebviewHandler* handler() const { return handler_; }
  ButtonContainer* refreshButton() const { return refresh_; }

 private:
  QCoro::Task<> loadAccessToken();
  void onReload();
  void onCreateHandler(webview::WebviewHandler* handler);

  InvoiceScreenDeps deps_;
  std::optional<QUrl> pageUrl_;
  webview::WebviewHandler* handler_ = nullptr;
  QStackedLayout* body_;
  ButtonContainer* refresh_;
};

// The route "/invoice" over the environment, the stored token and the signed-in user.
void registerInvoiceRoutes(RouteTable& table);

}  // namespace zelmora
