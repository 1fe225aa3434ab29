#pragma once

// The start-up steps that need no window: the feature configuration, the service locator, the
// session tokens, and later the box store. The entry point runs them around its window steps.

#include <QCoro/QCoroTask>
#include <QtCore/QString>
#include <chrono>
#include <functional>
#include <memory>

#include "app/common/di/components_module.h"
#include "app/common/utils/logger.h"
#include "app/data/app_config/app_config.h"

namespace zelmora {

class DataManagerTokenStorage;
class ServiceLocator;
class TimerScheduler;

struct StartUpOptions {
  StorageLocation storage;
  ProgramSettings settings;  // the command line's
  // The configuration load; its preferences are those of `storage`. With no `env` the built-in
  // record is in force and its configUrl is fetched.
  Config::Options config;
  // How long the session tokens may take to load before start-up goes on without them. The
  // token store itself gives up on a silent keyring sooner; this bounds everything else.
  std::chrono::milliseconds tokenWait{5000};
  std::shared_ptr<TimerScheduler> timers;             // none: Qt timers
  std::function<void(LogLevel, const QString&)> log;  // none: the process logger
};

class AppStartUp {
 public:
  // Loads the configuration (Config::ensureInitialized), fills the locator (Injection::inject)
  // and loads the session tokens within the bound. Failures of the configuration and of the
  // token load never stop start-up; a failure of the locator propagates.
  static QCoro::Task<> beforeWindow(ServiceLocator& locator, StartUpOptions options);

  // Opens the box store once (DataManager::init); never fails.
  static QCoro::Task<> openLocalStore(ServiceLocator& locator);

  // True when the tokens were loaded within `wait`. Otherwise (a time-out or a failed read) it
  // logs the fact, never the tokens, and the view stays without them.
  static QCoro::Task<bool> loadSessionTokens(
      std::shared_ptr<DataManagerTokenStorage> tokens, std::chrono::milliseconds wait,
      std::shared_ptr<TimerScheduler> timers = nullptr,
      std::function<void(LogLevel, const QString&)> log = {});
};

}  // namespace zelmora
