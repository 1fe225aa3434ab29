#pragma once

// Error keys of order editing with their messages, and what an edit screen shows for the text
// a completion callback gave.

#include <QtCore/QString>

#include <optional>
#include <string_view>

#include "app/common/json/json_fwd.h"

namespace zelmora {

// The key of a value is its name.
enum class OrderEditTypeError {
  qty_remove_invalid,
  item_remove_not_found,
  item_duplicate_not_found,
  product_duplicate_not_found,
  order_not_found,
  order_has_paid,
  user_not_manager,
  product_expired,
  service_is_processing,
  service_not_support_togo,
  product_is_not_yet_open_for_sale,
  no_matching_product_found,
  order_invalid,
};

std::string_view keyOf(OrderEditTypeError type);
QString keyText(OrderEditTypeError type);
// "OrderEditTypeError.order_invalid".
QString logText(OrderEditTypeError type);
// The value named exactly `key`.
std::optional<OrderEditTypeError> orderEditTypeErrorFromKey(const QString& key);
// The text of the current locale.
QString msg(OrderEditTypeError type);

// What an edit screen shows for a callback text: a key's message; any other text unchanged
// after a save, the network message after a line action (void, undo, duplicate). After a header
// update (guest count) the bare failure key "error" and an empty text give the network message
// and any other text is shown unchanged.
enum class OrderEditAction { save, lineAction, headerUpdate };
QString orderEditErrorMessage(const QString& text, OrderEditAction action);

// The error text of a refused save or line discount: the sentence naming the products when the
// body's "response" names a known product error, else the server's message.
QString orderEditProductErrorText(const Json& response, const QString& message);

}  // namespace zelmora
