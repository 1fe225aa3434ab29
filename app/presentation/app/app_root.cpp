/*
 * Builds the widget that holds the connection banner and the root navigator, and turns state
 * changes and session events into navigation, toasts and resets. The constructor binds the cubits
 * and then opens the first route; session events arrive later through a delegate placed on the
 * user cubit. Sign-out and account switch share runSessionReset, and connectMqtt replaces the
 * previous ShopRealtime with a new one. Coroutines that use the root after an await check a
 * QPointer first, because the root may be gone by then.
 */
#include "app/presentation/app/app_root.h"

#include <QtCore/QTimer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include "app/common/mqtt/mqtt_client_manager.h"
#include "app/common/utils/error_routing.h"
#include "app/common/utils/logger.h"
#include "app/common/wrappers/notification_badge_services/notification_badge_service.h"
#include "app/data/datasources/local/data_manager.h"
#include "app/i18n/app_locale.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/app/shop_realtime.h"
#include "app/presentation/common/app_connectivity/app_connectivity_cubit.h"
#include "app/presentation/common/idle_detector/idle_timeout_binding.h"
#include "app/presentation/common/language/language_cubit.h"
#include "app/presentation/common/notification/notification_cubit.h"
#include "app/presentation/common/printer/print_progress_controller.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/routes/app_navigate.h"
#include "app/presentation/routes/route_observers.h"
#include "app/presentation/routes/routes.h"
#include "app/presentation/widgets/connection_banner/connection_banner.h"
#include "app/presentation/widgets/print_progress/print_progress_overlay.h"
#include "app/presentation/widgets/receipt_renderer/html_receipt_renderer_widget.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

// Hands the session's hooks to the root while it lives; afterwards they do nothing.
class RootSessionDelegate final : public UserSessionDelegate {
 public:
  explicit RootSessionDelegate(AppRoot* root) : root_(root) {}
  // The coroutine hooks are started without waiting, so the caller goes on at their first
  // suspension. onLogout and onSessionEnded are plain calls and have finished when they return.
  void onLoggedIn(const Shop& shop) override {
    if (root_) unawaited(root_->onLoggedIn(shop));
  }
  void connectMqtt() override {
    if (root_) unawaited(root_->connectMqtt());
  }
  void onLogout() override {
    if (root_) root_->onLogout();
  }
  void onSessionEnded() override {
    if (root_) root_->onSessionEnded();
  }
  void onSwitchAccount(const std::optional<Shop>& currentShop, const std::optional<UserInfo>& user,
                       const std::optional<Shop>& previousShop,
                       const std::optional<UserInfo>& previousUser) override {
    if (root_) {
      unawaited(root_->onSwitchAccount(currentShop, user, previousShop, previousUser));
    }
  }
  void onRenewShift(const QString& code) override {
    if (root_) unawaited(root_->onRenewShift(code));
  }

 private:
  // Becomes null by itself when the root is destroyed; the user cubit shares ownership of this
  // delegate and may outlive the root.
  QPointer<AppRoot> root_;
};

// A hook that was not set is skipped; calling an empty std::function would throw.
void call(const std::function<void()>& step) {
  if (step) step();
}

}  // namespace

