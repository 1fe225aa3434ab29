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
  // Registered before any client is fetched, because building one looks up the token storage.
  locator.registerSingleton<TokenStorage>(std::make_shared<FakeTokens>());
  runTask(ApiModule().provides(locator));

  const auto pos = locator.get<HttpClient>("pos");
  const auto crm = locator.get<HttpClient>("crm");
  EXPECT_EQ(pos->baseUrl(), builtInEnv().baseUrl);
  EXPECT_EQ(crm->baseUrl(), builtInEnv().crmUrl);
  EXPECT_NE(pos, crm);
  // Asking again under the same name returns the same object, so all users of "pos" share one
  // client.
  EXPECT_EQ(locator.get<HttpClient>("pos"), pos);
  // The interface does not offer effectiveBaseUrl(), hence the cast. The ASSERT that follows ends
  // the test if the cast fails, before the pointer is used.
  const auto app = std::dynamic_pointer_cast<AppApiImpl>(locator.get<AppApi>());
  ASSERT_TRUE(app);
  EXPECT_EQ(app->effectiveBaseUrl(), builtInEnv().baseUrl);
  EXPECT_TRUE(std::dynamic_pointer_cast<AuthApiImpl>(locator.get<AuthApi>()));
  EXPECT_TRUE(locator.isRegistered<SessionSignals>());
}

TEST(ApiModuleTest, ClientsNeedTheTokenStorageOfTheStorageFacade) {
  ServiceLocator locator;
  // Registering succeeds without a token storage; the error appears only when a client is
  // requested, since that is when it is built.
  runTask(ApiModule().provides(locator));
  EXPECT_THROW(locator.get<HttpClient>("pos"), ServiceLocatorError);
}

// The two clients as the module builds them, on local servers: a 401 on "pos" runs the refresh
// and replays the call; a 401 on "crm" reaches the caller with no refresh and no logout.
TEST(ApiModuleTest, OnlyThePosClientRefreshesOnUnauthorized) {
  HttpTestServer posServer;
  HttpTestServer crmServer;
  // Accepts only the token that the refresh route hands out, so a 200 proves that the refresh ran
  // and its token was sent.
  const auto protectedRoute = [](const RecordedRequest& r) {
    if (r.header("Authorization") == QByteArray("Bearer new-access"))
      return CannedResponse::json(200, R"({"data":"ok"})");
    return CannedResponse::json(401, R"({"message":"expired"})");
  };
  const QByteArray refreshPath = AuthInterceptor::kRefreshPath;
  const auto refreshAnswer = CannedResponse::json(200, R"({"data":{"token":"new-access"}})");
  for (HttpTestServer* s : {&posServer, &crmServer}) {
    s->route("GET", "/api/v1/kiosk/customers", protectedRoute);
    s->route("POST", refreshPath, refreshAnswer);
  }
  // A copy of the built-in environment with both URLs replaced, so the calls stay on the local
  // servers.
  EnvModel env = builtInEnv();
  env.baseUrl = posServer.baseUrl();
  env.crmUrl = crmServer.baseUrl();

  ServiceLocator locator;
  auto tokens = std::make_shared<FakeTokens>();
  tokens->access = QStringLiteral("old-access");
  tokens->refresh = QStringLiteral("old-refresh");
  locator.registerSingleton<TokenStorage>(tokens);
  runTask(ApiModule(env).provides(locator));
  int logouts = 0;
  locator.get<SessionSignals>()->onLogout([&logouts] { ++logouts; });

  HttpRequest call;
  call.method = "GET";
  call.path = QStringLiteral("/api/v1/kiosk/customers");
  // The "crm" call has to come first: both clients share one token storage, and once "pos" has
  // refreshed, it holds "new-access" and the 401 would not occur.
  try {
    runTask(locator.get<HttpClient>("crm")->fetch(call));
    ADD_FAILURE() << "the customer client must pass the 401 on";
  } catch (const HttpError& error) {
    EXPECT_EQ(error.statusCode(), 401);
  }
  EXPECT_EQ(crmServer.countOf("GET", "/api/v1/kiosk/customers"), 1);
  EXPECT_EQ(crmServer.countOf("POST", refreshPath), 0);
  EXPECT_EQ(posServer.countOf("POST", refreshPath), 0);
  // Zero reads shows that the refresh token was not even fetched.
  EXPECT_EQ(tokens->refreshReads, 0);
  EXPECT_EQ(logouts, 0);
  EXPECT_EQ(tokens->access, QString("old-access"));

  EXPECT_EQ(runTask(locator.get<HttpClient>("pos")->fetch(call)).data()["data"], "ok");
  EXPECT_EQ(posServer.countOf("POST", refreshPath), 1);
  // Two requests for one fetch: the first gets the 401, the second is the replay with the new
  // token.
  EXPECT_EQ(posServer.countOf("GET", "/api/v1/kiosk/customers"), 2);
  EXPECT_EQ(tokens->access, QString("new-access"));
  EXPECT_EQ(logouts, 0);
}

}  // namespace
