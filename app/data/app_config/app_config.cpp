/*
 * Decides which feature switches the process runs with and hands them out through static
 * accessors. ensureInitialized() opens the preferences store and lets a loader try the remote
 * document, then the cached record, then the built-in asset; a remote success also refreshes the
 * cache. The result lands in one process-wide optional, which the accessors read and which stands
 * for all defaults while it is empty. Errors in the individual sources are logged where they occur
 * and lead on to the next source.
 */
#include "app/data/app_config/app_config.h"

#include <QtCore/QFile>
#include <exception>

#include "app/common/bloc/timer_scheduler.h"
#include "app/common/utils/clock.h"
#include "app/common/wrappers/plain_fetch.h"
#include "app/data/datasources/local/safe_shared_preferences.h"
#include "app/data/datasources/local/shared_preferences.h"
#include "app/env/env.h"

namespace zelmora {
namespace {

// Built on first use, so the order in which static objects of different source files are
// initialised does not matter. Empty until ensureInitialized() fills it, and again after reset().
std::optional<AppConfig>& loaded() {
  static std::optional<AppConfig> config;
  return config;
}

QString errorText(const std::exception& error) {
  return QString::fromUtf8(error.what());
}

class ConfigError : public std::runtime_error {
 public:
  explicit ConfigError(const QString& text) : std::runtime_error(text.toStdString()) {}
};

// Compares only the media type, without parameters or case: "Application/JSON; charset=utf-8"
// passes, as does a type ending in "+json", while an empty header does not.
bool isJsonContentType(const QByteArray& header) {
  const QByteArray type = header.split(';').front().trimmed().toLower();
  return type == "application/json" || type == "text/json" || type.endsWith("+json");
}

class ConfigLoader {
 public:
  ConfigLoader(std::shared_ptr<SharedPreferences> prefs, Config::Options options)
      : prefs_(std::move(prefs)), options_(std::move(options)) {
    // The version is settled before the address, which is built from it.
    if (options_.version.isEmpty()) options_.version = Config::semanticVersion();
    if (options_.url.isEmpty())
      options_.url = Config::buildCdnUrl(options_.env.value_or(builtInEnv()), options_.version);
    if (!options_.log) {
      options_.log = [](LogLevel level, const QString& message, const std::optional<QString>& e) {
        logger().log(level, message, e);
      };
    }
  }

  void log(LogLevel level, const QString& message,
           const std::optional<QString>& error = std::nullopt) const {
    options_.log(level, message, error);
  }

  // The first source that yields a configuration wins. The asset comes last because it has no
  // empty result: at worst it gives a default AppConfig.
  QCoro::Task<AppConfig> load() {
    log(LogLevel::debug, QStringLiteral("Production environment: Attempting CDN config loading"));
    if (auto remote = co_await loadFromCdn()) co_return std::move(*remote);
    if (auto cached = loadFromLocalCache()) co_return std::move(*cached);
    co_return loadFromJsonConfig();
  }

  // Also the fallback when the preferences store cannot be opened, so it must not touch prefs_. An
  // unreadable or malformed asset is logged and gives the defaults.
  AppConfig loadFromJsonConfig() const {
    try {
      QFile file(options_.assetPath);
      if (!file.open(QIODevice::ReadOnly))
        throw ConfigError(
            QStringLiteral("cannot read %1: %2").arg(options_.assetPath, file.errorString()));
      return AppConfig::fromJson(parseJson(file.readAll().toStdString()));
    } catch (const std::exception& error) {
      log(LogLevel::error, errorText(error));
    }
    return AppConfig{};
  }

 private:
  QCoro::Task<std::optional<AppConfig>> loadFromCdn() {
    // An environment without a configuration address has no remote document.
    if (options_.url.isEmpty()) co_return std::nullopt;
    try {
      log(LogLevel::debug, QStringLiteral("Loading config from CDN: ") + options_.url);
      const auto body = co_await fetch();
      if (!body) co_return std::nullopt;
      AppConfig config = AppConfig::fromJson(parseJson(body->toStdString()));
      // A failed save is logged inside the call and does not cost the configuration just fetched.
      co_await saveRemoteConfigToCache(config);
      log(LogLevel::debug, QStringLiteral("Successfully loaded config from CDN"));
      co_return config;
    } catch (const std::exception& error) {
      log(LogLevel::error, QStringLiteral("Failed to load config from CDN: ") + errorText(error));
    }
    co_return std::nullopt;
  }

  // The body of a 200 answer; none for another 2xx status. Throws for everything else.
  QCoro::Task<std::optional<QByteArray>> fetch() {
    PlainFetchOptions fetchOptions;
    fetchOptions.timeout = options_.timeout;
    fetchOptions.maxBytes = Config::kMaxDocumentBytes;
    fetchOptions.timers = options_.timers;
    fetchOptions.network = options_.network;
    PlainResponse response = co_await plainGet(options_.url, fetchOptions);
    if (response.status < 200 || response.status > 299)
      throw ConfigError(QStringLiteral("HTTP status %1").arg(response.status));
    // A 204 or an empty 200 counts as no document and is not logged as an error, whereas a 404 has
    // thrown above and is logged by loadFromCdn(); both lead on to the cache.
    if (response.status != 200 || response.body.isEmpty()) co_return std::nullopt;
    if (!isJsonContentType(response.contentType))
      throw ConfigError(QStringLiteral("the answer is not JSON (%1)")
                            .arg(QString::fromLatin1(response.contentType)));
    co_return std::move(response.body);
  }

