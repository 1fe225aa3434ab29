/*
 * Turns the error keys of failed table-order actions into text for the user. A failure is first
 * reduced to a key or an exception text; a key is then looked up by its exact name in one table,
 * and a switch maps the enum value found there to a message in the current language. The same
 * table also serves the opposite direction, from value to name, so the two cannot drift apart.
 */
#include "app/presentation/features/table_order/table_order_error_type.h"

#include <array>
#include <string_view>
#include <utility>

#include "app/common/json/json_codec.h"
#include "app/common/network/base_response.h"
#include "app/common/network/http_error.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/mixins/error_handler_mixin.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {
// One entry per enum value. A value left out here would have no name and its key would not be
// recognised, so a new value needs an entry, a larger array size and its own case in `msg`.
constexpr std::array<std::pair<TableOrderErrorType, std::string_view>, 15> kNames = {{
    {TableOrderErrorType::order_is_serving, "order_is_serving"},
    {TableOrderErrorType::order_invalid, "order_invalid"},
    {TableOrderErrorType::unfinished_order, "unfinished_order"},
    {TableOrderErrorType::table_duplicate, "table_duplicate"},
    {TableOrderErrorType::order_duplicate, "order_duplicate"},
    {TableOrderErrorType::order_has_been_paid, "order_has_been_paid"},
    {TableOrderErrorType::order_not_found, "order_not_found"},
    {TableOrderErrorType::order_had_paid, "order_had_paid"},
    {TableOrderErrorType::order_items_not_found, "order_items_not_found"},
    {TableOrderErrorType::quantity_invalid, "quantity_invalid"},
    {TableOrderErrorType::new_table_not_found, "new_table_not_found"},
    {TableOrderErrorType::orders_not_found, "orders_not_found"},
    {TableOrderErrorType::from_or_to_orders, "from_or_to_orders"},
    {TableOrderErrorType::user_not_manager, "user_not_manager"},
    {TableOrderErrorType::error, "error"},
}};
}  // namespace

QString tableOrderErrorName(TableOrderErrorType type) {
  for (const auto& [value, name] : kNames)
    if (value == type) return QString::fromLatin1(name.data(), qsizetype(name.size()));
  // Reached only by a value that `kNames` lacks; the result is then a null string.
  return {};
}

QString msg(TableOrderErrorType type) {
  const auto& common = t().common();
  const auto& tableOrder = t().tableOrder();
  switch (type) {
    case TableOrderErrorType::order_is_serving:
      return tableOrder.errorOrderIsServing();
    case TableOrderErrorType::order_invalid:
      return tableOrder.errorOrderInvalid();
    case TableOrderErrorType::unfinished_order:
      return tableOrder.errorUnfinishedOrder();
    case TableOrderErrorType::table_duplicate:
      return tableOrder.errorTableDuplicate();
    case TableOrderErrorType::order_duplicate:
      return tableOrder.errorOrderDuplicate();
    // The two keys for a paid order share one message.
    case TableOrderErrorType::order_has_been_paid:
    case TableOrderErrorType::order_had_paid:
      return common.orderHasBeenPaid();
    case TableOrderErrorType::order_not_found:
      return common.orderNotFound();
    case TableOrderErrorType::order_items_not_found:
      return tableOrder.errorOrderItemNotFound();
    case TableOrderErrorType::quantity_invalid:
      return common.qtyInvalid();
    case TableOrderErrorType::new_table_not_found:
      return tableOrder.errorNewTableNotFound();
    case TableOrderErrorType::orders_not_found:
      return tableOrder.errorOrdersNotFound();
    case TableOrderErrorType::from_or_to_orders:
      return tableOrder.errorLengthOrdersMergeInvalid();
    case TableOrderErrorType::user_not_manager:
      return common.userNotManager();
    case TableOrderErrorType::error:
      break;
  }
  // Placed after the switch, so `error` and a value without a case both end in the general
  // message.
  return common.somethingWentWrong();
}

std::optional<QString> tableOrderErrorMessage(const std::optional<QString>& text) {
  if (!text) return std::nullopt;
  // The whole text must match, case included: "order_invalid" finds its entry, "Order_Invalid"
  // finds none. The key "error" is in the table too, so it yields the general message and not an
  // empty result.
  for (const auto& [value, name] : kNames)
    if (*text == QLatin1StringView(name.data(), qsizetype(name.size()))) return msg(value);
  return std::nullopt;
}

QString tableOrderFailureText(const std::exception_ptr& failure) {
  // The server's key wins over the exception's text, because only a key can later be matched by
  // `tableOrderErrorMessage`.
  const auto body = ErrorHandlerMixin::httpFailureBody(failure);
  return body.errorKey ? *body.errorKey : ErrorHandlerMixin::failureText(failure);
}

}  // namespace zelmora
