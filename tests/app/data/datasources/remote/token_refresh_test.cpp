// Token refresh on 401: one refresh for any number of concurrent failures, one replay per call,
// and the ways a session ends.
#include <gtest/gtest.h>

#include "network_fixture.h"

using namespace zelmora;
using namespace zelmora_test;

namespace {

// Plays the path from a 401 through the token refresh to the replay, using the fixture's token
// store, its logout counter and the test server. The protected routes accept only "Bearer
// new-access", so a call made with the stored "old-access" is refused first and depends on what
// the refresh route answers. Tests choose that answer with refreshAnswers, may hold it back until
// every call is waiting, then count requests, token writes and logouts. Three endings are kept
// apart: a renewed token, a refusal that ends the session, and an unusable answer that leaves the
// session as it was.
constexpr const char* kRefreshTokenPath = "/api/v1/auth/kiosk/refresh-token";

class TokenRefreshTest : public NetworkFixture {
 protected:
  TokenRefreshTest() {
    tokens->access = QStringLiteral("old-access");
    tokens->refresh = QStringLiteral("old-refresh");
    // The protected route answers 401 to anything but the new token.
    server.route("GET", "/api/v1/kiosk/orders", [](const RecordedRequest& r) {
      // The answer echoes the query, so a test can tell whose answer a call received: n=3 gives
      // "ok:n=3".
      if (r.header("Authorization") == QByteArray("Bearer new-access"))
        return CannedResponse::json(200, R"({"data":"ok:)" + r.query + R"(","isSuccess":true})");
      return CannedResponse::json(401, R"({"message":"expired"})");
    });
  }

  // Calling this again replaces the earlier answer, which lets one test go from a failing refresh
  // to a working one.
  void refreshAnswers(int status, const QByteArray& body) {
    server.route("POST", kRefreshTokenPath, CannedResponse::json(status, body));
  }

  HttpRequest orders(int n) {
    HttpRequest r = request("GET", "/api/v1/kiosk/orders");
    r.query.add("n", n);
    return r;
  }

  // `count` calls to a route that answers the old token with 401 after 150 ms.
  std::vector<std::shared_ptr<TaskOutcome<HttpResponse>>> startSlowCalls(int count) {
    // Only the 401 is delayed; a replay carrying the new token is answered without the wait.
    server.route("GET", "/api/v1/kiosk/slow", [](const RecordedRequest& r) {
      if (r.header("Authorization") == QByteArray("Bearer new-access"))
        return CannedResponse::json(200, R"({"data":"ok:)" + r.query + R"("})");
      return CannedResponse::json(401, R"({"message":"expired"})").after(150);
    });
    // Kept in a member because the calls are still running when this function returns and a local
    // client would go out of scope.
    client_ = pos();
    std::vector<std::shared_ptr<TaskOutcome<HttpResponse>>> calls;
    for (int i = 0; i < count; ++i) {
      HttpRequest r = request("GET", "/api/v1/kiosk/slow");
      r.query.add("n", i);
      calls.push_back(start(client_->fetch(std::move(r))));
    }
    return calls;
  }

  // A call that failed counts as done too; its error comes out later, when get() throws. Waiting
  // on this therefore works for tests that expect failures.
  static bool allDone(const std::vector<std::shared_ptr<TaskOutcome<HttpResponse>>>& calls) {
    return std::all_of(calls.begin(), calls.end(), [](const auto& c) { return c->done; });
  }

