/*
 * Prices an order under edit and makes changed copies of its state. Existing lines and newly added
 * products become rows of unit price, unit tax and quantity. Their gross sum goes into the order
 * context, which decides the fees that apply; lines, discount and fees then meet in one
 * CartTotals, from which the fee, tax and total getters each read a field. Nothing is cached, so
 * each getter runs the whole chain again on the state it is given.
 */
#include "app/presentation/common/order/order_state.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/common/json/number_text.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

bool positive(double value) {
  return value > 0;
}

// The pointer refers into the state's shared product list, so it must not outlive that list; null
// means no record has the id.
const Product* catalogueRecord(const OrderState& s, const std::optional<QString>& productId) {
  for (const Product& record : *s.products)
    if (record.id == productId) return &record;
  return nullptr;
}

// The line with the catalogue's current tax rates on it and its linked products.
OrderItem withCatalogueTax(const OrderItem& line, const Product& record) {
  std::vector<LinkedProductGroup> groups = record.linkedProductGroups;
  // With toppings priced by size, only the groups of the line's own size count. If that size is
  // not found the list stays empty, and the linked products keep the tax stored on the line.
  if (record.applyToppingBySize) {
    groups.clear();
    for (const ProductSize& size : record.productSizes)
      if (size.id == line.productSizeId && size.linkedProductGroups)
        groups = *size.linkedProductGroups;
  }
  // Works on a copy, so the order in the state keeps the taxes it came with.
  OrderItem copy = line;
  copy.productTax = record.tax;
  if (copy.linkedProductGroups) {
    for (OrderLinkedProductGroup& group : *copy.linkedProductGroups) {
      const auto found =
          std::find_if(groups.begin(), groups.end(),
                       [&](const LinkedProductGroup& g) { return g.id == group.id; });
      // A group that has left the catalogue keeps its stored taxes.
      if (found == groups.end()) continue;
      for (OrderLinkProduct& linked : group.linkedProducts)
        for (const LinkedProduct& entry : found->linkedProducts)
          if (entry.id == linked.id) {
            linked.productTax = entry.tax;
            break;
          }
    }
  }
  return copy;
}

}  // namespace

QString logText(OrderStatus status) {
  return status == OrderStatus::loading ? u"OrderStatus.loading"_s : u"OrderStatus.initial"_s;
}

// Every field takes part; a field added to the state must be added here too, or states differing
// only in it compare equal.
bool OrderState::operator==(const OrderState& o) const {
  return status == o.status && order == o.order && sameItems(extraFees, o.extraFees) &&
         sameItems(extraFeesSelected, o.extraFeesSelected) &&
         sameItems(extraFeeIdsDeselected, o.extraFeeIdsDeselected) &&
         sameItems(addOrderItems, o.addOrderItems) &&
         sameItems(discountsSelected, o.discountsSelected) && discountAmount == o.discountAmount &&
         taxAmount == o.taxAmount && sameItems(products, o.products) &&
         approvedById == o.approvedById && orderPaymentUpdatedFlag == o.orderPaymentUpdatedFlag &&
         coupon == o.coupon && metadata == o.metadata;
}

// A given list replaces the old one whole; nothing is merged.
OrderState OrderState::copyWith(const OrderStateChanges& c) const {
  OrderState next = *this;
  if (c.status) next.status = *c.status;
  if (c.order) next.order = *c.order;
  if (c.extraFees) next.extraFees = *c.extraFees;
  if (c.extraFeesSelected) next.extraFeesSelected = *c.extraFeesSelected;
  if (c.extraFeeIdsDeselected) next.extraFeeIdsDeselected = *c.extraFeeIdsDeselected;
  if (c.addOrderItems) next.addOrderItems = *c.addOrderItems;
  if (c.discountsSelected) next.discountsSelected = *c.discountsSelected;
  if (c.products) next.products = *c.products;
  if (c.approvedById) next.approvedById = *c.approvedById;
  if (c.orderPaymentUpdatedFlag) next.orderPaymentUpdatedFlag = *c.orderPaymentUpdatedFlag;
  if (c.coupon) next.coupon = *c.coupon;
  if (c.metadata) next.metadata = *c.metadata;
  return next;
}

