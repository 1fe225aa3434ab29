// The customer bill's payload: its layers (defaults, data switches, template settings, data
// keys), titles, discount, fee, payment and refund rows, and the payment QR. A fixed clock and
// zone, dollars unless a case says otherwise.
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "app/data/models/payment_setting.h"
#include "app/data/printing/receipt_payload_mapper.h"
#include "tests/app/data/models/model_test_support.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/scoped_time_zone.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

using test::ScopedLanguage;

// Checks the key-value payload that ReceiptPayloadMapper builds for a customer bill. A test takes
// the fixture's small base() input, changes a few fields, builds the payload and compares chosen
// keys; paid() and GiftCardNames supply transactions and configured method names. Amounts go in as
// hundredths and come out as formatted text, so a tip of 150 reads "$1.50". The fixture holds the
// clock and zone still and the table test sets the language per case, because dates and labels
// depend on them.
OrderTransaction paid(double cents, std::optional<OrderTransactionStatus> status,
                      std::optional<PaymentMethodTypeEnum> method,
                      std::optional<QString> name = std::nullopt) {
  OrderTransaction transaction;
  transaction.amount = cents;
  transaction.status = status;
  transaction.paymentMethod = method;
  transaction.paymentMethodName = std::move(name);
  return transaction;
}

// Configured names only for gift cards; every other type falls back to its label.
class GiftCardNames final : public PaymentSettingsSource {
 public:
  // Builds a fresh setting on each call, with a single method in it, so a lookup for another type
  // finds no configured name.
  std::optional<PaymentSetting> paymentSetting() const override {
    PaymentMethodModel method;
    method.type = PaymentMethodTypeEnum::gift_card;
    method.name = u"Zel Card"_s;
    PaymentSetting setting;
    setting.methods = {method};
    return setting;
  }
};

// GoogleTest makes a new fixture for each test, so the scoped zone and clock below are in force
// for exactly one test body.
class CustomerReceiptPayloadTest : public ::testing::Test {
 protected:
  // The least input the tests share: no order number, payment, title or settings. Order_No
  // therefore falls back to the order id, and the bill counts as provisional until a case adds a
  // payment or a title.
  static CustomerReceiptInput base() {
    CustomerReceiptInput in;
    in.orderId = u"o-1"_s;
    in.currencySymbol = u"$"_s;
    return in;
  }

  // POSIX zone strings count westward, so "ICT-7" is seven hours ahead of UTC, not behind. Turning
  // the sign round would shift the expected times by 14 hours.
  zelmora_test::ScopedTimeZone zone{"ICT-7"};
  // 2026-03-05 03:00 UTC: 10:00 in the shop.
  ScopedFixedClock clock{1772679600LL * 1000 * 1000};
};

