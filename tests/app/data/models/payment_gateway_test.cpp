/*
 * Checks the payment message a gateway sends, the rule by which a waiting screen accepts it, and
 * the codes under which payments and failures are reported to analytics. The message tests decode
 * JSON text through gateway() and compare fields, dumped text or yes/no answers. The analytics
 * tests feed methods, amounts and exceptions to free functions, with httpError() building the HTTP
 * failures. One table runs each error through the order, payment, refund and sign-in functions,
 * because the same error can map to a different code in each.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "app/common/network/http_error.h"
#include "app/data/models/analytics_codes.h"
#include "app/data/models/payment_gateway.h"
#include "app/data/models/realtime_message.h"
#include "tests/app/data/models/model_test_support.h"

namespace zelmora {
namespace {

using test::decodeFailure;
using test::qs;

// Lets decode failures through, so the failure table can capture them with decodeFailure.
PaymentGateway gateway(const char* json) {
  return PaymentGateway::fromJson(parseJson(json));
}

// Each key is written even when it has no value, as null and in a fixed order. The comparisons are
// on text so that a moved or omitted key fails the test.
TEST(PaymentGatewayTest, ElevenKeysInTableOrder) {
  const char* text =
      R"({"orderId":"o-1","status":"succeeded","incrementId":1042,"tableName":"T4",)"
      R"("toGo":false,"shopId":"s","orderTransactionId":"tx-1","failureMessage":null,)"
      R"("amount":12500,"cardLastFourNumber":"4242","authorizationId":"A1"})";
  const PaymentGateway g = gateway(text);
  EXPECT_EQ(g.status, OrderTransactionStatus::succeeded);
  // amountValue() gives a floating-point number, but the message keeps the amount as it arrived:
  // the dump below still says 12500, not 12500.0.
  EXPECT_EQ(g.amountValue(), 12500.0);
  EXPECT_EQ(dumpJson(g.toJson()), text);
  // The fraction is cut off, not rounded: 1042.8 gives 1042.
  EXPECT_EQ(gateway(R"({"incrementId":1042.8})").incrementId, 1042);

  const PaymentGateway empty = gateway("{}");
  EXPECT_EQ(dumpJson(empty.toJson()),
            R"({"orderId":null,"status":null,"incrementId":null,"tableName":null,"toGo":null,)"
            R"("shopId":null,"orderTransactionId":null,"failureMessage":null,"amount":null,)"
            R"("cardLastFourNumber":null,"authorizationId":null})");
  // An unknown status word is tolerated and leaves the field empty, whereas a status of the wrong
  // type fails in the table below.
  EXPECT_EQ(gateway(R"({"status":"settled"})").status, std::nullopt);

  // The amount takes no part in equality; every other field does.
  EXPECT_EQ(gateway(R"({"orderId":"o","amount":1})"), gateway(R"({"orderId":"o","amount":2.5})"));
  EXPECT_NE(gateway(R"({"orderId":"o","authorizationId":"A"})"), gateway(R"({"orderId":"o"})"));
  EXPECT_NE(gateway(R"({"toGo":true})"), gateway(R"({"toGo":false})"));

  // A number of the right type can still fail: 1e300 does not fit the integer that holds
  // incrementId, so it is reported as a range failure instead of being cut down.
  const struct {
    const char* json;
    const char* failure;
  } cases[] = {
      {R"({"amount":"125"})", "type at amount"},
      {R"({"status":3})", "type at status"},
      {R"({"incrementId":1e300})", "range at incrementId"},
      {R"({"toGo":"no"})", "type at toGo"},
  };
  for (const auto& c : cases) EXPECT_EQ(decodeFailure([&] { gateway(c.json); }), c.failure);
  // "[]" is valid JSON but not an object. This entry point reports the failure in its result, so
  // the caller has to test ok() where fromJson would need a catch.
  EXPECT_FALSE(decodeRealtimePayload<PaymentGateway>(std::string_view("[]"), "pay").ok());
}

// isFor() demands three things at once: the same order, the same transaction and a final status.
// An unknown status word decodes to no status and so is never final. A message without a
// transaction id matches no screen, not even one whose own id is empty or absent: a missing id is
// not the same as empty text.
TEST(PaymentGatewayTest, ScreenActsOnlyOnItsOwnFinalWord) {
  const struct {
    const char* json;
    std::optional<QString> screenTransaction;
    bool acted;
  } cases[] = {
      {R"({"orderId":"o","orderTransactionId":"tx","status":"succeeded"})", qs("tx"), true},
      {R"({"orderId":"o","orderTransactionId":"tx","status":"failed"})", qs("tx"), true},
      {R"({"orderId":"o","orderTransactionId":"tx","status":"unheard_of"})", qs("tx"), false},
      {R"({"orderId":"o","orderTransactionId":"other","status":"succeeded"})", qs("tx"), false},
      {R"({"orderId":"x","orderTransactionId":"tx","status":"succeeded"})", qs("tx"), false},
      {R"({"orderTransactionId":"tx","status":"succeeded"})", qs("tx"), false},
      // A screen without a transaction compares with the empty text.
      {R"({"orderId":"o","orderTransactionId":"","status":"succeeded"})", std::nullopt, true},
      {R"({"orderId":"o","status":"succeeded"})", std::nullopt, false},
      {R"({"orderId":"o","status":"succeeded"})", QString(), false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(gateway(c.json).isFor(qs("o"), c.screenTransaction), c.acted) << c.json;

  // The amount must be above zero. Half a unit is enough, so the value is not cut to a whole
  // number before the test, and a missing amount behaves like 0.
  for (const auto& [json, announce] :
       {std::pair{R"({"amount":0})", false}, std::pair{"{}", false},
        std::pair{R"({"amount":-5})", false}, std::pair{R"({"amount":0.5})", true}})
    EXPECT_EQ(gateway(json).shouldAnnouncePaid(), announce) << json;
}

// Builds an HTTP failure with a response attached only when a status is given. Leaving the status
// out of a badResponse error produces the row for a bad response that has no response to read a
// status from.
HttpError httpError(HttpErrorKind kind, std::optional<int> status = std::nullopt) {
  HttpRequest request;
  request.path = QStringLiteral("/api/v1/kiosk/payment");
  std::optional<HttpResponse> response;
  if (status)
    response = HttpResponse{.statusCode = *status, .headers = {}, .body = {}, .request = request};
  return HttpError(kind, QStringLiteral("failed"), request, response);
}

// Amounts are divided by 100 and rounded to two decimals: 12345 gives 123.45, and 12.5 gives
// 0.125, which becomes 0.13. A missing amount counts as 0, and a missing method as unknown.
TEST(AnalyticsCodesTest, MethodsAndAmounts) {
  const struct {
    std::optional<PaymentMethodTypeEnum> method;
    AnalyticsPaymentMethod code;
  } methods[] = {
      {PaymentMethodTypeEnum::cash, AnalyticsPaymentMethod::cash},
      {PaymentMethodTypeEnum::traditional_terminal, AnalyticsPaymentMethod::traditional_terminal},
      {PaymentMethodTypeEnum::credit, AnalyticsPaymentMethod::credit},
      {PaymentMethodTypeEnum::gift_card, AnalyticsPaymentMethod::gift_card},
      {PaymentMethodTypeEnum::pay_later, AnalyticsPaymentMethod::pay_later},
      {PaymentMethodTypeEnum::deduct, AnalyticsPaymentMethod::deduct},
      {PaymentMethodTypeEnum::custom, AnalyticsPaymentMethod::custom},
      {std::nullopt, AnalyticsPaymentMethod::unknown},
  };
  for (const auto& m : methods) EXPECT_EQ(analyticsPaymentMethod(m.method), m.code);

  EXPECT_EQ(analyticsAmount(12345), 123.45);
  EXPECT_EQ(analyticsAmount(std::nullopt), 0.0);
  EXPECT_EQ(analyticsAmount(12.5), 0.13);
}

// Each failure as each feature reports it: order, payment, refund, sign-in.
TEST(AnalyticsCodesTest, FailureCodesByErrorKindAndStatus) {
  using K = HttpErrorKind;
  // Stands for any exception that is not an HttpError; rows with other set use it.
  const std::runtime_error plain("state error");
  const struct {
    const char* what;
    std::optional<HttpError> http;  // none with `other`: a non-HTTP error; none alone: no error
    bool other;
    // The four columns differ most on statuses below 500. A 403 is validation for an order,
    // declined for a payment, rejected for a refund and policy_rejected for a sign-in, while 400
    // and 422 count as validation for the first three. A cancelled request is not treated as a
    // network failure in any column.
    OrderFailureCode order;
    PaymentFailureCode payment;
    RefundFailureCode refund;
    LoginFailureCode login;
  } cases[] = {
      {"no error", std::nullopt, false, OrderFailureCode::unknown, PaymentFailureCode::declined,
       RefundFailureCode::rejected, LoginFailureCode::invalid_credentials},
      {"not an HTTP error", std::nullopt, true, OrderFailureCode::unknown,
       PaymentFailureCode::unknown, RefundFailureCode::unknown, LoginFailureCode::unknown},
      {"time-out", httpError(K::connectionTimeout), false, OrderFailureCode::network,
       PaymentFailureCode::network, RefundFailureCode::network, LoginFailureCode::network},
      {"connection error", httpError(K::connectionError), false, OrderFailureCode::network,
       PaymentFailureCode::network, RefundFailureCode::network, LoginFailureCode::network},
      {"unknown kind", httpError(K::unknown), false, OrderFailureCode::network,
       PaymentFailureCode::network, RefundFailureCode::network, LoginFailureCode::network},
      {"cancelled", httpError(K::cancel), false, OrderFailureCode::validation,
       PaymentFailureCode::declined, RefundFailureCode::rejected, LoginFailureCode::unknown},
      {"bad certificate", httpError(K::badCertificate), false, OrderFailureCode::validation,
       PaymentFailureCode::declined, RefundFailureCode::rejected, LoginFailureCode::unknown},
      {"400", httpError(K::badResponse, 400), false, OrderFailureCode::validation,
       PaymentFailureCode::validation, RefundFailureCode::validation,
       LoginFailureCode::invalid_credentials},
      {"401", httpError(K::badResponse, 401), false, OrderFailureCode::validation,
       PaymentFailureCode::declined, RefundFailureCode::rejected,
       LoginFailureCode::invalid_credentials},
      {"403", httpError(K::badResponse, 403), false, OrderFailureCode::validation,
       PaymentFailureCode::declined, RefundFailureCode::rejected,
       LoginFailureCode::policy_rejected},
      {"404", httpError(K::badResponse, 404), false, OrderFailureCode::validation,
       PaymentFailureCode::declined, RefundFailureCode::rejected, LoginFailureCode::unknown},
      {"422", httpError(K::badResponse, 422), false, OrderFailureCode::validation,
       PaymentFailureCode::validation, RefundFailureCode::validation, LoginFailureCode::unknown},
      {"499", httpError(K::badResponse, 499), false, OrderFailureCode::validation,
       PaymentFailureCode::declined, RefundFailureCode::rejected, LoginFailureCode::unknown},
      {"500", httpError(K::badResponse, 500), false, OrderFailureCode::network,
       PaymentFailureCode::network, RefundFailureCode::network, LoginFailureCode::network},
      {"503", httpError(K::badResponse, 503), false, OrderFailureCode::network,
       PaymentFailureCode::network, RefundFailureCode::network, LoginFailureCode::network},
      {"bad response without a response", httpError(K::badResponse), false,
       OrderFailureCode::validation, PaymentFailureCode::declined, RefundFailureCode::rejected,
       LoginFailureCode::unknown},
  };
  // The 499 and 500 rows pin the boundary: from 500 up, all four features report network, and just
  // below it none of them does.
  for (const auto& c : cases) {
    // The pointer refers to the error stored in the table row or to plain, both of which outlive
    // the loop body. The cast gives the expression the base class pointer type, to which &plain
    // and nullptr convert.
    const std::exception* error = c.http    ? static_cast<const std::exception*>(&*c.http)
                                  : c.other ? &plain
                                            : nullptr;
    if (error) {  // an order failure always has an error
      EXPECT_EQ(analyticsOrderFailureCode(error), c.order) << c.what;
    }
    // A null error has its own meaning for these three functions: declined, rejected and
    // invalid_credentials. It must not be merged with the exception that is not an HTTP error,
    // which gives unknown in each.
    EXPECT_EQ(analyticsPaymentFailureCode(error), c.payment) << c.what;
    EXPECT_EQ(analyticsRefundFailureCode(error), c.refund) << c.what;
    EXPECT_EQ(analyticsLoginFailureCode(error), c.login) << c.what;
  }
  // The loop skips the order check for the row without an error, so the null case is covered here.
  EXPECT_EQ(analyticsOrderFailureCode(nullptr), OrderFailureCode::unknown);
}

}  // namespace
}  // namespace zelmora