OrderState OrderState::copyWithNullable(const OrderStateNullableChanges& c) const {
  OrderState next = *this;
  // Assigned without a test, so a caller changing only the tax or discount must pass the current
  // coupon along or lose it.
  next.coupon = c.coupon;
  if (c.status) next.status = *c.status;
  if (c.discountsSelected) next.discountsSelected = *c.discountsSelected;
  if (c.discountAmount) next.discountAmount = *c.discountAmount;
  if (c.taxAmount) next.taxAmount = *c.taxAmount;
  return next;
}

// Resets the field directly, because copyWith reads an empty optional as "keep".
OrderState OrderState::withoutApproval() const {
  OrderState next = *this;
  next.approvedById.reset();
  return next;
}

// Starts from a default state, so whatever is not copied over here is dropped, and the status
// returns to initial.
OrderState OrderState::reset() const {
  OrderState next;
  next.extraFees = extraFees;
  next.orderPaymentUpdatedFlag = orderPaymentUpdatedFlag;
  return next;
}

// A missing quantity counts as 0. The result is not clamped: 3 ordered and 1 voided gives 2, but
// more voided than ordered gives a negative number, so callers test for more than 0.
std::int64_t remainingQty(const OrderItem& line) {
  return line.qty.value_or(0) - line.deleteQty.value_or(0);
}

bool isActiveLine(const OrderItem& line) {
  return !line.deletedAt && remainingQty(line) > 0;
}

double editOrderItemDisplayTotal(const OrderItem& line, std::int64_t quantity,
                                 const OrderPricing& pricing) {
  if (quantity < 1) return 0;
  const double units = static_cast<double>(quantity);
  // The tax is added to the price here: at price 1000, rate 10 and no groups, two units show (1000
  // + 100) * 2 = 2200.
  if (pricing.price.isPriceIncludedTax && !line.isType(ProductType::billable)) {
    const double rate = line.taxPercent.value_or(pricing.price.shopTax.value_or(0));
    const double price = line.price.value_or(0);
    const double taxPart = line.isType(ProductType::bundle)
                               ? line.taxAmountAndBillable(pricing.order)
                               : price * rate / 100 + line.calculateGroupTax(rate);
    return (price + line.groupTotal() + taxPart) * units;
  }
  // Time-billed lines, and all lines when prices exclude tax, take the order line's own total
  // unchanged.
  return line.totalPriceAndBillable(pricing.order) * units;
}

// Price and tax are for one unit and use the catalogue's current rates; a product no longer in the
// catalogue is priced with the rates stored on the line.
ItemToCalPrice OrderStateExt::itemToCalPrice(const OrderState& s, const OrderItem& line,
                                             const OrderPricing& p) {
  const Product* record = catalogueRecord(s, line.productId);
  const OrderItem priced = record ? withCatalogueTax(line, *record) : line;
  ItemToCalPrice row;
  row.id = line.id;
  row.qty = remainingQty(line);
  row.price = priced.totalPriceAndBillable(p.order);
  row.taxAmount = priced.taxAmountAndBillable(p.order);
  row.type = line.productType.value_or(ProductType::simple);
  return row;
}

// Existing lines come first, then the added ones. Amounts are per unit, so whoever sums the rows
// must multiply by the quantity.
std::vector<ItemToCalPrice> OrderStateExt::items(const OrderState& s, const OrderPricing& p) {
  std::vector<ItemToCalPrice> rows;
  if (s.order)
    for (const OrderItem& line : s.order->orderItems)
      if (remainingQty(line) > 0) rows.push_back(itemToCalPrice(s, line, p));
  for (const Product& added : *s.addOrderItems) {
    ItemToCalPrice row;
    row.id = added.id;
    row.qty = added.quantity;
    row.price = ProductExt::totalPriceAndBillable(added, p.price);
    row.taxAmount = ProductExt::taxAmountAndBillable(added, p.price);
    row.type = added.type;
    rows.push_back(row);
  }
  return rows;
}