TEST_F(CustomerReceiptPayloadTest, EdgeCasesOfTheLayersAndRows) {
  // Declared before the table because one case captures it by reference and the mapper gets its
  // address; it has to outlive the loop.
  const GiftCardNames giftCards;
  // A case lists just the keys it is about, and keys left out are not checked. An expected nullptr
  // means the key is present with a null value, since at() throws for a missing key.
  struct Case {
    const char* name;
    const char* language;
    std::function<void(CustomerReceiptInput&)> given;
    std::vector<std::pair<const char*, Json>> expected;
  };
  const Case
      cases
          [] =
              {
                  {"a template switch shows a zero tip",
                   "en",
                   [](auto& in) {
                     // The double braces make an object with one pair. The tip is still zero, so
                     // showGratuity stays false: the setting flips its own switch and not the
                     // related one that a real tip would also turn on.
                     in.settings = Json{{"showTip", true}};
                   },
                   {{"showTip", true}, {"Tip", "$0.00"}, {"showGratuity", false}}},
                  {"a zero tip hides the tip",
                   "en",
                   [](auto&) {},
                   {{"showTip", false}, {"Tip", "$0.00"}}},
                  {"a tip shows itself",
                   "en",
                   [](auto& in) { in.tip = 150; },
                   {{"showTip", true}, {"showGratuity", true}, {"Tip", "$1.50"}}},
                  {"the template's title, trimmed, is settled",
                   "en",
                   [](auto& in) {
                     // The title alone makes the bill settled, with no payment given. The trimmed
                     // text goes to all three title keys.
                     in.settings = Json{{"Title", "  Bill "}};
                   },
                   {{"Title", "Bill"},
                    {"Receipt_Title", "Bill"},
                    {"Bill_Title", "Bill"},
                    {"Settled", true}}},
                  {"no title and no payment: provisional",
                   "en",
                   [](auto&) {},
                   {{"Title", "Provisional Receipt"}, {"Settled", false}}},
                  {"no title and no payment in Vietnamese",
                   "vi",
                   [](auto&) {},
                   {{"Title", "Phiếu tạm tính"}, {"Settled", false}}},
                  {"a payment gives the invoice title",
                   "vi",
                   [](auto& in) { in.hasPayment = true; },
                   {{"Title", "Hóa đơn bán hàng"}, {"Settled", true}}},
                  {"a discount without a list or coupon",
                   "en",
                   [](auto& in) { in.discount = 500; },
                   {{"Discounts",
                     Json::array({{{"Discount_Name", "Coupon"}, {"Discount_Amount", "$5.00"}}})},
                    {"Discount", "$5.00"}}},
                  {"the same in Vietnamese",
                   "vi",
                   [](auto& in) { in.discount = 500; },
                   {{"Discounts", Json::array({{{"Discount_Name", "Phiếu giảm giá"},
                                                {"Discount_Amount", "$5.00"}}})}}},
                  {"the coupon names the discount",
                   "en",
                   [](auto& in) {
                     in.discount = 500;
                     // The optional coupon must hold a value before its code is set. The code then
                     // replaces the generic "Coupon" label in the discount row.
                     in.coupon = Coupon{};
                     in.coupon->couponCode = u"SPRING"_s;
                   },
                   {{"Discounts",
                     Json::array({{{"Discount_Name", "SPRING"}, {"Discount_Amount", "$5.00"}}})}}},
                  {"a discount map without an amount shows the whole discount",
                   "en",
                   [](auto& in) {
                     // The map below has a name but no amount, so its row takes the whole
                     // discount: 700 becomes "$7.00".
                     in.discount = 700;
                     // The second entry is a null value and must be skipped, which is why one row
                     // is expected from two entries.
                     in.discounts = {Json{{"Discount_Name", "Happy hour"}}, Json()};
                   },
                   {{"Discounts", Json::array({{{"Discount_Name", "Happy hour"},
                                                {"Discount_Amount", "$7.00"}}})}}},
                  {"succeeded payments by label, in order; a failed one left out",
                   "en",
                   [](auto& in) {
                     // Different methods keep separate rows in the order given. The failed 900
                     // must neither get a row of its own nor raise the card row from $7.00 to
                     // $16.00.
                     in.transactions = std::vector{paid(300, OrderTransactionStatus::succeeded,
                                                        PaymentMethodTypeEnum::cash, u"Cash"_s),
                                                   paid(700, OrderTransactionStatus::succeeded,
                                                        PaymentMethodTypeEnum::credit, u"Card"_s),
                                                   paid(900, OrderTransactionStatus::failed,
                                                        PaymentMethodTypeEnum::credit, u"Card"_s)};
                   },
                   {{"Payments", Json::array({{{"Method_Name", "Cash"}, {"Total", "$3.00"}},
                                              {{"Method_Name", "Card"}, {"Total", "$7.00"}}})}}},
                  {"two cash payments sum into one row",
                   "en",
                   [](auto& in) {
                     // A missing status counts as succeeded and a missing method as cash. Both
                     // entries thus fall under one name and add up: 300 + 300 = 600, shown as
                     // "$6.00".
                     in.transactions =
                         std::vector{paid(300, std::nullopt, std::nullopt),
                                     paid(300, OrderTransactionStatus::succeeded, std::nullopt)};
                   },
                   {{"Payments", Json::array({{{"Method_Name", "Cash"}, {"Total", "$6.00"}}})}}},
                  {"a method's configured name; without settings its wire name",
                   "en",
                   [&giftCards](auto& in) {
                     // The input keeps a plain pointer and does not own the source.
                     in.paymentSettings = &giftCards;
                     // No name is passed to paid(), so the mapper has to look the method type up
                     // in the settings and finds "Zel Card".
                     in.transactions = std::vector{paid(500, OrderTransactionStatus::succeeded,
                                                        PaymentMethodTypeEnum::gift_card)};
                   },
                   {{"Payments",
                     Json::array({{{"Method_Name", "Zel Card"}, {"Total", "$5.00"}}})}}},
                  {"without payment settings the wire name",
                   "en",
                   [](auto& in) {
                     // The same transaction as in the case before but with no settings source,
                     // which leaves the enum's wire name as the row's text.
                     in.transactions = std::vector{paid(500, OrderTransactionStatus::succeeded,
                                                        PaymentMethodTypeEnum::gift_card)};
                   },
                   {{"Payments",
                     Json::array({{{"Method_Name", "gift_card"}, {"Total", "$5.00"}}})}}},
                  {"no succeeded payment: the paid amount under the wire name",
                   "en",
                   [](auto& in) {
                     // With no succeeded transaction the row is built from the order's own fields:
                     // 1000 gives "$10.00" under paymentMethodName, unchanged.
                     in.paidAmount = 1000;
                     in.paymentMethodName = u"traditional_terminal"_s;
                     // The failed cash payment has the same amount on purpose: a row named "Cash"
                     // would show that it had been counted.
                     in.transactions = std::vector{
                         paid(1000, OrderTransactionStatus::failed, PaymentMethodTypeEnum::cash)};
                   },
                   {{"Payments",
                     Json::array({{{"Method_Name", "traditional_terminal"}, {"Total", "$10.00"}}})},
                    {"Payment_Method", "traditional_terminal"},
                    {"Paid_Amount", "$10.00"}}},
                  {"a refunded order without transactions",
                   "en",
                   [](auto& in) {
                     in.orderStatus = u"refunded"_s;
                     in.grandTotal = 1000;
                     // With an empty list the refund row has to come from the order itself: its
                     // status, its grand total and its creation time. Total_Refunded stays null,
                     // as there is no refund transaction to sum.
                     in.transactions = std::vector<OrderTransaction>{};
                     // 02:15 UTC is 09:15 in the shop. The fixed clock reads 10:00, so the
                     // expected time proves that the date comes from the order and not from the
                     // clock.
                     in.createdAt = DateTime::parse("2026-03-05T02:15:00Z");
                   },
                   {{"RefundedTransactions", Json::array({{{"Refund_Reason", "Refund"},
                                                           {"Refund_Date", "05/03/2026 09:15"},
                                                           {"Refund_Amount", "$10.00"}}})},
                    {"Total_Refunded", nullptr},
                    {"Created_Date", "05/03/2026 09:15"}}},
                  {"a refund transaction counts its refund record",
                   "vi",
                   [](auto& in) {
                     // The transaction is for 1000 but its refund record says 400. The record wins
                     // in both the row and the total, giving "$4.00".
                     OrderTransaction refund =
                         paid(1000, OrderTransactionStatus::refunded, std::nullopt);
                     refund.refund = OrderRefund{};
                     refund.refund->amount = 400;
                     // The spaces check that the reason is trimmed. No time is set on the refund
                     // or the order, and Refund_Date is then empty, unlike Created_Date, which
                     // falls back to the clock.
                     refund.refund->reason = u" Cold "_s;
                     in.transactions = std::vector{refund};
                   },
                   {{"RefundedTransactions", Json::array({{{"Refund_Reason", "Cold"},
                                                           {"Refund_Date", ""},
                                                           {"Refund_Amount", "$4.00"}}})},
                    {"Total_Refunded", "$4.00"}}},
                  {"a static QR template rounds the amount half away from zero",
                   "en",
                   [](auto& in) {
                     in.staticQrLink = u"https://pay.example.test/?a=[AMOUNT]"_s;
                     // 150050 hundredths are 1500.50, and the link takes whole units. Half away
                     // from zero gives 1501, where rounding half to even would give 1500.
                     in.grandTotal = 150050;
                   },
                   {{"QR", "https://pay.example.test/?a=1501"},
                    {"staticQrLink", "https://pay.example.test/?a=1501"}}},
                  {"the order id wins over a setting; a setting turns the QR block on",
                   "en",
                   [](auto& in) {
                     // The two settings meet different layers. Order_Id is written again from the
                     // data after the settings, so "x" is lost, while showQR is a switch and keeps
                     // the setting's value even with no link present.
                     in.settings = Json{{"Order_Id", "x"}, {"showQR", true}};
                   },
                   {{"Order_Id", "o-1"}, {"Order_No", "o-1"}, {"showQR", true}}},
                  {"fees without names, English",
                   "en",
                   [](auto& in) { in.extraFees = {OrderExtraFee{.amount = 300}}; },
                   {{"Fee_Name", "Phụ phí"},
                    {"Service_Fee_Name", "Phụ phí"},
                    {"Service_Charge", "$3.00"},
                    {"Extra_Fee", "$3.00"},
                    {"showServiceFee", true},
                    {"Fees", Json::array({{{"Fee_Name", ""}, {"Fee_Amount", "$3.00"}}})}}},
                  {"fees without names, Vietnamese",
                   "vi",
                   [](auto& in) { in.extraFees = {Json{{"Fee_Amount", 300}}}; },
                   {{"Fee_Name", "Phụ phí"},
                    {"serviceCharge", "$3.00"},
                    {"Taxable_Amount", "$3.00"}}},
                  {"a plain payment link keeps its text; the bank lines come from the settings",
                   "en",
                   [](auto& in) {
                     // This link stays a link, unlike the VietQR one in a later test, which turns
                     // into an image. [AMOUNT] becomes 25 from 2500, and [DESCRIPTION] becomes the
                     // order number.
                     in.staticQrLink = u"https://pay.example.test/?a=[AMOUNT]&d=[DESCRIPTION]"_s;
                     in.grandTotal = 2500;
                     in.orderNumber = u"42"_s;
                     // One Account_Code setting fills both Account_Number and Account_Code.
                     // Together with the bank name it turns showBankAccount on, which is false
                     // when no bank details are given.
                     in.settings = Json{{"Bank_Name", "ACB"}, {"Account_Code", "0099"}};
                   },
                   {{"QR", "https://pay.example.test/?a=25&d=42"},
                    {"staticQrLink", "https://pay.example.test/?a=25&d=42"},
                    {"Bank_Name", "ACB"},
                    {"Account_Number", "0099"},
                    {"Account_Code", "0099"},
                    {"showBankAccount", true},
                    {"Order_No", "42"}}},
                  {"a description with the link's own signs is one query value",
                   "en",
                   [](auto& in) {
                     in.staticQrLink = u"https://pay.example.test/?a=[AMOUNT]&d=[DESCRIPTION]"_s;
                     in.grandTotal = 2500;
                     // The text must be percent-encoded before it goes into the link. A raw "&"
                     // would start a new parameter and a raw "#" would end the query, so "A&B #1"
                     // has to become "A%26B%20%231".
                     in.orderNumber = u"A&B #1"_s;
                   },
                   {{"QR", "https://pay.example.test/?a=25&d=A%26B%20%231"}}},
                  {"amounts: subtotal falls back to the grand total; taxable adds fees",
                   "en",
                   [](auto& in) {
                     // With no subtotal given, 1000 serves as one. After_Discount is 1000 - 200 =
                     // 800, and Taxable_Amount adds the fee: 800 + 50 = 850. Total stays at the
                     // given 1000, since neither the discount nor the fee is applied to it again.
                     in.grandTotal = 1000;
                     in.discount = 200;
                     in.feeTotal = 50;
                   },
                   {{"Subtotal", "$10.00"},
                    {"After_Discount", "$8.00"},
                    {"Taxable_Amount", "$8.50"},
                    {"Total", "$10.00"},
                    {"Total_Change", nullptr},
                    {"Change_Amount", "$0.00"}}},
                  {"absent texts and the defaults of the data keys",
                   "en",
                   [](auto& in) { in.note = u"  "_s; },
                   {{"Note", nullptr},
                    {"Pax_Count", 1},
                    {"Table_Name", ""},
                    {"Wifi", ""},
                    {"Payments", nullptr},
                    {"Fees", nullptr},
                    {"Discounts", nullptr},
                    {"Logo", ""},
                    {"Payment_Method", "Cash"},
                    {"showBankAccount", false},
                    {"QR", ""},
                    {"Created_Date", "05/03/2026 10:00"}}},
              };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Must be in place before the build, which picks the labels by language. It lasts for one
    // iteration, so a Vietnamese case does not affect the next.
    const ScopedLanguage language(c.language);
    // A fresh input for each case keeps one case's changes out of the others.
    CustomerReceiptInput in = base();
    c.given(in);
    const Json payload = ReceiptPayloadMapper::buildCustomerReceiptPayload(in);
    for (const auto& [key, value] : c.expected) EXPECT_EQ(payload.at(key), value) << key;
  }
}

