// Operations that move money on the server (refund, void, tip, place, close shift) reach it
// once: a dropped connection or a time-out is the caller's error, never a silent second send.
// The replay after a token refresh is the one repeat.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "app/data/datasources/remote/order_api.h"
#include "app/data/datasources/remote/shift_api.h"
#include "network_fixture.h"

using namespace zelmora;
using namespace zelmora_test;
using namespace std::chrono_literals;

namespace {

// Breaks the exchange at a chosen point (before the answer, inside it, by delay, or on the replay
// after a 401) and counts how often the request reached the test server. The table below pairs
// each operation with the method and path it should use. failureOf() runs one entry through a new
// client and returns the kind of error, after which the test asks the server for its count. The
// count has to be read after that call, and the requests of the previous entry cleared before it.
struct MoneyCall {
  const char* name;
  QByteArray method;
  QByteArray path;
  // Reduces each operation's own response type to its isSuccess flag, so that calls of both APIs
  // fit in one table.
  std::function<QCoro::Task<bool>(OrderApi&, ShiftApi&, Json)> call;
};

const std::vector<MoneyCall>& moneyCalls() {
  static const std::vector<MoneyCall> calls = {
      {"refundOrder", "PUT", "/api/v2/kiosk/orders/refund",
       [](OrderApi& o, ShiftApi&, Json b) -> QCoro::Task<bool> {
         // The body is the coroutine's own copy, but the API is held by reference and must outlive
         // the task; failureOf() keeps both APIs alive until runTask() returns.
         co_return (co_await o.refundOrder(b)).isSuccess;
       }},
      {"refundItemByCash", "PUT", "/api/v1/kiosk/orders/refund-items-by-cash",
       [](OrderApi& o, ShiftApi&, Json b) -> QCoro::Task<bool> {
         co_return (co_await o.refundItemByCash(b)).isSuccess;
       }},
      {"voidOrder", "PUT", "/api/v2/kiosk/orders/void-order",
       [](OrderApi& o, ShiftApi&, Json b) -> QCoro::Task<bool> {
         co_return (co_await o.voidOrder(b)).isSuccess;
       }},
      {"placeOrder", "POST", "/api/v1/kiosk/orders/place-order",
       [](OrderApi& o, ShiftApi&, Json b) -> QCoro::Task<bool> {
         co_return (co_await o.placeOrder(b)).isSuccess;
       }},
      {"adjustTip", "POST", "/api/v1/kiosk/update-tip",
       [](OrderApi& o, ShiftApi&, Json b) -> QCoro::Task<bool> {
         co_return (co_await o.adjustTip(b)).isSuccess;
       }},
      {"checkOutV2", "PUT", "/api/v2/kiosk/management/shift/check-out",
       [](OrderApi&, ShiftApi& s, Json b) -> QCoro::Task<bool> {
         co_return (co_await s.checkOutV2(b)).isSuccess;
       }},
  };
  return calls;
}

class NoDoubleSendTest : public NetworkFixture {
 protected:
  NoDoubleSendTest() { tokens->access = QStringLiteral("access-A"); }

  std::shared_ptr<HttpClient> client() {
    // The short limit lets the time-out test finish quickly. It applies to the clients of the
    // other tests here too, so their canned answers have to come within 300 ms.
    NetworkServices s = services();
    s.callTimeout = 300ms;
    return DioClient::setup(s);
  }

  // The call's failure kind, or none when it succeeded. Every such failure came after the
  // call went out, and tells its caller so.
  std::optional<HttpErrorKind> failureOf(const MoneyCall& c) {
    // A new client for each call, so no connection kept from the entry before can be reused.
    auto http = client();
    OrderApiImpl orders(http);
    ShiftApiImpl shifts(http);
    try {
      runTask(c.call(orders, shifts, body));
    } catch (const HttpError& e) {
      EXPECT_TRUE(e.mayHaveReachedServer()) << c.name << ": " << e.message().toStdString();
      return e.kind();
    }
    // Reached whenever nothing was thrown, even if the response said isSuccess false. Exceptions
    // other than HttpError pass through to the test.
    return std::nullopt;
  }