// The order matters: the root navigator is registered, the first-run wipe done and the bindings
// made before the last line opens a page that may use them.
AppRoot::AppRoot(AppRootDeps deps, QWidget* parent) : ScreenBase(parent), deps_(std::move(deps)) {
  setObjectName(u"appRoot"_s);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  banner_ = new ConnectionBanner(u"connectionBanner"_s, this);
  banner_->hide();
  layout->addWidget(banner_);

  navigator_ = new Navigator(this);
  layout->addWidget(navigator_, 1);
  // The root owns both observers and the navigator gets plain pointers, so the destructor has to
  // remove them again.
  logObserver_ = std::make_unique<RouteLogObserver>();
  homeObserver_ = std::make_unique<HomeRouteObserver>(deps_.session.resetVoidOrder);
  navigator_->addObserver(logObserver_.get());
  navigator_->addObserver(homeObserver_.get());
  // Above the navigator, so that the cards lie over whatever page is open.
  if (deps_.printProgress) {
    printLayer_ = std::make_unique<PrintProgressLayer>(deps_.printProgress, this);
  }

  if (deps_.receiptRenderer) new HtmlReceiptRendererWidget(this);

  const RouteTable* table = deps_.routes ? deps_.routes : &RouteTable::app();
  // Must precede the first page: AppInit, for one, leaves through AppNavigate when it has no goTo
  // of its own.
  AppNavigate::setRoot(navigator_, table);
  if (deps_.kdsEnabled) AppNavigate::setKdsSwitch(deps_.kdsEnabled);

  // The first run after installation starts from empty preferences (tokens included).
  if (deps_.data && deps_.data->preferences().isFirstOpenApp()) {
    // The mark is saved after the wipe, so it is not among what gets cleared. Both happen before
    // the first route opens, so the start-up load finds the wiped state.
    deps_.data->clearAll();
    deps_.data->preferences().saveFirstOpenApp();
  }

  if (deps_.connectivity) {
    QPointer<AppRoot> self(this);
    // The list that comes with the change is not used; each change simply runs the allow-list
    // check again.
    AppConnectivityCubit::OnChanged onChanged = [self](const QStringList&) {
      if (self) self->run(self->checkIPWhiteList(), u"allow-list check"_s);
    };
    run(deps_.connectivity->init(std::move(onChanged)), u"connectivity"_s);
    bindSlice(
        this, *deps_.connectivity, [](const AppConnectivityState& s) { return s.isConnected; },
        [this](bool connected) { showConnectionStatus(connected); });
  }
  if (deps_.notification) {
    bindSlice(
        this, *deps_.notification, [](const NotificationState& s) { return s.countOnlineOrder; },
        [this](int count) { showBadge(count); });
  }
  if (deps_.language) {
    bindSlice(
        this, *deps_.language, [](const LanguageState& s) { return s.selectedLanguage; },
        [this](const QString& language) {
          // An empty value means that no language was selected, and the current locale stays.
          if (language.isEmpty()) return;
          auto& locale = LocaleSettings::instance();
          // Compares the language code alone, so a locale that already has this language is left
          // as it is.
          if (languageCode(locale.currentLocale()) == language) return;
          // The code is passed as a parameter, not captured: a coroutine copies its parameters
          // into its frame, whereas captures belong to the lambda object, which is destroyed at
          // the end of this statement while the task may still be waiting.
          run(
              [](QString code) -> QCoro::Task<> {
                co_await LocaleSettings::instance().setLocaleRaw(code);
              }(language),
              u"language"_s);
        });
  }

  if (deps_.user && deps_.idle) idleTimeout_ = followShopIdleTimeout(*deps_.user, deps_.idle);

  // Session events reach the root from the next turn of the loop on.
  if (deps_.user) {
    // This timer is queued before the first page opens, hence ahead of the one AppInit queues
    // before it calls connectMqtt through the delegate.
    QPointer<AppRoot> self(this);
    QTimer::singleShot(0, this, [self] {
      if (self) self->deps_.user->delegate = std::make_shared<RootSessionDelegate>(self.data());
    });
  }

  navigator_->open(table->generateRoute({deps_.initialRoute, {}}));
}

// The members are destroyed after this body, and the child widgets only after them in the QWidget
// base. The navigator is therefore still valid here, but would keep pointers to destroyed
// observers if they were not removed now.
AppRoot::~AppRoot() {
  printLayer_.reset();
  if (realtime_) realtime_->disconnect();
  // Clears the registration only if it is still this root's, so that a root created in the
  // meantime keeps its own.
  if (AppNavigate::rootNavigator() == navigator_) AppNavigate::setRoot(nullptr, nullptr);
  navigator_->removeObserver(logObserver_.get());
  navigator_->removeObserver(homeObserver_.get());
}

// Null before the first connectMqtt and again after a sign-out.
ShopRealtime* AppRoot::realtime() const {
  return realtime_.data();
}

void AppRoot::showConnectionStatus(bool connected) {
  banner_->setVisible(!connected);
}

// Counts of 0, 3, 3, 0 in turn do nothing, show 3, do nothing and hide the badge. shownCount_ is
// empty until the first count, which tells "nothing shown yet" from a shown zero.
void AppRoot::showBadge(int count) {
  if (!deps_.badge || shownCount_ == count) return;
  const bool first = !shownCount_.has_value();
  shownCount_ = count;
  // Nothing to take down before anything was shown.
  if (first && count < 1) return;
  auto badge = deps_.badge;
  if (count < 1) {
    run(badge->hideOnlineOrderCount(), u"badge"_s);
  } else {
    run(badge->showOnlineOrderCount(count), u"badge"_s);
  }
}

