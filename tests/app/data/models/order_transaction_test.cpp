/*
 * Checks how an order transaction is decoded from JSON, written back, copied, compared and turned
 * into labels. Many tests are tables: tx() decodes a row's JSON text, then fields, getters or
 * dumped JSON are compared with the values in the same row. The tables hold decoding to one
 * distinction: an unknown word for a status or method becomes an empty value, while a value of the
 * wrong JSON type fails with the path of its key. Translated labels depend on the language, so a
 * ScopedLanguage guard must be alive when one is read.
 */
#include <gtest/gtest.h>

#include "app/data/models/order_transaction.h"
#include "tests/app/data/models/model_test_support.h"

namespace zelmora {
namespace {

using test::decodeFailure;
using test::qs;
using test::ScopedLanguage;

// Supplies no payment setting, so the display names tested with it can come from nothing but the
// transaction itself.
class NoSettings : public PaymentSettingsSource {
 public:
  std::optional<PaymentSetting> paymentSetting() const override { return std::nullopt; }
};

// Parses and decodes in one step. A decode failure leaves through this helper uncaught, which is
// what lets decodeFailure observe it.
OrderTransaction tx(const char* json) {
  return OrderTransaction::fromJson(parseJson(json));
}

// The fixture must hold refund, data and payment objects, because the checks reach through them
// without testing for presence first.
TEST(OrderTransactionTest, FixtureRoundTripsByteForByte) {
  const std::string text = test::fixtureText("order_transaction.json");
  const OrderTransaction t = tx(text.c_str());
  EXPECT_EQ(t.status, OrderTransactionStatus::refunded);
  EXPECT_EQ(t.paymentMethod, PaymentMethodTypeEnum::custom);
  EXPECT_EQ(t.paymentMethodName, qs("Momo QR"));
  EXPECT_EQ(t.refund->type, RefundTypeEnum::amount);
  EXPECT_EQ(t.refund->time, DateTime::utc(2026, 11, 2, 9, 15));
  EXPECT_EQ(t.updatedAt, DateTime::utc(2026, 11, 2, 9, 16, 0, 123, 456));
  EXPECT_EQ(t.data->authorizeId(), qs("auth-5"));
  EXPECT_EQ(t.payment->bkProvider, parseJson(R"([1,"two"])"));
  // Comparing text, not parsed JSON, also pins key order and number formatting. An edit to the
  // fixture must therefore keep the exact layout that dumpJson produces.
  EXPECT_EQ(dumpJson(t.toJson()), text);
  EXPECT_EQ(OrderTransaction::fromJson(t.toJson()), t);
}

// A custom method and its name share one JSON text: "custom-Momo QR" decodes to the type custom
// and the name "Momo QR", and is joined again on writing. A bare "custom" takes its name from
// paymentMethodName, so "custom" with "Voucher" is written as "custom-Voucher". With an empty or
// absent name no dash is added. An unknown method such as "bitcoin" is written as null, yet its
// name survives.
TEST(OrderTransactionTest, CustomMethodsTravelAsOnePrefixedText) {
  const struct {
    const char* json;
    std::optional<PaymentMethodTypeEnum> method;
    std::optional<QString> name;
    // Holds dumped JSON, so a text value carries its own quotes and an absent one is the bare word
    // null.
    const char* writtenMethod;  // JSON text
    const char* writtenName;
  } cases[] = {
      {R"({"paymentMethod":"custom-Momo QR","paymentMethodName":"Other"})",
       PaymentMethodTypeEnum::custom, qs("Momo QR"), R"("custom-Momo QR")", R"("Momo QR")"},
      {R"({"paymentMethod":"custom-"})", PaymentMethodTypeEnum::custom, QString(), R"("custom")",
       R"("")"},
      {R"({"paymentMethod":"custom","paymentMethodName":"Voucher"})", PaymentMethodTypeEnum::custom,
       qs("Voucher"), R"("custom-Voucher")", R"("Voucher")"},
      {R"({"paymentMethod":"custom"})", PaymentMethodTypeEnum::custom, std::nullopt, R"("custom")",
       "null"},
      {R"({"paymentMethod":"CASH"})", std::nullopt, std::nullopt, "null", "null"},
      {R"({"paymentMethod":"bitcoin","paymentMethodName":"BTC"})", std::nullopt, qs("BTC"), "null",
       R"("BTC")"},
      {R"({"paymentMethod":"gift_card"})", PaymentMethodTypeEnum::gift_card, std::nullopt,
       R"("gift_card")", "null"},
      // The prefix replaces a name of any type: the caller's name is not read.
      {R"({"paymentMethod":"custom-Bank","paymentMethodName":5})", PaymentMethodTypeEnum::custom,
       qs("Bank"), R"("custom-Bank")", R"("Bank")"},
  };
  for (const auto& c : cases) {
    const Json input = parseJson(c.json);
    // Kept for comparison because the decoder replaces the name when it finds a prefix, and that
    // must happen without touching the caller's JSON.
    const Json before = input;
    const OrderTransaction t = OrderTransaction::fromJson(input);
    EXPECT_EQ(input, before) << "the caller's map is not changed";
    EXPECT_EQ(t.paymentMethod, c.method) << c.json;
    EXPECT_EQ(t.paymentMethodName, c.name) << c.json;
    const Json out = t.toJson();
    EXPECT_EQ(dumpJson(out["paymentMethod"]), c.writtenMethod) << c.json;
    EXPECT_EQ(dumpJson(out["paymentMethodName"]), c.writtenName) << c.json;
  }
  // This function yields the type alone and drops whatever follows the prefix. Matching is
  // case-sensitive: "Cash" gives no value.
  EXPECT_EQ(paymentMethodFromJson(qs("custom-x")), PaymentMethodTypeEnum::custom);
  EXPECT_EQ(paymentMethodFromJson(qs("custom")), PaymentMethodTypeEnum::custom);
  EXPECT_EQ(paymentMethodFromJson(qs("Cash")), std::nullopt);
  EXPECT_EQ(paymentMethodFromJson(std::nullopt), std::nullopt);
}

// Absent keys, fractional numbers and unknown words all decode without failing, and each has a
// fixed result.
TEST(OrderTransactionTest, DefaultsNumbersAndEmptyCardDetail) {
  const OrderTransaction t = tx(R"({"amount":12,"incrementId":12.7,"data":{}})");
  EXPECT_EQ(t.amount, 12.0);
  // The amount is held as a floating-point number, so a whole 12 in the input comes back as 12.0
  // and such input does not round-trip as text.
  EXPECT_EQ(dumpJson(t.toJson()["amount"]), "12.0");
  // The fraction is dropped, not rounded: 12.7 becomes 12, not 13.
  EXPECT_EQ(t.incrementId, 12);
  EXPECT_FALSE(t.isBatchClosed);
  EXPECT_FALSE(t.isRetailTransaction);
  // An empty object still counts as card detail: data is present and equal to a default one. When
  // written, its six text fields come out as empty text, while authorize and instrument come out
  // as null.
  EXPECT_EQ(*t.data, PaymentTransaction{});
  EXPECT_EQ(
      dumpJson(t.data->toJson()),
      R"({"batchId":"","transaction":"","cardNumber":"","refNum":"",)"
      R"("createdWhenRefundTransactionId":"","cardBrand":"","authorize":null,"instrument":null})");
  EXPECT_EQ(OrderRefund::fromJson(Json::object()).amount, 0.0);
  // Both words are unknown, so both fields stay empty and nothing else is set, which makes the
  // result equal to a default transaction.
  EXPECT_EQ(tx(R"({"status":"settled","transactionType":"bonus"})"), OrderTransaction{});
}

// The failure text is the kind of fault followed by the key path, with outer keys in front: a text
// amount inside refund gives "type at refund.amount". A date that is text but cannot be read, such
// as month 13, is a format failure instead of a type failure. Numbers do not pass as booleans, so
// isBatchClosed of 1 fails.
TEST(OrderTransactionTest, WrongTypesFailWithTheKeyPath) {
  const struct {
    const char* json;
    const char* failure;
  } cases[] = {
      {R"({"paymentMethod":5})", "type at paymentMethod"},
      {R"({"amount":"12"})", "type at amount"},
      {R"({"data":[]})", "type at data"},
      {R"({"payment":"finix"})", "type at payment"},
      {R"({"refund":true})", "type at refund"},
      {R"({"refund":{"amount":"1"}})", "type at refund.amount"},
      {R"({"payment":{"service":1}})", "type at payment.service"},
      {R"({"data":{"cardBrand":4}})", "type at data.cardBrand"},
      {R"({"data":{"authorize":"x"}})", "type at data.authorize"},
      {R"({"createdAt":"yesterday"})", "format at createdAt"},
      {R"({"refund":{"time":"2026-13-01"}})", "format at refund.time"},
      {R"({"isBatchClosed":1})", "type at isBatchClosed"},
  };
  for (const auto& c : cases) EXPECT_EQ(decodeFailure([&] { tx(c.json); }), c.failure) << c.json;
}

// The brand is added in brackets only when there is a number to attach it to; a brand alone gives
// empty text.
TEST(OrderTransactionTest, CardDetailGetters) {
  const struct {
    const char* data;
    const char* value;
  } numbers[] = {
      {R"({"cardNumber":"","cardBrand":"VISA"})", ""},
      {R"({"cardNumber":"4111"})", "4111"},
      {R"({"cardNumber":"4111","cardBrand":"VISA"})", "4111 (VISA)"},
  };
  for (const auto& c : numbers)
    EXPECT_EQ(PaymentTransaction::fromJson(parseJson(c.data)).cardNumberValue(), qs(c.value));

  // Decoding accepts a numeric id because the contents of authorize are not checked until a getter
  // reads them. The type failure therefore appears at authorizeId(), with a path that starts at
  // authorize.
  const PaymentTransaction bad =
      PaymentTransaction::fromJson(parseJson(R"({"authorize":{"id":7},"instrument":{}})"));
  EXPECT_EQ(decodeFailure([&] { (void)bad.authorizeId(); }), "type at authorize.id");
  EXPECT_EQ(bad.lastFour(), std::nullopt);

  // The transaction's own digits come first, even when they are empty. The card detail's 4242 is
  // used when the key is absent, as in the next check.
  EXPECT_EQ(tx(R"({"cardLastFourNumber":"","data":{"instrument":{"lastFour":"4242"}}})").lastFour(),
            QString());
  EXPECT_EQ(tx(R"({"data":{"instrument":{"lastFour":"4242"}}})").lastFour(), qs("4242"));
  EXPECT_EQ(tx("{}").lastFour(), std::nullopt);
}

// method() builds a payment method from the fields of the transaction: the stated method if there
// is one, otherwise a type inferred from the terminal or card fields.
TEST(OrderTransactionTest, MethodStandsForTheTransaction) {
  const OrderTransaction custom = tx(R"({"paymentMethod":"custom-Voucher"})");
  PaymentMethodModel expected;
  expected.type = PaymentMethodTypeEnum::custom;
  expected.name = qs("Voucher");
  EXPECT_EQ(custom.method(), expected);

  PaymentMethodModel byType;
  byType.type = PaymentMethodTypeEnum::credit;
  byType.name = qs("Card");
  // Without a payment object, paymentType alone becomes the provider, and its other members stay
  // empty.
  byType.provider = PaymentProvider{qs("smart_pay"), {}, {}, {}, {}};
  EXPECT_EQ(tx(R"({"paymentMethod":"credit","paymentMethodName":"Card","paymentType":"smart_pay"})")
                .method(),
            byType);
  // The transaction's own gateway wins over the gateway method name.
  const auto withPayment =
      tx(R"({"paymentMethod":"credit","paymentType":"smart_pay","payment":{"method":"finix"}})")
          .method();
  EXPECT_EQ(withPayment->provider->method, qs("finix"));
  // The JSON names neither a port nor an active flag, so these values are what method() leaves in
  // the model by itself.
  EXPECT_EQ(withPayment->port, 18099);
  EXPECT_FALSE(withPayment->isActive);

  // With no paymentMethod, a serial number is considered before card digits: SN1 with 1111 gives
  // traditional_terminal. An empty serial number is passed over, so the same digits then give
  // credit. Empty digits count as none.
  const struct {
    const char* json;
    std::optional<PaymentMethodTypeEnum> type;
  } inferred[] = {
      {R"({"deviceSerialNumber":"SN1","cardLastFourNumber":"1111"})",
       PaymentMethodTypeEnum::traditional_terminal},
      {R"({"deviceSerialNumber":"","cardLastFourNumber":"1111"})", PaymentMethodTypeEnum::credit},
      {R"({"cardLastFourNumber":""})", std::nullopt},
      {R"({})", std::nullopt},
  };
  for (const auto& c : inferred) {
    const auto m = tx(c.json).method();
    // An absent model and a model without a type both compare as empty here, so the last two rows
    // do not tell them apart.
    EXPECT_EQ(m ? m->type : std::nullopt, c.type) << c.json;
  }
  // Equal transactions' methods group together as one map key.
  EXPECT_EQ(tx(R"({"paymentMethod":"cash"})").method(), tx(R"({"paymentMethod":"cash"})").method());
}

// The transaction's own name is trimmed and used first. Without one, the label comes from the
// gateway or the method type, inferred types included. A custom method whose name is only spaces
// has no such fallback and shows empty text.
TEST(OrderTransactionTest, MethodDisplayName) {
  ScopedLanguage en("en");
  const NoSettings none;
  const struct {
    const char* json;
    const char* name;
  } cases[] = {
      {R"({"paymentMethod":"cash","paymentMethodName":"  Till "})", "Till"},
      {R"({"paymentMethod":"cash"})", "Cash"},
      {R"({"paymentMethod":"credit","paymentType":"smart_pay"})", "SmartPay"},
      {R"({"paymentMethod":"custom","paymentMethodName":"   "})", ""},
      {R"({"deviceSerialNumber":"SN1"})", "Traditional Terminal"},
      {R"({})", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(tx(c.json).paymentMethodDisplayName(none), qs(c.name)) << c.json;
}

// The status decides first and the transaction type refines it. A tip turns a succeeded row from
// Payment into Adjust and changes its colour, while on a recalled row it adds "(Tip)" and keeps
// the colour. A missing type on a succeeded row reads as Payment.
TEST(OrderTransactionTest, RowLabelsAndColours) {
  const struct {
    const char* json;
    const char* english;
    const char* vietnamese;
    std::uint32_t colour;
  } cases[] = {
      {R"({"status":"succeeded","transactionType":"tip"})", "Adjust", "Thay đổi", 0xFFFFC226},
      {R"({"status":"succeeded","transactionType":"payment"})", "Payment", "Thanh toán",
       0xFF22313F},
      {R"({"status":"succeeded"})", "Payment", "Thanh toán", 0xFF22313F},
      {R"({"status":"refunded"})", "Refund", "Hoàn tiền", 0xFFEE6227},
      {R"({"status":"adjusted"})", "Adjust", "Thay đổi", 0xFFFFC226},
      {R"({"status":"recalled","transactionType":"tip"})", "Recalled (Tip)", "Đã thu hồi (Tip)",
       0xFFEE6227},
      {R"({"status":"recalled"})", "Recalled", "Đã thu hồi", 0xFFEE6227},
      {R"({"status":"canceled"})", "", "", 0xFF22313F},
      {R"({"status":"refund_failed"})", "", "", 0xFF22313F},
      {R"({})", "", "", 0xFF22313F},
  };
  for (const auto& c : cases) {
    const OrderTransaction t = tx(c.json);
    EXPECT_EQ(t.colorType(), c.colour) << c.json;
    {
      // The inner braces end this guard before the Vietnamese one is created, so the two never
      // overlap within a row.
      ScopedLanguage en("en");
      EXPECT_EQ(t.toTypeName(), qs(c.english)) << c.json;
    }
    ScopedLanguage vi("vi");
    EXPECT_EQ(t.toTypeName(), qs(c.vietnamese)) << c.json;
    EXPECT_FALSE(t.canAdjustTip());
    EXPECT_FALSE(t.canPrintReceipt());
  }
  ScopedLanguage en("en");
  EXPECT_EQ(toName(RefundTypeEnum::item), qs("Items"));
  // Here the English guard is still alive, so the guards nest and are destroyed in reverse order,
  // this one first.
  ScopedLanguage vi("vi");
  EXPECT_EQ(toName(RefundTypeEnum::amount), qs("Giá trị tiền hoàn"));
}

TEST(OrderTransactionTest, FinalStatusesAndGatewayLookup) {
  using enum OrderTransactionStatus;
  // The first element spells out std::pair because the list's element type is deduced from it; the
  // braced elements after it have no type of their own.
  for (auto [status, final] : {std::pair{draft, false},
                               {failed, true},
                               {succeeded, true},
                               {canceled, true},
                               {refunded, false},
                               {refund_failed, false},
                               {adjusted, false},
                               {recalled, true}})
    EXPECT_EQ(isFinalStatusForPayment(status), final) << logText(status).toStdString();
  EXPECT_EQ(logText(refund_failed), qs("OrderTransactionStatus.refund_failed"));

  // The plain lookup is case-sensitive and gives no value for "FINIX"; the variant with fallback
  // still finds finix.
  EXPECT_EQ(fromMethodName(qs("FINIX")), std::nullopt);
  EXPECT_EQ(fromMethodNameWithFallback(qs("FINIX")), PaymentProviderMethod::finix);
  EXPECT_EQ(fromMethodName(QString()), std::nullopt);
  EXPECT_EQ(fromMethodName(std::nullopt), std::nullopt);
  EXPECT_EQ(fromMethodName(qs("smart_pay")), PaymentProviderMethod::smart_pay);
  EXPECT_EQ(fromMethodNameWithFallback(qs("vcb")), PaymentProviderMethod::vcb);
}

// An empty argument to copyWith means "keep the old value", so it cannot be used to clear a field.
TEST(OrderTransactionTest, CopiesKeepEverythingElse) {
  const OrderTransaction t = tx(test::fixtureText("order_transaction.json").c_str());
  // The argument replaces bkProvider whole, with no merging: the fixture's [1,"two"] becomes an
  // object with the single key bank.
  const PaymentProvider provider = t.payment->copyWith(parseJson(R"({"bank":"b"})"));
  EXPECT_EQ(provider.bkProvider, parseJson(R"({"bank":"b"})"));
  EXPECT_EQ(provider.method, t.payment->method);
  EXPECT_EQ(provider.service, t.payment->service);
  EXPECT_EQ(t.payment->copyWith(std::nullopt), *t.payment);
  PaymentProvider withLink;
  withLink.againLink = qs("https://pay.test/again");
  EXPECT_EQ(withLink.copyWith(Json(1)).againLink, qs("https://pay.test/again"));

  // The first argument is authorize and the second instrument. lastFour() reads through the new
  // instrument, so it returns 9.
  const PaymentTransaction data = t.data->copyWith(std::nullopt, parseJson(R"({"lastFour":"9"})"));
  EXPECT_EQ(data.authorize, t.data->authorize);
  EXPECT_EQ(data.lastFour(), qs("9"));
  EXPECT_EQ(data.cardNumber, t.data->cardNumber);

  // Starting from a full copy and changing two members lets a single equality check cover the
  // fields that copyWith must carry over.
  OrderTransaction expected = t;
  expected.data = data;
  expected.payment = provider;
  EXPECT_EQ(t.copyWith(data, provider), expected);
  EXPECT_EQ(t.copyWith(std::nullopt, std::nullopt), t);
}

TEST(OrderTransactionTest, PaymentMethodChangeIsWrittenInOrder) {
  // The method travels as the given prefixed text, and comparing dumped text fixes id as the first
  // key.
  EXPECT_EQ(dumpJson(TransactionPaymentMethodChange{qs("tx1"), qs("custom-Voucher")}.toJson()),
            R"({"id":"tx1","paymentMethod":"custom-Voucher"})");
}

}  // namespace
}  // namespace zelmora
