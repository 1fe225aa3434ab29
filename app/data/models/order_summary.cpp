#include "app/data/models/order_summary.h"

#include <algorithm>

#include "app/common/json/number_text.h"
#include "app/data/models/product_ext.h"

namespace zelmora {

OrderSummaryRows OrderSummaryRows::of(const OrderFiguresIn& in) {
  OrderSummaryRows rows{.subTotal = in.subTotal,
                        .extraFee = in.extraFee,
                        .discount = in.discount,
                        .tax = in.tax,
                        .total = in.total};
  if (!in.pricesIncludeTax || !(in.subTotal > 0) || !(in.lines > 0)) return rows;
  rows.taxIncluded = true;
  rows.subTotal = in.lines;
  const double ratio = in.lines / in.subTotal;
  rows.discount = in.discount > 0 ? PriceSession::roundToUnit(in.discount * ratio, in.currency) : 0;
  if (in.extraFee > 0)
    rows.extraFee = std::max(0.0, in.total - in.lines + rows.discount);
  else if (in.discount > 0)
    rows.discount = std::max(0.0, in.lines - in.total);
  else
    rows.extraFee = 0;
  return rows;
}

double shownLinesAmount(const std::vector<OrderItem>& lines, bool pricesIncludeTax) {
  double sum = 0;
  for (const OrderItem& line : lines) {
    if (line.deletedAt) continue;
    const double qty = static_cast<double>(line.qty.value_or(0));
    const double left = qty - static_cast<double>(line.deleteQty.value_or(0));
    if (!(left > 0)) continue;
    double amount = left * (line.price.value_or(0) + line.groupTotal());
    if (pricesIncludeTax && qty > 0) amount += line.taxAmount.value_or(0) * left / qty;
    sum += roundHalfAway(amount, 0);  // whole cents, as each line is shown
  }
  return sum;
}

}  // namespace zelmora
