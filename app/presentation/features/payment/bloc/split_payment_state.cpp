/*
 * Derives new split payment states and answers money questions about the current one. The copy
 * methods start from a full copy and leave the source untouched, so a field they do not name
 * carries over.
 */
#include "app/presentation/features/payment/bloc/split_payment_state.h"

#include "app/common/json/number_text.h"
#include "app/common/utils/money_utils.h"

namespace zelmora {
namespace {

// An amount in units as the currency writes it, read back; text that does not read counts 0.
double splitRoundedByCurrency(double units, std::optional<Currency> currency) {
  return tryParseDouble(roundWithCurrency(Ex::toPrecision(units), currency).toStdString())
      .value_or(0);
}

}  // namespace

SplitPaymentState SplitPaymentState::copyWith(SplitPaymentStateChanges changes) const {
  SplitPaymentState next = *this;
  if (changes.orderPaymentStatus) next.orderPaymentStatus = *changes.orderPaymentStatus;
  if (changes.paymentStep) next.paymentStep = *changes.paymentStep;
  if (changes.splitPayments) next.splitPayments = std::move(*changes.splitPayments);
  if (changes.splitPaying) next.splitPaying = std::move(changes.splitPaying);
  return next;
}

SplitPaymentState SplitPaymentState::copyWithoutSplitPaying() const {
  SplitPaymentState next = *this;
  // The paid rows and hasPaidSplit stay as they are; only the step and the current row go back.
  next.paymentStep = SplitPaymentStep::initial;
  next.splitPaying.reset();
  return next;
}

double SplitPaymentState::unpaidAmount() const {
  double paid = 0;
  for (const SplitPayment& r : splitPayments)
    if (r.isPaid == true) paid += r.amount;
  // With a total of 10000 and paid rows of 4000 and 7000 this gives -1000, reported as 0. A
  // missing order counts as a total of 0.
  const double left = (order ? order->grandTotal : 0) - paid;
  return left > 0 ? left : 0;
}

bool SplitPaymentState::validateCashAdvance(const QString& id,
                                            std::optional<Currency> currency) const {
  const SplitPayment* r = row(id);
  if (!r) return false;
  // The typed cash is already in units while the amount is in cents, so only the amount is
  // converted. In dollars, 1050 cents becomes 10.50: typing 10.5 passes, 10.49 does not.
  return splitRoundedByCurrency(r->cashAdvance, currency) >=
         splitRoundedByCurrency(convertDollar(r->amount), currency);
}

// The pointer leads into splitPayments, so it must not be kept past a change to that vector or the
// end of this state.
const SplitPayment* SplitPaymentState::row(const QString& id) const {
  for (const SplitPayment& r : splitPayments)
    if (r.id == id) return &r;
  return nullptr;
}

}  // namespace zelmora
