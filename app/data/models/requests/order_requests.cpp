/*
 * Encodes the bodies that place, edit, void, cancel and transfer orders. The bodies nest: an order
 * holds lines, a line holds linked-product groups and option types, and a linked product holds
 * option types of its own, with each level encoded by its own toJson. Key order follows the order
 * of the put calls, so moving one changes the body. The encoders do no filtering or arithmetic;
 * the one selection step, picking the bundle parts that return to stock, is a separate function
 * whose result the caller places in a request.
 */
#include "app/data/models/requests/order_requests.h"

#include "app/common/json/json_codec.h"

namespace zelmora {

Json OptionTypeRequest::toJson() const {
  return JsonWriter().put("id", id).put("name", name).put("options", options).take();
}

// The metadata and option types sit on the linked product itself, apart from those of the line
// that contains it.
Json LinkedProductRequest::toJson() const {
  return JsonWriter()
      .put("id", id)
      .put("name", name)
      .put("productId", productId)
      .put("productSizeId", productSizeId)
      .put("linkedProductId", linkedProductId)
      .put("linkedProductSizeId", linkedProductSizeId)
      .put("price", price)
      .put("extraPrice", extraPrice)
      .put("qty", qty)
      .put("discountId", discountId)
      .put("metaData", metaData)
      .put("optionTypes", optionTypes)
      .take();
}

Json LinkedProductGroupRequest::toJson() const {
  return JsonWriter().put("id", id).put("name", name).put("linkedProducts", linkedProducts).take();
}

// Linked groups and option types are optional lists, so none and an empty list are different
// values here, whereas discountIds is always a list.
Json OrderItemRequest::toJson() const {
  return JsonWriter()
      .put("id", id)
      .put("productId", productId)
      .put("productName", productName)
      .put("productSizeId", productSizeId)
      .put("productSizeName", productSizeName)
      .put("qty", qty)
      .put("price", price)
      .put("discountAmount", discountAmount)
      .put("note", note)
      .put("linkedProductGroups", linkedProductGroups)
      .put("optionTypes", optionTypes)
      .put("discountIds", discountIds)
      .put("metaData", metaData)
      .put("productType", productType)
      .put("seat", seat)
      .take();
}

// Totals and counts are written as given and are not recomputed from the order lines, so the
// caller has to keep them in step. An untouched request goes out with "pay_later" as its payment
// method and a pax of 1.
Json PlaceOrderRequest::toJson() const {
  return JsonWriter()
      .put("quoteId", quoteId)
      .put("customerId", customerId)
      .put("customerName", customerName)
      .put("customerEmail", customerEmail)
      .put("customerPhone", customerPhone)
      .put("isGuest", isGuest)
      .put("note", note)
      .put("subTotal", subTotal)
      .put("grandTotal", grandTotal)
      .put("itemCount", itemCount)
      .put("itemQuantity", itemQuantity)
      .put("discountAmount", discountAmount)
      .put("taxAmount", taxAmount)
      .put("tableId", tableId)
      .put("tableName", tableName)
      .put("stateId", stateId)
      .put("cityId", cityId)
      .put("address", address)
      .put("paymentMethod", paymentMethod)
      .put("shopId", shopId)
      .put("toGo", toGo)
      .put("orderItems", orderItems)
      .put("extraFee", extraFee)
      .put("extraFeeIds", extraFeeIds)
      .put("pax", pax)
      .put("discountIds", discountIds)
      .put("ticketNumber", ticketNumber)
      .put("orderItemType", orderItemType)
      .put("coupon", coupon)
      .take();
}

// Works on copies and leaves the given groups unchanged. Groups and products keep their relative
// order.
std::vector<OrderLinkedProductGroup> stockReturnGroups(
    const std::optional<ProductType>& productType,
    const std::vector<OrderLinkedProductGroup>& groups) {
  std::vector<OrderLinkedProductGroup> kept;
  // A missing product type also differs from bundle, so it ends here with an empty list.
  if (productType != ProductType::bundle) return kept;
  for (const OrderLinkedProductGroup& group : groups) {
    // Copies the group to keep its other fields, then refills the products from the untouched
    // original.
    OrderLinkedProductGroup reduced = group;
    reduced.linkedProducts.clear();
    // Both conditions must hold. Of a tracked product with 2 to return, a tracked one with 0 and
    // an untracked one with 1, only the first is kept, with its quantity unchanged.
    for (const OrderLinkProduct& product : group.linkedProducts)
      if (product.isInventoryTracking && product.qtyRefundIngredient >= 1)
        reduced.linkedProducts.push_back(product);
    if (!reduced.linkedProducts.empty()) kept.push_back(std::move(reduced));
  }
  return kept;
}

// Writes the linked groups exactly as stored; this does not call stockReturnGroups, so the list
// must be reduced beforehand.
Json DeleteOrderItemRequest::toJson() const {
  return JsonWriter()
      .put("id", id)
      .put("qty", qty)
      .put("reason", reason)
      .put("qtyRefundIngredient", qtyRefundIngredient)
      .put("productType", productType)
      .put("linkedProductGroups", linkedProductGroups)
      .take();
}

// Carries two separate line lists of different types: deleteOrderItems with removed quantities and
// stock returns, and orderItems in the same form as when placing an order.
Json VoidOrderRequest::toJson() const {
  return JsonWriter()
      .put("orderId", orderId)
      .put("deleteOrderItems", deleteOrderItems)
      .put("orderItems", orderItems)
      .put("extraFeeIds", extraFeeIds)
      .put("discountIds", discountIds)
      .put("approvedById", approvedById)
      .put("coupon", coupon)
      .put("toGo", toGo)
      .put("tableId", tableId)
      .put("tableName", tableName)
      .put("ticketNumber", ticketNumber)
      .put("customerId", customerId)
      .put("customerName", customerName)
      .put("customerPhone", customerPhone)
      .put("customerEmail", customerEmail)
      .take();
}

Json CancelOrderRequest::toJson() const {
  return JsonWriter()
      .put("orderId", orderId)
      .put("reason", reason)
      .put("approvedById", approvedById)
      .take();
}

Json CheckUniqueTicketRequest::toJson() const {
  return JsonWriter()
      .put("ticketNumber", ticketNumber)
      .put("shopId", shopId)
      .put("orderId", orderId)
      .take();
}

// Sends the whole list held by the request, not a difference from earlier fees.
Json UpdateExtraFeesRequest::toJson() const {
  return JsonWriter().put("orderId", orderId).put("extraFeeIds", extraFeeIds).take();
}

Json TransferOrderRequest::toJson() const {
  return JsonWriter().put("orderId", orderId).put("employeeId", employeeId).take();
}

}  // namespace zelmora