  const Json body = Json::parse(R"({"orderId":"o1","amount":1250.0})");
};

TEST_F(NoDoubleSendTest, ADroppedConnectionIsAnErrorAfterOneSend) {
  for (const MoneyCall& c : moneyCalls()) {
    server.clearRequests();
    server.route(c.method, c.path, CannedResponse{.closeWithoutAnswer = true});
    EXPECT_EQ(failureOf(c), HttpErrorKind::connectionError) << c.name;
    // The path is checked along with the count: a call sent anywhere else would give 0 here.
    EXPECT_EQ(server.countOf(c.method, c.path), 1) << c.name;
  }
}

// The rule sits in the pipeline, not in the API classes: any call but GET or HEAD, with a body
// or without one, goes out once.
TEST_F(NoDoubleSendTest, EveryMethodButGetAndHeadIsSentOnceOverADroppedConnection) {
  struct Case {
    QByteArray method;
    // nullopt sends no body at all, which is a different case from the empty object "{}".
    std::optional<QByteArray> body;
  };
  for (const Case& c : std::vector<Case>{{"POST", "{}"},
                                         {"POST", std::nullopt},
                                         {"PUT", std::nullopt},
                                         {"PATCH", "{\"a\":1}"},
                                         {"DELETE", std::nullopt}}) {
    SCOPED_TRACE((c.method + " " + c.body.value_or("(no body)")).toStdString());
    // POST to /x comes up twice in the list, so without this its second run would count 2.
    server.clearRequests();
    server.route(c.method, "/x", CannedResponse{.closeWithoutAnswer = true});
    HttpRequest r = request(c.method, QStringLiteral("/x"));
    r.body = c.body;
    try {
      runTask(client()->fetch(std::move(r)));
      ADD_FAILURE() << "succeeded";
    } catch (const HttpError& e) {
      EXPECT_EQ(e.kind(), HttpErrorKind::connectionError);
    }
    EXPECT_EQ(server.countOf(c.method, "/x"), 1);
  }
}

TEST_F(NoDoubleSendTest, AConnectionLostInTheAnswerIsAnErrorAfterOneSend) {
  for (const MoneyCall& c : moneyCalls()) {
    server.clearRequests();
    server.route(c.method, c.path, CannedResponse::json(200, R"({"data":true,"isSuccess":true})"));
    // The headers get through and the connection ends before the body is complete. The canned
    // answer is a success, so the error can come from the cut alone.
    server.stallAfterHeaders(c.method, c.path, /*thenHangUp=*/true);
    EXPECT_EQ(failureOf(c), HttpErrorKind::connectionError) << c.name;
    EXPECT_EQ(server.countOf(c.method, c.path), 1) << c.name;
  }
}

TEST_F(NoDoubleSendTest, ATimeOutIsAnErrorAfterOneSend) {
  for (const MoneyCall& c : moneyCalls()) {
    server.clearRequests();
    // This answer is a success too, but held back beyond the 300 ms limit of client(), so the
    // caller gives up while the request is already with the server.
    server.route(c.method, c.path,
                 CannedResponse::json(200, R"({"data":true,"isSuccess":true})").after(1500));
    EXPECT_EQ(failureOf(c), HttpErrorKind::connectionTimeout) << c.name;
    EXPECT_EQ(server.countOf(c.method, c.path), 1) << c.name;
  }
}

// The 401 replay is the single repeat: when it is dropped too, the call fails after two sends.
TEST_F(NoDoubleSendTest, TheReplayAfterARefreshIsTheOnlyRepeat) {
  tokens->refresh = QStringLiteral("refresh-A");
  server.route("POST", AuthInterceptor::kRefreshPath,
               CannedResponse::json(200, R"({"data":{"token":"access-B"}})"));
  for (const MoneyCall& c : moneyCalls()) {
    // The refresh in the entry before stored access-B. Left in place, it would go out with the
    // first send, which would be dropped at once and leave one request instead of two.
    tokens->access = QStringLiteral("access-A");
    server.clearRequests();
    // The token decides the answer: access-A gets the 401 that starts the refresh, and the replay
    // with access-B is dropped.
    server.route(c.method, c.path, [](const RecordedRequest& r) {
      if (r.header("Authorization") == QByteArray("Bearer access-B"))
        return CannedResponse{.closeWithoutAnswer = true};
      return CannedResponse::json(401, R"({"message":"expired"})");
    });
    EXPECT_EQ(failureOf(c), HttpErrorKind::connectionError) << c.name;
    const auto sent = server.requestsTo(c.method, c.path);
    // An ASSERT, because the lines below index both requests.
    ASSERT_EQ(sent.size(), 2u) << c.name;
    // The replay has to carry the same body as the first send, under the new token.
    EXPECT_EQ(sent[0].body, sent[1].body) << c.name;
    EXPECT_EQ(sent[1].header("Authorization"), QByteArray("Bearer access-B")) << c.name;
    // A replay lost on the way is a connection error and must not end the session. The counter
    // runs on over the entries, so it has to stay at 0 throughout.
    EXPECT_EQ(logouts, 0) << c.name;
  }
}

}  // namespace
