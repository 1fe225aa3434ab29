/*
 * Makes changed copies of an open sale and computes its money. Line totals are summed into gross,
 * net and tax, PricedLines carries these to the OrderMoney rules, and CartTotals combines
 * subtotal, tax, fees and discount into the amount due. Fees are chosen beforehand through
 * extraFeeApplies and passed in; the money rules charge whatever list they get without asking
 * whether a fee applies.
 */
#include "app/data/models/cart.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/common/json/json_codec.h"
#include "app/common/json/number_text.h"

namespace zelmora {
namespace {

// NaN compares false, so a spoiled amount counts as not positive and callers take their zero or
// skip branch.
bool positive(double value) {
  return value > 0;
}

// Clamps instead of casting: 3000000000 guests become the largest int, where a plain cast could
// turn negative.
int guestCountOf(std::int64_t people) {
  return static_cast<int>(std::clamp<std::int64_t>(people, std::numeric_limits<int>::min(),
                                                   std::numeric_limits<int>::max()));
}

}  // namespace

// Written out by hand because the lists need sameItems; a new field takes no part in equality
// until it is added here.
bool Cart::operator==(const Cart& other) const {
  return sameItems(items, other.items) && type == other.type &&
         selectedTable == other.selectedTable && note == other.note &&
         sameItems(extraFeesSelected, other.extraFeesSelected) &&
         sameItems(extraFeeIdsDeselected, other.extraFeeIdsDeselected) &&
         numOfPeople == other.numOfPeople &&
         sameItems(discountsSelected, other.discountsSelected) &&
         discountAmount == other.discountAmount && taxAmount == other.taxAmount &&
         ticketNumber == other.ticketNumber && customer == other.customer && error == other.error &&
         coupon == other.coupon && isEdit == other.isEdit && seat == other.seat;
}

Json Cart::toJson() const {
  Json lines = Json::array();
  for (const Product& line : *items) lines.push_back(JsonCodec<Product>::encode(line));
  return JsonWriter()
      .put("items", lines)
      .put("type", type)
      .put("selectedTable", selectedTable)
      .put("note", note)
      .put("extraFeesSelected", extraFeesSelected)
      .put("extraFeeIdsDeselected", extraFeeIdsDeselected)
      .put("numOfPeople", numOfPeople)
      .put("discountsSelected", discountsSelected)
      .put("discountAmount", discountAmount)
      .put("taxAmount", taxAmount)
      .put("ticketNumber", ticketNumber)
      .put("customer", customer)
      .put("error", error)
      .put("coupon", coupon)
      .put("isEdit", isEdit)
      .put("seat", seat)
      .take();
}

// Starts from a full copy, so lists that are not replaced stay shared with the old cart. None
// means keep, so a table or ticket number can be set here but only copyWithNullable can clear it.
Cart Cart::copyWith(const CartChanges& c) const {
  Cart next = *this;
  if (c.items) next.items = *c.items;
  if (c.type) next.type = *c.type;
  if (c.selectedTable) next.selectedTable = *c.selectedTable;
  if (c.note) next.note = *c.note;
  if (c.extraFeesSelected) next.extraFeesSelected = *c.extraFeesSelected;
  if (c.extraFeeIdsDeselected) next.extraFeeIdsDeselected = *c.extraFeeIdsDeselected;
  if (c.numOfPeople) next.numOfPeople = *c.numOfPeople;
  if (c.discountsSelected) next.discountsSelected = *c.discountsSelected;
  if (c.seat) next.seat = *c.seat;
  if (c.ticketNumber) next.ticketNumber = *c.ticketNumber;
  next.error.clear();
  return next;
}

// An outer value holding an inner none clears the field: that is how a table or customer is taken
// off. Replacing discountsSelected alone leaves the old discountAmount in force until the caller
// passes a new one.
Cart Cart::copyWithNullable(const CartNullableChanges& c) const {
  Cart next = *this;
  if (c.type) next.type = *c.type;
  if (c.discountsSelected) next.discountsSelected = *c.discountsSelected;
  if (c.discountAmount) next.discountAmount = *c.discountAmount;
  if (c.selectedTable) next.selectedTable = *c.selectedTable;
  if (c.ticketNumber) next.ticketNumber = *c.ticketNumber;
  if (c.customer) next.customer = *c.customer;
  if (c.taxAmount) next.taxAmount = *c.taxAmount;
  if (c.coupon) next.coupon = *c.coupon;
  next.error.clear();
  return next;
}

Cart Cart::empty(CartType type) {
  Cart cart;
  cart.type = type;
  return cart;
}

// The subtotal given to the conditions is the gross one, before the order discount. It is summed
// over all lines on each call.
OrderContext Cart::getOrderContext(const PriceSession& session) const {
  const bool toGo = type == CartType::toGo;
  std::optional<QString> tableId, tableGroupId;
  if (!toGo && selectedTable) {
    tableId = selectedTable->id;
    tableGroupId = selectedTable->tableGroupId;
  }
  return OrderContext::forOrder(toGo, guestCountOf(numOfPeople),
                                CartExt::grossSubTotal(*this, session), tableId, tableGroupId,
                                session.now());
}

bool Cart::isExtraFeeApplied(const ExtraFee& fee, const PriceSession& session,
                             const std::optional<OrderContext>& context) const {
  const OrderContext facts = context ? *context : getOrderContext(session);
  switch (ExtraFeeResolver::resolveApplyState(fee, facts)) {
    case ExtraFeeApplyType::required:
      return true;
    case ExtraFeeApplyType::defaultApplied:
      // A default-applied fee without an id never applies, as it could not be looked up among the
      // deselected ids.
      return fee.id && std::find(extraFeeIdsDeselected->begin(), extraFeeIdsDeselected->end(),
                                 *fee.id) == extraFeeIdsDeselected->end();
    // Matched by id alone, so a selected fee still counts when its other fields differ from the
    // shop's current ones.
    case ExtraFeeApplyType::optional:
      return std::any_of(extraFeesSelected->begin(), extraFeesSelected->end(),
                         [&](const ExtraFee& chosen) { return chosen.id == fee.id; });
  }
  // A state outside the three cases means the fee does not apply.
  return false;
}

std::vector<ExtraFee> Cart::extraFeeApplies(const std::vector<ExtraFee>& fees,
                                            const PriceSession& session) const {
  std::vector<ExtraFee> applying;
  if (fees.empty()) return applying;
  // One context for the whole list: the lines are summed once and every fee is judged at the same
  // moment.
  const OrderContext context = getOrderContext(session);
  for (const ExtraFee& fee : fees)
    if (isExtraFeeApplied(fee, session, context)) applying.push_back(fee);
  return applying;
}

bool CartExt::hasBillableItem(const Cart& cart) {
  return std::any_of(cart.items->begin(), cart.items->end(),
                     [](const Product& line) { return line.type == ProductType::billable; });
}

double CartExt::grossSubTotal(const Cart& cart, const PriceSession& session) {
  double sum = 0;
  for (const Product& line : *cart.items)
    sum += ProductExt::totalPriceAndBillable(line, session) * static_cast<double>(line.quantity);
  return sum;
}

double CartExt::totalItemTax(const Cart& cart, const PriceSession& session) {
  double sum = 0;
  for (const Product& line : *cart.items)
    sum += ProductExt::taxAmountAndBillable(line, session) * static_cast<double>(line.quantity);
  return sum;
}

// With gross 1100 and line tax 100 this gives 1000 when prices include tax, and 1100 when they do
// not.
double CartExt::subTotal(const Cart& cart, const PriceSession& session) {
  const double gross = grossSubTotal(cart, session);
  return session.isPriceIncludedTax ? gross - totalItemTax(cart, session) : gross;
}

// A line of 1000 now based at 800 with quantity 2 saves 400. A line whose base price rose is
// skipped, so it cannot eat into what the others save.
double CartExt::itemDiscountAmount(const Cart& cart, const PriceSession& session) {
  double sum = 0;
  for (const Product& line : *cart.items) {
    if (!ProductExt::hasSelectedDiscount(line, session)) continue;
    const double saved = line.priceWithoutDiscount - ProductExt::basePrice(line, session);
    if (positive(saved)) sum += saved * static_cast<double>(line.quantity);
  }
  return sum;
}

// The flag `any` tells an empty cart from one whose lines add up to 0; without lines the fee and
// tax rules return 0.
PricedLines PricedLines::of(const Cart& cart, const PriceSession& session) {
  return {.gross = CartExt::grossSubTotal(cart, session),
          .net = CartExt::subTotal(cart, session),
          .tax = CartExt::totalItemTax(cart, session),
          .any = !cart.items->empty()};
}

// Scales the discounted subtotal back up to gross, so a percentage is taken of tax-included
// amounts where prices include tax. Gross 1100, net 1000 and discount 100 give 900 * 1100 / 1000 =
// 990. Where gross equals net this is just the discounted subtotal. The check on net also keeps
// the division from zero.
double OrderMoney::extraFeePercentBase(const PricedLines& lines, double discount) {
  const double discounted = lines.net - discount;
  if (!positive(discounted) || !positive(lines.net)) return 0;
  const double taxable = positive(lines.gross) ? lines.gross : 0;
  return discounted * taxable / lines.net;
}

// A fee counts as flat unless isPercent is true. Each percentage fee is rounded on its own before
// summing: 5 percent of a base of 990 is 49.5, so 50 when the unit is a cent. A discount that uses
// up the subtotal zeroes the percentage fees, while flat fees remain.
double OrderMoney::extraFeeGross(const PricedLines& lines, double discount,
                                 const std::vector<ExtraFee>& fees, const PriceSession& session) {
  if (!lines.any) return 0;
  const double base = extraFeePercentBase(lines, discount);
  double sum = 0;
  for (const ExtraFee& fee : fees) {
    if (fee.isPercent != true)
      sum += fee.cents.value_or(0);
    else
      sum += session.round(base / 100 * fee.percent.value_or(0));
  }
  return positive(sum) ? session.round(sum) : 0;
}

// Taxes the fees at the lines' average rate, tax over gross: fees of 110 on lines of gross 1100
// with tax 100 carry 10.
double OrderMoney::extraFeeTaxAmount(const PricedLines& lines, double discount,
                                     const std::vector<ExtraFee>& fees,
                                     const PriceSession& session) {
  if (!lines.any || !positive(lines.gross)) return 0;
  const double gross = extraFeeGross(lines, discount, fees, session);
  if (!positive(gross)) return 0;
  const double tax = ((gross * 100) / lines.gross) / 100 * lines.tax;
  return positive(tax) ? session.round(tax) : 0;
}

// Where prices include tax, fees of 110 with 10 of tax inside come back as 100. CartTotals adds
// those 10 through its tax amount, so returning the gross here would charge them twice.
double OrderMoney::extraFee(const PricedLines& lines, double discount,
                            const std::vector<ExtraFee>& fees, const PriceSession& session) {
  if (!lines.any) return 0;
  const double gross = extraFeeGross(lines, discount, fees, session);
  if (!session.isPriceIncludedTax) return gross;
  const double net = gross - extraFeeTaxAmount(lines, discount, fees, session);
  return positive(net) ? net : 0;
}

// Takes tax off in proportion to the discount: 100 off a net of 1000 with tax 100 gives 10. Left
// unrounded, because lineTaxAfterDiscount rounds after subtracting.
double OrderMoney::discountTax(const PricedLines& lines, double discount) {
  if (!positive(lines.net)) return 0;
  const double share = discount * lines.tax / lines.net;
  return positive(share) ? share : 0;
}

// Only the difference is rounded: 100.4 less 10.6 is 89.8 and gives 90, where rounding each part
// first would give 89.
double OrderMoney::lineTaxAfterDiscount(const PricedLines& lines, double discount,
                                        const PriceSession& session) {
  if (!lines.any) return 0;
  // An order discount above the subtotal would take more tax off than the lines carry.
  const double tax = session.round(lines.tax - discountTax(lines, discount));
  return positive(tax) ? tax : 0;
}

double CartExt::extraFeeTaxableSubtotal(const Cart& cart, const PriceSession& session) {
  const double gross = grossSubTotal(cart, session);
  return positive(gross) ? gross : 0;
}

// Like the wrappers below, prices all lines anew on each call and uses the stored discountAmount,
// not the selected discounts. For several amounts at once, CartTotals::of prices the lines a
// single time.
double CartExt::extraFeePercentBase(const Cart& cart, const PriceSession& session) {
  return OrderMoney::extraFeePercentBase(PricedLines::of(cart, session), cart.discountAmount);
}

double CartExt::extraFeeGross(const Cart& cart, const std::vector<ExtraFee>& fees,
                              const PriceSession& session) {
  return OrderMoney::extraFeeGross(PricedLines::of(cart, session), cart.discountAmount, fees,
                                   session);
}

double CartExt::extraFeeTaxAmount(const Cart& cart, const std::vector<ExtraFee>& fees,
                                  const PriceSession& session) {
  return OrderMoney::extraFeeTaxAmount(PricedLines::of(cart, session), cart.discountAmount, fees,
                                       session);
}

double CartExt::extraFee(const Cart& cart, const std::vector<ExtraFee>& fees,
                         const PriceSession& session) {
  return OrderMoney::extraFee(PricedLines::of(cart, session), cart.discountAmount, fees, session);
}

double CartExt::discountTax(const Cart& cart, const PriceSession& session) {
  return OrderMoney::discountTax(PricedLines::of(cart, session), cart.discountAmount);
}

// Line tax only; the field of the same name in CartTotals also includes the tax of the fees.
double CartExt::totalTaxAmount(const Cart& cart, const PriceSession& session) {
  return OrderMoney::lineTaxAfterDiscount(PricedLines::of(cart, session), cart.discountAmount,
                                          session);
}

CartTotals CartTotals::of(const Cart& cart, const std::vector<ExtraFee>& applying,
                          const PriceSession& session) {
  return of(PricedLines::of(cart, session), cart.discountAmount, applying, session);
}

// Prices including tax, gross 1100, net 1000, tax 100, discount 100 and one fee of 10 percent: the
// fee is 99 gross, 9 of it tax, so 90 net. Line tax is 90 and total tax 99, and the total is 1000
// + 99 + 90 - 100 = 1089.
CartTotals CartTotals::of(const PricedLines& lines, double discount,
                          const std::vector<ExtraFee>& applying, const PriceSession& session,
                          std::optional<double> serverLineTax) {
  CartTotals totals;
  totals.subTotal = lines.net;
  totals.extraFee = OrderMoney::extraFee(lines, discount, applying, session);
  totals.extraFeeTaxAmount = OrderMoney::extraFeeTaxAmount(lines, discount, applying, session);
  double lineTax = OrderMoney::lineTaxAfterDiscount(lines, discount, session);
  // Replaces the line tax alone; the tax of the fees is still computed here and added. A server
  // value of zero or less gives 0 and does not fall back to the computed tax.
  if (serverLineTax) lineTax = lines.any && positive(*serverLineTax) ? *serverLineTax : 0;
  totals.totalTaxAmount = lines.any ? session.round(lineTax + totals.extraFeeTaxAmount) : 0;
  const double total = totals.subTotal + totals.totalTaxAmount + totals.extraFee - discount;
  // In the currency's unit: with prices that include tax the unrounded subtotal carries the
  // fraction the rounded tax took, and the amount due must be what can be paid.
  totals.totalAmount = std::isnan(total) || !positive(total) ? 0 : session.round(total);
  return totals;
}

}  // namespace zelmora
