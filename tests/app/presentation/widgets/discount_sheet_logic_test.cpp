/*
 * Checks the arithmetic and the decisions behind the discount sheets without building any widgets.
 * Stored discounts are turned into field text, typing in one price field recomputes the other, and
 * the decision functions turn the final text into a request, a removal or a refusal. Typed text is
 * in currency units, while bases and stored amounts are in hundredths, so 10.00 stands against
 * 1000. Most tests are tables whose rows each start from fresh fields or focus state.
 */
#include <gtest/gtest.h>

#include "app/basekit/text_controller.h"
#include "app/common/json/json_codec.h"
#include "app/presentation/widgets/order/discount_sheet_logic.h"
#include "tests/support/fixed_clock.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

using Rules = DiscountPriceFields::Rules;

// Requests are compared as compact JSON text, so key order and number format count too: a double
// of 150 is written as 150.0.
std::string dump(const Json& json) {
  return json.dump();
}

TEST(DiscountPriceFieldsTest, StoredDiscountsFillBothFields) {
  struct Case {
    const char* name;
    // The base is in hundredths for dong as well: 2000000 is shown as 20.000, where the dot groups
    // thousands.
    Rules rules;
    bool isPercent;
    double storedValue;  // percent, or cents
    // A stored 2000 against a base of 1000 stops at a new price of 0, and the discount is then
    // rewritten as 10.0, the whole base.
    QString newPrice, discount;
  } cases[] = {
      {"10 % of 10.00", {1000, Currency::usd}, true, 10, u"9.00"_s, u"10.0"_s},
      // The discount is rewritten from the new price.
      {"150 cents of 10.00", {1000, Currency::usd}, false, 150, u"8.50"_s, u"1.5"_s},
      {"12.5 % of 10.00", {1000, Currency::usd}, true, 12.5, u"8.75"_s, u"12.5"_s},
      {"5.000 d of 20.000 d", {2000000, Currency::vnd}, false, 500000, u"15.000"_s, u"5.000"_s},
      {"more than the base", {1000, Currency::usd}, false, 2000, u"0"_s, u"10.0"_s},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row makes the full trip: stored discount, prefill text, then both fields. For 12.5 % of
    // 1000 the discount is 125, which leaves 875, shown as 8.75.
    OrderItemDiscount stored;
    stored.discountType = DiscountType::kiosk;
    stored.discountAction =
        c.isPercent ? DiscountAction::fixed_percent : DiscountAction::fixed_amount;
    stored.discountActionSetting = DiscountActionSetting{.discountValue = c.storedValue};
    stored.description = u"Staff"_s;
    const auto fill = itemDiscountPrefill(stored, c.rules.currency);
    // Stops the test here when there is no prefill, since the lines below dereference it.
    ASSERT_TRUE(fill);
    EXPECT_EQ(fill->reason, u"Staff"_s);
    DiscountPriceFields fields(c.rules);
    fields.prefillDiscount(fill->isPercent, fill->discountText);
    EXPECT_EQ(fields.isPercent(), c.isPercent);
    EXPECT_EQ(fields.newPrice().text(), c.newPrice);
    EXPECT_EQ(fields.discount().text(), c.discount);
  }
  // Without a stored discount there is nothing to fill in, and the result is empty rather than a
  // zero discount.
  EXPECT_FALSE(itemDiscountPrefill(std::nullopt, Currency::usd));
}

