/*
 * Checks the records that carry order answers, and the split rows and groups that are created in
 * memory. Answers go from text through fromJson and back out through toJson, where the record and
 * not the input decides the key order. Some values live only in memory: a placed order's total and
 * a split row's payment state are set through copyWith and left out of toJson. Table-driven tests
 * wrap the decoders in std::function so that different record types can share one loop.
 */
#include <gtest/gtest.h>

#include <functional>

#include "app/data/models/responses/order_responses.h"
#include "app/data/models/split_payment.h"
#include "tests/app/data/models/model_test_support.h"

namespace zelmora {
namespace {

using test::decodeFailure;
using test::qs;

// The total does not come with the answer: it starts at 0.0 and copyWith fills it in afterwards.
// Since toJson leaves it out, a result passed on as JSON loses its total.
TEST(OrderResponsesTest, PlaceOrderResultCarriesTheTotalOffTheWire) {
  const auto empty = decodeJsonText<PlaceOrderRes>("{}");
  EXPECT_FALSE(empty.result);
  EXPECT_EQ(empty.clientSecret, std::nullopt);
  EXPECT_EQ(empty.paymentIntentId, std::nullopt);
  EXPECT_EQ(empty.grandTotal, 0.0);

  const auto paid = decodeJsonText<PlaceOrderRes>(
      R"({"result":true,"clientSecret":"https://pay/x","paymentIntentId":{"k":[1]},)"
      R"("orderId":"o1","orderTransactionId":"t1"})");
  // The payment intent is held as raw JSON, so an object with a nested array is kept whole.
  EXPECT_EQ(paid.paymentIntentId, parseJson(R"({"k":[1]})"));
  const PlaceOrderRes withTotal = paid.copyWith(12500);
  EXPECT_EQ(withTotal.grandTotal, 12500.0);
  // The total takes part in equality although it is not written, so two unequal results can have
  // the same JSON text.
  EXPECT_NE(withTotal, paid);
  // Passing nullopt means "keep the total", not "clear it": 12500 stays in place.
  EXPECT_EQ(withTotal.copyWith(std::nullopt), withTotal);
  EXPECT_EQ(dumpJson(withTotal.toJson()),
            R"({"result":true,"clientSecret":"https://pay/x","paymentIntentId":{"k":[1]},)"
            R"("orderId":"o1","orderTransactionId":"t1"})");
}

TEST(OrderResponsesTest, AnswersDecodeAndWriteBackInOrder) {
  // Outputs follow the record's own key order: clientSecret arrives first in the split payment but
  // is written second. Whole amounts gain a decimal form, 1500 becoming 1500.0. Absent values are
  // written as null, with discountErrorIds and expiredDiscount as lists that become empty instead;
  // transactionIds stays null, so an absent list there can be told from an empty one.
  const struct {
    const char* name;
    // Hides the record type behind one signature, taking parsed JSON and returning what the record
    // writes.
    std::function<Json(const Json&)> roundTrip;
    const char* in;
    const char* out;
  } cases[] = {
      {"split payment", [](const Json& j) { return SplitPaymentRes::fromJson(j).toJson(); },
       R"({"clientSecret":"s","orderTransactionId":"t1"})",
       R"({"orderTransactionId":"t1","clientSecret":"s"})"},
      {"apply discount", [](const Json& j) { return ApplyDiscountRes::fromJson(j).toJson(); },
       R"({"discountedAmount":1500,"discountErrorIds":["d2"]})",
       R"({"discountedAmount":1500.0,"taxAmount":null,"discountErrorIds":["d2"]})"},
      {"apply discount without errors",
       [](const Json& j) { return ApplyDiscountRes::fromJson(j).toJson(); }, R"({})",
       R"({"discountedAmount":null,"taxAmount":null,"discountErrorIds":[]})"},
      {"handle discount", [](const Json& j) { return HandleDiscountRes::fromJson(j).toJson(); },
       R"({"expiredDiscount":[{"name":"Happy hour","id":"d9"}]})",
       R"({"order":null,"expiredDiscount":[{"id":"d9","name":"Happy hour"}]})"},
      {"discount item", [](const Json& j) { return DiscountItemRes::fromJson(j).toJson(); },
       R"({"price":40000,"discountId":"d5"})", R"({"price":40000.0,"discountId":"d5"})"},
      {"confirm", [](const Json& j) { return ConfirmOrderRes::fromJson(j).toJson(); },
       R"({"orderStatus":"processing"})", R"({"orderStatus":"processing"})"},
      {"confirm without status",
       [](const Json& j) { return ConfirmOrderRes::fromJson(j).toJson(); },
       R"({"orderStatus":null})", R"({"orderStatus":null})"},
      {"recall without result stays null",
       [](const Json& j) { return RecallPaymentRes::fromJson(j).toJson(); }, R"({})",
       R"({"result":null,"transactionIds":null})"},
      {"recall", [](const Json& j) { return RecallPaymentRes::fromJson(j).toJson(); },
       R"({"result":false,"transactionIds":["t1","t2"]})",
       R"({"result":false,"transactionIds":["t1","t2"]})"},
      {"terminal", [](const Json& j) { return PaymentTerminalDevice::fromJson(j).toJson(); },
       R"({"serialNumber":"SN-1"})", R"({"name":null,"serialNumber":"SN-1"})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(dumpJson(c.roundTrip(parseJson(c.in))), c.out);
  }
}

TEST(OrderResponsesTest, HandleDiscountDecodesTheOrder) {
  const auto res = decodeJsonText<HandleDiscountRes>(
      R"({"order":{"id":"o1","grandTotal":9000,"orderItems":[{"id":"i1","qty":2}]}})");
  // The lines below dereference the order, which is undefined on an empty optional, so the test
  // has to stop here if it is missing.
  ASSERT_TRUE(res.order);
  EXPECT_EQ(res.order->id, qs("o1"));
  EXPECT_EQ(res.order->grandTotal, 9000.0);
  EXPECT_EQ(res.order->orderItems.at(0).qty, 2);
  EXPECT_TRUE(res.expiredDiscount.empty());
}

// An unknown status is an error here, whereas a null status decodes and stays null. The message is
// searched for one joined string, so renaming a status or inserting one in the middle of the
// supported list breaks this test.
TEST(OrderResponsesTest, UnknownConfirmedStatusNamesItAndTheSupportedOnes) {
  try {
    ConfirmOrderRes::fromJson(parseJson(R"({"orderStatus":"shipped"})"));
    // Reached only if nothing was thrown; it records the failure and leaves the test.
    FAIL() << "decoded an unknown status";
  } catch (const JsonError& e) {
    EXPECT_EQ(e.kind(), JsonError::Kind::format);
    EXPECT_EQ(e.path(), "orderStatus");
    // The quotes are part of the search, so the message has to show the refused value as a quoted
    // text.
    EXPECT_NE(e.reason().find("\"shipped\""), std::string::npos);
    EXPECT_NE(e.reason().find("draft, confirm, reject, processing, completed, canceled, failed, "
                              "waiting, refunded, recalled"),
              std::string::npos);
  }
}

TEST(OrderResponsesTest, WrongTypesFailTheWholeDecode) {
  // Values are not converted to fit: the text "true" and the number 1 are no booleans, 12 is no id
  // and "1" is no amount. A null inside a list fails as well, although a null in place of a whole
  // value may be accepted.
  const struct {
    const char* json;
    std::function<void(const Json&)> decode;
    const char* failure;
  } cases[] = {
      {R"({"result":"true"})", [](const Json& j) { PlaceOrderRes::fromJson(j); }, "type at result"},
      {R"({"orderId":12})", [](const Json& j) { PlaceOrderRes::fromJson(j); }, "type at orderId"},
      {R"({"orderTransactionId":1})", [](const Json& j) { SplitPaymentRes::fromJson(j); },
       "type at orderTransactionId"},
      {R"({"discountedAmount":"1"})", [](const Json& j) { ApplyDiscountRes::fromJson(j); },
       "type at discountedAmount"},
      {R"({"discountErrorIds":"d1"})", [](const Json& j) { ApplyDiscountRes::fromJson(j); },
       "type at discountErrorIds"},
      {R"({"order":[]})", [](const Json& j) { HandleDiscountRes::fromJson(j); }, "type at order"},
      {R"({"expiredDiscount":[{"id":5}]})", [](const Json& j) { HandleDiscountRes::fromJson(j); },
       "type at expiredDiscount[0].id"},
      {R"({"price":"1"})", [](const Json& j) { DiscountItemRes::fromJson(j); }, "type at price"},
      {R"({"orderStatus":3})", [](const Json& j) { ConfirmOrderRes::fromJson(j); },
       "type at orderStatus"},
      {R"({"result":1})", [](const Json& j) { RecallPaymentRes::fromJson(j); }, "type at result"},
      {R"({"transactionIds":[null]})", [](const Json& j) { RecallPaymentRes::fromJson(j); },
       "type at transactionIds[0]"},
      {R"({"name":1})", [](const Json& j) { PaymentTerminalDevice::fromJson(j); }, "type at name"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    // Parsed outside the guarded call, so a malformed text in the table cannot pass for a decode
    // failure.
    const Json json = parseJson(c.json);
    EXPECT_EQ(decodeFailure([&] { c.decode(json); }), c.failure);
  }
}

// Each created row gets its own id, and equality includes it, so two untouched rows with equal
// contents still count as different.
TEST(SplitRecordsTest, SplitRowKeepsItsIdAndItsPaymentStateOffTheWire) {
  const SplitPayment a = SplitPayment::create();
  const SplitPayment b = SplitPayment::create();
  // A UUID text without braces has 32 hex digits and 4 hyphens, 36 characters in all. Its groups
  // are 8-4-4-4-12 long, so the third group starts at index 8 + 1 + 4 + 1 = 14, where the version
  // digit stands.
  EXPECT_EQ(a.id.size(), 36);
  EXPECT_EQ(a.id[14], QLatin1Char('4'));  // version 4
  EXPECT_NE(a.id, b.id);
  EXPECT_NE(a, b);  // equal amounts and methods, different rows
  EXPECT_EQ(a.isPaid, false);

  PaymentMethodModel cash;
  cash.type = PaymentMethodTypeEnum::cash;
  const SplitPayment paid = a.copyWith({.amount = 2500,
                                        .cashAdvance = 30,
                                        .isPaid = true,
                                        .paymentMethod = cash,
                                        .transactionId = qs("t1"),
                                        .urlPayment = qs("https://pay/1")});
  // Only the amount is named, so everything else carries over: going from 2500 to 1000 keeps the
  // id, method, advance, paid flag and transaction.
  const SplitPayment resized = paid.copyWith({.amount = 1000});
  EXPECT_EQ(resized.id, a.id);
  EXPECT_EQ(resized.paymentMethod, cash);
  EXPECT_EQ(resized.cashAdvance, 30.0);
  EXPECT_EQ(resized.isPaid, true);
  EXPECT_EQ(resized.transactionId, qs("t1"));
  // An explicit nullopt acts like a field left out, so copyWith cannot be used to clear the
  // payment method.
  EXPECT_EQ(paid.copyWith({.paymentMethod = std::nullopt}).paymentMethod, cash);

  const Json json = paid.toJson();
  // The paid flag, transaction id and payment URL are missing from the expected text because they
  // stay in memory. The text is joined around a.id since the id is new on each run.
  EXPECT_EQ(dumpJson(json), R"({"id":")" + a.id.toStdString() +
                                R"(","amount":2500.0,"paymentMethod":)" + dumpJson(cash.toJson()) +
                                R"(,"cashAdvance":30.0})");

  PaymentMethodModel deduct;
  deduct.type = PaymentMethodTypeEnum::deduct;
  deduct.key = qs("cafe-secret-key");
  // The log form has to leave out the key that the method carries. Searching the whole dumped text
  // finds it under whatever name it might be written.
  const std::string logged = dumpJson(a.copyWith({.paymentMethod = deduct}).toLogJson());
  EXPECT_EQ(logged.find("cafe-secret-key"), std::string::npos);
}

TEST(SplitRecordsTest, SplitGroupsAndTerminalLists) {
  OrderItem line;
  line.id = qs("i1");
  const SplitOrder group = SplitOrder::create();
  EXPECT_TRUE(group.orderItems.empty());
  // Filling a group replaces its lines and keeps its id, so it remains the same group.
  const SplitOrder filled = group.copyWith({line});
  EXPECT_EQ(filled.id, group.id);
  EXPECT_EQ(filled.toJson()["orderItems"].at(0)["id"], "i1");
  // The first entry of the written object has to be the id, which holds only while the record
  // writes it before the lines.
  EXPECT_EQ(filled.toJson().begin().key(), "id");

  const auto terminals = PaymentTerminalDevice::listFromJson(
      parseJson(R"([{"name":"Front","serialNumber":"SN-1"},{"name":"Back"}])"));
  ASSERT_EQ(terminals.size(), 2u);
  // The extra parentheses keep the macro from splitting its arguments at the comma inside the
  // braces.
  EXPECT_EQ(terminals[0], (PaymentTerminalDevice{qs("Front"), qs("SN-1")}));
  EXPECT_EQ(terminals[1].serialNumber, std::nullopt);
  // An object or a null in place of the list gives an empty result, not an error, but a bad entry
  // inside a real list still fails. The root is the list itself, so that path begins with an
  // index.
  EXPECT_TRUE(PaymentTerminalDevice::listFromJson(parseJson(R"({"name":"x"})")).empty());
  EXPECT_TRUE(PaymentTerminalDevice::listFromJson(Json()).empty());
  EXPECT_EQ(
      decodeFailure([] { PaymentTerminalDevice::listFromJson(parseJson(R"([{"name":2}])")); }),
      "type at [0].name");
}

}  // namespace
}  // namespace zelmora
