// The client's own HTTP pipeline and API classes against the sample shop on 127.0.0.1: what
// the backend serves is what the client sends for and decodes, and its expiring tokens drive
// the client's refresh.
#include <gtest/gtest.h>

#include "app/data/datasources/remote/app_api.h"
#include "app/data/datasources/remote/auth_api.h"
#include "sample_backend/http_server.h"
#include "sample_shop_fixture.h"
#include "tests/app/network/network_fixture.h"

namespace zelmora_test {
namespace {

class ClientPipelineTest : public SampleShopTest {
 protected:
  void SetUp() override {
    SampleShopTest::SetUp();
    server = std::make_unique<sample_backend::SampleHttpServer>([this](const HttpRequest& request) {
      paths.push_back(request.method + ' ' + request.path);
      return shop->handle(request);
    });
    ASSERT_TRUE(server->listen(0));
    session->onLogout([this] { ++logouts; });
    session->onRenewShift([this](const QString& code) { renewals.push_back(code); });
  }

  std::shared_ptr<zelmora::HttpClient> pos() {
    return zelmora::DioClient::setup(
        {.defaultBaseUrl = QStringLiteral("http://127.0.0.1:%1").arg(server->port()),
         .auth = {.tokens = tokens, .device = device, .session = session, .shared = shared},
         .callTimeout = std::chrono::milliseconds(5000)});
  }

  std::unique_ptr<sample_backend::SampleHttpServer> server;
  std::vector<QByteArray> paths;
  std::shared_ptr<FakeTokens> tokens = std::make_shared<FakeTokens>();
  std::shared_ptr<FakeDevice> device = std::make_shared<FakeDevice>();
  std::shared_ptr<zelmora::SessionSignals> session = std::make_shared<zelmora::SessionSignals>();
  std::shared_ptr<zelmora::AuthSharedState> shared = std::make_shared<zelmora::AuthSharedState>();
  int logouts = 0;
  std::vector<QString> renewals;
};

TEST_F(ClientPipelineTest, SignInThenAnExpiredTokenIsRefreshedAndTheCallReplayed) {
  const auto client = pos();
  zelmora::AuthApiImpl auth(client);
  zelmora::AppApiImpl app(client, client->baseUrl());
  const Json credentials = {{"brandCode", "ZELCAFE"},
                            {"phoneNumber", "0901000002"},
                            {"password", "222222"},
                            {"deviceUUID", "dev-1"},
                            {"deviceName", "Till 1"}};
  const auto shops = runTask(auth.login(credentials));
  ASSERT_TRUE(shops.data);
  ASSERT_EQ(shops.data->size(), 2u);

  Json choice = {{"brandCode", "ZELCAFE"},
                 {"phoneNumber", "0901000002"},
                 {"password", "222222"},
                 {"shopId", "shop-sf"}};
  const auto login = runTask(auth.selectShop(choice));
  ASSERT_TRUE(login.data && login.data->token);
  tokens->access = login.data->token;

  const auto profile = runTask(auth.getUserInfo());
  EXPECT_EQ(profile.data->user.id, QStringLiteral("user-cashier"));
  EXPECT_EQ(runTask(app.getGeneralSetting()).data->currency, zelmora::Currency::usd);

  nowMs += kLifetimeSeconds * 1000;
  paths.clear();
  EXPECT_EQ(runTask(app.getGeneralSetting()).data->currency, zelmora::Currency::usd);
  EXPECT_EQ(paths, (std::vector<QByteArray>{"GET /api/v1/kiosk/management/general-setting",
                                            "POST /api/v1/auth/kiosk/refresh-token",
                                            "GET /api/v1/kiosk/management/general-setting"}));
  ASSERT_EQ(tokens->accessWrites.size(), 1u);
  EXPECT_NE(tokens->accessWrites[0], *login.data->token);
  EXPECT_EQ(tokens->refreshWrites.size(), 1u);
  EXPECT_EQ(logouts, 0);

  // The next expiry is renewed with the stored refresh token.
  nowMs += kLifetimeSeconds * 1000;
  EXPECT_TRUE(runTask(auth.getUserInfo()).data);
  EXPECT_EQ(tokens->accessWrites.size(), 2u);
  EXPECT_EQ(logouts, 0);
}

TEST_F(ClientPipelineTest, AWrongPinReachesTheCallerWithTheErrorKey) {
  zelmora::AuthApiImpl auth(pos());
  try {
    runTask(auth.login({{"brandCode", "ZELCAFE"},
                        {"phoneNumber", "0901000001"},
                        {"password", "000000"},
                        {"deviceUUID", "dev-1"},
                        {"deviceName", "Till 1"}}));
    FAIL() << "a wrong PIN must fail the call";
  } catch (const zelmora::HttpError& error) {
    EXPECT_EQ(error.statusCode(), 401);
    ASSERT_TRUE(error.response());
    EXPECT_EQ(zelmora::parseJson(error.response()->body.toStdString())["error"],
              "user_incorrect_password");
  }
  EXPECT_EQ(logouts, 0);
  EXPECT_TRUE(tokens->accessWrites.empty());
  EXPECT_EQ(paths, std::vector<QByteArray>{"POST /api/v1/auth/kiosk/login"});
}

TEST_F(ClientPipelineTest, ClosingAShiftTwiceRaisesTheShiftSignal) {
  tokens->access = QString::fromLatin1(signIn());
  const auto client = pos();
  auto call = [&](QByteArray method, const char* path, const Json& body) {
    zelmora::HttpRequest request;
    request.method = std::move(method);
    request.path = QString::fromUtf8(path);
    request.body = QByteArray::fromStdString(body.dump());
    return runTask(client->fetch(request));
  };
  EXPECT_EQ(call("POST", "/api/v1/kiosk/management/shift/check-in",
                 {{"shopId", "shop-hcm"}, {"startingCash", 10000000.0}})
                .statusCode,
            200);
  const Json shop = {{"shopId", "shop-hcm"}};
  EXPECT_EQ(call("PUT", "/api/v2/kiosk/management/shift/check-out", shop).statusCode, 200);
  EXPECT_TRUE(renewals.empty());
  EXPECT_THROW(call("PUT", "/api/v2/kiosk/management/shift/check-out", shop), zelmora::HttpError);
  EXPECT_EQ(renewals, std::vector<QString>{QStringLiteral("shift_not_found")});
}

}  // namespace
}  // namespace zelmora_test
