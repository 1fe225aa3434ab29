#pragma once

// The root component: the root navigator (started on "init"), the connection banner, the
// taskbar badge listener, the language switch, and the session hooks the signed-in session
// calls (sign-in, sign-out, account switch, closed shift, realtime connection). It owns every
// reaction that spans several app-wide holders; each such reaction is a function here, so that
// holders of later features plug in and tests record the order.

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>

#include "app/data/models/publish_product_event.h"
#include "app/data/models/shift.h"
#include "app/presentation/common/user/user_cubit.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/screen_base.h"

class QLabel;

namespace zelmora {

class AppConnectivityCubit;
class HomeRouteObserver;
class IdleDetectorCubit;
class RouteLogObserver;
class DataManager;
class LanguageCubit;
class MQTTClientManager;
class NotificationBadgeService;
class NotificationCubit;
class NotificationSoundCubit;
class PrintProgressController;
class PrintProgressLayer;
class RouteTable;
class ShopRealtime;

// What the hooks do to the app-wide holders. An empty function is a holder that is not there
// (yet): the step is skipped.
struct SessionReactions {
  std::function<QCoro::Task<>()> loadSetting;  // the shop settings, awaited
  // Table groups, catalogue and cart of a shop.
  std::function<void(const QString& shopId)> loadShopCatalogue;
  // Online-order count, printers and payment terminals.
  std::function<void()> loadShopExtras;
  // A cashier's open carts in a shop kept on the device, before a sign-out or an account
  // switch empties them; empty ids: the signed-in cashier and shop.
  std::function<void(const QString& userId, const QString& shopId)> keepOpenCarts;
  // Cart, order edit, gift-card cart and catalogue back to empty.
  std::function<void()> clearSessionHolders;
  std::function<void()> clearTables;
  std::function<void()> removePriceIncludedTax;
  std::function<void()> clearPrintFailures;
  std::function<void()> clearPaymentTerminals;
  std::function<void()> forgetOrderFilters;
  // Customers' data kept for the session (the CRM's phones by customer id, the customer
  // attribute definitions and presets) goes.
  std::function<void()> forgetCustomerData;
  // The inventory section's shared lists go back to empty (once the section has been opened).
  std::function<void()> forgetInventory;
  // A catalogue change from the realtime topic, for the catalogue holder.
  std::function<void(const PublishProductRes&)> syncProduct;
  // Ends a pending order edit and drops its carts (when "/home" stops being the top page).
  std::function<void()> resetVoidOrder;
};

struct AppRootDeps {
  std::shared_ptr<UserCubit> user;
  std::shared_ptr<AppConnectivityCubit> connectivity;
  std::shared_ptr<NotificationCubit> notification;
  std::shared_ptr<LanguageCubit> language;
  std::shared_ptr<NotificationBadgeService> badge;
  std::function<std::shared_ptr<NotificationSoundCubit>()> sound;
  std::shared_ptr<DataManager> data;
  // Takes the current shop's account-switch time-out while the root lives.
  std::shared_ptr<IdleDetectorCubit> idle;
  SessionReactions session;
  // The print progress cards over every screen; none: no cards.
  std::shared_ptr<PrintProgressController> printProgress;
  // A new realtime client for each connection; none: no realtime connection.
  std::function<std::unique_ptr<MQTTClientManager>()> makeMqttClient;
  std::function<QCoro::Task<std::optional<QString>>()> publicIp;
  const RouteTable* routes = nullptr;  // none: RouteTable::app()
  std::function<bool()> kdsEnabled;    // none: the feature switch
  QString initialRoute = QStringLiteral("init");
  // The receipt renderer's browser, made at start so the first receipt finds it warm.
  bool receiptRenderer = false;
};

class AppRoot : public ScreenBase {
  Q_OBJECT

 public:
  explicit AppRoot(AppRootDeps deps, QWidget* parent = nullptr);
  ~AppRoot() override;

  Navigator* navigator() const { return navigator_; }
  ShopRealtime* realtime() const;
  bool hasScreen() const { return navigator_ && navigator_->top(); }
  QWidget* connectionBanner() const { return banner_; }

  // The session hooks (also reached through the delegate the root gives the session).
  QCoro::Task<> onLoggedIn(Shop shop);
  void onLogout();
  // A session the server no longer renews: the sign-out, with a message.
  void onSessionEnded();
  QCoro::Task<> onSwitchAccount(std::optional<Shop> currentShop, std::optional<UserInfo> user,
                                std::optional<Shop> previousShop,
                                std::optional<UserInfo> previousUser);
  QCoro::Task<> onRenewShift(QString code);
  QCoro::Task<> connectMqtt();
  // The network allow-list check.
  QCoro::Task<> checkIPWhiteList();

  // The message of a shift-closed code, in the current language.
  static QString shiftErrorMessage(const QString& code);

 private:
  void showConnectionStatus(bool connected);
  void showBadge(int count);
  void runSessionReset(bool full);

  AppRootDeps deps_;
  Navigator* navigator_;
  QWidget* banner_;
  QPointer<ShopRealtime> realtime_;
  std::unique_ptr<RouteLogObserver> logObserver_;
  std::unique_ptr<HomeRouteObserver> homeObserver_;
  std::optional<int> shownCount_;
  Subscription idleTimeout_;
  std::unique_ptr<PrintProgressLayer> printLayer_;
};

}  // namespace zelmora
