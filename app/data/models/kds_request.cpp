/*
 * Writes the bodies of the kitchen display's calls and reads the priority answer and the item
 * summary. Most of it maps fields to keys one to one; the one decision is forMove, which turns a
 * card's place in the displayed list into a request or into none. Its result depends on the order
 * of the ids passed in, so that list must match what is on screen.
 */
#include "app/data/models/kds_request.h"

#include <algorithm>
#include <iterator>

#include "app/common/json/json_codec.h"

namespace zelmora {

Json KdsHoldOrderRequest::toJson() const {
  // Converted while writing, so a caller may set the hold time in local time.
  return JsonWriter().put("orderId", orderId).put("holdDateTime", holdDateTime.toUtc()).take();
}

Json KdsReleaseOrderRequest::toJson() const {
  return JsonWriter().put("orderId", orderId).take();
}

Json KdsPriorityRequest::toJson() const {
  return JsonWriter().put("isPriority", isPriority).put("orderId", orderId).take();
}

Json KdsPositionOrderRequest::toJson() const {
  return JsonWriter()
      .put("orderId", orderId)
      .put("positionKey", positionKey)
      .put("swapToOrderId", swapToOrderId)
      .take();
}

std::optional<KdsPositionOrderRequest> KdsPositionOrderRequest::forMove(
    const std::vector<QString>& displayedIds, const QString& orderId, KdsOrderPositionEnum move) {
  const auto it = std::find(displayedIds.begin(), displayedIds.end(), orderId);
  // An id that is not in the list leaves no neighbour to look up, so this must come before the
  // switch.
  if (it == displayedIds.end()) return std::nullopt;
  // swapToOrderId starts as none and is filled only by the two neighbour moves.
  KdsPositionOrderRequest request{.orderId = orderId, .positionKey = move};
  switch (move) {
    case KdsOrderPositionEnum::forward:
      // The first card has nothing before it, and stepping back from begin is undefined. For cards
      // A, B, C, moving B forward names A, and moving A forward gives none.
      if (it == displayedIds.begin()) return std::nullopt;
      request.swapToOrderId = *std::prev(it);
      break;
    case KdsOrderPositionEnum::backward:
      // The same guard at the other end: next of the last card is end, which must not be
      // dereferenced. Moving B backward names C.
      if (std::next(it) == displayedIds.end()) return std::nullopt;
      request.swapToOrderId = *std::next(it);
      break;
    // These moves need no neighbour and have no end check: sending the first card to the front
    // still yields a request.
    case KdsOrderPositionEnum::to_back:
    case KdsOrderPositionEnum::to_front:
      break;
  }
  return request;
}

Json KdsRecallOrderItem::toJson() const {
  return JsonWriter().put("orderItemId", orderItemId).put("qty", qty).take();
}

Json KdsRecallOrderRequest::toJson() const {
  return JsonWriter().put("orderId", orderId).put("orderItems", orderItems).take();
}

KdsRecallOrderRequest KdsRecallOrderRequest::copyWith(
    std::optional<std::vector<KdsRecallOrderItem>> newItems) const {
  KdsRecallOrderRequest copy = *this;
  if (newItems) copy.orderItems = std::move(*newItems);
  return copy;
}

Json KdsOrderByIdRequest::toJson() const {
  return JsonWriter().put("orderIds", orderIds).take();
}

KdsPriorityRes KdsPriorityRes::fromJson(const Json& json) {
  const JsonReader r(json);
  return {.priorityTime = r.opt<DateTime>("priorityTime")};
}

Json KdsPriorityRes::toJson() const {
  return JsonWriter().put("priorityTime", priorityTime).take();
}

KdsSummaryItem KdsSummaryItem::fromJson(const Json& json) {
  const JsonReader r(json);
  KdsSummaryItem item;
  item.productId = r.opt<QString>("productId");
  item.productName = r.opt<QString>("productName");
  item.productSizeName = r.opt<QString>("productSizeName");
  item.productSizeId = r.opt<QString>("productSizeId");
  item.qty = r.opt<std::int64_t>("qty");
  return item;
}

Json KdsSummaryItem::toJson() const {
  return JsonWriter()
      .put("productId", productId)
      .put("productName", productName)
      .put("productSizeName", productSizeName)
      .put("productSizeId", productSizeId)
      .put("qty", qty)
      .take();
}

KdsSummary KdsSummary::fromJson(const Json& json) {
  const JsonReader r(json);
  return {.summaryItems = r.list<KdsSummaryItem>("summaryItems"),
          .hiddenItems = r.get<std::int64_t>("hiddenItems", 0)};
}

Json KdsSummary::toJson() const {
  return JsonWriter().put("summaryItems", summaryItems).put("hiddenItems", hiddenItems).take();
}

}  // namespace zelmora
