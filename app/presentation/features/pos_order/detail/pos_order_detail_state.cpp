/*
 * Derives a new detail state from the current one by copying it whole and then overwriting the
 * fields the change set carries.
 */
#include "app/presentation/features/pos_order/detail/pos_order_detail_state.h"

namespace zelmora {

// The change set is taken by value so its order and vectors can be moved instead of copied a
// second time.
PosOrderDetailState PosOrderDetailState::copyWith(PosOrderDetailStateChanges c) const {
  PosOrderDetailState next = *this;
  if (c.status) next.status = *c.status;
  if (c.order) next.order = std::move(c.order);
  if (c.approvedById) next.approvedById = std::move(c.approvedById);
  // Presence decides, not content: an empty vector replaces the list and so clears it, just as a
  // present 0 or false overwrites.
  if (c.refundItems) next.refundItems = std::move(*c.refundItems);
  if (c.refundAmount) next.refundAmount = *c.refundAmount;
  if (c.refundType) next.refundType = *c.refundType;
  if (c.refundTypes) next.refundTypes = std::move(*c.refundTypes);
  if (c.refundTransactions) next.refundTransactions = std::move(*c.refundTransactions);
  if (c.isOnlyAcceptCash) next.isOnlyAcceptCash = *c.isOnlyAcceptCash;
  if (c.isRequestAcceptCash) next.isRequestAcceptCash = *c.isRequestAcceptCash;
  if (c.maxRefundAmount) next.maxRefundAmount = *c.maxRefundAmount;
  return next;
}

QString PosOrderDetailState::orderId() const {
  return order ? order->id.value_or(QString()) : QString();
}

}  // namespace zelmora
