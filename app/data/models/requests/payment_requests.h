#pragma once

// Bodies that pay an order, pay one split row, cancel a waiting payment, sign a transaction,
// adjust a tip and recall payments.

#include <QtCore/QString>

#include <optional>
#include <vector>

#include "app/common/json/json_fwd.h"
#include "app/data/models/discount.h"
#include "app/data/models/gift_card.h"
#include "app/data/models/payment_provider.h"
#include "app/data/models/payment_setting.h"

namespace zelmora {

struct SplitPayment;

// The method text of a payment body: the wire string, or "custom-" and the name exactly as
// configured for a custom method with a name ("custom" without one).
QString paymentMethodText(PaymentMethodTypeEnum type, const std::optional<QString>& name);
// As above for a configured method; none without a method or a type.
std::optional<QString> paymentMethodText(const std::optional<PaymentMethodModel>& method);

struct PaymentRequest {
  QString orderId;
  QString paymentMethod;           // see paymentMethodText
  std::optional<double> tip;       // cents; none unless above 0
  std::optional<double> proceeds;  // cash handed over, cents; cash only
  std::optional<double> giftCardAmount;
  std::optional<std::vector<GiftCardGroup>> giftCardGroups;
  std::optional<QString> customerName;
  std::optional<QString> customerPhone;
  std::optional<QString> customerId;
  std::optional<QString> guestEmail;  // where the server sends the receipt
  std::optional<PaymentProvider> paymentProvider;
  std::optional<QString> terminalId;
  std::optional<Coupon> coupon;

  Json toJson() const;
  // toJson with the customer's name, phone and e-mail (the coupon's phone too) masked: what a
  // log line may carry.
  Json toLogJson() const;

  // None keeps the current value.
  PaymentRequest copyWith(std::optional<std::vector<GiftCardGroup>> giftCardGroups,
                          std::optional<double> giftCardAmount) const;

  // The typed tip (currency units) in cents; none when that is not above 0, so that no tip is
  // sent as null rather than 0.
  static std::optional<double> tipCents(double typedTip);
  // The typed cash (currency units) in cents for the cash method; none for every other method.
  static std::optional<double> proceedsCents(PaymentMethodTypeEnum method, double typedCash);
};

struct SplitPaymentRequest {
  std::optional<QString> orderId;
  std::optional<QString> paymentMethod;  // see paymentMethodText
  double price = 0;                      // the row's amount, cents
  std::optional<PaymentProvider> paymentProvider;
  double proceeds = 0;  // the row's cash advance, cents
  std::optional<QString> terminalId;

  bool operator==(const SplitPaymentRequest&) const = default;
  Json toJson() const;

  // The body that pays `row`: its method and provider, its amount, and its cash advance (typed
  // in currency units) in cents.
  static SplitPaymentRequest forRow(const std::optional<QString>& orderId, const SplitPayment& row,
                                    const std::optional<QString>& terminalId);
};

struct CancelPaymentRequest {
  QString orderId;
  QString orderTransactionId;  // the waiting transaction

  Json toJson() const;
};

struct SignTransactionRequest {
  QString file;       // Base64 text of the signature's PNG image
  double newTip = 0;  // as the signature sheet delivers it

  bool operator==(const SignTransactionRequest&) const = default;
  Json toJson() const;
};

struct AdjustTipRequest {
  QString orderTransactionId;
  double newTip = 0;  // cents
  std::optional<QString> approvedById;

  Json toJson() const;
};

struct RecallPaymentRequest {
  QString orderId;
  std::optional<QString> approvedById;

  Json toJson() const;
};

}  // namespace zelmora