TEST_F(CustomerReceiptPayloadTest, LayersKeepTheirOrderAndSettingsOverrideSwitches) {
  CustomerReceiptInput in = base();
  // A fee turns on both showServiceCharge and showExtraFee from the data. The settings below
  // switch off just the first, so the second shows that the data layer was applied too.
  in.feeTotal = 100;
  in.settings = Json{{"showServiceCharge", false}, {"fontSize", "huge"}, {"custom", 7}};
  const Json payload = ReceiptPayloadMapper::buildCustomerReceiptPayload(in);
  std::vector<std::string> keys;
  // Iteration has to follow insertion order for the position checks below to mean anything; a
  // container sorted by key would fail them.
  for (const auto& item : payload.items()) keys.push_back(item.key());
  // A fatal check, because keys[27] and keys[28] below would otherwise read past the end of a
  // short list.
  ASSERT_GE(keys.size(), 30u);
  EXPECT_EQ(keys.front(), "showLogo");
  EXPECT_EQ(keys[27], "showWifi");
  EXPECT_EQ(keys[28], "showQR");
  EXPECT_EQ(payload["showServiceCharge"], false);  // the setting wins over the data
  EXPECT_EQ(payload["showExtraFee"], true);
  EXPECT_EQ(payload["fontSize"], "huge");  // the setting's raw value
  // A setting the mapper has no use for is still passed through, with its number type kept.
  EXPECT_EQ(payload["custom"], 7);
  // The last key comes from the data, not from the settings, so the data keys are written after
  // the settings layer, even after an extra one like "custom".
  EXPECT_EQ(keys.back(), "QR");
}

