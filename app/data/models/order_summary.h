#pragma once

// The money rows of an order's summary, laid out one way wherever a summary is shown (the cart's
// information sheet, the payment screen, the receipt). Where prices include tax the rows carry
// their tax as the lines do: the subtotal is the lines as shown, fees and the order discount
// take their share of tax, and the tax is shown as included. Otherwise the rows are net and the
// tax is added. Either way the rows shown add up to the total.

#include <vector>

#include "app/common/utils/currency.h"
#include "app/data/models/order_item.h"

namespace zelmora {

// An order's figures as the engine or the record holds them (cents; net of tax where prices
// include it), and its lines as shown.
struct OrderFiguresIn {
  double lines = 0;     // the lines as shown: with their tax where prices include it
  double subTotal = 0;  // net of tax where prices include it
  double tax = 0;
  double extraFee = 0;  // net of its tax where prices include it
  double discount = 0;  // the order discount, net of its tax where prices include it
  double total = 0;
  bool pricesIncludeTax = false;
  Currency currency = Currency::usd;
};

struct OrderSummaryRows {
  double subTotal = 0;
  double extraFee = 0;
  double discount = 0;  // positive: what is taken off
  double tax = 0;
  double total = 0;
  bool taxIncluded = false;  // the tax is part of the rows above, not added

  bool operator==(const OrderSummaryRows&) const = default;

  // Each row in the currency's unit. Where prices include tax, fees and discount carry tax at
  // the lines' ratio of gross to net. The subtotal and the fees show as set and the total as
  // charged; what rounding left (two units at most) goes to the tax where it is added, else to
  // the discount, else to the subtotal, so the rows meet the total to the cent.
  static OrderSummaryRows of(const OrderFiguresIn& in);
};

// The lines of a placed order as shown, voided lines left out: each line's price and toppings
// times its quantity, with the line's tax put back where prices include it, each in whole cents.
double shownLinesAmount(const std::vector<OrderItem>& lines, bool pricesIncludeTax);

}  // namespace zelmora
