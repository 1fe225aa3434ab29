#include "app/common/di/components_module.h"

#include <QtCore/QDir>

#include "app/common/di/service_locator.h"
#include "app/common/utils/phone/default_country_resolver.h"
#include "app/common/wrappers/analytics_services/analytics_service.h"
#include "app/common/wrappers/firebase_services/firebase_service.h"
#include "app/common/wrappers/notification_sound_services/notification_sound_service.h"
#include "app/common/wrappers/notification_voice_services/notification_voice_service.h"
#include "app/common/wrappers/tracking_service/tracking_service.h"
#include "app/data/app_config/app_config.h"
#include "app/data/datasources/local/data_manager.h"
#include "app/data/datasources/local/shared_preferences.h"
#include "app/data/datasources/local/token_vault.h"
#include "app/data/datasources/remote/firebase_remote_config.h"
#include "app/data/printer_proxy/proxy_print_server.h"
#include "app/data/printer_proxy/relay_shop_keys.h"

namespace zelmora {

PreferencesFiles StorageLocation::preferences() const {
  return rootFolder.isEmpty() ? PreferencesFiles::standard() : PreferencesFiles{rootFolder};
}

QString StorageLocation::boxDirectory() const {
  return rootFolder;
}

QCoro::Task<> ComponentsModule::provides(ServiceLocator& locator) {
  // Opens the preferences (restoring them from their backup when needed); the box store stays
  // closed until start-up calls DataManager::init.
  std::shared_ptr<DataManager> data =
      co_await DataManagerImpl::create(storage_.preferences(), storage_.boxDirectory(),
                                       Config::env().defaultLang, storage_.useSystemKeyring);
  locator.registerSingleton<DataManager>(data);
  // The store the facade just opened (process-wide), for the holders that keep their own
  // entries in it.
  try {
    locator.registerSingleton<SharedPreferences>(
        SharedPreferences::getInstance(storage_.preferences().mainPath()));
  } catch (const PreferencesOpenError&) {
    // Without it those holders keep their settings in memory.
  }
  // Phone fields read the country chosen in the settings, as it is at each reading.
  setDefaultPhoneCountryReader([weak = std::weak_ptr<DataManager>(data)] {
    const auto store = weak.lock();
    return store ? store->preferences().getDefaultPhoneCountryIsoCode() : std::optional<QString>();
  });
  auto tokens = std::make_shared<DataManagerTokenStorage>(data);
  locator.registerSingleton<DataManagerTokenStorage>(tokens);
  locator.registerSingleton<TokenStorage>(tokens);

  // The LAN print relay over this station's printers and its relay preferences; started by the
  // first screen.
  static_assert(ProgramSettings::kDefaultRelayPort == ProxyPrintServer::kDefaultPort);
  locator.registerLazySingleton<ProxyPrintServer>(
      [data, port = settings_.relayPort, given = settings_.relayAddress] {
        ProxyPrintServerDeps deps;
        deps.port = port;
        deps.loadPrinters = [data] { return data->getPrinters(); };
        deps.readEnabled = [data] { return data->preferences().getProxyPrintServerEnabled(); };
        deps.writeEnabled = [data](bool enabled) {
          data->preferences().saveProxyPrintServerEnabled(enabled);
        };
        // Staff's choice first; the program's own address only while there is none.
        deps.readAddress = [data, given]() -> std::optional<QString> {
          std::optional<QString> chosen = data->preferences().getProxyPrintServerAddress();
          if (chosen && !chosen->isEmpty()) return chosen;
          if (!given.isEmpty()) return given;
          return chosen;
        };
        deps.readSharedIds = [data] { return data->preferences().getProxyPrintSharedPrinterIds(); };
        return std::make_shared<ProxyPrintServer>(std::move(deps));
      });
  std::shared_ptr<SecretSlots> keyring;
  if (storage_.useSystemKeyring) keyring = std::make_shared<KeyringSecretSlots>(keyringService());
  locator.registerSingleton<RelayShopKeys>(std::make_shared<RelayShopKeys>(
      std::move(keyring), QDir(storage_.preferences().folder)
                              .filePath(QString::fromLatin1(RelayShopKeys::kLegacyFileName))));
  locator.registerLazySingleton<FirebaseRemoteConfigInteractor>(
      [] { return std::make_shared<FirebaseRemoteConfigWindowsImpl>(); });
  locator.registerSingleton<FirebaseService>(std::make_shared<FirebaseServiceWindowsImpl>());
  locator.registerLazySingleton<TrackingService>(
      [] { return std::make_shared<SentryTrackingServiceImpl>(); });
  locator.registerSingleton<AnalyticsService>(std::make_shared<NoopAnalyticsService>());
  locator.registerSingleton<NotificationSoundService>(
      std::make_shared<NotificationSoundServiceWinImpl>());
  locator.registerSingleton<NotificationVoiceService>(
      std::make_shared<NotificationVoiceServiceWinImpl>());
}

}  // namespace zelmora
