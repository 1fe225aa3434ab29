#include "app/common/di/api_module.h"

#include "app/common/di/service_locator.h"
#include "app/common/network/dio_client.h"
#include "app/common/network/platform_device_lookup.h"
#include "app/data/datasources/remote/app_api.h"
#include "app/data/datasources/remote/auth_api.h"
#include "app/env/env.h"

namespace zelmora {

QCoro::Task<> ApiModule::provides(ServiceLocator& locator) {
  locator.registerSingleton<SessionSignals>(std::make_shared<SessionSignals>());
  locator.registerSingleton<DeviceLookup>(std::make_shared<PlatformDeviceLookup>(&getVersionName));

  auto services = [&locator] {
    return NetworkServices{.defaultBaseUrl = builtInEnv().baseUrl,
                           .auth = {.tokens = locator.get<TokenStorage>(),
                                    .device = locator.get<DeviceLookup>(),
                                    .session = locator.get<SessionSignals>()},
                           .network = nullptr,
                           .ssl = std::nullopt};
  };
  const QString pos = QString::fromLatin1(kPosClient);
  const QString crm = QString::fromLatin1(kCrmClient);
  locator.registerLazySingleton<HttpClient>([services] { return DioClient::setup(services()); },
                                            pos);
  locator.registerLazySingleton<HttpClient>(
      [services] {
        return DioClient::setup(services(),
                                {.url = builtInEnv().crmUrl, .handleUnauthorized = false});
      },
      crm);

  locator.registerLazySingleton<AppApi>([&locator, pos] {
    auto client = locator.get<HttpClient>(pos);
    return std::make_shared<AppApiImpl>(client, client->baseUrl());
  });
  locator.registerLazySingleton<AuthApi>(
      [&locator, pos] { return std::make_shared<AuthApiImpl>(locator.get<HttpClient>(pos)); });
  co_return;
}

}  // namespace zelmora
