// The payment operations against the rig.
#include <gtest/gtest.h>

#include "api_table.h"
#include "app/data/datasources/remote/payment_api.h"

using namespace zelmora;
using namespace zelmora_test;

namespace {

// Checks the payment operations against the fixture's test server. One test runs a table of calls
// to compare what is sent; the others route a single answer, make the call and look at the decoded
// record, the exception or the renewal signal. Routing a path again replaces its answer, so the
// steps inside a test depend on their order. The client is declared before the API object because
// that object is constructed from it.
class PaymentApiTest : public ApiTableFixture {
 protected:
  std::shared_ptr<HttpClient> client = pos();
  PaymentApiImpl payments{client};
};

TEST_F(PaymentApiTest, EachOperationSendsItsVerbPathQueryAndBody) {
  // The null member has to be sent as null: the expected body in the table still contains
  // "transactionId":null. Query parameters behave differently, since null entries are left out
  // there.
  const Json cancel = Json::parse(R"({"orderId":"o1","transactionId":null})");
  const Json sign = Json::parse(R"({"signature":"data:image/png;base64,AAAA"})");
  const Json batch = Json::parse(R"({"deviceSerialNumber":"T-1","tip":0.0})");
  // Shared by paymentOrder, paymentGiftCard and splitPayment, which take the same body and differ
  // only in their path.
  const Json pay = Json::parse(R"({"orderId":"o1","paymentMethod":"cash","tip":null})");
  // The columns are name, verb, path, query, body and call. The signTransaction row passes the id
  // "t/1" and expects t%2F1, so that the slash does not add a path segment.
  const std::vector<ApiCase> cases = {
      {"paymentOrder", "PUT", "/api/v1/kiosk/orders/payment", "",
       R"({"orderId":"o1","paymentMethod":"cash","tip":null})",
       API_CALL(payments.paymentOrder(pay))},
      {"paymentGiftCard", "PUT", "/api/v1/kiosk/orders/payment-gift-card", "",
       R"({"orderId":"o1","paymentMethod":"cash","tip":null})",
       API_CALL(payments.paymentGiftCard(pay))},
      {"splitPayment", "PUT", "/api/v1/kiosk/orders/split-payment", "",
       R"({"orderId":"o1","paymentMethod":"cash","tip":null})",
       API_CALL(payments.splitPayment(pay))},
      {"paymentTerminals", "GET", "/api/v1/kiosk/management/payment/terminals", "", "",
       API_CALL(payments.paymentTerminals())},
      {"cancelPayment", "PUT", "/api/v1/kiosk/orders/cancel-processing-payment", "",
       R"({"orderId":"o1","transactionId":null})", API_CALL(payments.cancelPayment(cancel))},
      {"signTransaction", "PUT", "/api/v1/kiosk/transactions/sign/t%2F1", "",
       R"({"signature":"data:image/png;base64,AAAA"})",
       API_CALL(payments.signTransaction("t/1", sign))},
      {"getOrderTransaction", "GET", "/api/v1/kiosk/orders-transaction/t1", "", "",
       API_CALL(payments.getOrderTransaction("t1"))},
      {"batchClose", "PUT", "/api/v2/kiosk/orders/batch-close", "",
       R"({"deviceSerialNumber":"T-1","tip":0.0})", API_CALL(payments.batchClose(batch))},
  };
  runTable(cases);
}

TEST_F(PaymentApiTest, AnswersDecodeIntoTheirRecords) {
  // The adjacent string literals are joined by the compiler into one JSON text. The amount is
  // written as the integer 12500 and still has to decode into the floating-point field.
  server.route("GET", "/api/v1/kiosk/orders-transaction/t1",
               CannedResponse::json(200, R"({"data":{"id":"t1","amount":12500,)"
                                         R"("paymentMethod":"custom-Voucher"},"isSuccess":true})"));
  const auto transaction = runTask(payments.getOrderTransaction("t1"));
  // An ASSERT and not an EXPECT, because the lines below dereference the data and must not run
  // without it.
  ASSERT_TRUE(transaction.data);
  EXPECT_EQ(transaction.data->amount, 12500.0);
  // One wire value fills two fields: "custom-Voucher" gives the enum value custom, and the part
  // after the hyphen becomes the method name "Voucher".
  EXPECT_EQ(transaction.data->paymentMethod, PaymentMethodTypeEnum::custom);
  EXPECT_EQ(transaction.data->paymentMethodName, QString("Voucher"));

  server.route("PUT", "/api/v1/kiosk/orders/payment",
               CannedResponse::json(200, R"({"data":{"result":true,"orderId":"o1",)"
                                         R"("orderTransactionId":"t9"},"isSuccess":true})"));
  // An empty object is enough as the body, since this test looks only at how the answer is
  // decoded.
  const auto paid = runTask(payments.paymentOrder(Json::object()));
  EXPECT_TRUE(paid.data->result);
  EXPECT_EQ(paid.data->orderTransactionId, QString("t9"));
  // This answer has no "result" member, and the record must still decode with the transaction id
  // it does have.
  server.route(
      "PUT", "/api/v1/kiosk/orders/split-payment",
      CannedResponse::json(200, R"({"data":{"orderTransactionId":"t3"},"isSuccess":true})"));
  EXPECT_EQ(runTask(payments.splitPayment(Json::object())).data->orderTransactionId, QString("t3"));
  // There is no isSuccess in this answer, so the terminal list has to decode without that flag.
  server.route("GET", "/api/v1/kiosk/management/payment/terminals",
               CannedResponse::json(200, R"({"data":[{"name":"Front","serialNumber":"S1"}]})"));
  EXPECT_EQ(runTask(payments.paymentTerminals()).data->at(0).serialNumber, QString("S1"));
  // A single terminal object is not accepted in place of a list.
  server.route("GET", "/api/v1/kiosk/management/payment/terminals",
               CannedResponse::json(200, R"({"data":{"name":"Front"}})"));
  EXPECT_THROW(runTask(payments.paymentTerminals()), JsonError);

  // A boolean answer whose data is null is an envelope without data, not a failure.
  server.route("PUT", "/api/v1/kiosk/orders/cancel-processing-payment",
               CannedResponse::json(200, R"({"data":null,"isSuccess":true})"));
  const auto cancelled = runTask(payments.cancelPayment(Json::object()));
  EXPECT_FALSE(cancelled.data);
  EXPECT_TRUE(cancelled.isSuccess);
  server.route("PUT", "/api/v2/kiosk/orders/batch-close",
               CannedResponse::json(200, R"({"data":false,"isSuccess":true})"));
  // The data is optional, and an empty optional does not compare equal to false. The check
  // therefore passes only if the false from the server arrives as a value, in contrast to the null
  // answer above.
  EXPECT_EQ(runTask(payments.batchClose(Json::object())).data, false);
}

TEST_F(PaymentApiTest, ErrorsAndWrongShapedAnswersFail) {
  expectServerError("PUT", "/api/v2/kiosk/orders/batch-close",
                    [&] { return payments.batchClose(Json::object()); });
  // The status is not the problem here but the type: a string "true" where a boolean is needed.
  // The operation name is passed along as the one the failure is expected to carry.
  expectNamedFailure("PUT", "/api/v1/kiosk/transactions/sign/t1", R"({"data":"true"})",
                     "PaymentApi.signTransaction",
                     [&] { return payments.signTransaction("t1", Json::object()); });
  // An empty list in place of the transaction object must fail and not count as "no data", which
  // is what null means.
  expectNamedFailure("GET", "/api/v1/kiosk/orders-transaction/t1", R"({"data":[]})",
                     "PaymentApi.getOrderTransaction",
                     [&] { return payments.getOrderTransaction("t1"); });
}

// A shift-closed answer raises the renewal signal before the error reaches the caller.
TEST_F(PaymentApiTest, ShiftClosedAnswerRenewsTheShift) {
  server.route("PUT", "/api/v2/kiosk/orders/batch-close",
               CannedResponse::json(400, R"({"message":"not_in_shift"})"));
  // Raising the signal does not swallow the error: the caller still gets the HttpError for the
  // 400.
  EXPECT_THROW(runTask(payments.batchClose(Json::object())), HttpError);
  // Compares the whole list, so a second signal for the same answer would fail the test as well as
  // a missing one.
  EXPECT_EQ(renewals, (std::vector<QString>{"not_in_shift"}));
}

}  // namespace
