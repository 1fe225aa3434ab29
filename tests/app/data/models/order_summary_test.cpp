#include <gtest/gtest.h>

#include "app/data/models/cart.h"
#include "app/data/models/extra_fee.h"
#include "app/data/models/order_summary.h"
#include "app/data/models/product_ext.h"

namespace zelmora {
namespace {

// Where prices include tax the rows carry it as the lines do, and the discount, else the
// subtotal, takes what rounding left; where they exclude it the record's net figures stand, the
// tax taking what rounding left. The fee shows as set. The rows shown add up to the total.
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
           Case{"a server's lines a dong short of its total, a fee and no discount",
                {.lines = 3700000,
                .subTotal = 3700000 / 1.08,
                .tax = 296300,
                .extraFee = 277800,
                .total = 4000100,
                .pricesIncludeTax = true,
                .currency = Currency::vnd},
                {.subTotal = 3700100,
                .extraFee = 300000,
                .tax = 296300,
                .total = 4000100,
                .taxIncluded = true}},
           Case{"half cents without tax in the prices",
                {.subTotal = 100.5, .tax = 8.5, .total = 109},
                {.subTotal = 101, .tax = 8, .total = 109}},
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

// The engine's figures as every summary shows them: the fees as set, the subtotal as the lines,
// the total as charged, and what rounding left on the tax (added) or the discount (where the
// tax is in the prices).
TEST(OrderSummaryRows, TheEnginesFiguresShowTheFeeAsSetAndMeetTheTotal) {
  struct Case {
    const char* name;
    PricedLines lines;
    double rate;
    bool included;
    Currency currency;
    bool coupon;  // 10 % off the net lines
    std::vector<ExtraFee> fees;
    OrderSummaryRows rows;
  };
  const double dongNet = 3500000 / 1.08;
  const double twoAmericanos = 8000000 / 1.08;
  const ExtraFee fixed{.id = QStringLiteral("fee"), .cents = 300000};
  const ExtraFee service{.id = QStringLiteral("service"), .percent = 5, .isPercent = true};
  for (const Case& c : {
           Case{"dollars, tax added",
                {.gross = 230, .net = 230, .tax = 230 * 0.08625, .any = true},
                8.625,
                false,
                Currency::usd,
                true,
                {ExtraFee{.id = QStringLiteral("fee"), .cents = 25}},
                {.subTotal = 230, .extraFee = 25, .discount = 23, .tax = 20, .total = 252}},
           // The net coupon 3,241 dong carries 259.28 of tax: 34,499 is charged, and the
           // discount, not the fee, shows the dong that rounding took.
           Case{"dong, tax in the prices",
                {.gross = 3500000, .net = dongNet, .tax = 3500000 - dongNet, .any = true},
                8,
                true,
                Currency::vnd,
                true,
                {fixed},
                {.subTotal = 3500000,
                .extraFee = 300000,
                .discount = 350100,
                .tax = 255500,
                .total = 3449900,
                .taxIncluded = true}},
           // Two 40,000 dong coffees with the 5 % service and the 3,000 towel: the fees' 519
           // dong of tax is rounded on its own, so the net fee at the lines' ratio is 6,999.48.
           Case{"dong, two fees in the prices and no discount",
                {.gross = 8000000,
                .net = twoAmericanos,
                .tax = 8000000 - twoAmericanos,
                .any = true},
                8,
                true,
                Currency::vnd,
                false,
                {service, fixed},
                {.subTotal = 8000000,
                .extraFee = 700000,
                .tax = 644500,
                .total = 8700000,
                .taxIncluded = true}},
       }) {
    SCOPED_TRACE(c.name);
    const PriceSession session{
        .shopTax = c.rate, .isPriceIncludedTax = c.included, .currency = c.currency};
    const double coupon = c.coupon ? session.round(c.lines.net / 10) : 0;
    const CartTotals t = CartTotals::of(c.lines, coupon, c.fees, session);
    const OrderSummaryRows rows = OrderSummaryRows::of({.lines = c.lines.gross,
                                                        .subTotal = t.subTotal,
                                                        .tax = t.totalTaxAmount,
                                                        .extraFee = t.extraFee,
                                                        .discount = coupon,
                                                        .total = t.totalAmount,
                                                        .pricesIncludeTax = c.included,
                                                        .currency = c.currency});
    EXPECT_EQ(rows, c.rows) << rows.subTotal << " " << rows.extraFee << " " << rows.discount << " "
                            << rows.tax << " " << rows.total;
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
