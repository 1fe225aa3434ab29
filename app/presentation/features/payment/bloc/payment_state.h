#pragma once

// The checkout of one placed order: what the cashier chose before paying, and the money rules
// every payment panel reads. Order amounts are cents; `cashAdvance` and `tip` are what the
// cashier types, in currency units, and meet the cents only through Ex::toCent and
// convertDollar.

#include <QtCore/QString>

#include <optional>

#include "app/common/bloc/shared_list.h"
#include "app/common/utils/currency.h"
#include "app/common/utils/payment_qr_payload.h"
#include "app/data/models/customer.h"
#include "app/data/models/discount.h"
#include "app/data/models/gift_card.h"
#include "app/data/models/order.h"
#include "app/data/models/payment_setting.h"

namespace zelmora {

enum class PaymentStatus {
  initial,
  loading,
  loadSuccess,
  loadFail,
  success,
  failure,
  waitOnlineResponse
};
enum class PaymentDiscountStatus { initial, loading, success, failure };
// The order-loading status of split payment.
enum class OrderPaymentStatus { initial, loading, success, failure };

// Fields copyWith replaces; none keeps the current value (so copyWith never clears one).
struct PaymentStateChanges {
  std::optional<PaymentMethodModel> method;
  std::optional<Order> order;
  std::optional<PaymentStatus> status;
  std::optional<double> cashAdvance;
  std::optional<double> tip;
  std::optional<Discount> discount;
  std::optional<SharedList<QString>> discountIdsWithoutKiosk;
  std::optional<PaymentDiscountStatus> discountStatus;
  std::optional<Customer> selectCustomer;
  std::optional<SharedList<GiftCardCode>> giftCardGroups;
  std::optional<QString> transactionId;
  std::optional<QString> urlPayment;
  std::optional<QString> error;
  std::optional<Coupon> coupon;
};

// Fields copyWithNullable replaces when the outer optional is given; an inner none clears the
// field (a list given as null reads as empty, a status given as none is initial). Give a
// cleared record as `std::optional<Coupon>()`: a bare std::nullopt means "not given".
struct PaymentStateNullableChanges {
  std::optional<std::optional<Coupon>> coupon;
  std::optional<std::optional<Customer>> customer;
  std::optional<std::optional<Discount>> discount;
  std::optional<SharedList<QString>> discountIdsWithoutKiosk;
  std::optional<std::optional<PaymentDiscountStatus>> discountStatus;
  std::optional<std::optional<Order>> order;
  std::optional<std::optional<Customer>> selectCustomer;
};

// The most cash the received field takes, in currency units: a hundred of the largest quick
// cash amount ($10,000; 50,000,000 đ). A larger amount is refused as it is typed.
double maxCashAmount(Currency currency);
// Cash handed over (cents) against what it pays (cents): the change is larger than the amount
// due by more than the largest quick cash amount, more likely a slip of the keys than a note.
bool largeChangeOf(double dueCents, double handedCents, Currency currency);

struct PaymentState {
  std::optional<PaymentMethodModel> method;
  std::optional<Order> order;  // as last loaded or re-priced
  PaymentStatus status = PaymentStatus::initial;
  double cashAdvance = 0;            // currency units
  std::optional<double> tip;         // currency units
  std::optional<Discount> discount;  // the order's kiosk (manual) discount
  // The order's discount ids other than the kiosk discount and the coupon's discount.
  SharedList<QString> discountIdsWithoutKiosk = makeSharedList<QString>();
  PaymentDiscountStatus discountStatus = PaymentDiscountStatus::initial;
  std::optional<Customer> customer;        // found by the last code lookup, not yet attached
  std::optional<Customer> selectCustomer;  // attached to the payment
  SharedList<GiftCardCode> giftCardGroups = makeSharedList<GiftCardCode>();
  std::optional<QString> transactionId;
  std::optional<QString> urlPayment;
  QString error;
  std::optional<Coupon> coupon;

  // Over all fields; lists item by item.
  bool operator==(const PaymentState& other) const;

  // Cannot touch `customer`, and cannot clear any field.
  PaymentState copyWith(const PaymentStateChanges& changes) const;
  PaymentState copyWithNullable(const PaymentStateNullableChanges& changes) const;

  // ---- rules (cents unless stated) ----

  // The order's unpaid amount, 0 without an order.
  double unpaid() const;
  // The typed tip in cents; none counts 0.
  double tipCents() const;
  double giftCardAmount() const;
  // Unpaid plus tip: the payable total before gift cards.
  double totalPay() const;
  // What the chosen method must cover: totalPay less the gift cards.
  double total() const;
  bool validateGC() const;
  // True unless the method is cash and the cash given, rounded as the currency is (whole dong,
  // cents for dollars), is below what is due. `currency` none: the stored one.
  bool validCashAdvance(std::optional<Currency> currency = std::nullopt) const;
  // Whether the payment may be sent.
  bool validate(std::optional<Currency> currency = std::nullopt) const;
  // Cash given less total for a cash method (negative while too little is given), else 0.
  double change() const;
  // The change is larger than the amount due by more than the largest quick cash amount: more
  // likely a slip of the keys than a note handed over, so the cashier confirms it first.
  bool changeNeedsConfirmation(Currency currency) const;
  // The tips already paid on the order plus this tip.
  double totalTip() const;
  // grandTotal + totalTip − giftCardAmount; 0 without an order.
  double subTotalPayment() const;

  // The transaction id while the method is a finix credit method.
  std::optional<QString> creditTransactionId() const;
  // This payment covers only part of the order.
  bool isPrintSplitPayment() const;
  // The method asks for a signature at this total.
  bool includedSignature() const;
  // `urlPayment` read as a QR image or link.
  PaymentQRPayload qrPayload() const;

  bool isCash() const { return method && method->type == PaymentMethodTypeEnum::cash; }
  bool isGiftCardOrder() const {
    return order && order->orderItemType == OrderItemTypeEnum::gift_card;
  }
};

}  // namespace zelmora
