#pragma once

// Error keys that order-history actions and refunds report (server answers and the detail
// holder's own keys), with the message each shows.

#include <QtCore/QString>

#include <optional>
#include <string_view>

namespace zelmora {

// The key of a value is its name.
enum class PosOrderErrorType {
  order_is_serving,
  payment_method_invalid,
  not_paid_enough,
  refund_items_is_required,
  refund_amount_invalid,
  refund_transaction_is_required,
  had_payout_transaction,
  user_not_manager,
  you_need_refund_before_reject,
  not_found_transaction_adjust,
  amount_has_changed,
  not_refund_extra_fee_and_tip,
  order_not_found,
  employee_not_found,
  employee_not_have_permission_to_transfer_order,
  not_refund_item_order_has_multi_payment_methods,
  not_refund_order_has_multi_payment_methods_by_cash,
  error,
  // The order on screen is no longer the server's: nothing was sent.
  order_changed,
  // A net-café deduct went through; its payment record did not.
  deduct_not_recorded,
};

std::string_view keyOf(PosOrderErrorType type);
// The value named exactly `key`; none for any other text.
std::optional<PosOrderErrorType> posOrderErrorTypeFromKey(const QString& key);
// The text of the current locale.
QString msg(PosOrderErrorType type);
// What a screen shows for an error text: the message of the value it names, else "Something
// went wrong, please try again!".
QString posOrderErrorMessage(const QString& errorText);

}  // namespace zelmora
