/*
 * Decodes refund records from JSON, checks the decoded values and encodes them again. Three stored
 * answers go through decode, toJson and dumpJson and must come back as the same text. The other
 * tests feed short JSON literals to fromJson or decodeJsonText to pin down defaults, fields kept
 * out of the JSON, equality and decode errors. Display names depend on the current language, so
 * the tests that compare them hold a ScopedLanguage while they do it.
 */
#include <gtest/gtest.h>

#include <functional>

#include "app/data/models/refund_item.h"
#include "app/data/models/responses/refund_responses.h"
#include "tests/app/data/models/model_test_support.h"

namespace zelmora {
namespace {

using test::decodeFailure;
using test::qs;
using test::ScopedLanguage;

TEST(RefundRecordsTest, FixturesRoundTripByteForByte) {
  {
    const std::string text = test::fixtureText("transaction_refund_res.json");
    const auto res = decodeJsonText<TransactionRefundRes>(text);
    // ASSERT rather than EXPECT, because indexing a shorter vector below would be undefined
    // behaviour. It leaves the whole test, so the later blocks do not run either.
    ASSERT_EQ(res.data.size(), 2u);
    EXPECT_EQ(res.data[0].paymentMethod, PaymentMethodTypeEnum::custom);
    EXPECT_EQ(res.data[0].paymentMethodName, qs("Voucher"));
    EXPECT_EQ(res.data[1].status, OrderTransactionStatus::refund_failed);
    EXPECT_EQ(res.data[1].amount, 1000.25);
    EXPECT_EQ(res.remainAmount, 5500.0);
    EXPECT_TRUE(res.isAcceptCash);
    EXPECT_EQ(dumpJson(res.toJson()), text);
  }
  {
    const std::string text = test::fixtureText("item_to_refund_res.json");
    const auto res = decodeJsonText<ItemToToRefundRes>(text);
    ASSERT_EQ(res.items.size(), 3u);
    EXPECT_EQ(res.type, RefundTypeEnum::item);
    EXPECT_EQ(res.items[0].productType, ProductType::bundle);
    EXPECT_EQ(res.items[0].linkedProductGroups.at(0).id, qs("g1"));
    EXPECT_EQ(res.items[2].type, RefundItemEnum::tip);
    EXPECT_EQ(dumpJson(res.toJson()), text);
  }
  {
    const std::string text = test::fixtureText("refund_res.json");
    const auto res = decodeJsonText<RefundRes>(text);
    EXPECT_EQ(res.result, true);
    ASSERT_EQ(res.paid.size(), 2u);
    EXPECT_EQ(res.paid[1].paymentMethodName, qs("Momo QR"));
    EXPECT_EQ(res.remain.at(0).payment->provider, ProviderTypeEnum::VISA);
    // A true result and two paid entries are not enough here. This answer also lists something in
    // remain, unlike the complete answer in DefaultsAndEqualityOfTheAnswers.
    EXPECT_FALSE(res.isComplete());
    EXPECT_EQ(dumpJson(res.toJson()), text);
  }
}

// amountToRefund is a local choice: it counts in equality but is not written by toJson, so two
// unequal records can encode to the same JSON.
TEST(RefundRecordsTest, RefundableTransactionKeepsTheChoiceOffTheWire) {
  // Absent amounts decode to 0.0 rather than to an error or an empty optional.
  const auto t = TransactionToRefund::fromJson(parseJson(R"({"id":"t1","paymentMethod":"cash"})"));
  EXPECT_EQ(t.amount, 0.0);
  EXPECT_EQ(t.tip, 0.0);
  EXPECT_EQ(t.amountToRefund, 0.0);
  const TransactionToRefund chosen = t.copyWith(700);
  EXPECT_EQ(chosen.amountToRefund, 700.0);
  EXPECT_NE(chosen, t);
  EXPECT_EQ(chosen.toJson(), t.toJson());
  // Keys missing from the input are still written, as null or 0.0, so the output has a fixed set
  // of keys in a fixed order.
  EXPECT_EQ(dumpJson(t.toJson()),
            R"({"id":"t1","status":null,"amount":0.0,"paymentMethod":"cash",)"
            R"("paymentMethodName":null,"tip":0.0,"payment":null,"paymentType":null})");

  TransactionToRefund voucher;
  voucher.paymentMethod = PaymentMethodTypeEnum::custom;
  voucher.paymentMethodName = qs("Voucher");
  voucher.amountToRefund = 300;
  // A custom method travels as one text: the type, a dash and the name.
  EXPECT_EQ(voucher.toJson()["paymentMethod"], "custom-Voucher");
  // The decoded copy has amountToRefund 0, so the original's 300 must be reset with copyWith(0)
  // before the two can compare equal.
  EXPECT_EQ(TransactionToRefund::fromJson(voucher.toJson()), voucher.copyWith(0));
}

TEST(RefundRecordsTest, MethodsOfRefundsAndRefundableTransactions) {
  // The reverse of the joined text: "custom-Bank" is split into type custom and name "Bank".
  const auto custom =
      TransactionToRefund::fromJson(parseJson(R"({"paymentMethod":"custom-Bank"})"));
  ASSERT_TRUE(custom.method());
  EXPECT_EQ(custom.method()->type, PaymentMethodTypeEnum::custom);
  EXPECT_EQ(custom.method()->name, qs("Bank"));
  // The JSON holds neither a port nor an active flag, so both values are filled in by method()
  // itself.
  EXPECT_EQ(custom.method()->port, 18099);
  EXPECT_FALSE(custom.method()->isActive);

  // paymentType does not change the method's type; it surfaces as the provider's method. Without a
  // paymentMethod it is not enough to build a method at all.
  const auto typed = TransactionToRefund::fromJson(
      parseJson(R"({"paymentMethod":"credit","paymentType":"gpay"})"));
  EXPECT_EQ(typed.method()->provider->method, qs("gpay"));
  EXPECT_EQ(TransactionToRefund::fromJson(parseJson(R"({"paymentType":"gpay"})")).method(),
            std::nullopt);

  // A refund's "custom-" text wins over its own name field, and an empty name falls back to
  // a method of type custom without a name.
  const auto res = RefundPaymentRes::fromJson(
      parseJson(R"({"paymentMethod":"custom-Momo QR","paymentMethodName":"Other"})"));
  EXPECT_EQ(res.paymentMethodName, qs("Momo QR"));
  EXPECT_EQ(res.toJson()["paymentMethod"], "custom-Momo QR");
  RefundPaymentRes unnamed;
  unnamed.paymentMethod = PaymentMethodTypeEnum::custom;
  unnamed.paymentMethodName = QString();
  // With an empty name the dash is left out too, so the text is "custom" and not "custom-".
  EXPECT_EQ(unnamed.toJson()["paymentMethod"], "custom");
  EXPECT_EQ(unnamed.method()->name, QString());
  EXPECT_EQ(RefundPaymentRes{}.method(), std::nullopt);
  // Method texts are matched by case, and an unknown text decodes to no method instead of failing.
  // A value of the wrong JSON type does fail, as WrongTypesFailTheWholeDecode shows.
  EXPECT_EQ(RefundPaymentRes::fromJson(parseJson(R"({"paymentMethod":"CASH"})")).paymentMethod,
            std::nullopt);

  const auto byType = RefundPaymentRes::fromJson(
      parseJson(R"({"paymentMethod":"credit","paymentType":"finix","paymentMethodName":"Card"})"));
  ASSERT_TRUE(byType.method());
  EXPECT_EQ(byType.method()->name, qs("Card"));
  EXPECT_EQ(byType.method()->provider->method, qs("finix"));
  // copyWith() is not a plain copy here: called without arguments it marks the copy as refunded,
  // while the source stays unrefunded.
  EXPECT_TRUE(byType.copyWith().isRefunded);
  EXPECT_FALSE(byType.isRefunded);
}

// uuid, isSelect and isRefundIngredient are choices made on the device. They are missing from the
// seven encoded keys but still make two lines unequal.
TEST(RefundRecordsTest, RefundableLineChoices) {
  const auto item = ItemToRefund::fromJson(parseJson(R"({"id":"i1","type":"order_item"})"));
  EXPECT_EQ(item.uuid, std::nullopt);
  EXPECT_FALSE(item.isSelect);
  EXPECT_FALSE(item.isRefundIngredient);
  EXPECT_EQ(item.toJson().size(), 7u);

  const ItemToRefund keyed = item.copyWith({.uuid = qs("u-1"), .isRefundIngredient = true});
  // The second copy names isSelect alone, so uuid and isRefundIngredient must carry over from the
  // first.
  const ItemToRefund selected = keyed.copyWith({.isSelect = true});
  EXPECT_EQ(selected.uuid, qs("u-1"));
  EXPECT_TRUE(selected.isRefundIngredient);
  EXPECT_TRUE(selected.isSelect);
  EXPECT_EQ(selected.toJson(), item.toJson());
  EXPECT_NE(selected, item);

  // Extra fees and tips count as not refundable. A tip shows a translated word and ignores its own
  // name, so "Tip 10%" becomes "Tip". A missing or unknown type, such as "voucher", gives an empty
  // name even when the JSON has one.
  const struct {
    const char* json;
    bool notRefundable;
    const char* english;
    const char* vietnamese;
  } cases[] = {
      {R"({"type":"order_item","name":"Latte"})", false, "Latte", "Latte"},
      {R"({"type":"order_item"})", false, "", ""},
      {R"({"type":"gift_card","name":"GC-9"})", false, "Gift card: GC-9", "Thẻ quà tặng: GC-9"},
      {R"({"type":"extra_fee","name":"Service"})", true, "Extra fee: Service", "Phụ phí: Service"},
      {R"({"type":"extra_fee"})", true, "Extra fee: ", "Phụ phí: "},
      {R"({"type":"tip","name":"Tip 10%"})", true, "Tip", "Hoa hồng"},
      {R"({"name":"x"})", false, "", ""},
      {R"({"type":"voucher","name":"x"})", false, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    const auto line = ItemToRefund::fromJson(parseJson(c.json));
    EXPECT_EQ(line.isItemNotRefundable(), c.notRefundable);
    {
      // The inner braces end the English scope before the Vietnamese one begins, so the two do not
      // overlap.
      ScopedLanguage en("en");
      EXPECT_EQ(line.toName(), qs(c.english));
    }
    ScopedLanguage vi("vi");
    EXPECT_EQ(line.toName(), qs(c.vietnamese));
  }
}

TEST(RefundRecordsTest, BuiltInReasonsStandInForAnEmptyShopList) {
  ScopedLanguage en("en");
  // The ids are fixed keys, while the labels are text in the current language; hence the language
  // is set first.
  const auto builtIn = refundReasonChoices({});
  ASSERT_EQ(builtIn.size(), 4u);
  const char* ids[] = {"returned_goods", "accidental_charge", "canceled_order",
                       "fraudulent_charge"};
  const char* labels[] = {"Returned Goods", "Accidental Charge", "Canceled Order",
                          "Fraudulent Charge"};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(builtIn[i].id, qs(ids[i]));
    EXPECT_EQ(builtIn[i].reason, qs(labels[i]));
  }
  // A shop list with entries is returned unchanged, with no built-in reasons added to it.
  const std::vector<RefundSetting> own = {{qs("r1"), qs("Cold")}};
  EXPECT_EQ(refundReasonChoices(own), own);

  EXPECT_EQ(toName(VoidItemReasonEnum::item_out_of_stock), qs("Item is out of stock"));
  // logText gives the enum's type and value name, unlike toName, which gives translated text for
  // display.
  EXPECT_EQ(logText(VoidItemReasonEnum::other), qs("VoidItemReasonEnum.other"));
  EXPECT_EQ(logText(RefundReasonEnum::canceled_order), qs("RefundReasonEnum.canceled_order"));
  EXPECT_EQ(logText(RefundItemEnum::extra_fee), qs("RefundItemEnum.extra_fee"));
  ScopedLanguage vi("vi");
  EXPECT_EQ(toName(RefundReasonEnum::fraudulent_charge), qs("Phí gian lận"));
  EXPECT_EQ(toName(VoidItemReasonEnum::no_response_from_customer),
            qs("Không có phản hồi từ khách hàng"));
}

TEST(RefundRecordsTest, DefaultsAndEqualityOfTheAnswers) {
  const auto empty = decodeJsonText<TransactionRefundRes>("{}");
  EXPECT_EQ(empty.remainAmount, 0.0);
  EXPECT_FALSE(empty.isAcceptCash);
  TransactionRefundRes more = empty;
  more.remainAmount = 900;
  // Equality leaves remainAmount out: 900 and 0 compare equal, while a different isAcceptCash does
  // not. Code that uses == to detect a changed answer will not notice a new remaining amount.
  EXPECT_EQ(more, empty);
  more.isAcceptCash = true;
  EXPECT_NE(more, empty);

  EXPECT_EQ(decodeJsonText<ItemToToRefundRes>(R"({"type":"partial"})").type, std::nullopt);
  const auto refund = decodeJsonText<RefundRes>("{}");
  // An absent result stays unset, which is distinct from false; neither counts as complete.
  EXPECT_EQ(refund.result, std::nullopt);
  EXPECT_TRUE(refund.paid.empty());
  EXPECT_FALSE(refund.isComplete());
  // One paid entry is enough, even an empty object, when result is true and nothing remains.
  EXPECT_TRUE(decodeJsonText<RefundRes>(R"({"result":true,"paid":[{}]})").isComplete());
}

// Missing keys and unknown enum texts are tolerated, but a wrong JSON type stops the decode, even
// deep inside a list. The failure text gives the path, with dots between keys and zero-based
// indexes: in [{},3] the empty object passes and the 3 is reported as [1].
TEST(RefundRecordsTest, WrongTypesFailTheWholeDecode) {
  const struct {
    const char* json;
    // The decoded record is thrown away, since the rows differ in type and the failure text is all
    // that is compared.
    std::function<void(const Json&)> decode;
    const char* failure;
  } cases[] = {
      {R"({"paymentMethod":3})", [](const Json& j) { TransactionToRefund::fromJson(j); },
       "type at paymentMethod"},
      {R"({"amount":"10"})", [](const Json& j) { TransactionToRefund::fromJson(j); },
       "type at amount"},
      {R"({"tip":true})", [](const Json& j) { TransactionToRefund::fromJson(j); }, "type at tip"},
      {R"({"refundPrice":"1"})", [](const Json& j) { ItemToRefund::fromJson(j); },
       "type at refundPrice"},
      {R"({"linkedProductGroups":{}})", [](const Json& j) { ItemToRefund::fromJson(j); },
       "type at linkedProductGroups"},
      {R"({"linkedProductGroups":[{},3]})", [](const Json& j) { ItemToRefund::fromJson(j); },
       "type at linkedProductGroups[1]"},
      {R"({"items":[{"refundPrice":"x"}]})", [](const Json& j) { ItemToToRefundRes::fromJson(j); },
       "type at items[0].refundPrice"},
      {R"({"paid":[{"amount":"1"}]})", [](const Json& j) { RefundRes::fromJson(j); },
       "type at paid[0].amount"},
      {R"({"creditTransactions":[1]})", [](const Json& j) { RefundRes::fromJson(j); },
       "type at creditTransactions[0]"},
      {R"({"remainAmount":"0"})", [](const Json& j) { TransactionRefundRes::fromJson(j); },
       "type at remainAmount"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    // Parsed outside the lambda, so a malformed literal cannot be mistaken for the decode failure
    // under test.
    const Json json = parseJson(c.json);
    EXPECT_EQ(decodeFailure([&] { c.decode(json); }), c.failure);
  }
}

}  // namespace
}  // namespace zelmora
