/*
 * Checks what a cart charges and what it carries along: subtotal, fees, discount, tax and amount
 * due, then which fees apply, the order context, copies and JSON. The helpers build lines, fees
 * and carts with fixed amounts, and a PriceSession supplies the clock, the currency and whether
 * prices include tax. CartExt gives the single steps and CartTotals::of combines them, so the
 * table test checks both on the same cart. Amounts are in hundredths of the currency unit and are
 * held as doubles, which makes the place where rounding happens part of the rules.
 */
#include <gtest/gtest.h>

#include "app/common/json/json_codec.h"
#include "app/data/models/cart.h"
#include "tests/app/data/models/model_test_support.h"
#include "tests/support/fixed_clock.h"

namespace zelmora {
namespace {

using test::qs;

// A line priced by the cart as it was added: unit total and unit tax as stored.
Product pricedLine(double unitTotal, double unitTax, std::int64_t quantity = 1,
                   const char* id = "p1") {
  Product p;
  p.id = qs(id);
  // Price and total price are equal, so the line carries no discount of its own. Both are for one
  // unit; quantity is kept apart and multiplied in by the cart.
  p.price = unitTotal;
  p.totalPrice = unitTotal;
  p.taxAmount = unitTax;
  p.quantity = quantity;
  return p;
}

ExtraFee percentFee(const char* id, double percent) {
  ExtraFee fee;
  fee.id = qs(id);
  fee.isPercent = true;
  fee.percent = percent;
  // Required for both ways of ordering, so the fee applies whatever the cart's type is and without
  // being selected.
  fee.dineInApplyType = qs("REQUIRED");
  fee.takeAwayApplyType = qs("REQUIRED");
  return fee;
}

// The amount is a flat sum for the order, not per line or per item. The apply type can be changed
// to test optional and default fees.
ExtraFee fixedFee(const char* id, double cents, const char* applyType = "REQUIRED") {
  ExtraFee fee;
  fee.id = qs(id);
  fee.cents = cents;
  fee.dineInApplyType = qs(applyType);
  fee.takeAwayApplyType = qs(applyType);
  return fee;
}

Cart cartOf(std::vector<Product> lines, double discount = 0) {
  Cart cart;
  cart.items = makeSharedItems(std::move(lines));
  cart.discountAmount = discount;
  return cart;
}

// One row of the money table: the cart's inputs first, then the expected result of every step.
// Rows are filled by position, so a new field must be added to all of them at the same place.
struct MoneyCase {
  // Becomes part of the test's name, so it must be unique in the table and made of letters and
  // digits.
  const char* name;
  bool pricesIncludeTax;
  std::vector<Product> lines;
  double discount;
  std::vector<ExtraFee> fees;
  // feeGross is the fee as charged and extraFee the fee as shown. They differ when prices include
  // tax: 4400 gross less 400 tax shows as 4000. cartTax covers the lines after the discount, and
  // totalTax adds feeTax to it.
  double subTotal, percentBase, feeGross, feeTax, extraFee, discountTax, cartTax, totalTax, total;
};

class CartMoneyTest : public ::testing::TestWithParam<MoneyCase> {};

TEST_P(CartMoneyTest, FollowsTheRulesStepByStep) {
  const MoneyCase& c = GetParam();
  FixedClock clock;
  PriceSession session;
  // The session keeps a pointer, so the clock is declared first and outlives it.
  session.clock = &clock;
  session.isPriceIncludedTax = c.pricesIncludeTax;
  const Cart cart = cartOf(c.lines, c.discount);

  // Without tax: 60000 + 2 x 20000 = 100000. With tax included, the tax is taken out of the line
  // total first: 110000 - 10000 = 100000. The order discount is not yet subtracted.
  EXPECT_DOUBLE_EQ(CartExt::subTotal(cart, session), c.subTotal);
  // The base for percentage fees is what is left after the discount, in the shop's own price mode:
  // 100000 - 20000 = 80000 without tax, or 88000 with the remaining tax of 8000 included. It stops
  // at 0 when the discount exceeds the subtotal.
  EXPECT_DOUBLE_EQ(CartExt::extraFeePercentBase(cart, session), c.percentBase);
  EXPECT_DOUBLE_EQ(CartExt::extraFeeGross(cart, c.fees, session), c.feeGross);
  // Fees are taxed at the lines' average rate. With a tax of 10000 on 100000, a fee of 4000 bears
  // 400; if prices include tax, 4400 already contains the same 400.
  EXPECT_DOUBLE_EQ(CartExt::extraFeeTaxAmount(cart, c.fees, session), c.feeTax);
  // The discount takes its share of tax with it: 20000 at 10 % gives 2000. This share is not
  // capped, so a discount of 150000 gives 15000 although the lines bear only 10000.
  EXPECT_DOUBLE_EQ(CartExt::discountTax(cart, session), c.discountTax);
  // Line tax less the discount's share, 10000 - 2000 = 8000, and not below 0. It is rounded to
  // whole cents, as in 3 x 20.5 = 61.5, which becomes 62.
  EXPECT_DOUBLE_EQ(CartExt::totalTaxAmount(cart, session), c.cartTax);
  const CartTotals totals = CartTotals::of(cart, c.fees, session);
  EXPECT_DOUBLE_EQ(totals.subTotal, c.subTotal);
  EXPECT_DOUBLE_EQ(totals.extraFee, c.extraFee);
  EXPECT_DOUBLE_EQ(totals.extraFeeTaxAmount, c.feeTax);
  // Not the same figure as CartExt::totalTaxAmount, which leaves the fees out: 8000 for the lines
  // plus 400 for the fee makes 8400.
  EXPECT_DOUBLE_EQ(totals.totalTaxAmount, c.totalTax);
  // Subtotal less discount, plus net fee, plus all tax: 100000 - 20000 + 4000 + 8400 = 92400. The
  // sum is rounded and held at 0 or above, so in DiscountAboveSubtotal the fee of 500 and its tax
  // are swallowed by the discount.
  EXPECT_DOUBLE_EQ(totals.totalAmount, c.total);
}

// The numbers after the fees follow the order of MoneyCase's last fields, from subTotal to total.
// The first two rows describe the same sale in both price modes and must end at the same 92400.
// EmptyCartWithFees shows that even a required fixed fee needs at least one line.
INSTANTIATE_TEST_SUITE_P(
    Cases, CartMoneyTest,
    ::testing::Values(
        // The two worked examples: one 5 % fee, an order discount of 20000.
        MoneyCase{"PricesWithoutTax",
                  false,
                  {pricedLine(60000, 6000), pricedLine(20000, 2000, 2, "p2")},
                  20000,
                  {percentFee("f", 5)},
                  100000,
                  80000,
                  4000,
                  400,
                  4000,
                  2000,
                  8000,
                  8400,
                  92400},
        MoneyCase{"PricesWithTax",
                  true,
                  {pricedLine(110000, 10000)},
                  20000,
                  {percentFee("f", 5)},
                  100000,
                  88000,
                  4400,
                  400,
                  4000,
                  2000,
                  8000,
                  8400,
                  92400},
        // 29,000 dong including 8 %: the tax in it is 2,148.148 dong, shown as 2,148.15, and the
        // amount due stays the price, in whole cents.
        MoneyCase{"IncludedTaxLeavesThePriceDue",
                  true,
                  {pricedLine(2900000, 2900000.0 * 8 / 108)},
                  0,
                  {},
                  2900000 - 2900000.0 * 8 / 108,
                  2900000,
                  0,
                  0,
                  0,
                  0,
                  214815,
                  214815,
                  2900000},
        // Percentage fees round one by one, ties away from zero: 27.5 + 27.5 -> 28 + 28.
        MoneyCase{"TwoHalfPercentFees",
                  false,
                  {pricedLine(1100, 0)},
                  0,
                  {percentFee("a", 2.5), percentFee("b", 2.5)},
                  1100,
                  1100,
                  56,
                  0,
                  56,
                  0,
                  0,
                  0,
                  1156},
        MoneyCase{"OneFivePercentFee",
                  false,
                  {pricedLine(1100, 0)},
                  0,
                  {percentFee("a", 5)},
                  1100,
                  1100,
                  55,
                  0,
                  55,
                  0,
                  0,
                  0,
                  1155},
        // Tax at exactly half a cent rounds up, not to even: 2.5 -> 3.
        MoneyCase{"TaxTieAtHalfCent",
                  false,
                  {pricedLine(100, 2.5)},
                  0,
                  {},
                  100,
                  100,
                  0,
                  0,
                  0,
                  0,
                  3,
                  3,
                  103},
        MoneyCase{"TaxBelowHalfCent",
                  false,
                  {pricedLine(1000, 0.45)},
                  0,
                  {},
                  1000,
                  1000,
                  0,
                  0,
                  0,
                  0,
                  0,
                  0,
                  1000},
        // Subtotals keep their decimals, the amount due is in whole cents; quantities multiply
        // unit total and unit tax.
        MoneyCase{"QuantityAndDecimals",
                  false,
                  {pricedLine(250.25, 20.5, 3)},
                  0,
                  {},
                  750.75,
                  750.75,
                  0,
                  0,
                  0,
                  0,
                  62,
                  62,
                  813},
        // A 100 % discount: percentage fees vanish, a fixed fee and its tax still count.
        MoneyCase{"FullDiscount",
                  false,
                  {pricedLine(100000, 10000)},
                  100000,
                  {fixedFee("fixed", 500), percentFee("p", 5)},
                  100000,
                  0,
                  500,
                  50,
                  500,
                  10000,
                  0,
                  50,
                  550},
        // A discount above the subtotal makes neither the tax nor the total negative.
        MoneyCase{"DiscountAboveSubtotal",
                  false,
                  {pricedLine(100000, 10000)},
                  150000,
                  {fixedFee("fixed", 500)},
                  100000,
                  0,
                  500,
                  50,
                  500,
                  15000,
                  0,
                  50,
                  0},
        // With prices including tax a fee shows net of its tax, which goes to the tax.
        MoneyCase{"FixedFeeWithTaxIncluded",
                  true,
                  {pricedLine(110000, 10000)},
                  0,
                  {fixedFee("fixed", 4400)},
                  100000,
                  110000,
                  4400,
                  400,
                  4000,
                  0,
                  10000,
                  10400,
                  114400},
        // No lines: nothing is charged whatever the discount and the fees.
        MoneyCase{"EmptyCartWithFees",
                  false,
                  {},
                  5000,
                  {fixedFee("fixed", 500), percentFee("p", 10)},
                  0,
                  0,
                  0,
                  0,
                  0,
                  0,
                  0,
                  0,
                  0}),
    [](const auto& info) { return std::string(info.param.name); });

// Two 25,050 dong lines with 8 % in the price and a 2.5 % fee, in a shop that pays in dollars
// and in one that pays in dong: the same rules round fee, tax and total to a cent of a dollar,
// and to a whole dong, so that no dong order is due in hundredths of a dong.
TEST(CartMoney, RoundsToTheUnitOfTheShopsCurrency) {
  // Expected values are in hundredths for both currencies. Dollars round to 1 and dong to 100, so
  // a dong result must end in two zeros.
  struct Case {
    Currency currency;
    double discount;
    double feeGross, feeTax, tax, total;
  };
  const double gross = 2505000;
  // 2505000 / 108 x 8 is about 185555.56 per unit. It is left unrounded here, because rounding
  // belongs to the cart's totals.
  const double lineTax = gross / 108 * 8;
  // Without discount the fee is 2.5 % of 5010000 = 125250, which dong rounds up to 125300. Its
  // tax, 125300 x 8 / 108 = 9281.48, becomes 9300, and with the line tax of 371100 that makes
  // 380400. The discount of 1851852 brings its tax of about 148148 along, leaving a base just
  // under 3010000. The fee is then just below 75250, so dong rounds it down to 75200.
  for (const Case& c : {Case{Currency::usd, 0, 125250, 9278, 380389, 5135250},
                        Case{Currency::vnd, 0, 125300, 9300, 380400, 5135300},
                        Case{Currency::usd, 1851852, 75250, 5574, 228537, 3085250},
                        Case{Currency::vnd, 1851852, 75200, 5600, 228600, 3085200}}) {
    SCOPED_TRACE(toJson(c.currency) + " discount " + std::to_string(c.discount));
    FixedClock clock;
    PriceSession session;
    session.clock = &clock;
    session.isPriceIncludedTax = true;
    session.currency = c.currency;
    const Cart cart = cartOf({pricedLine(gross, lineTax, 2)}, c.discount);
    const std::vector<ExtraFee> fees{percentFee("f", 2.5)};
    EXPECT_DOUBLE_EQ(CartExt::extraFeeGross(cart, fees, session), c.feeGross);
    const CartTotals totals = CartTotals::of(cart, fees, session);
    EXPECT_DOUBLE_EQ(totals.extraFeeTaxAmount, c.feeTax);
    // The fee's net is derived from two rounded figures, so net and tax add up to the gross
    // exactly.
    EXPECT_DOUBLE_EQ(totals.extraFee, c.feeGross - c.feeTax);
    EXPECT_DOUBLE_EQ(totals.totalTaxAmount, c.tax);
    EXPECT_DOUBLE_EQ(totals.totalAmount, c.total);
  }
}

TEST(CartMoney, LineDiscountsCountOnlySelectedDiscountsBelowTheListPrice) {
  FixedClock clock;
  PriceSession session;
  session.clock = &clock;
  Product discounted = pricedLine(40000, 0, 2);
  // The helper set price to 40000 as well; this puts the list price back, so that only the unit
  // total is reduced.
  discounted.price = 50000;
  discounted.priceWithoutDiscount = 50000;
  discounted.discount = DiscountModel{.id = qs("d1"), .price = 40000};
  Product plain = pricedLine(30000, 0, 1, "p2");
  plain.priceWithoutDiscount = 35000;  // no selected discount: not counted
  const Cart cart = cartOf({discounted, plain});
  // (50000 - 40000) x 2 = 20000. The second line would add 5000 if its higher list price alone
  // were enough.
  EXPECT_DOUBLE_EQ(CartExt::itemDiscountAmount(cart, session), 20000);
  // Shown only: the total is the lines' own totals.
  EXPECT_DOUBLE_EQ(CartTotals::of(cart, {}, session).totalAmount, 110000);
}

TEST(CartFees, WhetherAFeeAppliesFollowsItsStateAndTheCartsChoices) {
  FixedClock clock;
  PriceSession session;
  session.clock = &clock;
  const ExtraFee required = fixedFee("req", 100, "REQUIRED");
  const ExtraFee byDefault = fixedFee("def", 100, "DEFAULT_APPLIED");
  const ExtraFee optional = fixedFee("opt", 100, "OPTIONAL");
  // A default fee without an id cannot be named in the list of deselected ids. The expected lists
  // below leave it out in every case.
  ExtraFee defaultWithoutId = byDefault;
  defaultWithoutId.id.reset();

  struct Choice {
    const char* name;
    std::vector<ExtraFee> selected;
    std::vector<QString> deselected;
    std::vector<QString> applying;
  };
  // A required fee stays even when its id is deselected. A default fee applies until it is
  // deselected, and an optional one only once it is selected.
  const std::vector<Choice> choices = {
      {"nothing chosen", {}, {}, {qs("req"), qs("def")}},
      {"all switched off", {}, {qs("req"), qs("def"), qs("opt")}, {qs("req")}},
      {"optional switched on", {optional}, {}, {qs("req"), qs("def"), qs("opt")}},
  };
  for (const Choice& c : choices) {
    Cart cart = cartOf({pricedLine(1000, 0)});
    cart.extraFeesSelected = makeSharedList(c.selected);
    cart.extraFeeIdsDeselected = makeSharedList(c.deselected);
    std::vector<QString> ids;
    for (const ExtraFee& fee :
         cart.extraFeeApplies({required, byDefault, optional, defaultWithoutId}, session))
      ids.push_back(*fee.id);
    // Vectors compare in order, so the fees must also come back in the order in which they were
    // passed.
    EXPECT_EQ(ids, c.applying) << c.name;
  }
}

TEST(CartContext, ToGoCartsHaveNoGuestsNorTableEvenWhenOneIsHeld) {
  // A fixed, recognisable time, so the check below shows that the context takes its time from the
  // session's clock and not from the system.
  FixedClock clock(1'765'800'000'000'000);
  PriceSession session;
  session.clock = &clock;
  TableInfo table;
  table.id = qs("t1");
  table.tableGroupId = qs("g1");
  Cart cart = cartOf({pricedLine(1500, 0, 2)});
  cart.selectedTable = table;
  cart.numOfPeople = 4;

  const OrderContext dineIn = cart.getOrderContext(session);
  EXPECT_EQ(dineIn.channel, OrderChannel::dineIn);
  EXPECT_EQ(dineIn.guestCount, 4);
  EXPECT_EQ(dineIn.tableId, qs("t1"));
  EXPECT_EQ(dineIn.tableGroupId, qs("g1"));
  // The unit price times the quantity: 1500 x 2 = 3000.
  EXPECT_DOUBLE_EQ(dineIn.orderAmount, 3000);
  EXPECT_EQ(dineIn.time.microsecondsSinceEpoch(), clock.nowMicroseconds());

  // Only the type changes; the table and the four guests stay on the cart. Leaving them out is the
  // work of getOrderContext, so switching back to dine-in does not lose them.
  cart.type = CartType::toGo;
  const OrderContext toGo = cart.getOrderContext(session);
  EXPECT_EQ(toGo.channel, OrderChannel::takeAway);
  EXPECT_EQ(toGo.guestCount, std::nullopt);
  EXPECT_EQ(toGo.tableId, std::nullopt);
  EXPECT_EQ(toGo.tableGroupId, std::nullopt);
}

TEST(CartCopies, ClearTheErrorAndKeepWhatTheyDoNotReplace) {
  Customer customer;
  customer.id = qs("c1");
  TableInfo table;
  table.id = qs("t1");
  Cart cart = cartOf({pricedLine(1000, 0)}, 300);
  cart.customer = customer;
  cart.selectedTable = table;
  cart.ticketNumber = 7;
  // An error belongs to the state that caused it, so both kinds of copy must drop it without being
  // told to.
  cart.error = qs("ticket_number_is_duplicated");

  // Fields that are not named in the argument keep the cart's values, as the customer and the
  // discount show.
  const Cart noted = cart.copyWith({.note = qs("no ice")});
  EXPECT_EQ(noted.error, QString());
  EXPECT_EQ(noted.note, qs("no ice"));
  EXPECT_EQ(noted.customer, customer);
  EXPECT_EQ(noted.discountAmount, 300);
  EXPECT_EQ(noted.items, cart.items) << "a list that is not replaced keeps its identity";

  // Clearing a field needs a way to tell "set to nothing" from "not mentioned". An empty optional
  // passed here clears the table and the ticket number, while the customer, left out of the
  // argument, is kept.
  const Cart cleared = cart.copyWithNullable(
      {.selectedTable = std::optional<TableInfo>(), .ticketNumber = std::optional<std::int64_t>()});
  EXPECT_EQ(cleared.error, QString());
  EXPECT_EQ(cleared.selectedTable, std::nullopt);
  EXPECT_EQ(cleared.ticketNumber, std::nullopt);
  EXPECT_EQ(cleared.customer, customer);
}

TEST(CartJson, WritesTheSixteenFieldsWithTheTypeTexts) {
  Cart cart = Cart::empty(CartType::toGo);
  cart.ticketNumber = 12;
  const Json json = cart.toJson();
  // The keys are collected in the order in which they were written. Json has to keep insertion
  // order for this, as the expected list is not alphabetical.
  std::vector<std::string> keys;
  for (const auto& [key, value] : json.items()) keys.push_back(key);
  EXPECT_EQ(keys,
            (std::vector<std::string>{"items", "type", "selectedTable", "note", "extraFeesSelected",
                                      "extraFeeIdsDeselected", "numOfPeople", "discountsSelected",
                                      "discountAmount", "taxAmount", "ticketNumber", "customer",
                                      "error", "coupon", "isEdit", "seat"}));
  // The stored text is to_go, not the enumerator's name toGo. Changing either text would break
  // carts that were saved or sent before.
  EXPECT_EQ(json["type"], "to_go");
  EXPECT_EQ(json["ticketNumber"], 12);
  // Without an argument, empty() makes a dine-in cart.
  EXPECT_EQ(Cart::empty().toJson()["type"], "dine_in");
}

}  // namespace
}  // namespace zelmora
