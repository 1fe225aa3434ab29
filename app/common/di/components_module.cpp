#include "app/common/di/components_module.h"
#include "app/common/di/service_locator.h"
#include "app/common/wrappers/analytics_services/analytics_service.h"
#include "app/common/wrappers/firebase_services/firebase_service.h"
#include "app/common/wrappers/notification_sound_services/notification_sound_service.h"
#include "app/common/wrappers/notification_voice_services/notification_voice_service.h"
#include "app/common/wrappers/tracking_service/tracking_service.h"
#include "app/data/datasources/remote/firebase_remote_config.h"

namespace zelmora {

QCoro::Task<> ComponentsModule::provides(ServiceLocator& locator) {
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
  co_return;
}

}  // namespace zelmora
