#include "app/common/di/app_start_up.h"

#include <coroutine>
#include <exception>

#include "app/common/bloc/timer_scheduler.h"
#include "app/common/di/injection.h"
#include "app/common/di/service_locator.h"
#include "app/data/datasources/local/data_manager.h"

namespace zelmora {
namespace {

// The first of the load and the time-out to finish settles it; the other finds it settled.
struct TokenRace {
  std::coroutine_handle<> waiter;
  bool settled = false;
  bool loaded = false;
  std::optional<QString> error;

  void settle(bool inTime) {
    if (settled) return;
    settled = true;
    loaded = inTime;
    if (auto h = std::exchange(waiter, nullptr)) h.resume();
  }
};

struct RaceAwaiter {
  std::shared_ptr<TokenRace> race;
  bool await_ready() const noexcept { return race->settled; }
  void await_suspend(std::coroutine_handle<> h) noexcept { race->waiter = h; }
  void await_resume() const noexcept {}
};

// Runs on its own: the start-up may stop waiting for it, and the view it fills stays alive.
QCoro::Task<> runLoad(std::shared_ptr<DataManagerTokenStorage> tokens,
                      std::shared_ptr<TokenRace> race) {
  try {
    co_await tokens->load();
    race->settle(true);
  } catch (const std::exception& error) {
    if (!race->settled) race->error = QString::fromUtf8(error.what());
    race->settle(false);
  }
}

std::function<void(LogLevel, const QString&)> orLogger(
    std::function<void(LogLevel, const QString&)> log) {
  if (log) return log;
  return [](LogLevel level, const QString& message) { logger().log(level, message); };
}

}  // namespace

QCoro::Task<bool> AppStartUp::loadSessionTokens(std::shared_ptr<DataManagerTokenStorage> tokens,
                                                std::chrono::milliseconds wait,
                                                std::shared_ptr<TimerScheduler> timers,
                                                std::function<void(LogLevel, const QString&)> log) {
  log = orLogger(std::move(log));
  if (!timers) timers = qtTimerScheduler();
  auto race = std::make_shared<TokenRace>();
  TimerHandle timeout = timers->callAfter(wait, [race] { race->settle(false); });
  runLoad(tokens, race);
  // Named: g++ 12 destroys an awaiter temporary twice, which would release `race` once too often.
  RaceAwaiter settled{race};
  co_await settled;
  timeout.cancel();
  if (race->loaded) co_return true;
  if (race->error)
    log(LogLevel::error,
        QStringLiteral("[APP] session tokens could not be loaded; starting without them: ") +
            *race->error);
  else
    log(LogLevel::warning,
        QStringLiteral("[APP] session tokens not loaded within %1 ms; starting without them")
            .arg(wait.count()));
  co_return false;
}

QCoro::Task<> AppStartUp::beforeWindow(ServiceLocator& locator, StartUpOptions options) {
  const PreferencesFiles files = options.storage.preferences();
  // Named, not a temporary in the co_await expression: g++ 12 destroys a capturing closure
  // converted to a parameter there twice, which released the folder name under its owners.
  Config::OpenPreferences openPreferences =
      [files]() -> QCoro::Task<std::shared_ptr<SharedPreferences>> {
    co_return co_await safeSharedPreferences(files);
  };
  co_await Config::ensureInitialized(std::move(openPreferences), options.config);
  co_await Injection::inject(locator, options.storage, options.settings);
  co_await loadSessionTokens(locator.get<DataManagerTokenStorage>(), options.tokenWait,
                             options.timers, options.log);
}

QCoro::Task<> AppStartUp::openLocalStore(ServiceLocator& locator) {
  const std::shared_ptr<DataManager> data = locator.get<DataManager>();
  co_await data->init();
}

}  // namespace zelmora
