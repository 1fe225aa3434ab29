// ApiModule: the two clients and the API objects it registers.
#include <gtest/gtest.h>

#include "app/common/di/api_module.h"
#include "app/common/di/service_locator.h"
#include "app/data/datasources/remote/app_api.h"
#include "app/data/datasources/remote/auth_api.h"
#include "app/env/env.h"
#include "network_fixture.h"

using namespace zelmora;
using namespace zelmora_test;

namespace {

TEST(ApiModuleTest, RegistersPosAndCrmClientsOnTheEnvironmentsUrls) {
  ServiceLocator locator;
  locator.registerSingleton<TokenStorage>(std::make_shared<FakeTokens>());
  runTask(ApiModule().provides(locator));

  const auto pos = locator.get<HttpClient>("pos");
  const auto crm = locator.get<HttpClient>("crm");
  EXPECT_EQ(pos->baseUrl(), builtInEnv().baseUrl);
  EXPECT_EQ(crm->baseUrl(), builtInEnv().crmUrl);
  EXPECT_NE(pos, crm);
  EXPECT_EQ(locator.get<HttpClient>("pos"), pos);
  const auto app = std::dynamic_pointer_cast<AppApiImpl>(locator.get<AppApi>());
  ASSERT_TRUE(app);
  EXPECT_EQ(app->effectiveBaseUrl(), builtInEnv().baseUrl);
  EXPECT_TRUE(std::dynamic_pointer_cast<AuthApiImpl>(locator.get<AuthApi>()));
  EXPECT_TRUE(locator.isRegistered<SessionSignals>());
}

TEST(ApiModuleTest, ClientsNeedTheTokenStorageOfTheStorageFacade) {
  ServiceLocator locator;
  runTask(ApiModule().provides(locator));
  EXPECT_THROW(locator.get<HttpClient>("pos"), ServiceLocatorError);
}

}  // namespace
