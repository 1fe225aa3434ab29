#pragma once

// An order as the order history lists and shows it, the after-sale actions the history offers
// for it and the amounts it displays, and the two filters of the history list.

#include <QtCore/QString>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "app/common/json/json_codec.h"
#include "app/data/models/order.h"

namespace zelmora {

enum class PosOrderStatusEnum { all, waiting, serving, completed, refunded, failed };

template <>
struct EnumWire<PosOrderStatusEnum> {
  using enum PosOrderStatusEnum;
  static constexpr WireEntry<PosOrderStatusEnum> table[] = {
      {all, "all"},           {waiting, "waiting"}, {serving, "serving"}, {completed, "completed"},
      {refunded, "refunded"}, {failed, "failed"}};
};

enum class PosOrderTypeEnum { all, dine_in, to_go };

template <>
struct EnumWire<PosOrderTypeEnum> {
  using enum PosOrderTypeEnum;
  static constexpr WireEntry<PosOrderTypeEnum> table[] = {
      {all, "all"}, {dine_in, "dine_in"}, {to_go, "to_go"}};
};

// The filters the history offers: every status, starting with all.
std::vector<PosOrderStatusEnum> availableStatus();
// Labels in the current language.
QString toName(PosOrderStatusEnum status);
QString toName(PosOrderTypeEnum type);

struct PosOrder {
  std::optional<QString> id;
  std::optional<QString> tableName;
  std::optional<DateTime> createdAt;
  std::optional<bool> toGo;
  std::optional<std::int64_t> incrementId;
  std::optional<std::int64_t> itemCount;
  std::optional<std::int64_t> itemQuantity;
  std::optional<double> grandTotal;
  std::optional<double> taxAmount;
  std::optional<double> extraFee;
  std::optional<double> discountAmount;
  std::optional<double> tipAmount;
  std::vector<OrderItem> orderItems;
  std::optional<double> subTotal;
  std::optional<std::int64_t> ticketNumber;
  std::vector<OrderTransaction> orderTransactions;
  std::optional<OrderStatusEnum> status;
  std::int64_t pax = 1;
  std::optional<QString> reason;
  std::optional<QString> customerName;
  std::optional<QString> customerPhone;
  std::optional<DateTime> deliveryTime;
  std::optional<PaymentMethodTypeEnum> paymentMethod;  // a custom method's text reads as none
  std::optional<QString> employeeLastName;
  std::optional<QString> employeeFirstName;
  std::vector<GiftCardGroup> giftCardGroups;
  std::optional<OrderItemTypeEnum> orderItemType;
  std::optional<double> giftCardAmount;
  std::optional<QString> guestEmail;
  std::optional<QString> note;
  std::optional<QString> tenantId;
  std::optional<ZelmoraExternalOrderData> externalData;
  bool canRefundPartial = true;
  bool canRefundTotal = true;  // the server allows a refund
  std::optional<Coupon> coupon;
  std::int64_t numberOfPrinted = 0;
  std::optional<QString> createdBy;

  bool operator==(const PosOrder&) const = default;
  static PosOrder fromJson(JsonView json);
  Json toJson() const;

  // Succeeded transactions of an amount above 0.
  std::vector<OrderTransaction> paidTransactions() const;
  // Succeeded, refunded, adjusted or recalled.
  std::vector<OrderTransaction> validTransactions() const;
  bool hasTransactions() const;
  bool hasTip() const;
  double unpaidAmount() const;
  bool isPaid() const;
  // Amounts (tips included) by configured method, methods compared by value; sums not above 0
  // are left out.
  AmountsByMethod<PaymentMethodModel> paidTransactionsMap() const;
  AmountsByMethod<PaymentMethodModel> refundTransactions() const;
  // Cash received and change given, on a completed order.
  std::pair<double, double> cashPayment() const;
  double grandTotalMinusRefunds() const;
  // The order's total with its tip: what the payment screen totals and the payments add up to.
  double totalWithTip() const;
  static double totalWithTip(std::optional<double> grandTotal, std::optional<double> tip);
  // That total less what went back, refunded tips included; 0 for a refunded order.
  double totalWithTipMinusRefunds() const;
  double totalRefundAmount() const;
  bool hasRefunded() const;
  bool hasBillableOrGiftCard() const;
  std::vector<OrderItem> remainItems() const;

  bool canAction(const OrderSession& session) const;
  bool canPay(const OrderSession& session) const;
  bool canEdit(const OrderSession& session) const;
  bool canSplit(const OrderSession& session) const;
  bool canCancel(const OrderSession& session) const;
  bool canRefund(const OrderSession& session) const;
  bool canChangeOwner(const OrderSession& session) const;
  bool canPrint() const;
  bool canRecall() const { return false; }
  bool canRecallPayment() const { return false; }

  // "First Last", trimmed.
  QString serverName() const;
  // The name, " - " when both name and phone are there, and the phone as shown.
  QString customerInfo() const;

 private:
  bool isStatus(OrderStatusEnum a) const { return status == a; }
  bool isOpen() const {
    return isStatus(OrderStatusEnum::confirm) || isStatus(OrderStatusEnum::processing);
  }
  double refundedSum() const;
};

}  // namespace zelmora
