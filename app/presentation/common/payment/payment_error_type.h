#pragma once

// Error keys that payment operations report (server answers, realtime failures, the payment
// holder's own "transaction_not_found" and "error"), with the message each shows.

#include <QtCore/QString>

#include <optional>
#include <string_view>

namespace zelmora {

// The key of a value is its name.
enum class PaymentErrorType {
  connect_reader_fail,
  invalid_amount,
  invalid_payment_method,
  draft_transaction_fail,
  sync_transaction_fail,
  amount_has_changed,
  order_is_done,
  coupon_expire,
  file_empty,
  transaction_not_found,
  required_signature,
  authorization_not_found,
  error,
};

std::string_view keyOf(PaymentErrorType type);
// The value named exactly `key` (letter case included); none for any other text.
std::optional<PaymentErrorType> paymentErrorTypeFromKey(const QString& key);
// The text of the current locale.
QString msg(PaymentErrorType type);

// What a caller shows for an error text: the message of the value it names, else `fallback`.
QString paymentErrorMessage(const QString& errorText, const QString& fallback);

}  // namespace zelmora
