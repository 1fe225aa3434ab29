#pragma once

// One order of the order history and the working data of a refund on it. Amounts are cents.
// The state has no equality on purpose: every state a handler emits reaches the screens.

#include <QtCore/QString>

#include <optional>
#include <vector>

#include "app/data/models/order_transaction.h"
#include "app/data/models/pos_order.h"
#include "app/data/models/refund_item.h"

namespace zelmora {

enum class PosOrderDetailStatus { initial, loading, success, failure };

// Fields copyWith replaces; none keeps the current value (nothing can be set back to none).
struct PosOrderDetailStateChanges {
  std::optional<PosOrderDetailStatus> status;
  std::optional<PosOrder> order;
  std::optional<QString> approvedById;
  std::optional<std::vector<ItemToRefund>> refundItems;
  std::optional<double> refundAmount;
  std::optional<RefundTypeEnum> refundType;
  std::optional<std::vector<RefundTypeEnum>> refundTypes;
  std::optional<std::vector<TransactionToRefund>> refundTransactions;
  std::optional<bool> isOnlyAcceptCash;
  std::optional<bool> isRequestAcceptCash;
  std::optional<double> maxRefundAmount;
};

struct PosOrderDetailState {
  PosOrderDetailStatus status = PosOrderDetailStatus::initial;
  std::optional<PosOrder> order;        // the order on screen
  std::optional<QString> approvedById;  // the manager who approved the refund under way
  std::vector<ItemToRefund> refundItems;
  double refundAmount = 0;
  RefundTypeEnum refundType = RefundTypeEnum::item;
  std::vector<RefundTypeEnum> refundTypes{RefundTypeEnum::item, RefundTypeEnum::amount};
  std::vector<TransactionToRefund> refundTransactions;
  bool isOnlyAcceptCash = false;     // the server allows this refund only in cash
  bool isRequestAcceptCash = false;  // the user asked for the whole refund in cash
  double maxRefundAmount = 0;        // what is left to refund

  PosOrderDetailState copyWith(PosOrderDetailStateChanges changes) const;
  // The held order's id; empty without one.
  QString orderId() const;
};

}  // namespace zelmora
