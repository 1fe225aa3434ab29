/*
 * Holds the value logic of the kitchen board's state: comparing, copying with changes, and
 * deriving what the selected order allows. The move checks first resolve the selection against the
 * current list, so they judge the order as it stands now. The error helpers turn a failure into a
 * key or text, and a key into a translated message.
 */
#include "app/presentation/features/kds/bloc/kds_order_state.h"

#include <algorithm>

#include "app/common/json/json_codec.h"
#include "app/common/network/base_response.h"
#include "app/common/network/http_error.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/mixins/error_handler_mixin.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

QString kdsOrderErrorName(KdsOrderErrorType type) {
  switch (type) {
    case KdsOrderErrorType::order_item_is_served:
      return u"order_item_is_served"_s;
    case KdsOrderErrorType::error:
      break;
  }
  return u"error"_s;
}

QString msg(KdsOrderErrorType type) {
  if (type == KdsOrderErrorType::order_item_is_served) return t().kds().kdsOrderItemIsServed();
  return t().common().networkFailed();
}

// Finds the type by comparing the key with each type's name. An unknown key gets the same network
// message as "error".
QString kdsOrderErrorMessage(const QString& key) {
  for (const auto type : {KdsOrderErrorType::order_item_is_served, KdsOrderErrorType::error})
    if (key == kdsOrderErrorName(type)) return msg(type);
  return t().common().networkFailed();
}

// The server's own key comes first, then the generic key for an HTTP failure with a body, and last
// the general text for everything else.
QString kdsOrderFailureText(const std::exception_ptr& failure) {
  const auto body = ErrorHandlerMixin::httpFailureBody(failure);
  if (body.errorKey) return *body.errorKey;
  // A body that is not an error record has no key to show.
  if (body.isHttp && body.hasBody) return u"error"_s;
  return ErrorHandlerMixin::failureText(failure);
}

bool KdsOrderState::operator==(const KdsOrderState& other) const {
  return status == other.status && sameItems(orders, other.orders) &&
         hiddenItems == other.hiddenItems && sameItems(summaryItems, other.summaryItems) &&
         summaryStatus == other.summaryStatus && selectedOrder == other.selectedOrder &&
         sameItems(holdOrders, other.holdOrders);
}

// A field left unset in `changes` keeps its current value, so this cannot deselect an order;
// clearSelectedOrder does that. A list that is set but empty does replace the old one.
KdsOrderState KdsOrderState::copyWith(Changes changes) const {
  KdsOrderState next = *this;
  if (changes.status) next.status = *changes.status;
  if (changes.orders) next.orders = std::move(changes.orders);
  if (changes.hiddenItems) next.hiddenItems = *changes.hiddenItems;
  if (changes.summaryItems) next.summaryItems = std::move(changes.summaryItems);
  if (changes.summaryStatus) next.summaryStatus = *changes.summaryStatus;
  if (changes.selectedOrder) next.selectedOrder = std::move(changes.selectedOrder);
  if (changes.holdOrders) next.holdOrders = std::move(changes.holdOrders);
  return next;
}

KdsOrderState KdsOrderState::clearSelectedOrder() const {
  KdsOrderState next = *this;
  next.selectedOrder.reset();
  return next;
}

// `selectedOrder` is a copy that may be older than the list, so the entry with the same id is
// preferred. If the order has left the list, or has no id, the stored copy is returned.
std::optional<KdsOrder> KdsOrderState::currentSelectedOrder() const {
  if (!selectedOrder) return std::nullopt;
  if (selectedOrder->id && orders) {
    for (const KdsOrder& order : *orders)
      if (order.id == selectedOrder->id) return order;
  }
  return selectedOrder;
}

// Priority orders neither move nor count as places. With a priority order P, then A and B, A is at
// place 0 and cannot go forward, while B at place 1 can.
bool KdsOrderState::canForwardOrder() const {
  if (!orders || orders->empty()) return false;
  const auto selected = currentSelectedOrder();
  if (!selected || !selected->id || selected->priorityTime) return false;
  std::int64_t place = 0;
  for (const KdsOrder& order : *orders) {
    if (order.priorityTime) continue;
    if (order.id == selected->id) return place > 0;
    ++place;
  }
  // The selected order is no longer in the list.
  return false;
}

bool KdsOrderState::canBackwardOrder() const {
  if (!orders || orders->empty()) return false;
  const auto selected = currentSelectedOrder();
  if (!selected || !selected->id || selected->priorityTime) return false;
  const auto at = std::find_if(orders->begin(), orders->end(),
                               [&](const KdsOrder& order) { return order.id == selected->id; });
  // The end check must come first, since stepping past the end is undefined. The last order has
  // nowhere to go back to.
  return at != orders->end() && std::next(at) != orders->end();
}

}  // namespace zelmora
