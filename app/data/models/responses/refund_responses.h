#pragma once

// The "data" of the server's refund answers: the refunds made and still to make, the refundable
// lines of an order and its refundable transactions.

#include <QtCore/QString>

#include <optional>
#include <vector>

#include "app/common/json/json_codec.h"
#include "app/data/models/order_transaction.h"
#include "app/data/models/payment_setting.h"
#include "app/data/models/refund_item.h"

namespace zelmora {

// One refund of one payment.
struct RefundPaymentRes {
  std::optional<double> amount;  // cents
  std::optional<PaymentMethodTypeEnum> paymentMethod;
  std::optional<QString> paymentMethodName;
  std::optional<QString> orderTransactionId;
  std::optional<PaymentProvider> payment;
  std::optional<QString> paymentType;  // the provider's method when no provider is given
  bool isRefunded = false;             // not in JSON: set for the refunds already made

  bool operator==(const RefundPaymentRes&) const = default;

  // "custom-<name>" is custom with that name, whatever "paymentMethodName" says.
  static RefundPaymentRes fromJson(const Json& json);
  Json toJson() const;

  // A copy marked as refunded.
  RefundPaymentRes copyWith() const;

  // The method to show for the refund; none without a method.
  std::optional<PaymentMethodModel> method() const;
};

struct RefundRes {
  std::optional<bool> result;
  std::vector<RefundPaymentRes> paid;
  std::vector<RefundPaymentRes> remain;
  std::vector<QString> creditTransactions;  // card refunds whose receipts are printed

  bool operator==(const RefundRes&) const = default;

  static RefundRes fromJson(const Json& json);
  Json toJson() const;

  // The refund is complete: accepted and nothing left to refund.
  bool isComplete() const { return result == true && remain.empty(); }
};

struct ItemToToRefundRes {
  std::vector<ItemToRefund> items;
  std::optional<RefundTypeEnum> type;  // an unknown text reads as none

  bool operator==(const ItemToToRefundRes&) const = default;

  static ItemToToRefundRes fromJson(const Json& json);
  Json toJson() const;
};

struct TransactionRefundRes {
  std::vector<TransactionToRefund> data;
  double remainAmount = 0;  // cents
  bool isAcceptCash = false;

  // Over data and isAcceptCash only: answers that differ in remainAmount alone are equal.
  bool operator==(const TransactionRefundRes& other) const {
    return data == other.data && isAcceptCash == other.isAcceptCash;
  }

  static TransactionRefundRes fromJson(const Json& json);
  Json toJson() const;
};

}  // namespace zelmora