// A sign-out passes true. An account switch passes false, which leaves the tables and the payment
// terminals as they are.
void AppRoot::runSessionReset(bool full) {
  const SessionReactions& s = deps_.session;
  call(s.clearSessionHolders);
  if (full) call(s.clearTables);
  call(s.removePriceIncludedTax);
  call(s.clearPrintFailures);
  if (full) call(s.clearPaymentTerminals);
  call(s.forgetOrderFilters);
  call(s.forgetCustomerData);
  call(s.forgetInventory);
}

// The shop is taken by value because the coroutine may still run after the delegate's reference
// has ended. Without a shop id nothing is forgotten or loaded.
QCoro::Task<> AppRoot::onLoggedIn(Shop shop) {
  const QString shopId = shop.shopId.value_or(QString());
  if (shopId.isEmpty()) co_return;
  QPointer<AppRoot> self(this);
  // Everything after the await uses this copy and not the root, so the remaining loads run even if
  // the root has gone.
  auto session = deps_.session;
  // Another shop's customers are not this one's.
  if (session.forgetCustomerData) session.forgetCustomerData();
  if (session.forgetInventory) session.forgetInventory();
  if (session.loadSetting) co_await session.loadSetting();
  if (session.loadShopCatalogue) session.loadShopCatalogue(shopId);
  if (session.loadShopExtras) session.loadShopExtras();
}

void AppRoot::onLogout() {
  // Must come before the reset, which clears the session's holders.
  if (deps_.session.keepOpenCarts) deps_.session.keepOpenCarts({}, {});
  runSessionReset(true);
  AppNavigate::popOnboarding();
  if (realtime_) {
    realtime_->disconnect();
    realtime_->deleteLater();
    // deleteLater frees the object from the event loop; clearing the pointer makes realtime()
    // return null at once.
    realtime_ = nullptr;
  }
}

void AppRoot::onSessionEnded() {
  onLogout();
  // Never a silent sign-out: the cashier learns why the sign-in form is back.
  ToastContainer::showError(this, t().common().sessionEndedSignIn(), t().common().notification());
}

QCoro::Task<> AppRoot::onSwitchAccount(std::optional<Shop> currentShop,
                                       std::optional<UserInfo> user,
                                       std::optional<Shop> previousShop,
                                       std::optional<UserInfo> previousUser) {
  QPointer<AppRoot> self(this);
  auto session = deps_.session;
  auto userCubit = deps_.user;
  showLoading();
  // If neither the user nor the shop differs, the carts and holders stay untouched, but the
  // settings and the shift are still read again and the screen is chosen anew.
  if (user != previousUser || currentShop != previousShop) {
    // The cashier who hands over keeps the open carts, as a sign-out does; the user state
    // already names the new cashier, so the previous one is named here.
    const QString previousId = previousUser ? previousUser->id.value_or(QString()) : QString();
    if (session.keepOpenCarts && !previousId.isEmpty())
      session.keepOpenCarts(previousId,
                            previousShop ? previousShop->shopId.value_or(QString()) : QString());
    runSessionReset(false);
    const QString shopId = currentShop ? currentShop->shopId.value_or(QString()) : QString();
    if (session.loadShopCatalogue) session.loadShopCatalogue(shopId);
  }
  if (session.loadSetting) co_await session.loadSetting();
  std::optional<Shift> shift;
  if (userCubit) shift = co_await userCubit->getCurrentShift();
  if (!self) co_return;
  // A missing shift decides first, so even a kitchen-only user is sent to the start of a shift.
  // The shift is also missing when there is no user cubit to ask.
  if (!shift) {
    AppNavigate::popStartShift();
  } else if (user && user->onlyViewKitchen()) {
    AppNavigate::popServingOrder();
  } else {
    AppNavigate::popHome();
  }
  hideLoading();
}

