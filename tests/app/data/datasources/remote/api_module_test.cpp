// ApiModule: the two clients and the API objects it registers.
#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "app/common/di/api_module.h"
#include "app/common/di/crm_module.h"
#include "app/common/di/service_locator.h"
#include "app/data/datasources/remote/app_api.h"
#include "app/data/datasources/remote/auth_api.h"
#include "app/data/datasources/remote/category_api.h"
#include "app/data/datasources/remote/crm_api.h"
#include "app/data/datasources/remote/customer_api.h"
#include "app/data/datasources/remote/discount_api.h"
#include "app/data/datasources/remote/gift_card_api.h"
#include "app/data/datasources/remote/kds_order_api.h"
#include "app/data/datasources/remote/order_api.h"
#include "app/data/datasources/remote/payment_api.h"
#include "app/data/datasources/remote/product_api.h"
#include "app/data/datasources/remote/receipt_api.h"
#include "app/data/datasources/remote/serving_order_api.h"
#include "app/data/datasources/remote/shift_api.h"
#include "app/data/datasources/remote/table_api.h"
#include "app/data/datasources/remote/zuzu_api.h"
#include "app/env/env.h"
#include "network_fixture.h"

using namespace zelmora;
using namespace zelmora_test;

namespace {

// An empty tag that carries two types as an ordinary argument, so that the `entry` lambda can
// deduce them from `Bind<OrderApi, OrderApiImpl>{}`.
template <class Interface, class Impl>
struct Bind {};

TEST(ApiModuleTest, RegistersPosAndCrmClientsOnTheEnvironmentsUrls) {
  ServiceLocator locator;
  // The clients take their token storage from the locator, so it has to be registered before the
  // first one is resolved.
  locator.registerSingleton<TokenStorage>(std::make_shared<FakeTokens>());
  runTask(ApiModule().provides(locator));

  const auto pos = locator.get<HttpClient>("pos");
  const auto crm = locator.get<HttpClient>("crm");
  EXPECT_EQ(pos->baseUrl(), builtInEnv().baseUrl);
  EXPECT_EQ(crm->baseUrl(), builtInEnv().crmUrl);
  // Two separate clients under two names, and asking for a name again gives the same object.
  EXPECT_NE(pos, crm);
  EXPECT_EQ(locator.get<HttpClient>("pos"), pos);
  const auto app = std::dynamic_pointer_cast<AppApiImpl>(locator.get<AppApi>());
  ASSERT_TRUE(app);
  EXPECT_EQ(app->effectiveBaseUrl(), builtInEnv().baseUrl);
  EXPECT_TRUE(std::dynamic_pointer_cast<AuthApiImpl>(locator.get<AuthApi>()));
  EXPECT_TRUE(locator.isRegistered<SessionSignals>());
}

// Every API class resolves to its implementation, once, on the client it belongs to: the
// customer API and the CRM module's customer client on "crm", everything else on "pos".
TEST(ApiModuleTest, ResolvesEveryApiClassOnItsClient) {
  EnvModel env = builtInEnv();
  // Two distinct hosts make an API's base URL reveal which client it was built on. No request is
  // sent in this test.
  env.baseUrl = QStringLiteral("https://pos.invalid");
  env.crmUrl = QStringLiteral("https://crm.invalid");
  ServiceLocator locator;
  locator.registerSingleton<TokenStorage>(std::make_shared<FakeTokens>());
  runTask(ApiModule(env).provides(locator));
  runTask(CrmModule().provides(locator));

  struct Case {
    const char* name;
    // The interface type is erased so that different APIs fit in one table. The stored pointer is
    // the address of the `Interface` part, which `rest` relies on.
    std::function<std::shared_ptr<void>(ServiceLocator&)> resolve;
    // The implementation behind the interface, as a RestApi; null when it is another type.
    std::function<const RestApi*(const std::shared_ptr<void>&)> rest;
    QString baseUrl;
  };
  const auto entry = []<class Interface, class Impl>(const char* name, Bind<Interface, Impl>,
                                                     QString url) {
    return Case{name, [](ServiceLocator& l) -> std::shared_ptr<void> { return l.get<Interface>(); },
                [](const std::shared_ptr<void>& object) -> const RestApi* {
                  // The void pointer must go back to exactly `Interface` before the checked cast.
                  // Going straight to `Impl` could give a wrong address where the two don't start
                  // at the same place. A different implementation yields null.
                  return dynamic_cast<Impl*>(static_cast<Interface*>(object.get()));
                },
                url};
  };
  const QString pos = env.baseUrl;
  const QString crm = env.crmUrl;
  const std::vector<Case> cases = {
      entry("OrderApi", Bind<OrderApi, OrderApiImpl>{}, pos),
      entry("TableApi", Bind<TableApi, TableApiImpl>{}, pos),
      entry("ShiftApi", Bind<ShiftApi, ShiftApiImpl>{}, pos),
      entry("KdsOrderApi", Bind<KdsOrderApi, KdsOrderApiImpl>{}, pos),
      entry("ServingOrderApi", Bind<ServingOrderApi, ServingOrderApiImpl>{}, pos),
      entry("AppApi", Bind<AppApi, AppApiImpl>{}, pos),
      entry("AuthApi", Bind<AuthApi, AuthApiImpl>{}, pos),
      entry("CategoryApi", Bind<CategoryApi, CategoryApiImpl>{}, pos),
      entry("ProductApi", Bind<ProductApi, ProductApiImpl>{}, pos),
      entry("PaymentApi", Bind<PaymentApi, PaymentApiImpl>{}, pos),
      entry("CustomerApi", Bind<CustomerApi, CustomerApiImpl>{}, crm),
      entry("CustomerApiV1", Bind<CustomerApiV1, CustomerApiV1Impl>{}, pos),
      entry("DiscountApi", Bind<DiscountApi, DiscountApiImpl>{}, pos),
      entry("GiftCardApi", Bind<GiftCardApi, GiftCardApiImpl>{}, pos),
      entry("ReceiptApi", Bind<ReceiptApi, ReceiptApiImpl>{}, pos),
      entry("ZuzuApi", Bind<ZuzuApi, ZuzuApiImpl>{}, pos),
      entry("CrmCustomerApi", Bind<CrmCustomerApi, CrmCustomerApiImpl>{}, crm),
      entry("CrmCustomer360Api", Bind<CrmCustomer360Api, CrmCustomer360ApiImpl>{}, pos),
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto first = c.resolve(locator);
    ASSERT_TRUE(first);
    // Equal pointers mean that one shared object is handed out instead of a new one per call.
    EXPECT_EQ(c.resolve(locator), first);
    const RestApi* rest = c.rest(first);
    // Stops the test before a null pointer would be dereferenced below.
    ASSERT_TRUE(rest);
    EXPECT_EQ(rest->effectiveBaseUrl(), c.baseUrl);
  }
  // Stands outside the table because only its type and its single instance are checked, not a base
  // URL.
  const auto shop = locator.get<ShopApi>();
  EXPECT_TRUE(std::dynamic_pointer_cast<ShopApiImpl>(shop));
  EXPECT_EQ(locator.get<ShopApi>(), shop);
}

TEST(ApiModuleTest, ClientsNeedTheTokenStorageOfTheStorageFacade) {
  ServiceLocator locator;
  // Registration succeeds without a token storage; the error appears when a client is first
  // resolved, because that is when it is built.
  runTask(ApiModule().provides(locator));
  EXPECT_THROW(locator.get<HttpClient>("pos"), ServiceLocatorError);
}

// The two clients as the module builds them, on local servers: a 401 on either renews the token
// at the main host, once for both, and each call is replayed; a second 401 on "crm" is a plain
// failure that signs no one out.
TEST(ApiModuleTest, BothClientsShareTheRenewalAtTheMainHost) {
  HttpTestServer posServer;
  HttpTestServer crmServer;
  // Chooses the answer by the token sent, so a call gets 200 only if it was repeated with the
  // renewed one.
  const auto protectedRoute = [](const RecordedRequest& r) {
    if (r.header("Authorization") == QByteArray("Bearer new-access"))
      return CannedResponse::json(200, R"({"data":"ok"})");
    return CannedResponse::json(401, R"({"message":"expired"})");
  };
  const QByteArray refreshPath = AuthInterceptor::kRefreshPath;
  const auto refreshAnswer = CannedResponse::json(200, R"({"data":{"token":"new-access"}})");
  // The refresh route exists on both servers, so a renewal sent to the CRM host would succeed
  // there and show up in the counts instead of failing unnoticed.
  for (HttpTestServer* s : {&posServer, &crmServer}) {
    s->route("GET", "/api/v1/kiosk/customers", protectedRoute);
    s->route("POST", refreshPath, refreshAnswer);
  }
  // Answers 401 whatever token is sent, which makes the replay after a renewal fail as well.
  crmServer.route("GET", "/api/v1/kiosk/customers/tiers", CannedResponse::json(401, "{}"));
  // Holding the answer keeps the first renewal open until the second client has also met its 401.
  posServer.hold("POST", refreshPath);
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
  // Both calls are started without waiting, since they have to be in flight together.
  const auto viaCrm = start(locator.get<HttpClient>("crm")->fetch(call));
  const auto viaPos = start(locator.get<HttpClient>("pos")->fetch(call));
  // Two reads of the refresh token show that both calls have reached the renewal, and one held
  // request shows that they share it. Releasing earlier could let the second 401 arrive after the
  // renewal was over.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return posServer.heldCount() == 1 && tokens->refreshReads == 2; }, 5000));
  posServer.release("POST", refreshPath);
  ASSERT_TRUE(QTest::qWaitFor([&] { return viaCrm->done && viaPos->done; }, 5000));
  EXPECT_EQ(viaCrm->get().data()["data"], "ok");
  EXPECT_EQ(viaPos->get().data()["data"], "ok");
  EXPECT_EQ(posServer.countOf("POST", refreshPath), 1);
  EXPECT_EQ(crmServer.countOf("POST", refreshPath), 0);
  // The first request got the 401 and the second is its replay with the new token.
  EXPECT_EQ(crmServer.countOf("GET", "/api/v1/kiosk/customers"), 2);
  EXPECT_EQ(tokens->access, QString("new-access"));

  call.path = QStringLiteral("/api/v1/kiosk/customers/tiers");
  try {
    runTask(locator.get<HttpClient>("crm")->fetch(call));
    // Reached only if the call returned normally, so a missing exception fails the test.
    ADD_FAILURE() << "a 401 after the renewal must reach the caller";
  } catch (const HttpError& error) {
    EXPECT_EQ(error.statusCode(), 401);
  }
  EXPECT_EQ(logouts, 0);
  // One renewal was shared by the two earlier calls and one was caused by the first 401 on the
  // tiers path. The replay's 401 adds no third.
  EXPECT_EQ(posServer.countOf("POST", refreshPath), 2) << "its first 401 renewed once more";
}

}  // namespace
