/*
 * Encodes refund bodies, which nest: RefundItemsRequest holds a ListRefundItem, whose orderItems
 * and extraFees are RefundItemModel entries, and the same entry type describes the transactions in
 * orderTransactions. RefundOrderRequest carries IngredientRefundRequest entries instead. Amounts
 * are written as stored; nothing here adds up the lines or compares them with totalAmount. The
 * copyWith methods return a changed copy and leave the original alone.
 */
#include "app/data/models/requests/refund_requests.h"

#include "app/common/json/json_codec.h"

namespace zelmora {

Json IngredientRefundRequest::toJson() const {
  return JsonWriter()
      .put("orderItemId", orderItemId)
      .put("qty", qty)
      .put("productType", productType)
      .put("linkedProductGroups", linkedProductGroups)
      .take();
}

IngredientRefundRequest IngredientRefundRequest::copyWith(
    std::optional<std::vector<OrderLinkedProductGroup>> newGroups,
    std::optional<std::int64_t> newQty) const {
  IngredientRefundRequest copy = *this;
  if (newGroups) copy.linkedProductGroups = std::move(newGroups);
  // Tests presence, not value: a given 0 sets qty to 0, while none keeps it, say at 3.
  if (newQty) copy.qty = *newQty;
  return copy;
}

Json RefundOrderRequest::toJson() const {
  return JsonWriter()
      .put("orderId", orderId)
      .put("reason", reason)
      .put("approvedById", approvedById)
      .put("refundType", refundType)
      .put("ingredientsRefunds", ingredientsRefunds)
      .put("isAcceptCash", isAcceptCash)
      .take();
}

Json RefundItemModel::toJson() const {
  return JsonWriter()
      .put("id", id)
      .put("amount", amount)
      .put("isRefundIngredient", isRefundIngredient)
      .put("productType", productType)
      .put("linkedProductGroups", linkedProductGroups)
      .take();
}

Json ListRefundItem::toJson() const {
  return JsonWriter()
      .put("orderItems", orderItems)
      .put("extraFees", extraFees)
      .put("tipAmount", tipAmount)
      .put("totalAmount", totalAmount)
      .take();
}

Json RefundItemsRequest::toJson() const {
  return JsonWriter()
      .put("orderId", orderId)
      .put("approvedById", approvedById)
      .put("reason", reason)
      .put("refundType", refundType)
      .put("amount", amount)
      .put("refundItem", refundItem)
      .put("orderTransactions", orderTransactions)
      .put("isAcceptCash", isAcceptCash)
      .take();
}

RefundItemsRequest RefundItemsRequest::copyWith(
    std::optional<std::vector<RefundItemModel>> newTransactions) const {
  RefundItemsRequest copy = *this;
  // An empty list given here replaces the transactions; going back to none is not possible through
  // this method.
  if (newTransactions) copy.orderTransactions = std::move(newTransactions);
  return copy;
}

}  // namespace zelmora
