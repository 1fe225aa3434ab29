/*
 * Builds the order form of cart lines and tests whether their numbers may be sent. orderItems runs
 * orderItem over the cart; orderItem picks the source of the price, filters linked products and
 * options, and turns each linked product into its form through linkedRequest. amountsBounded walks
 * the same sources without building anything, so the two must change together: a floating-point
 * number added to the request needs its test there as well.
 */
#include "app/presentation/common/cart/cart_requests.h"
#include "app/data/models/product_ext.h"

#include <cmath>

#include "app/common/utils/amount_bounds.h"

namespace zelmora {
namespace {

// Missing texts become empty strings, while the size id and the two prices are handed over as they
// stand. Of a discount only its id goes out.
LinkedProductRequest linkedRequest(const LinkedProduct& linked) {
  LinkedProductRequest out;
  out.id = linked.id.value_or(QString());
  out.name = linked.name.value_or(QString());
  out.productId = linked.productId.value_or(QString());
  out.linkedProductId = linked.linkedProductId.value_or(QString());
  out.linkedProductSizeId = linked.linkedProductSizeId;
  out.price = linked.price;
  out.extraPrice = linked.extraPrice;
  out.qty = linked.quantity;
  if (linked.discount) out.discountId = linked.discount->id;
  out.optionTypes.reserve(linked.productOptionTypes.size());
  for (const ProductOptionType& type : linked.productOptionTypes)
    out.optionTypes.push_back(ProductOptionExt::orderRequest(type));
  return out;
}

// A number of a request: finite and at most kMaxAmountCents in size.
bool sentBounded(double amount) {
  // The bound itself passes, and so does a negative number within it: the test is on the size, so
  // -5 is accepted whenever 5 is.
  return std::isfinite(amount) && std::abs(amount) <= kMaxAmountCents;
}
bool sentBounded(const std::optional<double>& amount) {
  // An absent number has nothing to exceed, so it passes.
  return !amount || sentBounded(*amount);
}
bool sentBounded(const std::vector<TimeRange>& ranges) {
  for (const TimeRange& range : ranges) {
    if (!sentBounded(range.price)) return false;
    for (const SizePrice& size : range.sizePrices)
      if (!sentBounded(size.price)) return false;
  }
  return true;
}
// A time-billed line's metadata with its price log.
bool sentBounded(const BillableProductMetadata& meta) {
  if (!sentBounded(meta.price) || !sentBounded(meta.discountedPrice) ||
      !sentBounded(meta.priceApplyManualDiscount))
    return false;
  if (!meta.log) return true;
  if (!sentBounded(meta.log->productSettingPrices)) return false;
  for (const ProductSettingPrice& setting : meta.log->setting)
    for (const OpeningHour& hour : setting.jsonOpeningHourPrices)
      if (!sentBounded(hour.timeRanges)) return false;
  return true;
}

}  // namespace

// The numbers orderItem and linkedRequest put in the request, from where they take them.
bool CartRequests::amountsBounded(const Product& line) {
  const ProductSize* size = ProductExt::selectedSize(line);
  // A null size means that none is selected; the line's own price is tested then, as orderItem
  // sends that one.
  if (!isBoundedAmount(size ? size->price : line.price)) return false;
  const std::vector<LinkedProductGroup>* groups = nullptr;
  // When toppings go by size the line's own groups are ignored, and without a selected size no
  // group is looked at. The choice has to agree with crrLinkedProductGroups, from which orderItem
  // takes its groups.
  if (!line.applyToppingBySize) {
    groups = &line.linkedProductGroups;
  } else if (size && size->linkedProductGroups) {
    groups = &*size->linkedProductGroups;
  }
  if (groups) {
    for (const LinkedProductGroup& group : *groups)
      for (const LinkedProduct& linked : group.linkedProducts)
        if (linked.quantity > 0 && !(sentBounded(linked.price) && sentBounded(linked.extraPrice)))
          return false;
  }
  // Metadata counts for a billable line only, because orderItem copies it for no other type.
  return line.type != ProductType::billable || !line.metaData || sentBounded(*line.metaData);
}

OrderItemRequest CartRequests::orderItem(const Product& line) {
  OrderItemRequest out;
  out.productId = line.id.value_or(QString());
  out.productName = line.name.value_or(QString());
  out.qty = line.quantity;
  out.note = line.note;
  // Price and discounts come from the same source, so a selected size never goes out with the
  // line's own price or discounts.
  if (const ProductSize* size = ProductExt::selectedSize(line)) {
    out.productSizeId = size->id;
    out.productSizeName = size->size;
    out.price = size->price;
    out.discountIds = ProductSizeExt::discountIds(*size);
  } else {
    out.price = line.price;
    out.discountIds = ProductExt::discountIds(line);
  }

  std::vector<LinkedProductGroupRequest> groups;
  if (const auto current = ProductExt::crrLinkedProductGroups(line)) {
    for (const LinkedProductGroup& group : *current) {
      LinkedProductGroupRequest request;
      request.id = group.id.value_or(QString());
      request.name = group.name.value_or(QString());
      // With quantities 0 and 2 only the second product is added; with 0 alone the group stays
      // empty and the test after the loop drops it.
      for (const LinkedProduct& linked : group.linkedProducts)
        if (linked.quantity > 0) request.linkedProducts.push_back(linkedRequest(linked));
      if (!request.linkedProducts.empty()) groups.push_back(std::move(request));
    }
  }
  out.linkedProductGroups = std::move(groups);

  std::vector<OptionTypeRequest> options;
  for (const ProductOptionType& type : line.productOptionTypes)
    if (ProductOptionExt::hasSelected(type))
      options.push_back(ProductOptionExt::orderRequest(type));
  out.optionTypes = std::move(options);

  if (line.type == ProductType::billable) out.metaData = line.metaData;
  out.productType = line.type;
  return out;
}

std::vector<OrderItemRequest> CartRequests::orderItems(const Cart& cart) {
  std::vector<OrderItemRequest> out;
  out.reserve(cart.items->size());
  for (const Product& line : *cart.items) out.push_back(orderItem(line));
  return out;
}

}  // namespace zelmora
