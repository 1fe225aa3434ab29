#pragma once

// What a cart line becomes in the place-order and discount-pricing requests.

#include <vector>

#include "app/data/models/cart.h"
#include "app/data/models/requests/order_requests.h"

namespace zelmora {

struct CartRequests {
  // The line's order form: the selected size's price, id, name and discounts when a size is
  // selected, else the line's own; only option types with a selected option; only linked
  // products with a quantity above 0, and only groups that keep one.
  static OrderItemRequest orderItem(const Product& line);
  // Whether orderItem(line) can be sent: its unit price is a bounded amount (isBoundedAmount)
  // and every other floating-point number in it is finite and at most kMaxAmountCents in size.
  // Read off the line, without building the request: the cart checks every line on each add.
  static bool amountsBounded(const Product& line);
  // Every line of the cart, in order.
  static std::vector<OrderItemRequest> orderItems(const Cart& cart);
};

}  // namespace zelmora
