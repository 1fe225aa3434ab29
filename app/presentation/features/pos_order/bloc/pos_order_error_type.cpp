/*
 * Translates between error values, their text keys and the messages shown to the user. One table
 * serves both directions of the key lookup, and a separate switch picks the localized text. An
 * incoming error text goes through posOrderErrorMessage, which looks up its value and then asks
 * msg for the wording. Text that matches no key ends in the general network message, so a caller
 * gets a message for any input.
 */
#include "app/presentation/features/pos_order/bloc/pos_order_error_type.h"

#include <array>

#include "app/i18n/locale_settings.h"

namespace zelmora {
namespace {

using enum PosOrderErrorType;

struct PosOrderErrorEntry {
  PosOrderErrorType type;
  std::string_view key;
};

// A new enum value needs a row here and a case in msg. Without the row, keyOf answers "error" for
// it and its key is not recognized. The size must equal the number of rows: too small does not
// compile, while too large leaves zeroed rows whose empty key would match an empty text and yield
// order_is_serving.
constexpr std::array<PosOrderErrorEntry, 20> kPosOrderErrors{{
    {order_is_serving, "order_is_serving"},
    {payment_method_invalid, "payment_method_invalid"},
    {not_paid_enough, "not_paid_enough"},
    {refund_items_is_required, "refund_items_is_required"},
    {refund_amount_invalid, "refund_amount_invalid"},
    {refund_transaction_is_required, "refund_transaction_is_required"},
    {had_payout_transaction, "had_payout_transaction"},
    {user_not_manager, "user_not_manager"},
    {you_need_refund_before_reject, "you_need_refund_before_reject"},
    {not_found_transaction_adjust, "not_found_transaction_adjust"},
    {amount_has_changed, "amount_has_changed"},
    {not_refund_extra_fee_and_tip, "not_refund_extra_fee_and_tip"},
    {order_not_found, "order_not_found"},
    {employee_not_found, "employee_not_found"},
    {employee_not_have_permission_to_transfer_order,
     "employee_not_have_permission_to_transfer_order"},
    {not_refund_item_order_has_multi_payment_methods,
     "not_refund_item_order_has_multi_payment_methods"},
    {not_refund_order_has_multi_payment_methods_by_cash,
     "not_refund_order_has_multi_payment_methods_by_cash"},
    {error, "error"},
    {order_changed, "order_changed"},
    {deduct_not_recorded, "deduct_not_recorded"},
}};

}  // namespace

std::string_view keyOf(PosOrderErrorType type) {
  for (const PosOrderErrorEntry& entry : kPosOrderErrors)
    if (entry.type == type) return entry.key;
  return "error";
}

std::optional<PosOrderErrorType> posOrderErrorTypeFromKey(const QString& key) {
  for (const PosOrderErrorEntry& entry : kPosOrderErrors)
    if (key == QLatin1String(entry.key.data(), static_cast<qsizetype>(entry.key.size())))
      return entry.type;
  return std::nullopt;
}

QString msg(PosOrderErrorType type) {
  const auto& common = t().common();
  const auto& posOrder = t().posOrder();
  // There is no default label, so a compiler that checks enum switches can point out a value
  // without a case.
  switch (type) {
    case order_is_serving:
      return posOrder.refundOrderServing();
    case payment_method_invalid:
    case not_paid_enough:
      return common.paymentMethodInvalid();
    case refund_items_is_required:
      return posOrder.refundItemsRequired();
    case refund_amount_invalid:
      return posOrder.refundAmountInvalid();
    case refund_transaction_is_required:
      return posOrder.refundTransactionRequired();
    case had_payout_transaction:
      return posOrder.hadPayoutTransaction();
    case user_not_manager:
      return common.userNotManager();
    case not_found_transaction_adjust:
      return posOrder.notFoundTransactionAdjust();
    case amount_has_changed:
      return common.amountHasChanged();
    case not_refund_extra_fee_and_tip:
      return posOrder.canNotRefundExtraFeeOrTip();
    case order_not_found:
      return common.orderNotFound();
    case employee_not_found:
      return posOrder.employeeNotFound();
    case employee_not_have_permission_to_transfer_order:
      return posOrder.employeeNotPermissionTransfer();
    case not_refund_item_order_has_multi_payment_methods:
      return posOrder.notAllowPartialRefundForMultipleMethod();
    case not_refund_order_has_multi_payment_methods_by_cash:
      return posOrder.notAllowRefundForMultipleMethodByCash();
    case order_changed:
      return posOrder.orderChanged();
    case deduct_not_recorded:
      return posOrder.deductNotRecorded();
    // These two have no wording of their own and leave the switch for the general message below.
    case you_need_refund_before_reject:
    case error:
      break;
  }
  return common.networkFailed();
}

// "order_not_found" gives the order-not-found text. The key "error" and an unknown key take
// different branches but show the same message.
QString posOrderErrorMessage(const QString& errorText) {
  if (const auto type = posOrderErrorTypeFromKey(errorText)) return msg(*type);
  return t().common().networkFailed();
}

}  // namespace zelmora