TEST(DiscountPriceFieldsTest, EachFieldFollowsTheOneBeingTyped) {
  struct Case {
    const char* name;
    // The last flag, where given, marks a placed line. It matters when the base is 0: a new price
    // then gives a discount of 0.0 on a placed line and an empty one on a cart line.
    Rules rules;
    bool isPercent;
    DiscountField typedInto;
    // The typed text must stay as entered even when it is out of range: 20.00 off a base of 10.00
    // remains in its field, while the new price stops at 0.
    QString typed;
    // A new price of 8.50 on a base of 1000 leaves 150, shown as 15.0 in percent or 1.5 as an
    // amount. A new price above the base gives an empty discount, not a negative one.
    QString newPrice, discount;
  } cases[] = {
      {"15 % of 10.00", {1000}, true, DiscountField::discount, u"15"_s, u"8.50"_s, u"15"_s},
      {"amount above the base",
       {1000},
       false,
       DiscountField::discount,
       u"20.00"_s,
       u"0"_s,
       u"20.00"_s},
      {"discount emptied", {1000}, true, DiscountField::discount, u""_s, u""_s, u""_s},
      {"new price 8.50 as percent",
       {1000},
       true,
       DiscountField::newPrice,
       u"8.50"_s,
       u"8.50"_s,
       u"15.0"_s},
      {"new price 8.50 as amount",
       {1000},
       false,
       DiscountField::newPrice,
       u"8.50"_s,
       u"8.50"_s,
       u"1.5"_s},
      {"new price above the base",
       {1000},
       true,
       DiscountField::newPrice,
       u"12.00"_s,
       u"12.00"_s,
       u""_s},
      {"dong amount from new price",
       {2000000, Currency::vnd},
       false,
       DiscountField::newPrice,
       u"15.500"_s,
       u"15.500"_s,
       u"4.500"_s},
      {"placed line with base 0",
       {0, Currency::usd, true},
       true,
       DiscountField::newPrice,
       u"5.00"_s,
       u"5.00"_s,
       u"0.0"_s},
      {"cart line with base 0",
       {0, Currency::usd, false},
       true,
       DiscountField::newPrice,
       u"0"_s,
       u"0"_s,
       u""_s},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DiscountPriceFields fields(c.rules);
    // The type is chosen before any text goes in, because changing it clears both fields.
    fields.changeType(c.isPercent);
    // Start from a value so that an emptied field is a change.
    fields.setFocus(c.typedInto);
    auto& typed = c.typedInto == DiscountField::discount ? fields.discount() : fields.newPrice();
    typed.setText(u"1"_s);
    // The 1 typed before has already filled the other field, so the expected values can only come
    // from this second change. With an empty text, the other field has to be emptied as well.
    typed.setText(c.typed);
    EXPECT_EQ(fields.newPrice().text(), c.newPrice);
    EXPECT_EQ(fields.discount().text(), c.discount);
  }
}

TEST(DiscountPriceFieldsTest, TogglingClearsBothFieldsEvenOnTheSelectedSide) {
  // The fields start in percent: 15 gives 8.50 below, whereas 15 units would exceed the base and
  // give 0.
  DiscountPriceFields fields({1000});
  fields.setFocus(DiscountField::discount);
  fields.discount().setText(u"15"_s);
  ASSERT_EQ(fields.newPrice().text(), u"8.50"_s);
  // Percent is already selected, so this checks that the fields are cleared even when the type
  // stays the same.
  fields.changeType(true);
  EXPECT_EQ(fields.discount().text(), QString());
  EXPECT_EQ(fields.newPrice().text(), QString());
  EXPECT_TRUE(fields.focus().discountTarget) << "the field keeps the keypad";
  EXPECT_EQ(fields.focus().keyType(fields.isPercent()), KeyboardLFnType::dot);
  EXPECT_FALSE(fields.focus().isCurrencyEntry(fields.isPercent()));
}

