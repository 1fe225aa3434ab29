#pragma once

// The payout page on "/payout": the tablet header "Payout" with its back button, then while
// loading a turning ring, and once answered the account panel or, without an account, the
// operator's onboarding page in the web-page host. The onboarding address carries the access
// token, so this page never logs or shows it. An address of the onboarding page's origin whose
// query item "status" is exactly "success" means the account was made: a toast, and the
// account is asked again.

#include <QCoro/QCoroTask>
#include <QtCore/QUrl>

#include <functional>
#include <memory>

#include "app/presentation/kit/screen_base.h"
#include "app/presentation/widgets/web_view/desktop_webview_handler.h"

class QStackedLayout;

namespace zelmora {

class PayoutCubit;
class RouteTable;

// `changed` is of `onboarding`'s scheme, host and port with the query item "status" exactly
// "success".
bool isPayoutSuccessAddress(const QUrl& onboarding, const QString& changed);

using PayoutHostMaker =
    std::function<QWidget*(QUrl, std::function<void(webview::WebviewHandler*)>)>;

struct PayoutScreenDeps {
  std::shared_ptr<PayoutCubit> cubit;
  std::function<QCoro::Task<QString>()> onboardUrl;  // "" when there is none
  webview::WebviewOptions webOptions;
  PayoutHostMaker makeHost;  // none: the web view; tests give a host without a browser
};

class PayoutFormWidget final : public QWidget {
  Q_OBJECT

 public:
  PayoutFormWidget(const PayoutScreenDeps& deps, std::function<void()> onCreated,
                   QWidget* parent = nullptr);
  ~PayoutFormWidget() override;
  webview::WebviewHandler* handler() const { return handler_; }
  QWidget* host() const { return host_; }

 private:
  QCoro::Task<> load(PayoutScreenDeps deps);
  void onAddress(const QString& address);

  std::function<void()> onCreated_;
  QUrl onboarding_;
  webview::WebviewHandler* handler_ = nullptr;
  QWidget* host_ = nullptr;
};

class PayoutScreen final : public ScreenBase {
  Q_OBJECT

 public:
  explicit PayoutScreen(PayoutScreenDeps deps, QWidget* parent = nullptr);
  ~PayoutScreen() override;
  // "initial", "loading", "form" or "info".
  QString shown() const;
  QWidget* content() const { return content_; }

 private:
  void render();

  PayoutScreenDeps deps_;
  QStackedLayout* body_;
  QWidget* nothing_;
  QWidget* loading_;
  QWidget* content_ = nullptr;
  QString shown_ = QStringLiteral("initial");
  QString contentKind_;  // of content_: "form" or "info"
};

// The route "/payout" over the app interactor and the signed-in user.
void registerPayoutRoutes(RouteTable& table);

}  // namespace zelmora