  std::shared_ptr<HttpClient> client_;
};

// Checks that calls failing together join the refresh already under way, and that each one then
// gets the answer to its own query.
TEST_F(TokenRefreshTest, FiveConcurrentUnauthorizedCallsShareOneRefreshAndEachReplaysOnce) {
  refreshAnswers(200, R"({"data":{"token":"new-access","refreshToken":"new-refresh"}})");
  // Without the hold, the refresh could finish before the last 401 came in, and that call would no
  // longer be one of those waiting.
  server.hold("POST", kRefreshTokenPath);
  auto client = pos();
  std::vector<std::shared_ptr<TaskOutcome<HttpResponse>>> calls;
  for (int i = 0; i < 5; ++i) calls.push_back(start(client->fetch(orders(i))));

  // Every call has seen its 401 and is waiting before the refresh answers.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return tokens->refreshReads == 5 && server.countOf("POST", kRefreshTokenPath) == 1; },
      5000));
  // From here the five waiting calls can go on to their replays.
  server.release("POST", kRefreshTokenPath);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return std::all_of(calls.begin(), calls.end(), [](auto& c) { return c->done; }); },
      5000));

  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(calls[i]->get().data()["data"], "ok:n=" + std::to_string(i));
  EXPECT_EQ(server.countOf("POST", kRefreshTokenPath), 1);
  const auto replays = server.requestsTo("GET", "/api/v1/kiosk/orders");
  // Five first attempts and five replays. An extra replay, or a call that was never replayed,
  // would change this number.
  ASSERT_EQ(replays.size(), 10u);
  int withNewToken = 0;
  for (const auto& r : replays)
    withNewToken += r.header("Authorization") == QByteArray("Bearer new-access");
  EXPECT_EQ(withNewToken, 5);

  // The refresh token is presented twice, in the JSON body and as the bearer token; the expired
  // access token appears in neither place.
  const RecordedRequest refresh = server.requestsTo("POST", kRefreshTokenPath)[0];
  EXPECT_EQ(refresh.body, QByteArray(R"({"token":"old-refresh"})"));
  EXPECT_EQ(refresh.header("Authorization"), QByteArray("Bearer old-refresh"));
  EXPECT_EQ(refresh.header("device-id"), QByteArray("dev-1"));
  EXPECT_EQ(refresh.header("Content-Type"), QByteArray("application/json"));
  EXPECT_FALSE(refresh.header("x-app-version"));  // the refresh client has no interceptors
  // One write each, although five calls benefited: the new tokens are stored once per refresh, not
  // once per waiting call.
  EXPECT_EQ(tokens->accessWrites, std::vector<QString>{"new-access"});
  EXPECT_EQ(tokens->refreshWrites, std::vector<QString>{"new-refresh"});
  EXPECT_EQ(logouts, 0);
  // Nothing may stay pending once the refresh is over, so that a later 401 can start its own.
  EXPECT_FALSE(shared->pending);
}

// Covers two fallbacks at once: the access token is sent when there is no refresh token to
// present, and the new token is read from "accessToken" when the answer has no "token".
TEST_F(TokenRefreshTest, AccessTokenIsPresentedWhenNoRefreshTokenAndAccessTokenKeyIsAccepted) {
  tokens->refresh = QString();
  refreshAnswers(200, R"({"data":{"accessToken":"new-access"}})");
  const HttpResponse response = runTask(pos()->fetch(orders(1)));
  EXPECT_EQ(response.data()["data"], "ok:n=1");
  EXPECT_EQ(server.requestsTo("POST", kRefreshTokenPath)[0].body,
            QByteArray(R"({"token":"old-access"})"));
  EXPECT_TRUE(tokens->refreshWrites.empty());  // absent: the stored one stays
  EXPECT_EQ(tokens->refresh, QString());
}

// The refresh itself succeeds here, but the orders route does not accept "still-bad". The second
// 401 must not set off another refresh, or the call could go round without end: the counts stay at
// one refresh and two order requests.
TEST_F(TokenRefreshTest, ReplayThatGetsUnauthorizedAgainEndsTheSessionOnce) {
  refreshAnswers(200, R"({"data":{"token":"still-bad"}})");
  StdoutCapture capture;
  try {
    runTask(pos()->fetch(orders(1)));
    FAIL() << "the second 401 must reach the caller";
  } catch (const HttpError& error) {
    EXPECT_EQ(error.statusCode(), 401);
    // The error describes the replay, not the first attempt, so it carries the renewed token.
    EXPECT_EQ(error.request().header("Authorization"), QByteArray("Bearer still-bad"));
  }
  const QByteArray log = capture.stop();
  EXPECT_EQ(logouts, 1);
  EXPECT_EQ(server.countOf("POST", kRefreshTokenPath), 1);
  EXPECT_EQ(server.countOf("GET", "/api/v1/kiosk/orders"), 2);
  EXPECT_TRUE(log.contains("after retry"));
  // Neither the token presented nor the one received may be written to the log.
  EXPECT_FALSE(log.contains("old-refresh"));
  EXPECT_FALSE(log.contains("still-bad"));
}

// The server's own no to the presented token: the session ends.
struct RefreshRefusal {
  const char* name;
  int status;
  const char* body;
};

class RefreshRefusedTest : public TokenRefreshTest,
                           public ::testing::WithParamInterface<RefreshRefusal> {};

