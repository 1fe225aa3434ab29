#include "app/data/models/order_summary.h"

#include <cmath>
#include <optional>

#include "app/common/json/number_text.h"
#include "app/data/models/product_ext.h"

namespace zelmora {

namespace {

// The fee as set, with its tax: the gross whose net, its share of the lines' tax rounded off as
// the engine rounds it, is the recorded net fee. A fee's tax is rounded on its own, so the net
// times the lines' ratio can be a unit off the gross (7,000 dong with 519 of tax: 6,999.48);
// of the grosses that net to the fee, the one that meets the total is the fee that was set.
double grossFee(const OrderFiguresIn& in, double ratio) {
  const auto unit = [&](double cents) { return PriceSession::roundToUnit(cents, in.currency); };
  const double unitSize = in.currency == Currency::vnd ? 100 : 1;
  const double taxShare = (in.lines - in.subTotal) / in.lines;
  const double first = unit(in.extraFee * ratio);
  const double others = unit(in.lines) - (in.discount > 0 ? unit(in.discount * ratio) : 0);
  std::optional<double> netsToFee;
  for (const double gross : {first, first + unitSize, first - unitSize}) {
    if (!(gross > 0) || std::abs(gross - unit(gross * taxShare) - in.extraFee) >= unitSize / 2)
      continue;
    if (others + gross == in.total) return gross;
    if (!netsToFee) netsToFee = gross;
  }
  return netsToFee.value_or(first);
}

}  // namespace

OrderSummaryRows OrderSummaryRows::of(const OrderFiguresIn& in) {
  const auto unit = [&](double cents) { return PriceSession::roundToUnit(cents, in.currency); };
  OrderSummaryRows rows{.subTotal = unit(in.subTotal),
                        .extraFee = unit(in.extraFee),
                        .discount = unit(in.discount),
                        .tax = unit(in.tax),
                        .total = in.total};
  if (in.pricesIncludeTax && in.subTotal > 0 && in.lines > 0) {
    rows.taxIncluded = true;
    rows.subTotal = unit(in.lines);
    const double ratio = in.lines / in.subTotal;
    rows.discount = in.discount > 0 ? unit(in.discount * ratio) : 0;
    rows.extraFee = in.extraFee > 0 ? grossFee(in, ratio) : 0;
  }
  // The total is what is charged and the lines and fees stand as set, so what rounding left goes
  // to the row that carries the rounded tax: the tax where it is added; where it is included,
  // the discount (with its share of the tax), else the subtotal (the lines with theirs).
  const double left = rows.total - (rows.subTotal + rows.extraFee - rows.discount +
                                    (rows.taxIncluded ? 0 : rows.tax));
  // More than rounding can leave is the record's own fault: shown as it stands, not hidden.
  const double unitSize = in.currency == Currency::vnd ? 100 : 1;
  if (left == 0 || std::isnan(left) || std::abs(left) > 2 * unitSize) return rows;
  if (!rows.taxIncluded && rows.tax + left >= 0)
    rows.tax += left;
  else if (in.discount > 0 && rows.discount - left >= 0)
    rows.discount -= left;
  else
    rows.subTotal += left;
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