TEST(DiscountFocusTest, FlagsFollowTheFocusedField) {
  struct Case {
    const char* name;
    // The fields in the order they take focus. An empty entry means that focus went away without
    // reaching another field.
    std::vector<std::optional<DiscountField>> focusOrder;
    bool isPercent;
    Currency currency;
    // The decimal key depends on what is being typed: a dong amount has none and a dong percent
    // does. The new price is money even while the sheet is in percent, so in dong it has none
    // either.
    bool target, reason, quantity, decimalKey, keypad;
    // With reason and then quantity focused, both flags are on and the reason is still the one
    // expected to be highlighted.
    DiscountField highlighted;
  } cases[] = {
      {"start", {}, true, Currency::usd, false, false, false, true, true, DiscountField::newPrice},
      {"discount in dong percent",
       {DiscountField::discount},
       true,
       Currency::vnd,
       true,
       false,
       false,
       true,
       true,
       DiscountField::discount},
      {"discount in dong amount",
       {DiscountField::discount},
       false,
       Currency::vnd,
       true,
       false,
       false,
       false,
       true,
       DiscountField::discount},
      {"new price in dong",
       {DiscountField::discount, DiscountField::newPrice},
       true,
       Currency::vnd,
       false,
       false,
       false,
       false,
       true,
       DiscountField::newPrice},
      // Reason then quantity: both stay on and the keypad stays hidden.
      {"reason then quantity",
       {DiscountField::reason, DiscountField::quantity},
       false,
       Currency::usd,
       false,
       true,
       true,
       true,
       false,
       DiscountField::reason},
      {"focus lost keeps the flags",
       {DiscountField::reason, std::nullopt},
       false,
       Currency::usd,
       false,
       true,
       false,
       true,
       false,
       DiscountField::reason},
      {"back to the keypad",
       {DiscountField::reason, DiscountField::quantity, DiscountField::discount},
       false,
       Currency::usd,
       true,
       false,
       false,
       true,
       true,
       DiscountField::discount},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DiscountFocus focus;
    // One update without a field comes first, and for the start row it is the only one. That row
    // expects the new price to be highlighted and the keypad shown.
    focus.update(std::nullopt, c.isPercent, c.currency);
    // The updates build on each other: losing focus keeps the earlier flags, while moving to the
    // discount field clears reason and quantity and brings the keypad back.
    for (auto field : c.focusOrder) focus.update(field, c.isPercent, c.currency);
    EXPECT_EQ(focus.discountTarget, c.target);
    EXPECT_EQ(focus.reasonFocused, c.reason);
    EXPECT_EQ(focus.quantityFocused, c.quantity);
    EXPECT_EQ(focus.decimalKey, c.decimalKey);
    EXPECT_EQ(focus.showsKeypad(), c.keypad);
    EXPECT_TRUE(focus.highlights(c.highlighted));
  }
}

TEST(DiscountRulesTest, RefusesValuesThatCouldGoBelowZero) {
  struct Case {
    // In percent or currency units, whereas base is in hundredths. So 10.00 equals a base of 1000
    // and is allowed, and 10.01 is one cent too much.
    double typed;
    bool isPercent;
    // Limits amounts only. A percent is held to above 0 and at most 100 whatever the base, and an
    // amount without a base has no upper limit.
    std::optional<double> base;
    bool allowed;
  } cases[] = {
      {100, true, std::nullopt, true},
      {100.5, true, std::nullopt, false},
      {0, true, std::nullopt, false},
      {-5, true, std::nullopt, false},
      {10.00, false, 1000, true},
      {10.01, false, 1000, false},
      {0, false, 1000, false},
      {5000, false, std::nullopt, true},
      {100, true, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.typed << (c.isPercent ? " %" : " units"));
    EXPECT_EQ(isDiscountAllowed(c.typed, c.isPercent, c.base), c.allowed);
  }
}

TEST(DiscountRulesTest, QuantityLiesWithinTheLine) {
  EXPECT_EQ(maxDiscountQty(std::nullopt), 1);
  // The maximum never drops below 1, even for a missing or zero quantity, and 12000 is cut to
  // 9999.
  EXPECT_EQ(maxDiscountQty(0), 1);
  EXPECT_EQ(maxDiscountQty(12), 12);
  EXPECT_EQ(maxDiscountQty(12000), 9999);
  struct Case {
    QString text;
    // Empty means refused. With a maximum of 12, both ends of the range 1 to 12 are accepted and
    // 13 is not.
    std::optional<std::int64_t> qty;
  } cases[] = {{u""_s, std::nullopt}, {u"0"_s, std::nullopt},  {u"1"_s, 1},
               {u"12"_s, 12},         {u"13"_s, std::nullopt}, {u"x"_s, std::nullopt}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    EXPECT_EQ(validateDiscountQty(c.text, 12), c.qty);
  }
  EXPECT_EQ(quantityRangeText(12), u"Quantity 1 - 12"_s);
}