// With the refresh refused there is no new token to replay with, so the caller gets the original
// 401, still tied to the request that carried "old-access".
TEST_P(RefreshRefusedTest, EndsTheSessionAndPassesTheFirstUnauthorizedOn) {
  const RefreshRefusal& c = GetParam();
  refreshAnswers(c.status, c.body);
  StdoutCapture capture;
  try {
    runTask(pos()->fetch(orders(1)));
    FAIL() << "the 401 must reach the caller";
  } catch (const HttpError& error) {
    EXPECT_EQ(error.statusCode(), 401);
    EXPECT_EQ(error.request().header("Authorization"), QByteArray("Bearer old-access"));
  }
  const QByteArray log = capture.stop();
  EXPECT_EQ(logouts, 1);
  EXPECT_EQ(server.countOf("POST", kRefreshTokenPath), 1);
  EXPECT_EQ(server.countOf("GET", "/api/v1/kiosk/orders"), 1);  // no replay
  // A refusal must not write anything over the stored access token.
  EXPECT_TRUE(tokens->accessWrites.empty());
  EXPECT_TRUE(log.contains("_getOrRefreshToken error"));
  EXPECT_TRUE(log.contains("with no valid session -> logging out"));
  EXPECT_FALSE(log.contains("old-refresh"));
  EXPECT_FALSE(shared->pending);
}

// The same error code ends the session under status 401 and under 400. The last argument puts each
// name into the test's name, so names must be unique and made of characters GoogleTest accepts.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefreshRefusedTest,
    ::testing::Values(RefreshRefusal{"Expired", 401, R"({"error":"invalid_refresh_token"})"},
                      RefreshRefusal{"Invalid", 400, R"({"error":"invalid_refresh_token"})"}),
    [](const auto& info) { return std::string(info.param.name); });

// No answer that refuses the token: a network drop, a server in trouble, or something in
// between answering. The cashier stays signed in with the stored tokens, the call fails as a
// connection error, and the next 401 tries again.
struct RefreshUnavailable {
  const char* name;
  // A whole CannedResponse rather than a status and a body, because one case closes the connection
  // without answering.
  CannedResponse answer;
};

class RefreshUnavailableTest : public TokenRefreshTest,
                               public ::testing::WithParamInterface<RefreshUnavailable> {};

// The first 401 is not passed on here: the caller sees a connection error without a response, so a
// refresh that could not be completed does not look like a refused sign-in.
TEST_P(RefreshUnavailableTest, KeepsTheSessionAndFailsTheCallAsAConnectionError) {
  server.route("POST", kRefreshTokenPath, GetParam().answer);
  StdoutCapture capture;
  try {
    runTask(pos()->fetch(orders(1)));
    FAIL() << "the call must fail";
  } catch (const HttpError& error) {
    EXPECT_EQ(error.kind(), HttpErrorKind::connectionError);
    EXPECT_FALSE(error.response());
    EXPECT_FALSE(error.mayHaveReachedServer());  // the server refused the call itself
  }
  const QByteArray log = capture.stop();
  EXPECT_EQ(logouts, 0);
  // Both stored tokens must be unchanged, since the next attempt has to present the same refresh
  // token again.
  EXPECT_EQ(tokens->access, QString("old-access"));
  EXPECT_EQ(tokens->refresh, QString("old-refresh"));
  EXPECT_TRUE(tokens->accessWrites.empty());
  EXPECT_TRUE(log.contains("keeping the session"));
  EXPECT_FALSE(log.contains("old-refresh"));
  EXPECT_FALSE(shared->pending);

  // The second half shows that the kept session still works: a new call gets its 401, refreshes
  // and is replayed, which brings the refresh count to two.
  refreshAnswers(200, R"({"data":{"token":"new-access"}})");
  EXPECT_EQ(runTask(pos()->fetch(orders(2))).data()["data"], "ok:n=2");
  EXPECT_EQ(server.countOf("POST", kRefreshTokenPath), 2);
  EXPECT_EQ(logouts, 0);
}

// A usable answer needs status 200 and a non-empty text token inside a "data" object. "Created"
// carries a good token under 201 and still does not count, and a number such as 42 is not turned
// into text.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefreshUnavailableTest,
    ::testing::Values(
        RefreshUnavailable{"ServerError", CannedResponse::json(500, R"({"message":"boom"})")},
        RefreshUnavailable{"Unavailable", CannedResponse::json(503, "")},
        RefreshUnavailable{"Dropped", CannedResponse{.closeWithoutAnswer = true}},
        RefreshUnavailable{"Created",
                           CannedResponse::json(201, R"({"data":{"token":"new-access"}})")},
        RefreshUnavailable{"NoToken",
                           CannedResponse::json(200, R"({"data":{"refreshToken":"r2"}})")},
        RefreshUnavailable{"EmptyToken", CannedResponse::json(200, R"({"data":{"token":""}})")},
        RefreshUnavailable{"DataNotAnObject",
                           CannedResponse::json(200, R"({"data":"new-access"})")},
        RefreshUnavailable{"TokenNotAText", CannedResponse::json(200, R"({"data":{"token":42}})")},
        RefreshUnavailable{"NotJson",
                           CannedResponse::json(200, "<html>sign in to the Wi-Fi</html>")}),
    [](const auto& info) { return std::string(info.param.name); });

