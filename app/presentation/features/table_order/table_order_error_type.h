#pragma once

// The error keys the table-order operations report, with their messages.

#include <QtCore/QString>

#include <exception>
#include <optional>

namespace zelmora {

enum class TableOrderErrorType {
  order_is_serving,
  order_invalid,
  unfinished_order,
  table_duplicate,
  order_duplicate,
  order_has_been_paid,
  order_not_found,
  order_had_paid,
  order_items_not_found,
  quantity_invalid,
  new_table_not_found,
  orders_not_found,
  from_or_to_orders,
  user_not_manager,
  error,
};

QString tableOrderErrorName(TableOrderErrorType type);
// The message in the current language.
QString msg(TableOrderErrorType type);

// The message of the value named exactly `text`; none for any other text (an exception's text
// is never shown). Each screen adds its own fallback.
std::optional<QString> tableOrderErrorMessage(const std::optional<QString>& text);

// What a failed table-order action reports: the "error" key of a server error body that is a
// JSON object ("error" when it has none), else the exception's text.
QString tableOrderFailureText(const std::exception_ptr& failure);

}  // namespace zelmora
