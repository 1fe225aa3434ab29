/*
 * Checks the total shown for one order line while it is edited, over a table of cases run once in
 * dollars and once in dong. Two builders make the lines and a third makes the pricing settings.
 * Expected figures are worked out per unit, then multiplied by the quantity. A line is rebuilt at
 * the currency's scale for each case, so one expected number serves both currencies.
 */
#include <gtest/gtest.h>

#include "app/common/utils/money_utils.h"
#include "app/presentation/common/order/order_state.h"
#include "tests/app/common/utils/fake_utils_context.h"
#include "tests/app/presentation/common/order/order_fakes.h"

namespace zelmora::order_test {
namespace {

// A line of `price` with one topping group worth `groups` (two toppings), amounts scaled
// for the currency (dong amounts are larger).
OrderItem toppedLine(double scale, std::optional<double> taxPercent) {
  // The line's own qty of 2 is not the multiplier: the quantity goes to editOrderItemDisplayTotal
  // separately, which is why the one-unit case expects 1200 although the line holds two.
  OrderItem line = orderLine("l1", "tea", 2, 1000 * scale);
  line.taxPercent = taxPercent;
  OrderLinkProduct topping;
  topping.id = qs("lp1");
  topping.price = 100 * scale;
  topping.qty = 2;
  OrderLinkedProductGroup group;
  group.linkedProducts = {topping};
  line.linkedProductGroups = std::vector{group};
  return line;
}

// A combo of `price` whose two components carry the server's tax (60 and 40).
OrderItem comboLine(double scale) {
  OrderItem line = orderLine("l2", "combo", 2, 1000 * scale);
  line.productType = ProductType::bundle;
  line.taxPercent = 10;
  OrderLinkedProductGroup group;
  for (double tax : {60.0, 40.0}) {
    OrderLinkProduct part;
    part.qty = 1;
    // With a price of zero the components add nothing to the 1000, so they only contribute their
    // tax.
    part.price = 0;
    part.metaData = LinkedProductMetadata{.taxAmount = tax * scale};
    group.linkedProducts.push_back(part);
  }
  line.linkedProductGroups = std::vector{group};
  return line;
}

// Writes the tax setting to both the price and the order session so that the two agree. An empty
// shopTax leaves no rate to fall back on when the line has none.
OrderPricing pricing(bool pricesIncludeTax, std::optional<double> shopTax) {
  OrderPricing p;
  p.price.isPriceIncludedTax = pricesIncludeTax;
  p.price.shopTax = shopTax;
  p.order.priceIncludedTaxPreference = pricesIncludeTax;
  return p;
}

TEST(EditOrderItemDisplayTotal, TheThreeBranchesInDollarsAndDong) {
  struct Case {
    const char* what;
    std::function<OrderItem(double)> line;
    std::int64_t quantity;
    bool pricesIncludeTax;
    std::optional<double> shopTax;
    double cents;  // in dollar amounts; dong amounts are 1000 times as large
  };
  // A quantity of zero or below must give 0, not a negative total. Where line and shop rates
  // differ, the line's 10 wins over the shop's 5.
  const std::vector<Case> cases = {
      {"no unit", [](double s) { return toppedLine(s, 10); }, 0, true, 10, 0},
      {"a negative quantity", [](double s) { return toppedLine(s, 10); }, -1, true, 10, 0},
      // (1000 + 200 + 100 tax + 20 group tax) x 2
      {"tax included, the line's rate", [](double s) { return toppedLine(s, 10); }, 2, true, 5,
       2640},
      {"tax included, the shop's rate", [](double s) { return toppedLine(s, std::nullopt); }, 2,
       true, 10, 2640},
      {"tax included, no rate at all", [](double s) { return toppedLine(s, std::nullopt); }, 2,
       true, std::nullopt, 2400},
      // (1000 + 0 + 60 + 40) x 2: a combo's tax comes from its components.
      {"tax included, a combo", comboLine, 2, true, 10, 2200},
      // The unit price and its groups only.
      {"tax excluded", [](double s) { return toppedLine(s, 10); }, 2, false, 10, 2400},
      {"tax excluded, one unit", [](double s) { return toppedLine(s, 10); }, 1, false, 10, 1200},
  };
  FakeUtilsContext utils;
  for (const auto& [currency, scale] : {std::pair{Currency::usd, 1.0}, {Currency::vnd, 1000.0}}) {
    utils.currency_ = currency;
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message()
                   << c.what << " " << (currency == Currency::vnd ? "VND" : "USD"));
      const double total = editOrderItemDisplayTotal(c.line(scale), c.quantity,
                                                     pricing(c.pricesIncludeTax, c.shopTax));
      EXPECT_DOUBLE_EQ(total, c.cents * scale);
    }
    // No shop rate is given, so the 10 percent can only come from the line.
    const double main =
        editOrderItemDisplayTotal(toppedLine(scale, 10), 2, pricing(true, std::nullopt));
    // Amounts count hundredths in both currencies: 2640 reads $26.40 and 2640000 reads 26.400
    // dong. The dong sign follows a no-break space, so a plain space would not match.
    EXPECT_EQ(formatCurrency(main),
              currency == Currency::usd ? qs("$26.40") : QString::fromUtf8("26.400\u00A0đ"));
  }
}

}  // namespace
}  // namespace zelmora::order_test