// The failure of one refresh must not be remembered as the result for later calls: one failed and
// one successful attempt make two requests to the refresh route.
TEST_F(TokenRefreshTest, AfterAFailedRefreshTheNextUnauthorizedStartsANewOne) {
  refreshAnswers(500, "{}");
  EXPECT_THROW(runTask(pos()->fetch(orders(1))), HttpError);
  refreshAnswers(200, R"({"data":{"token":"new-access"}})");
  EXPECT_EQ(runTask(pos()->fetch(orders(2))).data()["data"], "ok:n=2");
  EXPECT_EQ(server.countOf("POST", kRefreshTokenPath), 2);
}

// Slow calls answered 401 fill every pooled connection to the host; the refresh has its own,
// so it reaches the server at once, and the 401s of calls sent with the old token after it
// are replayed with the new token instead of refreshing again.
TEST_F(TokenRefreshTest, FiftySlowUnauthorizedCallsAllSucceedAfterOneRefreshSentAtOnce) {
  // Nothing is held back here, so some 401s may arrive after the refresh has finished; the single
  // refresh counted below covers those as well.
  refreshAnswers(200, R"({"data":{"token":"new-access","refreshToken":"new-refresh"}})");
  auto calls = startSlowCalls(50);
  ASSERT_TRUE(QTest::qWaitFor([&] { return allDone(calls); }, 30000));

  for (int i = 0; i < 50; ++i)
    EXPECT_EQ(calls[i]->get().data()["data"], "ok:n=" + std::to_string(i)) << i;
  EXPECT_EQ(server.countOf("POST", kRefreshTokenPath), 1);
  const auto& seen = server.requests();
  // Requests are searched in the order the server recorded them; this is the first one to the
  // refresh route.
  const auto refreshAt = std::find_if(seen.begin(), seen.end(),
                                      [](const auto& r) { return r.path == kRefreshTokenPath; });
  // Searching from the back finds the last request that still carried the old token.
  const auto lastOldToken = std::find_if(seen.rbegin(), seen.rend(), [](const auto& r) {
    return r.header("Authorization") == QByteArray("Bearer old-access");
  });
  ASSERT_NE(refreshAt, seen.end());
  // Turns the reverse iterator into a forward index: with 10 requests and the match at index 7,
  // rend() minus the iterator is 8, less one is 7. The refresh must have a smaller index, meaning
  // it arrived while old-token calls were still coming in. Had no such call been found, the right
  // side would be -1 and the check would fail.
  EXPECT_LT(refreshAt - seen.begin(), seen.rend() - lastOldToken - 1)
      << "the refresh waited behind the calls it was to rescue";
  EXPECT_EQ(tokens->refreshWrites, std::vector<QString>{"new-refresh"});
  EXPECT_EQ(logouts, 0);
}

// Fifty calls share one refusal, so each must fail by itself while the logout happens once for all
// of them.
TEST_F(TokenRefreshTest, CallsWaitingOnOneRefusedRefreshEndTheSessionOnce) {
  refreshAnswers(401, R"({"error":"invalid_refresh_token"})");
  server.hold("POST", kRefreshTokenPath);
  auto calls = startSlowCalls(50);
  // Every call has seen its 401 and waits on the one refresh.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return tokens->refreshReads == 50 && server.countOf("POST", kRefreshTokenPath) == 1; },
      30000));
  server.release("POST", kRefreshTokenPath);
  ASSERT_TRUE(QTest::qWaitFor([&] { return allDone(calls); }, 10000));
  // get() rethrows the stored error, which shows that no waiting call was left hanging or reported
  // as a success.
  for (auto& call : calls) EXPECT_THROW(call->get(), HttpError);
  EXPECT_EQ(server.countOf("POST", kRefreshTokenPath), 1);
  EXPECT_EQ(logouts, 1);
}

