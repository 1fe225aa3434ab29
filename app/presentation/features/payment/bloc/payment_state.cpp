/*
 * Derives what the checkout shows and allows from one immutable-style state: changes produce a
 * copy, and the amounts are computed on demand from the order, tip, gift cards and cash. The sums
 * are in cents, while the held tip and cash are in currency units and are converted first.
 * `total()` is the base of the cash check, the change, the signature rule and the split test, so a
 * change to it reaches all of them.
 */
#include "app/presentation/features/payment/bloc/payment_state.h"

#include <algorithm>
#include <vector>

#include "app/common/json/number_text.h"
#include "app/common/utils/money_utils.h"
#include "app/data/models/general_setting.h"

namespace zelmora {
namespace {

// An amount in units as the currency writes it, read back; text that does not read counts 0.
double roundedByCurrency(double units, std::optional<Currency> currency) {
  return tryParseDouble(roundWithCurrency(units, currency).toStdString()).value_or(0);
}

bool filled(const std::optional<QString>& text) {
  return text && !text->isEmpty();
}

}  // namespace

bool PaymentState::operator==(const PaymentState& o) const {
  return method == o.method && order == o.order && status == o.status &&
         cashAdvance == o.cashAdvance && tip == o.tip && discount == o.discount &&
         sameItems(discountIdsWithoutKiosk, o.discountIdsWithoutKiosk) &&
         discountStatus == o.discountStatus && customer == o.customer &&
         selectCustomer == o.selectCustomer && sameItems(giftCardGroups, o.giftCardGroups) &&
         transactionId == o.transactionId && urlPayment == o.urlPayment && error == o.error &&
         coupon == o.coupon;
}

// An absent change keeps the old value, so this copy cannot empty an optional such as the coupon
// or discount; `copyWithNullable` does that.
PaymentState PaymentState::copyWith(const PaymentStateChanges& c) const {
  PaymentState next = *this;
  if (c.method) next.method = c.method;
  if (c.order) next.order = c.order;
  if (c.status) next.status = *c.status;
  if (c.cashAdvance) next.cashAdvance = *c.cashAdvance;
  if (c.tip) next.tip = c.tip;
  if (c.discount) next.discount = c.discount;
  // A change that is present but holds a null list is ignored, which keeps the current list.
  if (c.discountIdsWithoutKiosk && *c.discountIdsWithoutKiosk)
    next.discountIdsWithoutKiosk = *c.discountIdsWithoutKiosk;
  if (c.discountStatus) next.discountStatus = *c.discountStatus;
  if (c.selectCustomer) next.selectCustomer = c.selectCustomer;
  if (c.giftCardGroups && *c.giftCardGroups) next.giftCardGroups = *c.giftCardGroups;
  if (c.transactionId) next.transactionId = c.transactionId;
  if (c.urlPayment) next.urlPayment = c.urlPayment;
  if (c.error) next.error = *c.error;
  if (c.coupon) next.coupon = c.coupon;
  return next;
}

// Each change has two levels: an absent outer value keeps the field, while a present one holding
// nothing clears it.
PaymentState PaymentState::copyWithNullable(const PaymentStateNullableChanges& c) const {
  PaymentState next = *this;
  if (c.coupon) next.coupon = *c.coupon;
  if (c.customer) next.customer = *c.customer;
  if (c.discount) next.discount = *c.discount;
  // Clearing stores an empty list instead of a null one.
  if (c.discountIdsWithoutKiosk)
    next.discountIdsWithoutKiosk =
        *c.discountIdsWithoutKiosk ? *c.discountIdsWithoutKiosk : makeSharedList<QString>();
  if (c.discountStatus)
    next.discountStatus = c.discountStatus->value_or(PaymentDiscountStatus::initial);
  if (c.order) next.order = *c.order;
  if (c.selectCustomer) next.selectCustomer = *c.selectCustomer;
  return next;
}

double PaymentState::unpaid() const {
  return order ? order->unpaidAmount() : 0;
}

double PaymentState::tipCents() const {
  return Ex::toCent(tip.value_or(0));
}

double PaymentState::giftCardAmount() const {
  double sum = 0;
  if (giftCardGroups)
    for (const GiftCardCode& code : *giftCardGroups) sum += code.usedAmount;
  return sum;
}

double PaymentState::totalPay() const {
  return unpaid() + tipCents();
}

// What is left to collect after gift cards, in cents: 5000 unpaid, a 500 tip and 2000 on cards
// give 3500.
double PaymentState::total() const {
  return totalPay() - giftCardAmount();
}

// Cards may cover the tip as well, and covering the exact amount is allowed.
bool PaymentState::validateGC() const {
  return giftCardAmount() <= totalPay();
}

// Both sides pass through the same currency rounding, so cash equal to the written amount is
// enough even if the raw doubles differ slightly.
bool PaymentState::validCashAdvance(std::optional<Currency> currency) const {
  if (!isCash()) return true;
  const double given = roundedByCurrency(Ex::toPrecision(cashAdvance), currency);
  const double due = roundedByCurrency(convertDollar(total()), currency);
  return given >= due;
}

// Cash may be taken for a remaining tip, other methods may not: with 5000 unpaid, a 500 tip and
// 5000 on cards, `total()` is 500 but the last check sees 0 and refuses.
bool PaymentState::validate(std::optional<Currency> currency) const {
  if (!order) return false;
  if (isGiftCardOrder()) {
    // The cards are sent to the buyer: a name and an e-mail are required.
    if (!selectCustomer || !filled(selectCustomer->email) || selectCustomer->name().isEmpty())
      return false;
  }
  if (!validateGC()) return false;
  if (!method) return false;
  if (isCash()) return validCashAdvance(currency);
  // The tip alone is not something a card can be charged for.
  return unpaid() - giftCardAmount() > 0;
}

// Negative while the cash is short: 3000 cents given against 3500 due yields -500.
double PaymentState::change() const {
  if (!isCash()) return 0;
  return Ex::toCent(cashAdvance) - total();
}

namespace {

// The empty check is needed because `max_element` would return the end iterator, which must not be
// dereferenced.
double largestQuickCash(Currency currency) {
  const std::vector<double> amounts = suggestMoneys(currency);
  return amounts.empty() ? 0 : *std::max_element(amounts.begin(), amounts.end());
}

// A change that exceeds what is due by more than the largest quick cash note is asked about.
bool changeAboveQuickCash(double changeCents, double dueCents, Currency currency) {
  // With a largest note worth 10000 cents and 3500 due, a change of 14000 exceeds the due by 10500
  // and is asked about; exactly 10000 over is not. A negative due counts as 0 so that it does not
  // inflate the difference.
  return changeCents - std::max(0.0, dueCents) > Ex::toCent(largestQuickCash(currency));
}

}  // namespace

double maxCashAmount(Currency currency) {
  return 100 * largestQuickCash(currency);
}

bool largeChangeOf(double dueCents, double handedCents, Currency currency) {
  // The due is floored at 0 here too, so an overpaid amount does not add to the change worked out
  // from the cash handed over.
  return changeAboveQuickCash(handedCents - std::max(0.0, dueCents), dueCents, currency);
}

bool PaymentState::changeNeedsConfirmation(Currency currency) const {
  return isCash() && changeAboveQuickCash(change(), total(), currency);
}

// Adds the tip being entered to the tips the order already carries.
double PaymentState::totalTip() const {
  return (order ? order->tipAmount() : 0) + tipCents();
}

double PaymentState::subTotalPayment() const {
  if (!order) return 0;
  // Starts from the grand total, not the unpaid rest, so earlier payments do not lower this
  // figure.
  return order->grandTotal + totalTip() - giftCardAmount();
}

std::optional<QString> PaymentState::creditTransactionId() const {
  // The held id is given out only for this kind of method; with any other it stays hidden though
  // the state still has it.
  return method && method->isFinix() ? transactionId : std::nullopt;
}

bool PaymentState::isPrintSplitPayment() const {
  // True once earlier payments or gift cards bring the collected amount below the grand total:
  // 2000 left of 5000 counts as split.
  return total() < (order ? order->grandTotal : 0);
}

bool PaymentState::includedSignature() const {
  // The threshold is compared with the amount after gift cards and including the tip; reaching it
  // exactly asks for a signature.
  return method && method->isESignature && total() >= method->minimumAmount;
}

PaymentQRPayload PaymentState::qrPayload() const {
  return PaymentQRPayload::from(urlPayment);
}

}  // namespace zelmora