  // Stores the time and the version beside the switches, because loadFromLocalCache() judges the
  // record by them.
  QCoro::Task<> saveRemoteConfigToCache(const AppConfig& config) {
    try {
      if (!prefs_) throw ConfigError(QStringLiteral("no preferences store"));
      const Json record = JsonWriter()
                              .put("config", config.toJson())
                              .put("timestamp", nowMs())
                              .put("version", options_.version)
                              .take();
      if (!prefs_->setString(QString::fromLatin1(Config::kCacheKey),
                             QString::fromStdString(dumpJson(record))))
        throw ConfigError(QStringLiteral("the preferences file was not written"));
      log(LogLevel::debug, QStringLiteral("Remote config cached successfully"));
    } catch (const std::exception& error) {
      log(LogLevel::error, QStringLiteral("Failed to cache remote config: ") + errorText(error));
    }
    co_return;
  }

  std::optional<AppConfig> loadFromLocalCache() const {
    try {
      if (!prefs_) return std::nullopt;
      const auto text = prefs_->getString(QString::fromLatin1(Config::kCacheKey));
      if (!text || text->trimmed().isEmpty()) return std::nullopt;
      const Json record = parseJson(text->toStdString());
      const JsonReader r(record);
      const Json* timestamp = r.find("timestamp");
      if (!timestamp || !timestamp->is_number_integer())
        throw ConfigError(QStringLiteral("the cache record has no integer \"timestamp\""));
      const auto version = r.opt<QString>("version");
      // A record exactly 2,592,000,000 ms old is still used; one millisecond more and it is passed
      // over. It is not deleted, only replaced by the next successful save.
      if (nowMs() - timestamp->get<qint64>() > Config::kCacheMaxAgeMs) {
        log(LogLevel::debug, QStringLiteral("Remote config cache expired"));
        return std::nullopt;
      }
      // A record without a version holds none here, which differs from every version string, so it
      // is passed over too.
      if (version != options_.version) {
        log(LogLevel::debug, QStringLiteral("App version changed, invalidating cache"));
        return std::nullopt;
      }
      AppConfig config = r.require<AppConfig>("config");
      log(LogLevel::debug, QStringLiteral("Loaded config from cache"));
      return config;
    } catch (const std::exception& error) {
      log(LogLevel::error, QStringLiteral("Failed to load config from cache: ") + errorText(error));
    }
    return std::nullopt;
  }

  // The clock counts microseconds, the record milliseconds; writing and checking both go through
  // this function, so the units agree.
  static qint64 nowMs() { return Clock::instance().nowMicroseconds() / 1000; }

  // Shared: a fetch still pending when the stores are released writes into this one.
  std::shared_ptr<SharedPreferences> prefs_;
  Config::Options options_;
};

}  // namespace

QCoro::Task<> Config::ensureInitialized() {
  OpenPreferences open = []() -> QCoro::Task<std::shared_ptr<SharedPreferences>> {
    co_return co_await safeSharedPreferences();
  };
  auto loading = ensureInitialized(std::move(open), Options{});
  co_await std::move(loading);
}

QCoro::Task<> Config::ensureInitialized(OpenPreferences openPreferences, Options options) {
  // Works on a copy of the options and without a store, so that logging and the asset fallback
  // remain possible after the options are moved into the second loader.
  ConfigLoader loader(nullptr, options);
  // Read before the options are moved away; both outcomes below put this same record in force.
  const EnvModel env = options.env.value_or(builtInEnv());
  try {
    std::shared_ptr<SharedPreferences> prefs = co_await openPreferences();
    ConfigLoader withStore(prefs, std::move(options));
    AppConfig config = co_await withStore.load();
    config.env = env;
    // Assigned only once loading is complete, so until then the accessors keep answering from the
    // former state.
    loaded() = std::move(config);
    co_return;
  } catch (const std::exception& error) {
    loader.log(LogLevel::error, QStringLiteral("Error initializing config: ") + errorText(error));
  }
  AppConfig fallback = loader.loadFromJsonConfig();
  fallback.env = env;
  loaded() = std::move(fallback);
}

// Falls back to the built-in record both while nothing is loaded and when the loaded configuration
// carries none.
const EnvModel& Config::env() {
  const auto& config = loaded();
  return config && config->env ? *config->env : builtInEnv();
}

// The reference points into the loaded configuration, so it must not be kept across reset(), which
// destroys that object.
const AppConfig& Config::current() {
  static const AppConfig allOff{};
  return loaded() ? *loaded() : allOff;
}

bool Config::isLoaded() {
  return loaded().has_value();
}

std::optional<bool> Config::kdsEnabled() {
  return current().featureConfig.kds;
}
std::optional<bool> Config::crmEnabled() {
  return current().featureConfig.crm;
}
std::optional<bool> Config::invoiceEnabled() {
  return current().featureConfig.invoice;
}
std::optional<bool> Config::inventoryEnabled() {
  return current().featureConfig.inventory;
}
const ConfigHome& Config::home() {
  return current().featureConfig.home;
}
const ConfigShift& Config::shift() {
  return current().featureConfig.shift;
}

bool Config::isHomeV2() {
  return home().isV2();
}

// Takes the part before the first "+"; a version without one comes back whole.
QString Config::semanticVersion(const QString& productVersion) {
  return productVersion.section(QLatin1Char('+'), 0, 0);
}

QString Config::semanticVersion() {
  return semanticVersion(QStringLiteral(ZELMORA_VERSION));
}

QString Config::buildCdnUrl(const QString& version) {
  return buildCdnUrl(builtInEnv(), version);
}

// The version is the whole query string: for "1.4.6" the address ends in "?1.4.6", so each version
// requests an address of its own.
QString Config::buildCdnUrl(const EnvModel& env, const QString& version) {
  if (env.configUrl.isEmpty()) return {};
  return env.configUrl + QLatin1Char('?') + version;
}

void Config::reset() {
  loaded().reset();
}

}  // namespace zelmora