// One refresh renews the token and every replay with it is refused: that one session ends once,
// not once per call.
TEST_F(TokenRefreshTest, ManyReplaysRefusedAfterOneRefreshEndTheSessionOnce) {
  // The refresh hands out a token the slow route refuses, so all fifty replays come back with 401.
  refreshAnswers(200, R"({"data":{"token":"still-bad"}})");
  auto calls = startSlowCalls(50);
  ASSERT_TRUE(QTest::qWaitFor([&] { return allDone(calls); }, 30000));
  for (auto& call : calls) EXPECT_THROW(call->get(), HttpError);
  EXPECT_EQ(server.countOf("POST", kRefreshTokenPath), 1);
  EXPECT_EQ(logouts, 1);

  // A later session refused the same way ends again.
  tokens->access = QStringLiteral("old-access");
  // Putting the old token back stands for a new sign-in. The guard against repeated logouts must
  // let this session end too, so it cannot be a flag that stays set after the first one.
  refreshAnswers(200, R"({"data":{"token":"bad-again"}})");
  EXPECT_THROW(runTask(pos()->fetch(orders(1))), HttpError);
  EXPECT_EQ(logouts, 2);
}

// The customer service's client renews at the main host: its 401 ends the session only when
// the renewal is refused there, never by itself.
TEST_F(TokenRefreshTest, TheCustomerServiceEndsTheSessionOnlyThroughARefusedRenewal) {
  // Two servers are in play: the customer call goes to this one, while the refresh request is
  // expected at the fixture's main server.
  HttpTestServer crmServer;
  crmServer.route("GET", "/api/v1/kiosk/customers", CannedResponse::json(401, "{}"));
  tokens->access = QString();
  tokens->refresh = QString();
  EXPECT_THROW(runTask(crm(crmServer.baseUrl())->fetch(request("GET", "/api/v1/kiosk/customers"))),
               HttpError);
  EXPECT_EQ(logouts, 0) << "no token at all: a plain failure";
  EXPECT_EQ(server.countOf("POST", kRefreshTokenPath), 0);

  tokens->access = QStringLiteral("old-access");
  tokens->refresh = QStringLiteral("old-refresh");
  // The refusal code comes in "message" here, where the earlier refusal cases have it in "error";
  // both end the session.
  refreshAnswers(401, R"({"message":"invalid_refresh_token"})");
  EXPECT_THROW(runTask(crm(crmServer.baseUrl())->fetch(request("GET", "/api/v1/kiosk/customers"))),
               HttpError);
  EXPECT_EQ(server.countOf("POST", kRefreshTokenPath), 1);
  // One request from the part without tokens and one from this part: a refused renewal leads to no
  // replay.
  EXPECT_EQ(crmServer.countOf("GET", "/api/v1/kiosk/customers"), 2);
  EXPECT_EQ(logouts, 1);
}

// On the main client a 401 with nothing to present ends the session straight away, unlike on the
// customer service's client, where the same situation is a plain failure.
TEST_F(TokenRefreshTest, NoStoredTokenEndsTheSessionWithoutARefresh) {
  tokens->access.reset();
  tokens->refresh.reset();
  EXPECT_THROW(runTask(pos()->fetch(orders(1))), HttpError);
  EXPECT_EQ(server.countOf("POST", kRefreshTokenPath), 0);
  EXPECT_EQ(logouts, 1);
}

// On these paths a 401 is an answer about the credentials just entered, such as a wrong PIN, not a
// sign of an expired session. Tokens are stored throughout, so a refresh would be possible and
// must still not be tried.
TEST_F(TokenRefreshTest, UnauthorizedOnSignInPathsIsPassedOnWithoutRefreshOrLogout) {
  for (const char* path :
       {"/api/v1/auth/kiosk/login", "/api/v1/auth/kiosk/select-shop", "/api/v1/auth/kiosk/verify",
        "/api/v1/auth/kiosk/verify-manager", "/api/v1/auth/pos/login"}) {
    server.route("POST", path, CannedResponse::json(401, R"({"message":"wrong_pin"})"));
    HttpRequest call = request("POST", path);
    call.body = "{}";
    try {
      runTask(pos()->fetch(call));
      // ADD_FAILURE records the problem and lets the loop go on to the remaining paths, where FAIL
      // would leave the test.
      ADD_FAILURE() << path;
    } catch (const HttpError& error) {
      EXPECT_EQ(error.statusCode(), 401) << path;
    }
  }
  EXPECT_EQ(server.countOf("POST", kRefreshTokenPath), 0);
  EXPECT_EQ(logouts, 0);
  EXPECT_EQ(tokens->access, QString("old-access"));
}

}  // namespace