// Codes are compared exactly. "not_in_shift" gets the text about the overtime closing, while any
// code not listed here, an empty one included, falls through to notInShift.
QString AppRoot::shiftErrorMessage(const QString& code) {
  const auto& texts = t().shift();
  if (code == u"not_in_shift"_s) return texts.shiftAutoClosedOvertime();
  if (code == u"your_shift_closed"_s || code == u"shift_already_closed"_s ||
      code == u"shift_has_ended"_s) {
    return texts.shiftAlreadyEnded();
  }
  if (code == u"shift_not_found"_s || code == u"order_shift_not_found"_s) {
    return texts.noActiveShift();
  }
  return texts.notInShift();
}

QCoro::Task<> AppRoot::onRenewShift(QString code) {
  if (!mounted()) co_return;
  QPointer<AppRoot> self(this);
  // A request that was under way may have left the loader up; it goes before the message or the
  // next screen appears.
  if (loaderVisible()) hideLoading();
  bool signedIn = false;
  if (deps_.user) {
    auto user = deps_.user;
    try {
      signedIn = co_await user->isLoggedIn();
    } catch (const std::exception&) {
      // A check that fails counts as signed out, which leads to the full reset in onLogout and not
      // to the start of a shift.
      signedIn = false;
    }
  }
  if (!self) co_return;
  if (signedIn) {
    const QString message = shiftErrorMessage(code);
    ToastContainer::showError(this, message);
    AppNavigate::popStartShift(message);
  } else {
    onLogout();
  }
}

QCoro::Task<> AppRoot::connectMqtt() {
  // Without a client factory the app runs with no realtime connection.
  if (!deps_.makeMqttClient) co_return;
  QPointer<AppRoot> self(this);
  // A second connection would deliver every message twice: the old client goes first.
  if (realtime_) {
    realtime_->disconnect();
    realtime_->deleteLater();
  }
  const std::optional<Shop> shop = deps_.data ? deps_.data->getShop() : std::nullopt;
  const QString shopId = shop ? shop->shopId.value_or(QString()) : QString();

  ShopRealtimeHooks hooks;
  // The hooks hold a QPointer, so questions asked after the root's end are answered with false and
  // no toast is shown.
  hooks.mounted = [self] { return self && self->mounted(); };
  hooks.hasScreen = [self] { return self && self->hasScreen(); };
  hooks.notification = deps_.notification;
  hooks.sound = deps_.sound;
  hooks.showError = [self](const QString& title, const QString& text) {
    if (self) ToastContainer::showError(self.data(), text, title);
  };
  hooks.syncProduct = deps_.session.syncProduct;
  auto user = deps_.user;
  hooks.updateIPWhiteList = [self, user](const PublishIPWhiteListResult& result) {
    if (!self || !user) return;
    // Handed to the update as its follow-up, so that the device is checked against the new list.
    std::function<void()> then = [self] {
      if (self) self->run(self->checkIPWhiteList(), u"allow-list check"_s);
    };
    self->run(user->updateIPWhiteList(result, std::move(then)), u"allow-list update"_s);
  };
  auto* realtime = new ShopRealtime(deps_.makeMqttClient(), shopId, std::move(hooks), this);
  // Stored before the await, so that a sign-out or a second connectMqtt during the connecting can
  // already disconnect this one.
  realtime_ = realtime;
  // A failed connection ends this call with its error, for the caller's error routing.
  co_await realtime->connect();
}

QCoro::Task<> AppRoot::checkIPWhiteList() {
  if (!mounted() || !deps_.user) co_return;
  QPointer<AppRoot> self(this);
  auto connectivity = deps_.connectivity;
  IpWhitelistCheck check;
  check.user = deps_.user;
  // Without a connectivity cubit the device counts as connected, so its absence alone does not
  // suppress the check.
  check.isConnected = [connectivity] { return !connectivity || connectivity->state().isConnected; };
  auto publicIp = deps_.publicIp;
  check.publicIp = [publicIp]() -> QCoro::Task<std::optional<QString>> {
    if (!publicIp) co_return std::nullopt;
    auto ip = co_await publicIp();
    co_return ip;
  };
  check.onRejected = [self] {
    if (!self || !self->hasScreen()) return;
    const auto& texts = t().common();
    ToastContainer::showError(self.data(), texts.networkNotInWhitelist(), texts.notification());
  };
  // `check` is a local of this coroutine, so it and its functions stay alive until the awaited run
  // has ended.
  co_await check.run();
}

}  // namespace zelmora
