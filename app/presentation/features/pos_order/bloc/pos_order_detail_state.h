#pragma once

// One order of the order history and the working data of a refund on it. The refund's amounts
// are whole cents, taken once from the server's records; every sum and comparison over them is
// integer arithmetic. The state has no equality on purpose: every state a handler emits reaches
// the screens.

#include <QtCore/QString>

#include <cstdint>
#include <optional>
#include <vector>

#include "app/data/models/order_transaction.h"
#include "app/data/models/pos_order.h"
#include "app/data/models/refund_item.h"

namespace zelmora {

enum class PosOrderDetailStatus { initial, loading, success, failure };

// One refundable line with the user's choices (`item.uuid` tells its units apart).
struct RefundLine {
  ItemToRefund item;
  std::int64_t price = 0;  // item.refundPrice in whole cents

  const QString& uuid() const;
};

// One payment that can take a refund, and the part of the refund the user puts on it.
struct RefundPayment {
  TransactionToRefund transaction;  // as the server sent it
  std::int64_t amount = 0;          // refundable, whole cents
  std::int64_t tip = 0;             // the tip inside `amount`
  std::int64_t refundAmount = 0;    // the user's part

  QString id() const { return transaction.id.value_or(QString()); }
  bool isCash() const { return transaction.paymentMethod == PaymentMethodTypeEnum::cash; }
};

// Fields copyWith replaces; none keeps the current value (nothing can be set back to none).
struct PosOrderDetailStateChanges {
  std::optional<PosOrderDetailStatus> status;
  std::optional<PosOrder> order;
  std::optional<QString> approvedById;
  std::optional<std::vector<RefundLine>> refundItems;
  std::optional<std::int64_t> refundAmount;
  std::optional<RefundTypeEnum> refundType;
  std::optional<std::vector<RefundTypeEnum>> refundTypes;
  std::optional<std::vector<RefundPayment>> refundTransactions;
  std::optional<bool> isOnlyAcceptCash;
  std::optional<bool> isRequestAcceptCash;
  std::optional<std::int64_t> maxRefundAmount;
};

struct PosOrderDetailState {
  PosOrderDetailStatus status = PosOrderDetailStatus::initial;
  std::optional<PosOrder> order;        // the order on screen
  std::optional<QString> approvedById;  // the manager who approved the refund under way
  std::vector<RefundLine> refundItems;
  std::int64_t refundAmount = 0;  // typed for an amount refund
  RefundTypeEnum refundType = RefundTypeEnum::item;
  std::vector<RefundTypeEnum> refundTypes{RefundTypeEnum::item, RefundTypeEnum::amount};
  std::vector<RefundPayment> refundTransactions;
  bool isOnlyAcceptCash = false;     // the server allows this refund only in cash
  bool isRequestAcceptCash = false;  // the user asked for the whole refund in cash
  std::int64_t maxRefundAmount = 0;  // what is left to refund

  PosOrderDetailState copyWith(PosOrderDetailStateChanges changes) const;
  // The held order's id; empty without one.
  QString orderId() const;
};

// The refund rules the refund screens read to enable their controls. "Selected" lines are the
// refund lines whose isSelect is set.
struct PosOrderDetailStateExt {
  using State = PosOrderDetailState;

  // Amount refund: the typed amount; item refund: the sum over the selected lines.
  static std::int64_t totalRefundAmount(const State& s);
  // The one refund total: totalRefundAmount, never more than is left to refund. The spread over
  // payments, the request and the screens all use it.
  static std::int64_t currentRefundAmount(const State& s);
  static bool isRefundAll(const State& s);
  static bool validateItem(const State& s);
  static bool hasRefundTip(const State& s);
  // The payments with something to refund, in order.
  static std::vector<RefundPayment> validTransactions(const State& s);
  static bool isSingleTransaction(const State& s);
  static bool canRefundAllCash(const State& s);
  static std::int64_t totalRefundTransactionAmount(const State& s);
  static bool validateTransactionAmount(const State& s);
  // The most `payment` may take: its amount, or its amount without the tip for an item refund
  // without the tip line, and never more than the refund total.
  static std::int64_t transactionCap(const State& s, const RefundPayment& payment);
  // The least it must take: its tip when the tip is refunded.
  static std::int64_t transactionFloor(const State& s, const RefundPayment& payment);
  static bool validateTransactions(const State& s);
  static bool validateRefund(const State& s);
  // The refund goes to cash as a whole.
  static bool isAcceptCash(const State& s);
};

}  // namespace zelmora
