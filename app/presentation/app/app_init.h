#pragma once

// The first screen of every start: a splash for at least its duration while the background
// services start, a stored session is restored and the shop's data preloaded; then it replaces
// itself with the next screen (chooseFirstScreen) at the later of the splash's end and the
// load's end, exactly once. Every step's failure is logged and counts as "absent", so the
// screen always leaves the splash; the realtime connection is started, never awaited.

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

#include "app/data/models/shift.h"
#include "app/data/models/shop.h"
#include "app/data/models/user_info.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/screen_base.h"

namespace zelmora {

class StaticSplashScreen;
class TimerScheduler;
class UserCubit;

struct AppInitDeps {
  // Started without waiting: the receipt QR logo, the relay printer factory and server, the
  // settings holder's start.
  std::function<void()> startBackground;
  std::function<QCoro::Task<>()> configureUpdater;  // awaited
  std::function<QCoro::Task<bool>()> isLoggedIn;
  std::function<QCoro::Task<std::optional<UserInfo>>()> getUserInfo;
  std::function<QCoro::Task<std::optional<Shop>>()> getCurrentShop;
  std::function<QCoro::Task<std::optional<Shift>>()> getCurrentShift;
  std::function<bool()> onlyViewKitchen;  // of the session's user
  std::function<void()> connectMqtt;      // through the root; not awaited
  std::function<QCoro::Task<>()> loadSetting;
  std::function<void(const QString& shopId)> loadShopCatalogue;
  std::function<void()> loadShopExtras;
  std::function<bool()> kdsEnabled;
  // Where the next screen goes; none: it replaces this one on the root navigator.
  std::function<void(const RouteSettings&)> goTo;
  int splashMs = 500;
  std::shared_ptr<TimerScheduler> timers;  // none: Qt timers

  // The session calls of `user`; the rest stays to be filled.
  static AppInitDeps fromSession(std::shared_ptr<UserCubit> user);
};

class AppInit : public ScreenBase {
  Q_OBJECT

 public:
  explicit AppInit(AppInitDeps deps, QWidget* parent = nullptr);

  bool loading() const { return loading_; }
  bool splashDone() const { return splashDone_; }
  bool routed() const { return routed_; }

 private:
  QCoro::Task<> loadInitData();
  QCoro::Task<> continueLoad();
  void checkToShowNextScreen();
  void goToNextScreen();

  AppInitDeps deps_;
  StaticSplashScreen* splash_;
  bool loading_ = true;
  bool splashDone_ = false;
  bool routed_ = false;
  std::optional<UserInfo> user_;
  std::optional<Shop> shop_;
  std::optional<Shift> currentShift_;
};

}  // namespace zelmora
