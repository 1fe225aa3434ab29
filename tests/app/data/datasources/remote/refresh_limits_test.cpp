// The token refresh's time limit and what a refresh answer may change in the stored tokens.
#include <gtest/gtest.h>

#include <QtCore/QElapsedTimer>

#include "network_fixture.h"

using namespace zelmora;
using namespace zelmora_test;
using namespace std::chrono_literals;

namespace {

constexpr const char* kRefreshPath = "/api/v1/auth/kiosk/refresh-token";
constexpr const char* kOrdersPath = "/api/v1/kiosk/orders";

class RefreshLimitsTest : public NetworkFixture {
 protected:
  RefreshLimitsTest() {
    tokens->access = QStringLiteral("old-access");
    tokens->refresh = QStringLiteral("old-refresh");
    server.route("GET", kOrdersPath, [](const RecordedRequest& r) {
      if (r.header("Authorization") == QByteArray("Bearer new-access"))
        return CannedResponse::json(200, R"({"data":"ok","isSuccess":true})");
      return CannedResponse::json(401, R"({"message":"expired"})");
    });
  }

  // The pipeline's client with only the 401 step, its refresh limited to `limit`.
  std::shared_ptr<HttpClient> clientWithRefreshLimit(std::chrono::milliseconds limit) {
    auto client = std::make_shared<HttpClient>(HttpClient::Options{.baseUrl = server.baseUrl()});
    auto auth = std::make_shared<AuthInterceptor>(*client, true, services().auth);
    auth->setRefreshTimeout(limit);
    client->addInterceptor(auth);
    return client;
  }
};

TEST_F(RefreshLimitsTest, TheLimitIsTenSecondsUnlessSetOtherwise) {
  HttpClient client({.baseUrl = server.baseUrl()});
  AuthInterceptor auth(client, true, services().auth);
  EXPECT_EQ(auth.refreshTimeout(), 10s);
}

// A network drop in the middle of a refresh: the refresh times out, every call that waited on
// it fails as a connection error, and the cashier stays signed in; once the server answers
// again the next call succeeds after one refresh.
TEST_F(RefreshLimitsTest, ARefreshPastTheLimitKeepsTheSessionAndTheNextCallRefreshesAgain) {
  server.route("POST", kRefreshPath,
               CannedResponse::json(200, R"({"data":{"token":"new-access"}})"));
  server.hold("POST", kRefreshPath);  // the server takes the refresh and never answers in time
  auto client = clientWithRefreshLimit(400ms);
  QElapsedTimer clock;
  clock.start();
  std::vector<std::shared_ptr<TaskOutcome<HttpResponse>>> calls;
  for (int i = 0; i < 3; ++i) calls.push_back(start(client->fetch(request("GET", kOrdersPath))));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return std::all_of(calls.begin(), calls.end(), [](auto& c) { return c->done; }); },
      5000));
  const qint64 elapsed = clock.elapsed();

  EXPECT_GE(elapsed, 350);  // the limit, not a transport failure, ended the refresh
  EXPECT_LT(elapsed, 3000);
  for (auto& call : calls) {
    try {
      call->get();
      ADD_FAILURE() << "a call waiting on a timed-out refresh must fail";
    } catch (const HttpError& error) {
      EXPECT_EQ(error.kind(), HttpErrorKind::connectionError);
      EXPECT_FALSE(error.statusCode());
    }
  }
  EXPECT_EQ(server.countOf("POST", kRefreshPath), 1);
  EXPECT_EQ(server.countOf("GET", kOrdersPath), 3);  // no replay
  EXPECT_EQ(logouts, 0);
  EXPECT_EQ(tokens->access, QString("old-access"));
  EXPECT_EQ(tokens->refresh, QString("old-refresh"));
  EXPECT_FALSE(shared->pending);

  server.release("POST", kRefreshPath);
  EXPECT_EQ(runTask(client->fetch(request("GET", kOrdersPath))).data()["data"], "ok");
  EXPECT_EQ(server.countOf("POST", kRefreshPath), 2);
  EXPECT_EQ(tokens->accessWrites, std::vector<QString>{"new-access"});
  EXPECT_EQ(logouts, 0);
}

TEST_F(RefreshLimitsTest, ARefreshAnsweredWithinTheLimitIsUsed) {
  server.route("POST", kRefreshPath,
               CannedResponse::json(200, R"({"data":{"token":"new-access"}})").after(200));
  const HttpResponse response =
      runTask(clientWithRefreshLimit(3000ms)->fetch(request("GET", kOrdersPath)));
  EXPECT_EQ(response.data()["data"], "ok");
  EXPECT_EQ(tokens->accessWrites, std::vector<QString>{"new-access"});
  EXPECT_EQ(logouts, 0);
}

TEST_F(RefreshLimitsTest, OnlyANonEmptyRefreshTokenReplacesTheStoredOne) {
  struct Case {
    const char* name;
    const char* answer;
    QString storedAfter;
  };
  const Case cases[] = {
      {"empty", R"({"data":{"token":"new-access","refreshToken":""}})", "old-refresh"},
      {"null", R"({"data":{"token":"new-access","refreshToken":null}})", "old-refresh"},
      {"absent", R"({"data":{"token":"new-access"}})", "old-refresh"},
      {"given", R"({"data":{"token":"new-access","refreshToken":"new-refresh"}})", "new-refresh"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tokens->access = QStringLiteral("old-access");
    tokens->refresh = QStringLiteral("old-refresh");
    tokens->refreshWrites.clear();
    server.clearRequests();
    server.route("POST", kRefreshPath, CannedResponse::json(200, c.answer));
    EXPECT_EQ(runTask(pos()->fetch(request("GET", kOrdersPath))).data()["data"], "ok");
    EXPECT_EQ(tokens->access, QString("new-access"));
    EXPECT_EQ(tokens->refresh, c.storedAfter);

    // The next expired session presents what was kept.
    tokens->access = QStringLiteral("expired-again");
    server.route("POST", kRefreshPath,
                 CannedResponse::json(200, R"({"data":{"token":"new-access"}})"));
    runTask(pos()->fetch(request("GET", kOrdersPath)));
    const auto refreshes = server.requestsTo("POST", kRefreshPath);
    ASSERT_EQ(refreshes.size(), 2u);
    EXPECT_EQ(refreshes[1].body, QByteArray(R"({"token":")" + c.storedAfter.toUtf8() + "\"}"));
  }
  EXPECT_EQ(logouts, 0);
}

}  // namespace
