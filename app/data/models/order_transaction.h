#pragma once

// One payment, tip, adjustment, refund or recall the server recorded against an order, with
// its card-processor detail, its gateway and its refund detail, and the rules the order
// history, the payment screens and the receipts read from it.

#include <QtCore/QString>

#include <cstdint>
#include <optional>

#include "app/common/json/json_codec.h"
#include "app/data/models/payment_provider.h"
#include "app/data/models/payment_setting.h"

namespace zelmora {

enum class OrderTransactionStatus {
  draft,
  failed,
  succeeded,
  canceled,
  refunded,
  refund_failed,
  adjusted,
  recalled
};

template <>
struct EnumWire<OrderTransactionStatus> {
  using enum OrderTransactionStatus;
  static constexpr WireEntry<OrderTransactionStatus> table[] = {
      {draft, "draft"},       {failed, "failed"},     {succeeded, "succeeded"},
      {canceled, "canceled"}, {refunded, "refunded"}, {refund_failed, "refund_failed"},
      {adjusted, "adjusted"}, {recalled, "recalled"}};
};

// "OrderTransactionStatus.succeeded".
QString logText(OrderTransactionStatus status);

// Whether a terminal or online payment has finished: succeeded, canceled, failed, recalled.
bool isFinalStatusForPayment(OrderTransactionStatus status);

// The kind of an order transaction: a payment, or a tip added to an earlier payment.
enum class TransactionTypeEnum { payment, tip };

template <>
struct EnumWire<TransactionTypeEnum> {
  using enum TransactionTypeEnum;
  static constexpr WireEntry<TransactionTypeEnum> table[] = {{payment, "payment"}, {tip, "tip"}};
};

enum class RefundTypeEnum { item, amount };

template <>
struct EnumWire<RefundTypeEnum> {
  using enum RefundTypeEnum;
  static constexpr WireEntry<RefundTypeEnum> table[] = {{item, "item"}, {amount, "amount"}};
};

// The refund tab label in the current language: "Items", "Amount".
QString toName(RefundTypeEnum type);

// The card processor's detail of a transaction.
struct PaymentTransaction {
  QString batchId;
  QString transaction;
  QString cardNumber;
  QString refNum;
  QString createdWhenRefundTransactionId;
  QString cardBrand;
  std::optional<Json> authorize;   // an object, kept as sent
  std::optional<Json> instrument;  // an object, kept as sent

  bool operator==(const PaymentTransaction&) const;

  static PaymentTransaction fromJson(JsonView json);
  Json toJson() const;

  // None keeps the current object.
  PaymentTransaction copyWith(std::optional<Json> authorize, std::optional<Json> instrument) const;

  // "id" of authorize / "lastFour" of instrument; none when absent. A value that is not a text
  // throws JsonError (type).
  std::optional<QString> authorizeId() const;
  std::optional<QString> lastFour() const;
  // "4111 (VISA)", the card number alone without a brand, empty without a card number.
  QString cardNumberValue() const;
};

struct OrderRefund {
  std::optional<QString> id;
  double amount = 0;  // cents
  std::optional<QString> reason;
  std::optional<QString> employeeId;
  std::optional<DateTime> time;
  std::optional<RefundTypeEnum> type;
  std::optional<QString> parentId;

  bool operator==(const OrderRefund&) const = default;

  static OrderRefund fromJson(JsonView json);
  Json toJson() const;
};

struct OrderTransaction {
  std::optional<QString> id;
  std::optional<OrderTransactionStatus> status;
  std::optional<double> amount;  // cents
  std::optional<OrderRefund> refund;
  std::optional<PaymentMethodTypeEnum> paymentMethod;
  std::optional<QString> paymentMethodName;
  std::optional<double> tip;  // cents
  std::optional<QString> transactionId;
  bool isRetailTransaction = false;
  bool isBatchClosed = false;
  std::optional<std::int64_t> incrementId;
  std::optional<PaymentTransaction> data;
  std::optional<DateTime> updatedAt;
  std::optional<DateTime> createdAt;
  std::optional<QString> batchNum;
  std::optional<QString> deviceSerialNumber;
  std::optional<QString> token;
  std::optional<PaymentProvider> payment;
  std::optional<TransactionTypeEnum> transactionType;
  std::optional<QString> paymentType;  // a PaymentProviderMethod name
  std::optional<double> proceeds;      // cash handed over, cents
  std::optional<QString> cardLastFourNumber;

  bool operator==(const OrderTransaction&) const = default;

  // "custom-<name>" reads as custom with that name; custom with a name writes back so.
  static OrderTransaction fromJson(JsonView json);
  Json toJson() const;

  // None keeps the current value.
  OrderTransaction copyWith(std::optional<PaymentTransaction> data,
                            std::optional<PaymentProvider> payment) const;

  // The configured-method value that stands for this transaction's method, or none.
  std::optional<PaymentMethodModel> method() const;
  QString paymentMethodDisplayName(const PaymentSettingsSource& settings) const;
  std::optional<QString> lastFour() const;
  // ARGB colour of the transaction's row.
  std::uint32_t colorType() const;
  // Label of the transaction's row in the current language; empty for other statuses.
  QString toTypeName() const;
  bool canAdjustTip() const { return false; }
  bool canPrintReceipt() const { return false; }
};

// The shared method builder of transactions, refunds and refund-payment answers: none without
// a type; else a fresh method of that type and name whose provider is `provider` or, without
// one, a provider naming `paymentType` as its method.
struct TransactionUtils {
  static std::optional<PaymentMethodModel> getMethod(
      const std::optional<PaymentMethodTypeEnum>& type, const std::optional<QString>& name,
      const std::optional<QString>& paymentType, const std::optional<PaymentProvider>& provider);
};

// One element of the change-payment-method request; written only.
struct TransactionPaymentMethodChange {
  QString id;
  QString paymentMethod;  // a wire string, or "custom-<name>"

  Json toJson() const;
};

}  // namespace zelmora
