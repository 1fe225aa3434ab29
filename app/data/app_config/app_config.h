#pragma once

#include <QtCore/QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include <QCoro/QCoroTask>

#include "app/common/utils/logger.h"
#include "app/data/app_config/feature_config.h"

class QNetworkAccessManager;

namespace zelmora {

class SharedPreferences;
class TimerScheduler;

// The feature switches of this process. Loaded once at start-up from the content host, else
// from the cached copy of the same application version (at most 30 days old), else from the
// built-in asset, else all off. The environment record in force is always the built-in one.
class Config {
 public:
  static constexpr const char* kCacheKey = "remote_app_config_cache";
  static constexpr const char* kAssetPath = ":/assets/jsons/app_configs.json";
  static constexpr qint64 kCacheMaxAgeMs = 2'592'000'000;  // 30 days
  static constexpr std::chrono::milliseconds kTimeout{10'000};
  // The document is a handful of switches; anything bigger is not one.
  static constexpr qint64 kMaxDocumentBytes = 256 * 1024;

  using LogFn =
      std::function<void(LogLevel level, const QString& message, const std::optional<QString>&)>;
  using OpenPreferences = std::function<QCoro::Task<std::shared_ptr<SharedPreferences>>()>;

  struct Options {
    QString url;      // empty: the environment's configUrl, "?" and the version
    QString version;  // empty: semanticVersion()
    QString assetPath = QString::fromLatin1(kAssetPath);
    std::chrono::milliseconds timeout = kTimeout;  // connect, then between received chunks
    std::shared_ptr<TimerScheduler> timers;        // none: Qt timers
    QNetworkAccessManager* network = nullptr;      // none: a plain manager of its own
    LogFn log;                                     // none: the process logger
    // The environment record put in force, whose configUrl is fetched; none: the built-in one.
    // Tests give one on loopback, or one without configUrl so that nothing is fetched.
    std::optional<EnvModel> env;
  };

  // Never fails: every error ends in a usable configuration.
  static QCoro::Task<> ensureInitialized();
  static QCoro::Task<> ensureInitialized(OpenPreferences openPreferences, Options options);

  // The built-in record while nothing is loaded, and after (the loader puts it in place, or the
  // record its options gave).
  static const EnvModel& env();
  static std::optional<bool> kdsEnabled();
  static std::optional<bool> crmEnabled();
  static std::optional<bool> invoiceEnabled();
  static std::optional<bool> inventoryEnabled();
  static const ConfigHome& home();
  static const ConfigShift& shift();
  // Home version parsed as an integer equals 2; text that does not parse counts as 1.
  static bool isHomeV2();
  // The configuration in force; all off before ensureInitialized.
  static const AppConfig& current();
  static bool isLoaded();

  // The product version without the build number after "+" ("1.4.6+49" gives "1.4.6").
  static QString semanticVersion(const QString& productVersion);
  static QString semanticVersion();
  static QString buildCdnUrl(const QString& version);
  // Empty when the record has no configUrl (nothing to fetch).
  static QString buildCdnUrl(const EnvModel& env, const QString& version);

  // Forgets the loaded configuration (tests start each case from nothing).
  static void reset();
};

}  // namespace zelmora
