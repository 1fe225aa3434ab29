#include "app/presentation/common/cart/cart_requests.h"

namespace zelmora {
namespace {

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

const ProductSize* selectedSize(const Product& line) {
  for (const ProductSize& size : line.productSizes)
    if (size.isSelected) return &size;
  return nullptr;
}

}  // namespace

OrderItemRequest CartRequests::orderItem(const Product& line) {
  OrderItemRequest out;
  out.productId = line.id.value_or(QString());
  out.productName = line.name.value_or(QString());
  out.qty = line.quantity;
  out.note = line.note;
  if (const ProductSize* size = selectedSize(line)) {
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
