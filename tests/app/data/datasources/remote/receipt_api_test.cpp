// The receipt operations against the rig.
#include <gtest/gtest.h>

#include "api_table.h"
#include "app/data/datasources/remote/receipt_api.h"

using namespace zelmora;
using namespace zelmora_test;

namespace {

// Drives ReceiptApiImpl over the point-of-sale client against the test server. The first test
// lists the operations in a table of expected verb, path, query and body, and runTable works
// through it. The second routes canned answers and compares the decoded values, and the third
// feeds server errors and wrongly shaped bodies and expects a failure that names the operation.
// The client member comes before the API object because members are initialised in declaration
// order.
class ReceiptApiTest : public ApiTableFixture {
 protected:
  std::shared_ptr<HttpClient> client = pos();
  ReceiptApiImpl receipts{client};
  // Two entries, so that the expected queries show a list sent as a repeated key:
  // types[]=receipt&types[]=kitchen, with the brackets percent-encoded as %5B and %5D.
  const std::vector<QString> types{"receipt", "kitchen"};
};

TEST_F(ReceiptApiTest, EachOperationSendsItsVerbPathQueryAndBody) {
  // The expected body of logPrint is made from this same value with dump(), so its null fields
  // must be sent as null and not dropped.
  const Json log =
      Json::parse(R"({"printType":"bill","orderId":"o1","shiftId":null,"printerName":"Bar",)"
                  R"("printerIp":"127.0.0.9","status":"success","error":null,"oldTableName":null,)"
                  R"("newTableName":null})");
  // The queries are written as raw text, already encoded, and their key order differs by
  // operation: staff-bank puts types before shiftId, shift-total puts shiftId first. An empty type
  // list or a shift of std::nullopt leaves its key out entirely. The id t?1 must arrive as t%3F1,
  // since a bare question mark would end the path and start the query.
  const std::vector<ApiCase> cases = {
      {"getTransactionReceipt", "GET", "/api/v2/receipts/transaction/t1",
       "types%5B%5D=receipt&types%5B%5D=kitchen", "",
       API_CALL(receipts.getTransactionReceipt("t1", types))},
      {"getTransactionReceipt without types", "GET", "/api/v2/receipts/transaction/t1", "", "",
       API_CALL(receipts.getTransactionReceipt("t1", {}))},
      {"getTransactionDeclineReceipt", "GET", "/api/v2/receipts/transaction/decline/t%3F1",
       "types%5B%5D=receipt&types%5B%5D=kitchen", "",
       API_CALL(receipts.getTransactionDeclineReceipt("t?1", types))},
      {"getShiftStaffBankReceipt", "GET", "/api/v1/receipts/staff-bank",
       "types%5B%5D=receipt&types%5B%5D=kitchen&shiftId=sh1", "",
       API_CALL(receipts.getShiftStaffBankReceipt(types, QString("sh1")))},
      {"getShiftManagerWithdrawalReceipt", "GET", "/api/v2/receipts/shift-manager-withdraw",
       "types%5B%5D=receipt", "", API_CALL(receipts.getShiftManagerWithdrawalReceipt({"receipt"}))},
      {"getShiftIngredientReceipt", "GET", "/api/v2/receipts/shift-ingredient",
       "shiftId=sh1&types%5B%5D=receipt", "",
       API_CALL(receipts.getShiftIngredientReceipt(QString("sh1"), {"receipt"}))},
      {"getShiftProductReceipt without shift", "GET", "/api/v2/receipts/shift-product",
       "types%5B%5D=receipt", "",
       API_CALL(receipts.getShiftProductReceipt(std::nullopt, {"receipt"}))},
      {"getShiftTotalReceipt", "GET", "/api/v2/receipts/shift-total",
       "shiftId=sh1&types%5B%5D=receipt&isNewShift=false", "",
       API_CALL(receipts.getShiftTotalReceipt(QString("sh1"), {"receipt"}, false))},
      {"getShiftTotalReceipt without shift", "GET", "/api/v2/receipts/shift-total",
       "types%5B%5D=receipt&types%5B%5D=kitchen&isNewShift=true", "",
       API_CALL(receipts.getShiftTotalReceipt(std::nullopt, types, true))},
      {"logPrint", "POST", "/api/v2/receipts/print-log", "", QByteArray::fromStdString(log.dump()),
       API_CALL(receipts.logPrint(log))},
      {"syncAllTemplates", "GET", "/api/v1/receipt-templates/sync-all", "", "",
       API_CALL(receipts.syncAllTemplates())},
  };
  runTable(cases);
}

TEST_F(ReceiptApiTest, AnswersDecodeIntoTheirRecords) {
  server.route("GET", "/api/v2/receipts/transaction/t1",
               CannedResponse::json(200, R"({"data":{"size80":[27,64],"size58":[],)"
                                         R"("html":"<p>x</p>"},"isSuccess":true})"));
  // The value sits in data because the answer came in an envelope, and ASSERT_TRUE stops the test
  // before an absent one is dereferenced.
  const auto image = runTask(receipts.getTransactionReceipt("t1", types));
  ASSERT_TRUE(image.data);
  EXPECT_EQ(image.data->size80, (std::vector<int>{27, 64}));
  EXPECT_EQ(image.data->html, QString("<p>x</p>"));

  server.route("POST", "/api/v2/receipts/print-log",
               CannedResponse::json(200, R"({"data":true,"isSuccess":true})"));
  EXPECT_EQ(runTask(receipts.logPrint(Json::object())).data, true);

  // The template package comes back as it arrived, without an envelope.
  server.route("GET", "/api/v1/receipt-templates/sync-all",
               CannedResponse::json(200, R"([{"id":"tpl1","html":"<b/>"},2.0])"));
  // The 2.0 is there to show that numbers keep their form: had it been turned into an integer on
  // the way, dump() would print 2.
  EXPECT_EQ(runTask(receipts.syncAllTemplates()).dump(), R"([{"id":"tpl1","html":"<b/>"},2.0])");
  // A 200 with its other parts left empty must give a null Json and not an exception.
  server.route("GET", "/api/v1/receipt-templates/sync-all", CannedResponse{200, {}, {}, 0, false});
  EXPECT_TRUE(runTask(receipts.syncAllTemplates()).is_null());
}

TEST_F(ReceiptApiTest, ErrorsAndWrongShapedAnswersFail) {
  expectServerError("GET", "/api/v2/receipts/shift-total",
                    [&] { return receipts.getShiftTotalReceipt(std::nullopt, types, true); });
  // The envelope is well formed here, but size80 is a string where a list of numbers is needed, so
  // decoding has to fail.
  expectNamedFailure("GET", "/api/v2/receipts/shift-total", R"({"data":{"size80":"AAAA"}})",
                     "ReceiptApi.getShiftTotalReceipt",
                     [&] { return receipts.getShiftTotalReceipt(std::nullopt, types, true); });
  // A bare string is valid JSON but not the envelope object that logPrint reads its flag from.
  expectNamedFailure("POST", "/api/v2/receipts/print-log", R"("done")", "ReceiptApi.logPrint",
                     [&] { return receipts.logPrint(Json::object()); });
  // This body is not JSON at all, so even the operation that returns its answer undecoded into
  // records must fail under its own name.
  expectNamedFailure("GET", "/api/v1/receipt-templates/sync-all", "<html>",
                     "ReceiptApi.syncAllTemplates", [&] { return receipts.syncAllTemplates(); });
  expectServerError("GET", "/api/v1/receipt-templates/sync-all",
                    [&] { return receipts.syncAllTemplates(); });
}

}  // namespace
