/*
 * Loads the stored session and the shop's data behind a splash, then picks the next screen from
 * what was found. The first layout starts loadInitData, which hands over to continueLoad through a
 * zero timer, while the splash's end calls checkToShowNextScreen. The two paths meet in loading_
 * and splashDone_, and whichever finishes second calls goToNextScreen. The widget may be destroyed
 * during an await, so its members are touched afterwards only once a QPointer shows that it still
 * exists.
 */
#include "app/presentation/app/app_init.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QVBoxLayout>

#include "app/common/utils/error_routing.h"
#include "app/common/utils/logger.h"
#include "app/presentation/common/user/user_cubit.h"
#include "app/presentation/kit/splash_screen.h"
#include "app/presentation/mixins/after_layout.h"
#include "app/presentation/routes/app_navigate.h"
#include "app/presentation/routes/first_screen.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

void logFailure(const char* step, const std::exception& error) {
  logger().e(u"[APP INIT] %1 failed"_s.arg(QString::fromUtf8(step)),
             QString::fromUtf8(error.what()));
}

// An awaited step whose failure counts as "absent".
template <typename T>
QCoro::Task<std::optional<T>> absentOnFailure(
    const std::function<QCoro::Task<std::optional<T>>()>& step, const char* name) {
  // A step that was not set gives the same result as one that failed, but logs nothing.
  if (!step) co_return std::nullopt;
  try {
    auto value = co_await step();
    co_return value;
  } catch (const std::exception& error) {
    logFailure(name, error);
    co_return std::nullopt;
  }
}

}  // namespace

// Each function holds its own reference to the user cubit, which therefore lives as long as the
// deps or a copy of them. `user` must not be null: the functions use it unchecked.
AppInitDeps AppInitDeps::fromSession(std::shared_ptr<UserCubit> user) {
  AppInitDeps deps;
  deps.isLoggedIn = [user]() -> QCoro::Task<bool> {
    const bool signedIn = co_await user->isLoggedIn();
    co_return signedIn;
  };
  deps.getUserInfo = [user]() -> QCoro::Task<std::optional<UserInfo>> {
    auto info = co_await user->getUserInfo();
    co_return info;
  };
  deps.getCurrentShop = [user]() -> QCoro::Task<std::optional<Shop>> {
    auto shop = co_await user->getCurrentShop();
    co_return shop;
  };
  deps.getCurrentShift = [user]() -> QCoro::Task<std::optional<Shift>> {
    auto shift = co_await user->getCurrentShift();
    co_return shift;
  };
  deps.onlyViewKitchen = [user] {
    return user->state().user && user->state().user->onlyViewKitchen();
  };
  // The delegate is the one AppRoot places on the cubit; until it is there, this does nothing.
  deps.connectMqtt = [user] {
    if (user->delegate) user->delegate->connectMqtt();
  };
  return deps;
}

AppInit::AppInit(AppInitDeps deps, QWidget* parent) : ScreenBase(parent), deps_(std::move(deps)) {
  setObjectName(u"appInit"_s);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  QPointer<AppInit> self(this);
  splash_ = new StaticSplashScreen(
      u":/assets/images/app_logo.png"_s,
      [self] {
        if (self) self->checkToShowNextScreen();
      },
      deps_.splashMs, deps_.timers, this);
  splash_->setObjectName(u"splash"_s);
  layout->addWidget(splash_);
  afterFirstLayout(this, [self] {
    if (self && self->mounted()) unawaited(self->loadInitData());
  });
}

QCoro::Task<> AppInit::loadInitData() {
  QPointer<AppInit> self(this);
  // The copy lives in the coroutine's frame, so the functions survive the widget's end.
  // absentOnFailure takes its step by reference and relies on this.
  auto deps = deps_;
  if (deps.startBackground) {
    try {
      deps.startBackground();
    } catch (const std::exception& error) {
      logFailure("background start", error);
    }
  }
  if (deps.configureUpdater) {
    try {
      co_await deps.configureUpdater();
    } catch (const std::exception& error) {
      logFailure("update check", error);
    }
  }
  // A failed check leaves this false, so the start goes on as signed out and neither profile nor
  // shop is asked for.
  bool signedIn = false;
  if (deps.isLoggedIn) {
    try {
      signedIn = co_await deps.isLoggedIn();
    } catch (const std::exception& error) {
      logFailure("session check", error);
    }
  }
  std::optional<UserInfo> user;
  std::optional<Shop> shop;
  if (signedIn) {
    user = co_await absentOnFailure(deps.getUserInfo, "profile");
    shop = co_await absentOnFailure(deps.getCurrentShop, "shop");
  }
  if (!self) co_return;
  user_ = std::move(user);
  shop_ = std::move(shop);
  // The rest on the next turn of the loop.
  QTimer::singleShot(0, this, [self] {
    if (self && self->mounted()) unawaited(self->continueLoad());
  });
}

QCoro::Task<> AppInit::continueLoad() {
  QPointer<AppInit> self(this);
  auto deps = deps_;
  if (user_ && shop_) {
    if (deps.connectMqtt) deps.connectMqtt();
    // Users who cannot create orders get no shift lookup; for them currentShift_ stays empty.
    if (user_->canCreateOrder()) {
      auto shift = co_await absentOnFailure(deps.getCurrentShift, "shift");
      if (!self) co_return;
      currentShift_ = std::move(shift);
    }
    const QString shopId = shop_->shopId.value_or(QString());
    if (!shopId.isEmpty()) {
      if (deps.loadSetting) {
        try {
          co_await deps.loadSetting();
        } catch (const std::exception& error) {
          logFailure("shop settings", error);
        }
      }
      // The settings have been awaited by now, loaded or failed; the catalogue and the extras are
      // only started and do not hold back the next screen.
      if (!self) co_return;
      if (deps.loadShopCatalogue) deps.loadShopCatalogue(shopId);
      if (deps.loadShopExtras) deps.loadShopExtras();
    }
  }
  if (!self) co_return;
  // With a 500 ms splash and a load of 800 ms, the splash sets splashDone_ at 500 and this line
  // routes at 800. With a load of 300 ms nothing routes here, and the splash's callback does it at
  // 500.
  loading_ = false;
  if (splashDone_) goToNextScreen();
}

void AppInit::checkToShowNextScreen() {
  if (loading_) {
    // Set only when the splash ends before the load; after a faster load it stays false.
    splashDone_ = true;
    return;
  }
  goToNextScreen();
}

void AppInit::goToNextScreen() {
  if (!mounted() || routed_) return;
  // Set before navigating, so that a call arriving during the navigation ends at the check above.
  routed_ = true;
  FirstScreenFacts facts;
  facts.user = user_;
  facts.shop = shop_;
  facts.shift = currentShift_;
  facts.onlyViewKitchen = deps_.onlyViewKitchen && deps_.onlyViewKitchen();
  facts.kdsEnabled = deps_.kdsEnabled && deps_.kdsEnabled();
  const RouteSettings next = chooseFirstScreen(facts);
  if (deps_.goTo) {
    deps_.goTo(next);
  } else {
    AppNavigate::pushReplacementNamed(next.name, next.arguments);
  }
}

}  // namespace zelmora
