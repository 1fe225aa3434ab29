#pragma once

// Error keys of the cart with their messages, and the reading of a server refusal of an order.

#include <QtCore/QString>

#include <optional>
#include <string_view>

#include "app/common/json/json_fwd.h"

namespace zelmora {

// The key of a value is its name.
enum class CartErrorType {
  ticket_number_is_duplicated,
  out_of_stock,
  product_expired,
  service_not_support_togo,
  // An amount from the server or a person that is not finite, below zero or beyond the bound.
  amount_out_of_range,
  error,
};

std::string_view keyOf(CartErrorType type);
// The value named exactly `key`.
std::optional<CartErrorType> cartErrorTypeFromKey(const QString& key);
// The text of the current locale.
QString msg(CartErrorType type);

// What a screen shows for an error text: the message of the value it names, the text itself
// when it names none, the network message when it is empty.
QString cartErrorMessage(const QString& errorText);

// The error text of a refused order: the sentence naming the products when the body's
// "response" names a product error (empty when it gives none), else the server's message.
QString placeOrderErrorText(const Json& response, const QString& message);

}  // namespace zelmora
