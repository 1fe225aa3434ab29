/*
 * Encodes table and order changes, and builds the split body from the split screen's groups.
 * fromGroups walks the groups and calls fromItem for each line; the encoded result nests as
 * splitOrders, then items, then the single lines. The other bodies map fields directly to keys.
 */
#include "app/data/models/requests/table_requests.h"

#include "app/common/json/json_codec.h"
#include "app/data/models/split_payment.h"

namespace zelmora {

Json MergeTableRequest::toJson() const {
  return JsonWriter().put("oldTableId", oldTableId).put("newTableId", newTableId).take();
}

Json MergeOrderRequest::toJson() const {
  return JsonWriter().put("fromOrderId", fromOrderId).put("toOrderId", toOrderId).take();
}

Json MoveOrderRequest::toJson() const {
  return JsonWriter()
      .put("orderId", orderId)
      .put("oldTableId", oldTableId)
      .put("newTableId", newTableId)
      .take();
}

Json UpdatePaxOrderRequest::toJson() const {
  return JsonWriter().put("orderId", orderId).put("pax", pax).take();
}

Json SplitOrderItemRequest::toJson() const {
  return JsonWriter()
      .put("orderItemId", orderItemId)
      .put("qty", qty)
      .put("deliveryQty", deliveryQty)
      .take();
}

// The values fill the struct by position; qty and deliveryQty share a type, so reordering those
// fields would swap them without a compile error.
SplitOrderItemRequest SplitOrderItemRequest::fromItem(const OrderItem& item) {
  return {item.id.value_or(QString()), item.qty.value_or(0), item.deliveryQty.value_or(0)};
}

Json SplitOrderListItemRequest::toJson() const {
  return JsonWriter().put("items", items).take();
}

Json SplitOrderRequest::toJson() const {
  return JsonWriter().put("orderId", orderId).put("splitOrders", splitOrders).take();
}

SplitOrderRequest SplitOrderRequest::fromGroups(const QString& orderId,
                                                const std::vector<SplitOrder>& groups) {
  SplitOrderRequest request;
  request.orderId = orderId;
  // Starts at 1, so no groups or a single group gives an empty splitOrders. Groups of 2, 0 and 3
  // lines give one entry with 3 items.
  for (size_t i = 1; i < groups.size(); ++i) {
    if (groups[i].orderItems.empty()) continue;
    SplitOrderListItemRequest entry;
    for (const OrderItem& item : groups[i].orderItems)
      entry.items.push_back(SplitOrderItemRequest::fromItem(item));
    request.splitOrders.push_back(std::move(entry));
  }
  return request;
}

}  // namespace zelmora