double OrderStateExt::grossSubTotal(const OrderState& s, const OrderPricing& p) {
  double sum = 0;
  for (const ItemToCalPrice& row : items(s, p)) sum += row.price * static_cast<double>(row.qty);
  return sum;
}

// A time-billed total contains its tax when prices include tax, so the tax is taken off; for other
// lines the price and group total are used as they stand.
double OrderStateExt::orderItemNetPrice(const OrderItem& line, const OrderPricing& p) {
  if (line.isType(ProductType::billable))
    return line.totalPriceAndBillable(p.order) -
           (p.price.isPriceIncludedTax ? line.taxAmountAndBillable(p.order) : 0.0);
  return line.price.value_or(0) + line.groupTotal();
}

double OrderStateExt::subTotal(const OrderState& s, const OrderPricing& p) {
  double sum = 0;
  if (s.order)
    for (const OrderItem& line : s.order->orderItems)
      if (isActiveLine(line))
        sum += orderItemNetPrice(line, p) * static_cast<double>(remainingQty(line));
  for (const Product& added : *s.addOrderItems) {
    // With prices including tax, a unit total of 1100 holding 100 of tax counts as 1000; otherwise
    // the total is used whole.
    const double unit =
        ProductExt::totalPriceAndBillable(added, p.price) -
        (p.price.isPriceIncludedTax ? ProductExt::taxAmountAndBillable(added, p.price) : 0.0);
    sum += unit * static_cast<double>(added.quantity);
  }
  return sum;
}

// Existing lines carry their discount per unit, while for added lines it is worked out from the
// price before and after the discount.
double OrderStateExt::itemDiscountAmount(const OrderState& s, const OrderPricing& p) {
  double sum = 0;
  if (s.order)
    for (const OrderItem& line : s.order->orderItems)
      if (isActiveLine(line))
        sum += line.discountAmount.value_or(0) * static_cast<double>(remainingQty(line));
  for (const Product& added : *s.addOrderItems) {
    if (!ProductExt::hasSelectedDiscount(added, p.price)) continue;
    // For example, 1000 before and 800 after saves 200, or 600 for three units. A price that went
    // up is left out instead of lowering the sum.
    const double saved = added.priceWithoutDiscount - ProductExt::basePrice(added, p.price);
    if (positive(saved)) sum += saved * static_cast<double>(added.quantity);
  }
  return sum;
}

OrderContext OrderStateExt::orderContext(const OrderState& s, const OrderPricing& p) {
  const bool toGo = s.metadata.toGo;
  std::optional<QString> tableId;
  // A to-go order has no table, even if one is still stored; otherwise the table chosen during the
  // edit wins over the order's own.
  if (!toGo)
    tableId = s.metadata.tableId ? s.metadata.tableId : (s.order ? s.order->tableId : std::nullopt);
  std::optional<QString> tableGroupId;
  // An empty function must not be called, so without a tables holder the group stays unset.
  if (tableId && p.tables) {
    for (const TableInfo& table : p.tables())
      if (table.id == tableId) {
        tableGroupId = table.tableGroupId;
        break;
      }
  }
  std::optional<int> guests;
  // The 64-bit guest count is clamped before narrowing, so a negative count becomes 0 and a huge
  // one cannot wrap.
  if (!toGo && s.order)
    guests = static_cast<int>(
        std::clamp<std::int64_t>(s.order->pax, 0, std::numeric_limits<int>::max()));
  // The gross sum is taken before fees; using a total with fees here would make the fee rules
  // depend on their own result.
  return OrderContext::forOrder(toGo, guests, grossSubTotal(s, p), tableId, tableGroupId,
                                p.price.now());
}