// These four keys are read as text. A number in their place makes the build throw instead of being
// converted or ignored, so a caller has to be ready for an exception.
TEST_F(CustomerReceiptPayloadTest, SettingsOfTheWrongTypeEndTheBuild) {
  for (const char* key : {"Title", "Fee_Name", "Bank_Name", "Account_Number"}) {
    SCOPED_TRACE(key);
    CustomerReceiptInput in = base();
    in.settings = Json{{key, 5}};
    EXPECT_THROW(ReceiptPayloadMapper::buildCustomerReceiptPayload(in), std::exception);
  }
}

TEST_F(CustomerReceiptPayloadTest, AVietQrLinkBecomesItsCodeAndNamesTheBank) {
  CustomerReceiptInput in = base();
  in.currencySymbol = u"đ"_s;
  // The path carries the bank code and the account number. No settings are given here, so the bank
  // lines checked below can come from this link alone.
  in.staticQrLink = u"https://img.vietqr.io/image/vcb-0123456789-compact2.png?amount=[AMOUNT]"_s;
  // Dong amounts are in hundredths as well: 5000000 is 50,000 dong, printed without decimals, with
  // a dot between thousands and a no-break space before the sign.
  in.grandTotal = 5000000;
  const Json payload = ReceiptPayloadMapper::buildCustomerReceiptPayload(in);
  // Just the prefix is compared, which shows that the link was replaced by an embedded PNG without
  // tying the test to the image's bytes.
  EXPECT_TRUE(payload["QR"].get<std::string>().starts_with("data:image/png;base64,"));
  EXPECT_EQ(payload["staticQrLink"], payload["QR"]);
  EXPECT_EQ(payload["Account_Number"], "0123456789");
  EXPECT_FALSE(payload["Bank_Name"].get<std::string>().empty());
  EXPECT_EQ(payload["Total"], "50.000\u00A0đ");
}

TEST_F(CustomerReceiptPayloadTest, FirstNonEmptyStringTrimsAndSkipsBlanks) {
  // The absent entry and the blank one are passed over, and " a " is returned trimmed. "b" shows
  // that the first match wins.
  EXPECT_EQ(ReceiptPayloadMapper::firstNonEmptyString({std::nullopt, u" "_s, u" a "_s, u"b"_s}),
            u"a"_s);
  // With nothing usable the result is nullopt rather than an empty string, so a caller can tell
  // that it needs its own fallback.
  EXPECT_EQ(ReceiptPayloadMapper::firstNonEmptyString({std::nullopt, u""_s}), std::nullopt);
}

}  // namespace
}  // namespace zelmora
