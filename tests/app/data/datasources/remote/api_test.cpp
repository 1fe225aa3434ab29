// The sign-in and shop-management operations against the rig: verb, path, body bytes, headers
// and the decoding of their envelopes.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>

#include "app/data/datasources/remote/app_api.h"
#include "app/data/datasources/remote/auth_api.h"
#include "app/data/models/requests/discount_requests.h"
#include "app/data/models/requests/order_requests.h"
#include "app/data/models/requests/payment_requests.h"
#include "app/data/models/requests/refund_requests.h"
#include "app/data/models/requests/session_requests.h"
#include "network_fixture.h"

using namespace zelmora;
using namespace zelmora_test;

namespace {

// The auth and app APIs share one client from pos(), so every test of this fixture runs against
// the same tokens and the same recording server. A test registers its routes, drives the coroutine
// to its end with runTask, and then reads what the server recorded or what the envelope decoded
// to.
class ApiTest : public NetworkFixture {
 protected:
  // The member initialisers below run before this body, so the client already exists when the
  // token is set. The header checks therefore also show that the client reads the token when it
  // sends, not when it is built.
  ApiTest() { tokens->access = QStringLiteral("access-A"); }

  // Meant for use after clearRequests() and one call: requests left over from an earlier call
  // would make the count wrong.
  const RecordedRequest& only() {
    EXPECT_EQ(server.requests().size(), 1u);
    return server.requests().back();
  }

