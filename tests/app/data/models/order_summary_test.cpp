#include <gtest/gtest.h>

#include "app/data/models/order_summary.h"

namespace zelmora {
namespace {

// Where prices include tax the rows carry it as the lines do, and the fee or the discount takes
// what rounding left; where they exclude it the record's net figures stand. The rows shown add
// up to the total either way.
TEST(OrderSummaryRows, LaysTheFiguresOutAsTheLinesAreShownAndAddsUp) {
  struct Case {
    const char* name;
    OrderFiguresIn in;
    OrderSummaryRows rows;
  };
  const double net = 11700000 / 1.08;  // three 39,000 dong lines, 8 % in the price
  for (const Case& c : {
           Case{"tax on the prices",
                {.lines = 1935,
                .subTotal = 1935,
                .tax = 167,
                .extraFee = 25,
                .discount = 100,
                .total = 2027},
                {.subTotal = 1935, .extraFee = 25, .discount = 100, .tax = 167, .total = 2027}},
           Case{"a 20,000 dong coupon in the prices",
                {.lines = 11700000,
                .subTotal = net,
                .tax = 718500,
                .discount = 1851852,
                .total = 9700000,
                .pricesIncludeTax = true,
                .currency = Currency::vnd},
                {.subTotal = 11700000,
                .discount = 2000000,
                .tax = 718500,
                .total = 9700000,
                .taxIncluded = true}},
           Case{"a fee and a discount in the prices",
                {.lines = 11700000,
                .subTotal = net,
                .tax = 740700,
                .extraFee = 277800,
                .discount = 1851852,
                .total = 10000000,
                .pricesIncludeTax = true,
                .currency = Currency::vnd},
                {.subTotal = 11700000,
                .extraFee = 300000,
                .discount = 2000000,
                .tax = 740700,
                .total = 10000000,
                .taxIncluded = true}},
           Case{"a plain order in the prices",
                {.lines = 3700000,
                .subTotal = 3700000 / 1.08,
                .tax = 274100,
                .total = 3700000,
                .pricesIncludeTax = true,
                .currency = Currency::vnd},
                {.subTotal = 3700000, .tax = 274100, .total = 3700000, .taxIncluded = true}},
       }) {
    SCOPED_TRACE(c.name);
    const OrderSummaryRows rows = OrderSummaryRows::of(c.in);
    EXPECT_EQ(rows, c.rows) << rows.subTotal << " " << rows.extraFee << " " << rows.discount;
    EXPECT_EQ(rows.subTotal + rows.extraFee - rows.discount + (rows.taxIncluded ? 0 : rows.tax),
              rows.total);
  }
}

// A placed line as shown: price and toppings times what is left of it, with its tax put back
// where prices include it; a voided line counts nothing.
TEST(OrderSummaryRows, ShownLinesPutTheTaxBackOnTheUnitsLeft) {
  OrderItem coffee;
  coffee.qty = 2;
  coffee.deleteQty = 1;
  coffee.price = 2314815;  // net of 8 %
  coffee.taxAmount = 370370;
  OrderLinkProduct cheese;
  cheese.price = 1000000;
  cheese.qty = 1;
  coffee.linkedProductGroups = std::vector<OrderLinkedProductGroup>{{.linkedProducts = {cheese}}};
  OrderItem voided = coffee;
  voided.deletedAt = DateTime();
  EXPECT_DOUBLE_EQ(shownLinesAmount({coffee, voided}, false), 2314815 + 1000000);
  EXPECT_DOUBLE_EQ(shownLinesAmount({coffee, voided}, true), 2314815 + 1000000 + 185185);
}

}  // namespace
}  // namespace zelmora