bool OrderStateExt::isExtraFeeApplied(const OrderState& s, const ExtraFee& fee,
                                      const OrderPricing& p,
                                      const std::optional<OrderContext>& context) {
  // Without a given context one is built here, which prices every line; pass one in when testing
  // several fees.
  const OrderContext facts = context ? *context : orderContext(s, p);
  switch (ExtraFeeResolver::resolveApplyState(fee, facts)) {
    case ExtraFeeApplyType::required:
      return true;
    case ExtraFeeApplyType::defaultApplied:
      // Applied until its id is among the deselected ones; a fee without an id is not applied.
      return fee.id && std::find(s.extraFeeIdsDeselected->begin(), s.extraFeeIdsDeselected->end(),
                                 *fee.id) == s.extraFeeIdsDeselected->end();
    case ExtraFeeApplyType::optional:
      // Matched by id alone, so a chosen copy with older amounts still counts.
      return std::any_of(s.extraFeesSelected->begin(), s.extraFeesSelected->end(),
                         [&](const ExtraFee& chosen) { return chosen.id == fee.id; });
  }
  return false;
}

std::vector<ExtraFee> OrderStateExt::extraFeeApplies(const OrderState& s, const OrderPricing& p) {
  std::vector<ExtraFee> applying;
  if (s.extraFees->empty()) return applying;
  // Built once for the whole loop, since the lines do not change between fees.
  const OrderContext context = orderContext(s, p);
  for (const ExtraFee& fee : *s.extraFees)
    if (isExtraFeeApplied(s, fee, p, context)) applying.push_back(fee);
  return applying;
}

// Any added line counts, whatever its quantity; an existing one must still have units left.
bool OrderStateExt::hasActiveItems(const OrderState& s) {
  if (!s.addOrderItems->empty()) return true;
  return s.order &&
         std::any_of(s.order->orderItems.begin(), s.order->orderItems.end(), isActiveLine);
}

PricedLines OrderStateExt::pricedLines(const OrderState& s, const OrderPricing& p) {
  double tax = 0;
  for (const ItemToCalPrice& row : items(s, p)) tax += row.taxAmount * static_cast<double>(row.qty);
  // The flag is separate from the sums, because lines that cost nothing still make the order
  // non-empty.
  return {
      .gross = grossSubTotal(s, p), .net = subTotal(s, p), .tax = tax, .any = hasActiveItems(s)};
}

// The getters below each call this, so code needing several figures does less work by taking them
// from one result.
CartTotals OrderStateExt::totals(const OrderState& s, const OrderPricing& p) {
  return CartTotals::of(pricedLines(s, p), s.discountAmount, extraFeeApplies(s, p), p.price,
                        s.taxAmount);
}

double OrderStateExt::extraFeeTaxAmount(const OrderState& s, const OrderPricing& p) {
  return totals(s, p).extraFeeTaxAmount;
}

double OrderStateExt::extraFee(const OrderState& s, const OrderPricing& p) {
  return totals(s, p).extraFee;
}

double OrderStateExt::totalTaxAmount(const OrderState& s, const OrderPricing& p) {
  return totals(s, p).totalTaxAmount;
}

double OrderStateExt::totalAmount(const OrderState& s, const OrderPricing& p) {
  return totals(s, p).totalAmount;
}

// Looks at the priced rows, so a time-billed line with no units left does not count.
bool OrderStateExt::hasBillableItem(const OrderState& s, const OrderPricing& p) {
  const auto rows = items(s, p);
  return std::any_of(rows.begin(), rows.end(),
                     [](const ItemToCalPrice& r) { return r.type == ProductType::billable; });
}

// Only a to-go order needs a customer, and either an id or a non-empty name is enough.
bool OrderStateExt::invalidCustomer(const OrderState& s) {
  if (!s.metadata.toGo) return false;
  const auto& customer = s.metadata.customer;
  return !customer || (!customer->id && customer->name().isEmpty());
}

}  // namespace zelmora