  // Must stay declared above auth and app: members are initialised in declaration order, and both
  // are built from it.
  std::shared_ptr<HttpClient> client = pos();
  AuthApiImpl auth{client};
  AppApiImpl app{client, client->baseUrl()};
};

// Goes through the five sign-in operations with one body, since each is expected to post the
// caller's map as it stands.
TEST_F(ApiTest, AuthOperationsPostTheCallersMapUnchanged) {
  // The operations return envelopes of different types, so each lambda reduces its answer to
  // isSuccess to let them share one table.
  struct Case {
    const char* path;
    std::function<QCoro::Task<bool>(AuthApi&, Json)> call;
  };
  // The keys are not in alphabetical order and the amount is a whole number written with a
  // decimal. The byte comparison below thus catches a codec that sorts keys (amount would come
  // first) or writes 12500.0 as 12500.
  const Json body =
      Json::parse(R"({"brandCode":"ZEL","phone":"0901","pin":"1234","amount":12500.0})");
  const std::vector<Case> cases = {
      {"/api/v1/auth/kiosk/login",
       [](AuthApi& a, Json b) -> QCoro::Task<bool> { co_return (co_await a.login(b)).isSuccess; }},
      {"/api/v1/auth/kiosk/select-shop",
       [](AuthApi& a, Json b) -> QCoro::Task<bool> {
         co_return (co_await a.selectShop(b)).isSuccess;
       }},
      {"/api/v1/auth/kiosk/switch-account",
       [](AuthApi& a, Json b) -> QCoro::Task<bool> {
         co_return (co_await a.switchAccount(b)).isSuccess;
       }},
      {"/api/v1/auth/kiosk/verify-manager",
       [](AuthApi& a, Json b) -> QCoro::Task<bool> {
         co_return (co_await a.verifyManager(b)).isSuccess;
       }},
      {"/api/v1/auth/kiosk/verify",
       [](AuthApi& a, Json b) -> QCoro::Task<bool> {
         co_return (co_await a.verifyPassword(b)).isSuccess;
       }},
  };
  for (const Case& c : cases) {
    // Without this, only() would count the requests of earlier rows too.
    server.clearRequests();
    server.route("POST", c.path, CannedResponse::json(200, R"({"isSuccess":true})"));
    EXPECT_TRUE(runTask(c.call(auth, body))) << c.path;
    const RecordedRequest& sent = only();
    EXPECT_EQ(sent.method, QByteArray("POST")) << c.path;
    EXPECT_EQ(sent.target, QByteArray(c.path));
    EXPECT_EQ(sent.body,
              QByteArray(R"({"brandCode":"ZEL","phone":"0901","pin":"1234","amount":12500.0})"));
    EXPECT_EQ(sent.header("Content-Type"), QByteArray("application/json"));
    EXPECT_EQ(sent.header("Authorization"), QByteArray("Bearer access-A"));
  }
}

// All routes are set up first, then each operation is called once, so the profile read is the last
// of five recorded requests.
TEST_F(ApiTest, AuthAnswersDecodeIntoTheirRecords) {
  // The second shop has no shopName: a row that lacks a field must still count as a shop.
  server.route(
      "POST", "/api/v1/auth/kiosk/login",
      CannedResponse::json(
          200, R"({"data":[{"shopId":"s1","shopName":"One"},{"shopId":"s2"}],"isSuccess":true})"));
  server.route(
      "POST", "/api/v1/auth/kiosk/select-shop",
      CannedResponse::json(200, R"({"data":{"token":"t-1","user":{"id":"u1"}},"isSuccess":true})"));
  server.route("POST", "/api/v1/auth/kiosk/verify-manager",
               CannedResponse::json(200, R"({"data":{"userId":"m1"},"isSuccess":true})"));
  server.route("POST", "/api/v1/auth/kiosk/verify",
               CannedResponse::json(200, R"({"data":true,"isSuccess":true})"));
  // An explicit null under errors must not disturb the decoding of a successful answer.
  server.route(
      "GET", "/api/v1/auth/kiosk/profile",
      CannedResponse::json(
          200, R"({"data":{"user":{"id":"u1","firstname":"An"}},"errors":null,"isSuccess":true})"));

  const auto shops = runTask(auth.login(Json::object()));
  ASSERT_TRUE(shops.data);
  ASSERT_EQ(shops.data->size(), 2u);
  EXPECT_EQ((*shops.data)[0].shopName, QString("One"));
  EXPECT_EQ((*shops.data)[1].shopId, QString("s2"));
  const auto selected = runTask(auth.selectShop(Json::object()));
  EXPECT_EQ(selected.data->token, QString("t-1"));
  // The user is reached through a pointer-like member here, while the profile answer below holds
  // it as a plain member.
  EXPECT_EQ(selected.data->user->id, QString("u1"));
  EXPECT_EQ(runTask(auth.verifyManager(Json::object())).data->userId, QString("m1"));
  // Compared with true on purpose: a bare truth test on data, as used for the shops above, would
  // show only that a payload is present and would pass for a decoded false as well.
  EXPECT_EQ(runTask(auth.verifyPassword(Json::object())).data, true);

  const auto profile = runTask(auth.getUserInfo());
  EXPECT_EQ(profile.data->user.firstname, QString("An"));
  EXPECT_TRUE(profile.isSuccess);
  // Nothing was cleared since the four posts, so the last entry is the profile read.
  const RecordedRequest& get = server.requests().back();
  EXPECT_EQ(get.method, QByteArray("GET"));
  EXPECT_TRUE(get.body.isEmpty());
}

// On these operations a 401 speaks about the credentials just entered, not about the current
// session. It must reach the caller as an HttpError without a refresh attempt, a logout or a
// change to the stored tokens.
TEST_F(ApiTest, LoginRefusedWithUnauthorizedLeavesTheSessionAlone) {
  // A known value, so the last check can tell that the refresh token was neither replaced nor
  // dropped.
  tokens->refresh = QStringLiteral("refresh-R");
  server.route("POST", "/api/v1/auth/kiosk/login",
               CannedResponse::json(401, R"({"message":"wrong_pin"})"));
  server.route("POST", "/api/v1/auth/kiosk/verify-manager", CannedResponse::json(401, "{}"));
  EXPECT_THROW(runTask(auth.login(Json::object())), HttpError);
  EXPECT_THROW(runTask(auth.verifyManager(Json::object())), HttpError);
  EXPECT_EQ(server.countOf("POST", "/api/v1/auth/kiosk/refresh-token"), 0);
  EXPECT_EQ(logouts, 0);
  EXPECT_EQ(tokens->access, QString("access-A"));
  EXPECT_EQ(tokens->refresh, QString("refresh-R"));
}

// The counterpart of the previous test: a 401 on an ordinary read does mean a stale token. The
// first GET carries access-A and gets 401, the refresh yields "new", and the repeated GET carries
// that and gets the profile.
TEST_F(ApiTest, ProfileUnauthorizedGoesThroughTheRefresh) {
  server.route("POST", "/api/v1/auth/kiosk/refresh-token",
               CannedResponse::json(200, R"({"data":{"token":"new"}})"));
  // The answer depends on the header, so the profile can be obtained only by a request that
  // carries the refreshed token; repeating the GET with the old one would get 401 again.
  server.route("GET", "/api/v1/auth/kiosk/profile", [](const RecordedRequest& r) {
    return r.header("Authorization") == QByteArray("Bearer new")
               ? CannedResponse::json(200, R"({"data":{"user":{"id":"u9"}},"isSuccess":true})")
               : CannedResponse::json(401, "{}");
  });
  EXPECT_EQ(runTask(auth.getUserInfo()).data->user.id, QString("u9"));
  EXPECT_EQ(server.countOf("POST", "/api/v1/auth/kiosk/refresh-token"), 1);
}

TEST_F(ApiTest, ShopManagementOperationsAreBodylessGets) {
  // As in the sign-in table, each lambda reduces a differently typed envelope to its success flag.
  struct Case {
    const char* target;
    std::function<QCoro::Task<bool>(AppApi&)> call;
  };
  const std::vector<Case> cases = {
      {"/api/v1/kiosk/management/general-setting",
       [](AppApi& a) -> QCoro::Task<bool> {
         co_return (co_await a.getGeneralSetting()).isSuccess;
       }},
      {"/api/v1/kiosk/management/payment-settings",
       [](AppApi& a) -> QCoro::Task<bool> {
         co_return (co_await a.getPaymentSetting()).isSuccess;
       }},
      {"/api/v1/kiosk/management/refund-setting",
       [](AppApi& a) -> QCoro::Task<bool> { co_return (co_await a.getRefundSetting()).isSuccess; }},
      {"/api/v1/kiosk/management/extra-fees",
       [](AppApi& a) -> QCoro::Task<bool> { co_return (co_await a.getExtraFees()).isSuccess; }},
      {"/api/v1/kiosk/management/printer-profiles",
       [](AppApi& a) -> QCoro::Task<bool> {
         co_return (co_await a.getPrinterProfiles()).isSuccess;
       }},
      {"/api/v1/kiosk/order/print/ord-7",
       [](AppApi& a) -> QCoro::Task<bool> {
         // The order id becomes the last path segment; how unusual ids are encoded is checked in
         // PathParameterCannotAddASegmentOrAQuery.
         co_return (co_await a.getOrderPrint("ord-7")).isSuccess;
       }},
      {"/api/v1/kiosk/management/ip",
       [](AppApi& a) -> QCoro::Task<bool> { co_return (co_await a.getPublicIP()).isSuccess; }},
      {"/api/v1/kiosk/management/employee/payouts",
       [](AppApi& a) -> QCoro::Task<bool> { co_return (co_await a.getUserPayouts()).isSuccess; }},
  };
  for (const Case& c : cases) {
    server.clearRequests();
    server.route("GET", c.target, CannedResponse::json(200, R"({"isSuccess":true})"));
    EXPECT_TRUE(runTask(c.call(app))) << c.target;
    const RecordedRequest& sent = only();
    EXPECT_EQ(sent.method, QByteArray("GET"));
    EXPECT_EQ(sent.target, QByteArray(c.target));
    EXPECT_TRUE(sent.body.isEmpty()) << c.target;
    // The header must be absent altogether, not present with an empty value.
    EXPECT_FALSE(sent.header("Content-Type")) << c.target;
    // getGeneralSetting is called without its argument in this table, which makes this the
    // negative half of the origin check; the next test passes a value.
    EXPECT_FALSE(sent.header("origin")) << c.target;
  }
}

TEST_F(ApiTest, GeneralSettingSendsOriginOnlyWhenGiven) {
  server.route(
      "GET", "/api/v1/kiosk/management/general-setting",
      CannedResponse::json(200, R"({"data":{"code":"ZEL","currency":"vnd"},"isSuccess":true})"));
  const auto setting = runTask(app.getGeneralSetting(QStringLiteral("https://portal.example")));
  EXPECT_EQ(setting.data->code, QString("ZEL"));
  EXPECT_EQ(setting.data->currency, Currency::vnd);
  EXPECT_EQ(server.requests().back().header("origin"), QByteArray("https://portal.example"));
}

// The order id is caller data placed in a path, so it must stay exactly one segment whatever
// characters it holds.
TEST_F(ApiTest, PathParameterCannotAddASegmentOrAQuery) {
  struct Case {
    const char* value;
    const char* target;  // none: refused before any request
  };
  // In the first row the slash, question mark and equals sign become %2F, %3F and %3D, so no new
  // segment or query starts. In the second, "#5 %" becomes %23, 5, %20 and %25. Three dots, or
  // dots inside a longer name, have no special meaning in a path and go out unchanged.
  const std::vector<Case> cases = {
      {"a/b?x=1", "/api/v1/kiosk/order/print/a%2Fb%3Fx%3D1"},
      {"#5 %", "/api/v1/kiosk/order/print/%235%20%25"},
      {"...", "/api/v1/kiosk/order/print/..."},
      {"a..b", "/api/v1/kiosk/order/print/a..b"},
      // A dot-segment would print another resource ("/api/v1/kiosk/order/").
      {"..", nullptr},
      {".", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    server.clearRequests();
    // Encoding cannot rescue these two values, because URL rules treat %2E the same as a dot. They
    // are refused with an exception, and the empty request list shows that this happens before
    // anything is sent.
    if (!c.target) {
      EXPECT_THROW(runTask(app.getOrderPrint(QString::fromUtf8(c.value))), std::invalid_argument);
      EXPECT_TRUE(server.requests().empty());
      continue;
    }
    // An empty object is enough of an answer here, since only the target is compared.
    server.route("GET", c.target, CannedResponse::json(200, "{}"));
    runTask(app.getOrderPrint(QString::fromUtf8(c.value)));
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests().back().target, QByteArray(c.target));
  }
}

// A number that is not finite would go out as null, and one beyond 10^13 cents is no amount
// anyone meant: a request body holding one is never sent, whatever the request.
TEST_F(ApiTest, ABodyWithAnAmountNotFiniteOrBeyondTheBoundIsNeverSent) {
  // Login carries the bodies of all the request types, because it posts whatever map it is given.
  // Its route would answer with success, so a failed call below is due to the body and not to the
  // server.
  server.route("POST", "/api/v1/auth/kiosk/login",
               CannedResponse::json(200, R"({"isSuccess":true})"));
  // Each row pairs a builder that sets a single amount with the path under which the error must
  // report that amount.
  struct Request {
    const char* path;  // of the amount in the body
    std::function<Json(double)> body;
  };
  const std::vector<Request> requests = {
      {"grandTotal",
       [](double v) {
         PlaceOrderRequest r;
         r.grandTotal = v;
         return r.toJson();
       }},
      {"orderItems[0].price",
       [](double v) {
         PlaceOrderRequest r;
         // One item is added, so the reported path has index 0 and shows that the check descends
         // into arrays of objects.
         OrderItemRequest item;
         item.price = v;
         r.orderItems.push_back(item);
         return r.toJson();
       }},
      {"tip",
       [](double v) {
         PaymentRequest r;
         r.tip = v;
         return r.toJson();
       }},
      {"amount",
       [](double v) {
         RefundItemsRequest r;
         r.amount = v;
         return r.toJson();
       }},
      {"startingCash",
       [](double v) {
         ShiftCheckInRequest r;
         r.startingCash = v;
         return r.toJson();
       }},
      {"value",
       [](double v) {
         DiscountRequest r;
         r.value = v;
         return r.toJson();
       }},
      {"price",
       [](double v) {
         CreateProductRequest r;
         r.price = v;
         return r.toJson();
       }},
  };
  // Doubling this passes the largest double, about 1.8e308, so the list below also holds an
  // infinity produced by arithmetic and not only the library constant.
  const double huge = 1e308;
  for (const Request& request : requests) {
    // Covers both infinities, NaN, and finite values outside the bound on either side. 1e13 + 1 is
    // still exact in a double, whose whole numbers are exact up to 2^53 (about 9e15), so it is the
    // first whole number past the bound.
    for (const double amount :
         {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
          std::nan(""), huge * 2, 1e15, -1e15, 1e13 + 1}) {
      SCOPED_TRACE(std::string(request.path) + " = " + std::to_string(amount));
      server.clearRequests();
      try {
        // The body is built inside the try block, so a refusal counts whether it comes from toJson
        // or from the sending side.
        runTask(auth.login(request.body(amount)));
        ADD_FAILURE() << "sent";
      } catch (const std::invalid_argument& e) {
        // The quotes are part of the search. Without them, "price" would also be found in a
        // message about "orderItems[0].price", and a wrongly reported path could pass.
        EXPECT_NE(std::string(e.what()).find(std::string("\"") + request.path + "\""),
                  std::string::npos)
            << e.what();
      }
      EXPECT_TRUE(server.requests().empty());
    }
    // The bound itself, and a refund's negative amount, go out as they are.
    for (const double amount : {1e13, -1e13, -5000.0}) {
      server.clearRequests();
      // Success at exactly 1e13 and -1e13 shows that the bound is inclusive on both sides.
      EXPECT_TRUE(runTask(auth.login(request.body(amount))).isSuccess) << request.path;
      EXPECT_EQ(server.requests().size(), 1u);
    }
  }
}

// Uses two list operations to separate three cases: an array decodes to its records, null gives no
// data, and an object in place of the list fails the call.
TEST_F(ApiTest, ListAnswersDecodeArraysAndRefuseOtherValues) {
  server.route(
      "GET", "/api/v1/kiosk/management/refund-setting",
      CannedResponse::json(
          200, R"({"data":[{"id":"r1","reason":"Broken"},{"id":"r2"}],"isSuccess":true})"));
  const auto refunds = runTask(app.getRefundSetting());
  ASSERT_EQ(refunds.data->size(), 2u);
  EXPECT_EQ((*refunds.data)[0].reason, QString("Broken"));

  server.route("GET", "/api/v1/kiosk/management/extra-fees",
               CannedResponse::json(200, R"({"data":[{"id":"f1"},{"id":"f2"}],"isSuccess":true})"));
  const auto fees = runTask(app.getExtraFees());
  ASSERT_EQ(fees.data->size(), 2u);
  EXPECT_EQ((*fees.data)[1].id, QString("f2"));

  // A single record where a list belongs is a malformed answer, not an empty list.
  server.route("GET", "/api/v1/kiosk/management/extra-fees",
               CannedResponse::json(200, R"({"data":{"id":"f1"},"isSuccess":true})"));
  EXPECT_THROW(runTask(app.getExtraFees()), JsonError);

  // Registering the same verb and path again replaces the earlier answer, which the steps of this
  // test rely on. Null differs from the object above: the call succeeds and data is absent, so
  // callers must check it before reading the list.
  server.route("GET", "/api/v1/kiosk/management/extra-fees",
               CannedResponse::json(200, R"({"data":null,"isSuccess":true})"));
  EXPECT_FALSE(runTask(app.getExtraFees()).data);

  // The list envelope itself requires an array.
  server.route("GET", "/api/v1/kiosk/management/refund-setting",
               CannedResponse::json(200, R"({"data":{"id":"r1"},"isSuccess":true})"));
  EXPECT_THROW(runTask(app.getRefundSetting()), JsonError);
}

// Checks the decoded profiles as whole records first, then how the list treats rows that do not
// decode.
TEST_F(ApiTest, PrinterProfilesDecodeAsRecords) {
  server.route("GET", "/api/v1/kiosk/management/printer-profiles",
               CannedResponse::json(200, R"({"data":[{"id":"p1","name":"Bar","printerIds":["s1"],)"
                                         R"("printType":"kitchen","printers":[{"id":"s1"}]},)"
                                         R"({"id":"p2"}],"isSuccess":true})"));
  const BaseListResponse<PrinterProfile> profiles = runTask(app.getPrinterProfiles());
  EXPECT_TRUE(profiles.isSuccess);
  ASSERT_TRUE(profiles.data);
  // The expected records name only the fields that the answer holds. Comparing whole records
  // therefore also checks that fields missing from the second profile, which has just an id, end
  // up at their defaults.
  PrinterProfile bar;
  bar.id = QStringLiteral("p1");
  bar.name = QStringLiteral("Bar");
  bar.printerIds = {QStringLiteral("s1")};
  bar.printType = QStringLiteral("kitchen");
  // The expected printer comes from the same decoder as the real one, so this line shows that the
  // printers are passed through it, not that the decoder itself is right.
  bar.printers = {POSPrinterDevice::fromJson(Json::parse(R"({"id":"s1"})"))};
  PrinterProfile bare;
  bare.id = QStringLiteral("p2");
  EXPECT_EQ(*profiles.data, (std::vector<PrinterProfile>{bar, bare}));

  // A profile whose field has the wrong type is skipped; when no profile is left the call
  // fails, naming where.
  server.route("GET", "/api/v1/kiosk/management/printer-profiles",
               CannedResponse::json(200, R"({"data":[{"id":"p1"},{"printerIds":"s1"}]})"));
  // One of the two rows is bad, so the call succeeds with the other; a single broken profile must
  // not cost the shop all its printers.
  const BaseListResponse<PrinterProfile> kept = runTask(app.getPrinterProfiles());
  ASSERT_TRUE(kept.data);
  ASSERT_EQ(kept.data->size(), 1u);
  EXPECT_EQ(kept.data->front().id, QStringLiteral("p1"));
  server.route("GET", "/api/v1/kiosk/management/printer-profiles",
               CannedResponse::json(200, R"({"data":[{"printerIds":"s1"}]})"));
  try {
    runTask(app.getPrinterProfiles());
    FAIL() << "a list of malformed profiles must fail";
  } catch (const JsonError& error) {
    // The path counts from the root of the answer, with the row's index in the list, and ends at
    // the field whose type was wrong.
    EXPECT_EQ(error.path(), "data[0].printerIds");
  }
}

// Unlike the printer profiles, an order is all or nothing: one bad field in one item fails the
// whole call.
TEST_F(ApiTest, OrderPrintDecodesAsARecord) {
  const char* path = "/api/v1/kiosk/order/print/o1";
  server.route("GET", path,
               CannedResponse::json(200, R"({"data":{"id":"o1","status":"completed","orderItems":)"
                                         R"([{"id":"i1","linked_products":[{"name":"Top"}]}]},)"
                                         R"("isSuccess":true})"));
  const BaseResponse<OrderPrint> order = runTask(app.getOrderPrint(QStringLiteral("o1")));
  ASSERT_TRUE(order.data);
  EXPECT_EQ(order.data->status, OrderStatusEnum::completed);
  ASSERT_EQ(order.data->orderItems.size(), 1u);
  // The wire key linked_products fills linkedProductGroups. Reading with at(0) turns an empty list
  // into an exception instead of undefined behaviour.
  EXPECT_EQ(order.data->orderItems[0].linkedProductGroups.at(0).name, QString("Top"));
  // A field missing from the answer reads as an empty string. Qt treats null and empty strings as
  // equal, so this does not tell the two apart.
  EXPECT_EQ(order.data->city, QString());

  // The quantity arrives as text. It must be refused with its full path, not converted to the
  // number 1.
  server.route("GET", path, CannedResponse::json(200, R"({"data":{"orderItems":[{"qty":"1"}]}})"));
  try {
    runTask(app.getOrderPrint(QStringLiteral("o1")));
    FAIL() << "a malformed order print must fail";
  } catch (const JsonError& error) {
    EXPECT_EQ(error.path(), "data.orderItems[0].qty");
    EXPECT_NE(std::string(error.what()).find("AppApi.getOrderPrint"), std::string::npos);
  }
}

// Types are not coerced: the text "true" is no boolean, the number 17 is no string and an array is
// no settings record. A correct address in between shows that the same operation does succeed with
// the right type.
TEST_F(ApiTest, PayloadsOfTheWrongTypeFailTheCall) {
  server.route("POST", "/api/v1/auth/kiosk/verify",
               CannedResponse::json(200, R"({"data":"true","isSuccess":true})"));
  EXPECT_THROW(runTask(auth.verifyPassword(Json::object())), JsonError);
  server.route("GET", "/api/v1/kiosk/management/ip", CannedResponse::json(200, R"({"data":17})"));
  EXPECT_THROW(runTask(app.getPublicIP()), JsonError);
  server.route("GET", "/api/v1/kiosk/management/ip",
               CannedResponse::json(200, R"({"data":"203.0.113.5","isSuccess":true})"));
  EXPECT_EQ(runTask(app.getPublicIP()).data, QString("203.0.113.5"));
  server.route("GET", "/api/v1/kiosk/management/payment-settings",
               CannedResponse::json(200, R"({"data":[1],"isSuccess":true})"));
  EXPECT_THROW(runTask(app.getPaymentSetting()), JsonError);
  // A body nested past the codec kit's limit is refused as such, not taken as some JSON.
  const QByteArray deep = QByteArray(300, '[') + QByteArray(300, ']');
  // The 300 opening brackets are matched by 300 closing ones, so the text is well-formed and only
  // its depth can be at fault. It sits under a key beside a valid data value, so the limit must
  // hold for the whole body and not just for the payload.
  server.route("GET", "/api/v1/kiosk/management/ip",
               CannedResponse::json(200, R"({"data":"203.0.113.5","extra":)" + deep + "}"));
  try {
    runTask(app.getPublicIP());
    ADD_FAILURE() << "a body nested too deeply was decoded";
  } catch (const JsonError& error) {
    EXPECT_EQ(error.kind(), JsonError::Kind::depth);
  }
}

// An HTTP success is not enough, because these operations promise an envelope. With 200 and no
// body the parser finds no JSON value at all, which is reported as a syntax error and not as an
// empty answer.
TEST_F(ApiTest, SuccessWithoutABodyFailsWithADecodingError) {
  server.route("GET", "/api/v1/kiosk/management/ip", CannedResponse{200, {}, {}, 0, false});
  try {
    runTask(app.getPublicIP());
    FAIL() << "an empty body must fail";
  } catch (const JsonError& error) {
    EXPECT_EQ(error.kind(), JsonError::Kind::syntax);
  }
  // A 204 has no body by definition, yet it is treated the same way: there is nothing to decode,
  // so the call fails.
  server.route("GET", "/api/v1/kiosk/management/ip", CannedResponse{204, {}, {}, 0, false});
  EXPECT_THROW(runTask(app.getPublicIP()), JsonError);
}

// Needs no fixture, because it only computes addresses and sends nothing.
TEST(RestApiBaseUrl, OwnBaseUrlBlankAbsoluteOrRelative) {
  auto client =
      std::make_shared<HttpClient>(HttpClient::Options{.baseUrl = "https://api.example.com/v1/"});
  EXPECT_EQ(AppApiImpl(client).effectiveBaseUrl(), QString("https://api.example.com/v1/"));
  // Blank text counts as no base of its own, so the client's is used, just as when the argument is
  // left out.
  EXPECT_EQ(AppApiImpl(client, "  ").effectiveBaseUrl(), QString("https://api.example.com/v1/"));
  // An absolute address replaces the client's base entirely, including its /v1/ path.
  EXPECT_EQ(AppApiImpl(client, "https://other.example.com").effectiveBaseUrl(),
            QString("https://other.example.com"));
  // A relative value is joined to the client's base: "pos" after ".../v1/" gives ".../v1/pos".
  EXPECT_EQ(AppApiImpl(client, "pos").effectiveBaseUrl(),
            QString("https://api.example.com/v1/pos"));
}

}  // namespace
