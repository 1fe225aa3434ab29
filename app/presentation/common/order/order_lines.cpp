/*
 * Rebuilds catalogue products from the lines of a placed order, prices and taxes them per unit,
 * and turns them with newly added products into server requests. A line is merged with its
 * catalogue record in a fixed order: manual discount, sizes, linked products, options, then the
 * amounts, since these read the earlier results. Rebuilt lines carry quantity 1, and the real
 * remaining quantity is put back when the request rows are made. The void request combines those
 * rows with the removals, fees, discounts and customer data held in the order state.
 */
#include "app/presentation/common/order/order_lines.h"
#include "app/data/models/product_ext.h"

#include <algorithm>
#include <tuple>

#include "app/common/json/number_text.h"
#include "app/data/models/product_utils.h"
#include "app/presentation/common/cart/cart_requests.h"

namespace zelmora {
namespace {

// A missing, zero or negative extra price counts as 0, so it can't lower a bundle's price.
double extraOf(const LinkedProduct& linked) {
  return linked.extraPrice && *linked.extraPrice > 0 ? *linked.extraPrice : 0.0;
}

// Returns the first match, or null if there is none. The pointer refers into the list, so it is
// valid only as long as the list lives and is not reallocated.
template <class T>
const T* findById(const std::vector<T>& list, const std::optional<QString>& id) {
  for (const T& item : list)
    if (item.id == id) return &item;
  return nullptr;
}

// For a bundle only the extras count, because the parts are covered by the bundle's own price: a
// part with extra 5 and quantity 2 adds 10, whatever its unit price. For other types the caller's
// unit function supplies the price.
double linkedSum(const std::vector<LinkedProductGroup>& groups, const Product& record,
                 const std::function<double(const LinkedProduct&)>& unit) {
  double sum = 0;
  for (const LinkedProductGroup& group : groups)
    for (const LinkedProduct& linked : group.linkedProducts)
      sum += (record.type == ProductType::bundle ? extraOf(linked) : unit(linked)) *
             static_cast<double>(linked.quantity);
  return sum;
}

// Rounds twice, first the linked sum and then the total, and the order shows in the result: base
// 10.4 with linked 2.3 gives 10.4 + 2 = 12.4, so 12, where a single rounding of 12.7 would give
// 13.
double unitSubTotal(const std::vector<LinkedProductGroup>& groups, const Product& record,
                    const ProductSize* size, const PriceSession& session) {
  const double g = linkedSum(groups, record, [&](const LinkedProduct& l) {
    return LinkedProductExt::basePrice(l, session);
  });
  const double base =
      size ? ProductSizeExt::getBasePriceWithDynamic(*size, record.settingPrices, session)
           : ProductExt::basePrice(record, session);
  return roundHalfAway(base + roundHalfAway(g, 0), 0);
}

// Reads the plain price fields without a price session, so session-dependent pricing plays no
// part; the rounding steps mirror unitSubTotal to keep the two amounts comparable.
double unitPriceWithoutDiscount(const std::vector<LinkedProductGroup>& groups,
                                const Product& record, const ProductSize* size) {
  const double g = linkedSum(groups, record, [](const LinkedProduct& l) { return l.price; });
  return roundHalfAway((size ? size->price : record.price) + roundHalfAway(g, 0), 0);
}

double unitTax(const std::vector<LinkedProductGroup>& groups, const Product& record,
               const ProductSize* size, const PriceSession& session) {
  // A bundle is taxed as a whole across its parts, so it leaves here before the per-product sum,
  // which would tax the parts at their own prices.
  if (record.type == ProductType::bundle) return OrderLines::comboTax(groups, record, session);
  const bool p = session.isPriceIncludedTax;
  double t = 0;
  for (const LinkedProductGroup& group : groups)
    for (const LinkedProduct& linked : group.linkedProducts)
      t += LinkedProductExt::taxAmount(linked, p, session) * static_cast<double>(linked.quantity);
  // A selected size replaces the product's own tax amount but still uses the product's tax rate;
  // the linked products' tax is added in both cases.
  if (size)
    return ProductSizeExt::taxAmountWithDynamic(*size, p, record.settingPrices,
                                                ProductExt::taxRate(record.tax, session), session) +
           t;
  return ProductExt::taxAmountValue(record, p, session) + t;
}

// Surrounding spaces are ignored, so " 4 " gives 4; an unset, empty or non-numeric seat such as
// "A1" gives nullopt instead of 0.
std::optional<std::int64_t> seatNumber(const std::optional<QString>& seat) {
  if (!seat) return std::nullopt;
  bool ok = false;
  const qlonglong value = seat->trimmed().toLongLong(&ok);
  return ok ? std::optional<std::int64_t>(value) : std::nullopt;
}

// Lines whose void leaves units, rebuilt from their catalogue records; lines without a record
// are left out.
std::vector<Product> convertedLines(const OrderState& state, const PriceSession& session,
                                    const std::function<bool(const OrderItem&)>& keep) {
  std::vector<Product> out;
  if (!state.order) return out;
  for (const OrderItem& line : state.order->orderItems) {
    if (!keep(line)) continue;
    const Product* record = nullptr;
    for (const Product& p : *state.products)
      if (p.id == line.productId) {
        record = &p;
        break;
      }
    // The match flag of the merge is dropped, so a line whose options or sizes no longer all exist
    // in the catalogue is still included.
    if (record) out.push_back(OrderLines::mergeOrderItemToProduct(line, *record, session).first);
  }
  return out;
}

// A rebuilt line starts at quantity 1, which stands for all its remaining units; the minus 1 takes
// that placeholder out again. With 3 units remaining and 2 more merged in, the line's quantity is
// 3 and the result is 3 + 3 - 1 = 5. A line whose id is not in the order keeps its own quantity.
std::int64_t requestQty(const OrderState& state, const Product& line, bool isAllItem) {
  if (!isAllItem || !state.order || !line.orderItemId) return line.quantity;
  for (const OrderItem& item : state.order->orderItems)
    if (item.id == line.orderItemId && remainingQty(item) > 0)
      return remainingQty(item) + line.quantity - 1;
  return line.quantity;
}

OrderItemRequest requestRow(const OrderState& state, const Product& line, bool isAllItem) {
  // The cart conversion gives the base row; the id, quantity and metadata set afterwards tie it to
  // the order line, and the seat is cleared.
  OrderItemRequest row = CartRequests::orderItem(line);
  row.id = line.orderItemId;
  row.qty = requestQty(state, line, isAllItem);
  row.metaData = line.metaData;
  row.seat.reset();
  // The linked products' own metadata travels with an edited order.
  if (row.linkedProductGroups) {
    auto& groups = *row.linkedProductGroups;
    if (const auto current = ProductExt::crrLinkedProductGroups(line)) {
      size_t g = 0;
      for (const LinkedProductGroup& group : *current) {
        std::vector<const LinkedProduct*> kept;
        for (const LinkedProduct& linked : group.linkedProducts)
          if (linked.quantity > 0) kept.push_back(&linked);
        // Groups with no chosen product are skipped without advancing g, so that the index stays
        // on the row's groups. If the first group has nothing chosen and the second has one
        // product, the second group's metadata goes to groups[0]. The bounds checks cover lists of
        // different lengths.
        if (kept.empty() || g >= groups.size()) continue;
        for (size_t i = 0; i < kept.size() && i < groups[g].linkedProducts.size(); ++i)
          groups[g].linkedProducts[i].metaData = kept[i]->metaData;
        ++g;
      }
    }
  }
  return row;
}

}  // namespace

// Puts the line's manual discount on a copy of the record so that later price calculations can see
// it; without such a discount the record comes back as it is.
Product OrderLines::withManualDiscount(const OrderItem& line, const Product& record,
                                       const PriceSession& session) {
  const auto manual = line.manualDiscount();
  if (!manual) return record;
  const ProductSize* size = findById(record.productSizes, line.productSizeId);
  const double value =
      manual->discountActionSetting ? manual->discountActionSetting->discountValue.value_or(0) : 0;
  // Starts from a price free of any manual discount, so that a discount already on the record is
  // not applied a second time.
  const double base = size ? ProductSizeExt::basePriceWithoutManualDiscount(*size, session)
                           : ProductExt::basePriceWithoutManualDiscount(record, session);
  // With a base of 200 and a value of 15, a percentage gives 200 - 30 = 170, and any other action
  // gives 200 - 15 = 185. A missing setting counts as 0 and leaves the base price.
  const double price = manual->discountAction == DiscountAction::fixed_percent
                           ? base - roundHalfAway(value * base / 100, 0)
                           : base - value;
  DiscountModel model;
  model.id = manual->id;
  // This holds the price after the discount, not the amount taken off.
  model.price = price;
  model.reason = manual->description;
  Product out = record;
  // For a product with sizes the discount goes on the line's size alone, so the other sizes keep
  // their prices.
  if (out.productSizes.empty()) {
    out.manualDiscount = model;
  } else {
    for (ProductSize& s : out.productSizes)
      if (s.id == line.productSizeId) s.manualDiscount = model;
  }
  return out;
}

// Marks the line's chosen options on a copy of the catalogue's option types. The flag tells
// whether each choice was found: the count starts at the number chosen and drops with each hit, so
// 3 chosen and 2 found leaves 1 and returns false. A line without option types returns the
// catalogue's list and true.
std::pair<std::vector<ProductOptionType>, bool> OrderLines::optionTypes(
    const std::vector<OrderOptionType>& lineTypes,
    const std::vector<ProductOptionType>& recordTypes) {
  if (lineTypes.empty()) return {recordTypes, true};
  std::int64_t count = 0;
  for (const OrderOptionType& type : lineTypes)
    count += static_cast<std::int64_t>(type.options.size());
  std::vector<ProductOptionType> out = recordTypes;
  for (ProductOptionType& type : out) {
    const OrderOptionType* chosen = nullptr;
    for (const OrderOptionType& t : lineTypes)
      if (t.id == type.optionTypeId) {
        chosen = &t;
        break;
      }
    // A type the line doesn't mention keeps the selection flags of the catalogue record, whereas
    // in a matched type options that were not chosen are cleared.
    if (!chosen || !type.productOptions) continue;
    for (ProductOption& option : *type.productOptions) {
      option.isSelected = std::any_of(chosen->options.begin(), chosen->options.end(),
                                      [&](const OrderOption& o) { return o.id == option.id; });
      if (option.isSelected) --count;
    }
  }
  return {std::move(out), count == 0};
}

// Copies the line's quantities, metadata and options onto the catalogue's groups, with the same
// countdown as optionTypes to detect choices that are gone from the catalogue.
std::pair<std::vector<LinkedProductGroup>, bool> OrderLines::linkedGroups(
    const std::vector<OrderLinkedProductGroup>& lineGroups,
    const std::vector<LinkedProductGroup>& recordGroups) {
  if (lineGroups.empty()) return {recordGroups, true};
  std::int64_t count = 0;
  for (const auto& group : lineGroups)
    count += static_cast<std::int64_t>(group.linkedProducts.size());
  std::vector<LinkedProductGroup> out = recordGroups;
  for (LinkedProductGroup& group : out) {
    const OrderLinkedProductGroup* chosen = findById(lineGroups, group.id);
    if (!chosen) continue;
    for (LinkedProduct& linked : group.linkedProducts) {
      const OrderLinkProduct* picked = findById(chosen->linkedProducts, linked.id);
      // A linked product the line didn't pick keeps the quantity from the catalogue record.
      if (!picked) continue;
      linked.quantity = picked->qty.value_or(0);
      linked.metaData = picked->metaData;
      // Only the list is taken: a missing option inside a linked product does not affect the flag
      // returned here.
      linked.productOptionTypes = optionTypes(picked->optionTypes, linked.productOptionTypes).first;
      --count;
    }
  }
  return {std::move(out), count == 0};
}

std::pair<std::vector<ProductSize>, bool> OrderLines::sizes(const OrderItem& line,
                                                            const Product& record) {
  // A line without a size matches only a product that has no sizes.
  if (!line.productSizeId) return {record.productSizes, record.productSizes.empty()};
  bool found = false;
  std::vector<ProductSize> out = record.productSizes;
  for (ProductSize& size : out) {
    if (size.id != line.productSizeId) {
      size.isSelected = false;
      continue;
    }
    size.isSelected = true;
    // When toppings don't depend on the size, finding the size is enough, and the caller merges
    // the product-level groups. Otherwise the size's own groups are merged here and their match
    // decides the flag.
    if (!record.applyToppingBySize) {
      found = true;
      continue;
    }
    auto [groups, matched] =
        linkedGroups(line.linkedProductGroups.value_or(std::vector<OrderLinkedProductGroup>{}),
                     size.linkedProductGroups.value_or(std::vector<LinkedProductGroup>{}));
    size.linkedProductGroups = std::move(groups);
    found = matched;
  }
  return {std::move(out), found};
}

// Tax of one bundle. If at least one part with a quantity has a stored tax amount, the stored
// amounts are summed as they are, without multiplying by quantity; otherwise the tax is calculated
// by allocating the bundle price over the parts.
double OrderLines::comboTax(const std::vector<LinkedProductGroup>& groups, const Product& record,
                            const PriceSession& session) {
  std::vector<const LinkedProduct*> parts;
  for (const LinkedProductGroup& group : groups)
    for (const LinkedProduct& linked : group.linkedProducts)
      if (linked.quantity > 0) parts.push_back(&linked);
  const bool stored = std::any_of(parts.begin(), parts.end(), [](const LinkedProduct* l) {
    return l->metaData && l->metaData->taxAmount;
  });
  if (stored) {
    double sum = 0;
    for (const LinkedProduct* l : parts)
      if (l->metaData && l->metaData->taxAmount) sum += *l->metaData->taxAmount;
    return sum;
  }
  if (parts.empty()) return 0;
  double bundlePrice = ProductExt::basePrice(record, session);
  std::vector<BundleAllocationLine> rows;
  for (const LinkedProduct* l : parts) {
    // The price to allocate is the bundle's base plus the extras: base 100 and a part with extra 5
    // and quantity 2 give 110.
    bundlePrice += extraOf(*l) * static_cast<double>(l->quantity);
    rows.push_back({LinkedProductExt::taxBasePrice(*l, session) + l->extraPrice.value_or(0),
                    static_cast<int>(l->quantity), l->tax.value_or(0)});
  }
  return BundleAllocationUtils::calculate(session.isPriceIncludedTax, rows, bundlePrice).totalTax;
}

// Returns the product as it was ordered, for one unit, and whether its size, linked products and
// options were all found in the catalogue record.
std::pair<Product, bool> OrderLines::mergeOrderItemToProduct(const OrderItem& line,
                                                             const Product& record,
                                                             const PriceSession& session) {
  const Product withDiscount = withManualDiscount(line, record, session);
  auto [sizeList, sizesMatched] = sizes(line, withDiscount);
  // Points into sizeList, so that vector must stay in place until the amounts have been
  // calculated.
  const ProductSize* size = nullptr;
  for (const ProductSize& s : sizeList)
    if (s.isSelected) {
      size = &s;
      break;
    }
  std::vector<LinkedProductGroup> groups;
  bool groupsMatched = true;
  // With toppings by size, sizes() has already merged the groups and covered their match in its
  // own flag, so groupsMatched stays true. Without a selected size the product-level groups are
  // used.
  if (!size || !withDiscount.applyToppingBySize) {
    std::tie(groups, groupsMatched) =
        linkedGroups(line.linkedProductGroups.value_or(std::vector<OrderLinkedProductGroup>{}),
                     withDiscount.linkedProductGroups);
  } else {
    groups = size->linkedProductGroups.value_or(std::vector<LinkedProductGroup>{});
  }
  auto [types, optionsMatched] = optionTypes(
      line.optionTypes.value_or(std::vector<OrderOptionType>{}), withDiscount.productOptionTypes);

  Product out = withDiscount;
  out.quantity = 1;
  out.productOptionTypes = std::move(types);
  out.linkedProductGroups = groups;
  out.note = line.note;
  out.totalPrice = unitSubTotal(groups, withDiscount, size, session);
  out.priceWithoutDiscount = unitPriceWithoutDiscount(groups, withDiscount, size);
  out.taxAmount = unitTax(groups, withDiscount, size, session);
  out.orderItemId = line.id;
  out.metaData = line.metaData;
  out.seat = seatNumber(line.seat);
  out.productSizes = std::move(sizeList);  // last: `size` points into it
  return {std::move(out), sizesMatched && groupsMatched && optionsMatched};
}

// Tells whether two products could share an order line: quantity is left out, so 1 and 3 of the
// same configuration are equal. Comparing ids first avoids copying unrelated products.
bool OrderLines::compareProducts(const Product& a, const Product& b) {
  return a.id == b.id && a.copyWithoutQuantity() == b.copyWithoutQuantity();
}

// Replaces the metadata of an added product with the prices it has in this session, giving
// calculateItems a copy to compare with existing lines. The added product itself is left as it
// was.
Product OrderLines::withComparisonMetadata(const Product& line, const PriceSession& session) {
  const ProductSize* size = ProductExt::selectedSize(line);
  BillableProductMetadata meta;
  meta.discountedPrice =
      size ? ProductSizeExt::getBasePriceWithDynamic(*size, line.settingPrices, session)
           : ProductExt::basePrice(line, session);
  // A discount on the selected size takes precedence over one on the product.
  if (size && size->manualDiscount)
    meta.priceApplyManualDiscount = size->manualDiscount->price;
  else if (line.manualDiscount)
    meta.priceApplyManualDiscount = line.manualDiscount->price;
  Product out = line;
  out.metaData = meta;
  return out;
}

// With isAllItem the rows describe the whole order, additions merged in; without it they hold just
// the lines with changed metadata and the additions. Adding 2 units to an equal line with 3
// remaining gives one row of 5 in the first case and a row of 2 under the existing id in the
// second.
std::vector<OrderItemRequest> OrderLines::calculateItems(const OrderState& state,
                                                         const PriceSession& session,
                                                         bool isAllItem, const NewId& newId) {
  const std::vector<Product> converted = convertedLines(state, session, [](const OrderItem& l) {
    // A line whose units are all being deleted is left out, so an addition can't be joined to it.
    return l.deleteQty.value_or(0) < l.qty.value_or(0);
  });
  std::vector<Product> lines =
      isAllItem ? converted : convertedLines(state, session, [](const OrderItem& l) {
        return l.isUpdateMetadata && remainingQty(l) > 0;
      });
  for (const Product& added : *state.addOrderItems) {
    const Product key = withComparisonMetadata(added, session);
    if (isAllItem) {
      const auto into = std::find_if(lines.begin(), lines.end(),
                                     [&](const Product& l) { return compareProducts(key, l); });
      if (into != lines.end()) {
        into->quantity += added.quantity;
        continue;
      }
      Product fresh = added;
      // An id is drawn only once no equal line was found, so merged additions use none up.
      fresh.orderItemId = newId();
      fresh.metaData =
          added.metaData ? std::optional(added.metaData->copyWithoutLog()) : std::nullopt;
      lines.push_back(std::move(fresh));
    } else {
      // The search runs over all surviving lines, not just those being sent, so an addition can
      // take the id of an unchanged line.
      const auto equal = std::find_if(converted.begin(), converted.end(),
                                      [&](const Product& l) { return compareProducts(key, l); });
      Product row = added;
      row.orderItemId = equal != converted.end() && equal->orderItemId ? equal->orderItemId
                                                                       : std::optional(newId());
      lines.push_back(std::move(row));
    }
  }
  std::vector<OrderItemRequest> rows;
  rows.reserve(lines.size());
  for (const Product& line : lines) rows.push_back(requestRow(state, line, isAllItem));
  return rows;
}

// Builds the request for removing units from an order. Without an order there are no removals, but
// additions, fees, discounts and table data are still filled in.
VoidOrderRequest OrderLines::calculateVoidOrder(const OrderState& state,
                                                const OrderPricing& pricing, const NewId& newId) {
  VoidOrderRequest request;
  if (state.order) {
    request.orderId = state.order->id.value_or(QString());
    for (const OrderItem& line : state.order->orderItems) {
      if (line.deleteQty.value_or(0) <= 0) continue;
      DeleteOrderItemRequest removal;
      removal.id = line.id.value_or(QString());
      // The check above treats an unset quantity as 0 and skips it, so the optional holds a value
      // here.
      removal.qty = *line.deleteQty;
      removal.reason = line.reason;
      removal.qtyRefundIngredient = line.qtyRefundIngredient;
      removal.productType = line.productType;
      removal.linkedProductGroups = stockReturnGroups(
          line.productType,
          line.linkedProductGroups.value_or(std::vector<OrderLinkedProductGroup>{}));
      request.deleteOrderItems.push_back(std::move(removal));
    }
  }
  // Passing false sends changed lines and additions instead of the whole order; the removals
  // travel separately in deleteOrderItems.
  request.orderItems = calculateItems(state, pricing.price, false, newId);
  for (const ExtraFee& fee : OrderStateExt::extraFeeApplies(state, pricing))
    request.extraFeeIds.push_back(fee.id.value_or(QString()));
  for (const Discount& discount : *state.discountsSelected)
    request.discountIds.push_back(discount.id.value_or(QString()));
  request.approvedById = state.approvedById;
  request.coupon = state.coupon;
  request.toGo = state.metadata.toGo;
  request.tableId = state.metadata.tableId;
  request.tableName = state.metadata.tableName;
  request.ticketNumber = state.metadata.ticketNumber;
  // Without a customer these fields keep the request's defaults.
  if (const auto& customer = state.metadata.customer) {
    request.customerId = customer->id;
    request.customerName = customer->name();
    request.customerPhone = customer->phoneNumber;
    request.customerEmail = customer->email;
  }
  return request;
}

}  // namespace zelmora
