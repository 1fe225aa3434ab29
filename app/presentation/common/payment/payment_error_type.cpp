/*
 * Turns payment error keys into enum values and then into text for the current locale. A single
 * table, kEntries, serves both directions: keyOf searches it by value and paymentErrorTypeFromKey
 * by key. paymentErrorMessage chains the second search with msg, and uses the caller's fallback
 * only when the text names no entry.
 */
#include "app/presentation/common/payment/payment_error_type.h"

#include <array>

#include "app/i18n/locale_settings.h"

namespace zelmora {
namespace {

using enum PaymentErrorType;

struct Entry {
  PaymentErrorType type;
  std::string_view key;
};

// A new enumerator needs an entry here and a case in msg. The size is fixed: with fewer than 13
// entries the rest would be zero-filled, so empty text would match an empty key and come back as
// connect_reader_fail.
constexpr std::array<Entry, 13> kEntries{{
    {connect_reader_fail, "connect_reader_fail"},
    {invalid_amount, "invalid_amount"},
    {invalid_payment_method, "invalid_payment_method"},
    {draft_transaction_fail, "draft_transaction_fail"},
    {sync_transaction_fail, "sync_transaction_fail"},
    {amount_has_changed, "amount_has_changed"},
    {order_is_done, "order_is_done"},
    {coupon_expire, "coupon_expire"},
    {file_empty, "file_empty"},
    {transaction_not_found, "transaction_not_found"},
    {required_signature, "required_signature"},
    {authorization_not_found, "authorization_not_found"},
    {error, "error"},
}};

}  // namespace

std::string_view keyOf(PaymentErrorType type) {
  for (const Entry& entry : kEntries)
    if (entry.type == type) return entry.key;
  // Reached only by a value without a table entry.
  return "error";
}

std::optional<PaymentErrorType> paymentErrorTypeFromKey(const QString& key) {
  for (const Entry& entry : kEntries)
    if (key == QLatin1String(entry.key.data(), static_cast<qsizetype>(entry.key.size())))
      return entry.type;
  return std::nullopt;
}

QString msg(PaymentErrorType type) {
  const auto& common = t().common();
  const auto& payment = t().payment();
  switch (type) {
    case connect_reader_fail:
      return payment.connectReaderFail();
    case invalid_amount:
      return common.amountInvalid();
    case invalid_payment_method:
      return common.paymentMethodInvalid();
    case draft_transaction_fail:
      return payment.draftTransactionFail();
    case sync_transaction_fail:
      return payment.syncTransactionFail();
    case amount_has_changed:
      return common.amountHasChanged();
    case order_is_done:
      return payment.orderHasBeenDone();
    case coupon_expire:
      return payment.couponInvalid();
    case file_empty:
      return payment.signatureNotBeEmpty();
    case transaction_not_found:
    case authorization_not_found:
      return payment.transactionNotFound();
    case required_signature:
      return payment.requiredSignature();
    // Leaves the switch for the general failure text, which also covers a value outside the
    // enumerators.
    case error:
      break;
  }
  return payment.paymentFail();
}

QString paymentErrorMessage(const QString& errorText, const QString& fallback) {
  // "coupon_expire" gives couponInvalid(), while "Coupon_expire" gives `fallback`. The key "error"
  // counts as known, so it shows paymentFail() and not `fallback`.
  if (const auto type = paymentErrorTypeFromKey(errorText)) return msg(*type);
  return fallback;
}

}  // namespace zelmora