TEST(DiscountRulesTest, ProductLineConfirm) {
  using Kind = ItemPriceDecision::Kind;
  struct Case {
    const char* name;
    bool isPercent;
    DiscountField typedInto;
    QString typed;
    // The price now in force, in cents. A new price of 9.00 equals 900 and counts as unchanged,
    // while a missing value matches nothing, so the same entry is sent.
    std::optional<double> current;
    Kind kind;
    // The discount in cents, not the new price: 15 % of 1000 gives 150, and a new price of 9.00
    // gives 100. A new price equal to the base would be a discount of 0, which is refused.
    double value;
  } cases[] = {
      {"15 % of 10.00 sends 150", true, DiscountField::discount, u"15"_s, 1000, Kind::send, 150},
      {"new price 9.00", true, DiscountField::newPrice, u"9.00"_s, 1000, Kind::send, 100},
      {"both empty", true, DiscountField::discount, u""_s, 1000, Kind::removeManual, 0},
      {"unchanged manual price", true, DiscountField::newPrice, u"9.00"_s, 900, Kind::unchanged, 0},
      {"no selected size never matches", true, DiscountField::newPrice, u"9.00"_s, std::nullopt,
       Kind::send, 100},
      {"new price equal to the base", true, DiscountField::newPrice, u"10.00"_s, 900, Kind::refused,
       0},
      {"amount above the base", false, DiscountField::discount, u"12.00"_s, 1000, Kind::refused, 0},
      {"percent above 100", true, DiscountField::discount, u"100.5"_s, 1000, Kind::refused, 0},
      {"the whole base", true, DiscountField::discount, u"100"_s, 1000, Kind::send, 1000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DiscountPriceFields fields({1000, Currency::usd, false});
    fields.changeType(c.isPercent);
    fields.setFocus(c.typedInto);
    (c.typedInto == DiscountField::discount ? fields.discount() : fields.newPrice())
        .setText(c.typed);
    // The spaces around the reason are there to show that it is trimmed before it is sent.
    const auto decision = decideItemPrice(fields, u"  Regular  "_s, c.current);
    EXPECT_EQ(decision.kind, c.kind);
    // The request is compared only for a row that sends one. Its action is fixed_amount even when
    // a percent was typed.
    if (c.kind != Kind::send) continue;
    EXPECT_EQ(dump(decision.request.toJson()),
              R"({"value":)" + std::to_string(static_cast<int>(c.value)) +
                  R"(.0,"discountAction":"fixed_amount","reason":"Regular"})");
  }
  DiscountPriceFields fields({1000});
  fields.setFocus(DiscountField::newPrice);
  fields.newPrice().setText(u"9.00"_s);
  // A reason of spaces alone is trimmed to nothing and then left out of the request, not sent as
  // an empty string.
  EXPECT_FALSE((decideItemPrice(fields, u"   "_s, std::nullopt).request.reason).has_value());
}

TEST(DiscountRulesTest, OrderDiscountRequests) {
  // The clock counts microseconds and the generated name uses milliseconds, so the last three
  // digits drop out and the name ends in 1765800000123.
  FixedClock clock(1'765'800'000'123'000);
  const DiscountSheetContext context{u"shop-1"_s, Currency::usd, &clock};
  struct Case {
    const char* name;
    QString text;
    bool isPercent;
    // In cents: 12.50 becomes 1250, which is one more than 1249 and is refused.
    std::optional<double> base;
    std::optional<std::string> json;  // none: refused
  } cases[] = {
      {"12.50 amount", u"12.50"_s, false, std::nullopt,
       R"({"name":"Manual_Discount_1765800000123","shopId":"shop-1","value":1250.0,)"
       R"("reason":" Late ","discountAction":"fixed_amount","approvedById":"m1"})"},
      {"12.5 percent", u"12.5"_s, true, 1000,
       R"({"name":"Manual_Discount_1765800000123","shopId":"shop-1","value":12.5,)"
       R"("reason":" Late ","discountAction":"fixed_percent","approvedById":"m1"})"},
      {"100 percent", u"100"_s, true, std::nullopt,
       R"({"name":"Manual_Discount_1765800000123","shopId":"shop-1","value":100.0,)"
       R"("reason":" Late ","discountAction":"fixed_percent","approvedById":"m1"})"},
      {"100.5 percent", u"100.5"_s, true, std::nullopt, std::nullopt},
      {"zero", u"0"_s, true, std::nullopt, std::nullopt},
      {"amount above the order", u"12.50"_s, false, 1249, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto request =
        decideOrderDiscount(c.text, c.isPercent, u" Late "_s, u"m1"_s, c.base, context);
    // Both sides must agree on whether there is a request before either is dereferenced.
    ASSERT_EQ(request.has_value(), c.json.has_value());
    if (request) {
      EXPECT_EQ(dump(request->toJson()), *c.json);
    }
  }
}

TEST(DiscountRulesTest, PaymentDiscountConfirm) {
  using Kind = PaymentDiscountDecision::Kind;
  FixedClock clock(1'765'800'000'000'000);
  const DiscountSheetContext context{u"shop-1"_s, Currency::usd, &clock};
  Discount current;
  // An update carries this id and sends neither a name nor a shop id, unlike a new discount.
  current.id = u"d-7"_s;
  current.discountType = DiscountType::cart;
  struct Case {
    const char* name;
    QString text;
    bool isPercent;
    // Decides between update and create for a valid value. Empty or zero text takes an existing
    // discount off, rather than being refused as a zero order discount is.
    bool hasCurrent;
    Kind kind;
    std::string json;
  } cases[] = {
      {"empty takes it off", u""_s, false, true, Kind::remove, ""},
      {"zero takes it off", u"0"_s, true, true, Kind::remove, ""},
      {"15 % creates", u"15"_s, true, false, Kind::create,
       R"({"name":"Manual_Discount_1765800000000","shopId":"shop-1","value":15.0,)"
       R"("reason":"","discountAction":"fixed_percent","approvedById":null})"},
      {"12.50 changes the current one", u"12.50"_s, false, true, Kind::update,
       R"({"id":"d-7","value":1250.0,"reason":"","discountAction":"fixed_amount",)"
       R"("approvedById":null})"},
      {"100.5 %", u"100.5"_s, true, false, Kind::refused, ""},
      {"above the order total", u"50.00"_s, false, false, Kind::refused, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The order total here is 4000 cents, so 50.00 is refused. No approver is given, and the
    // requests show that as a null approvedById.
    const auto decision = decidePaymentDiscount(
        c.text, c.isPercent, QString(), c.hasCurrent ? std::optional(current) : std::nullopt,
        std::nullopt, 4000, context);
    EXPECT_EQ(decision.kind, c.kind);
    if (c.kind == Kind::create) {
      EXPECT_EQ(dump(decision.create.toJson()), c.json);
    }
    if (c.kind == Kind::update) {
      EXPECT_EQ(dump(decision.update.toJson()), c.json);
    }
  }
}

TEST(DiscountRulesTest, PaymentSheetPrefillsOnlyManualDiscounts) {
  struct Case {
    const char* name;
    DiscountType type;
    DiscountAction action;
    double value;
    Currency currency;
    // The shop discount row stores a fixed amount but still expects percent, because a discount
    // that is not a kiosk one leaves the sheet at its blank state.
    bool isPercent;
    // Amounts are formatted for the currency, so 2000 cents gives 20.00 and 2000000 in dong gives
    // 20.000. A percent is not scaled, so 10 stays 10.
    QString text, reason;
  } cases[] = {
      {"kiosk amount of 2000 cents", DiscountType::kiosk, DiscountAction::fixed_amount, 2000,
       Currency::usd, false, u"20.00"_s, u"Regular"_s},
      {"kiosk dong amount", DiscountType::kiosk, DiscountAction::fixed_amount, 2000000,
       Currency::vnd, false, u"20.000"_s, u"Regular"_s},
      {"kiosk percent", DiscountType::kiosk, DiscountAction::fixed_percent, 10, Currency::usd, true,
       u"10"_s, u"Regular"_s},
      {"shop discount", DiscountType::cart, DiscountAction::fixed_amount, 2000, Currency::usd, true,
       u""_s, u""_s},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Discount d;
    d.discountType = c.type;
    d.discountAction = c.action;
    d.discountActionSetting = DiscountActionSetting{.discountValue = c.value};
    d.description = u"Regular"_s;
    const auto fill = paymentDiscountPrefill(d, c.currency);
    EXPECT_EQ(fill.isPercent, c.isPercent);
    EXPECT_EQ(fill.value, c.text);
    EXPECT_EQ(fill.reason, c.reason);
  }
}

}  // namespace
}  // namespace zelmora
