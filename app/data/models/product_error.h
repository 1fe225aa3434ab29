#pragma once

// The product part of a server error body: why the server refused an order, edit or payment
// because of its products, and the sentence naming them for the user.

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>
#include <utility>

#include "app/common/json/json_codec.h"

namespace zelmora {

enum class ProductError {
  products_expired,
  product_expired,
  out_of_stock,
  order_contain_product_disable,
  billable_products_invalid_start_time,
  product_has_changed,
  order_contain_billable_items,
  unknown,
};

template <>
struct EnumWire<ProductError> {
  using enum ProductError;
  static constexpr WireEntry<ProductError> table[] = {
      {products_expired, "products_expired"},
      {product_expired, "product_expired"},
      {out_of_stock, "out_of_stock"},
      {order_contain_product_disable, "order_contain_product_disable"},
      {billable_products_invalid_start_time, "billable_products_invalid_start_time"},
      {product_has_changed, "product_has_changed"},
      {order_contain_billable_items, "order_contain_billable_items"},
      {unknown, "unknown"},
  };
};

QString logText(ProductError error);

// The sentence of `error` for the product names, in the current language; empty for unknown.
QString getName(ProductError error, const QStringList& productNames);

// Reads the "response" member of a server error body (any JSON value, or none): its "key"
// names the reason exactly, its "items" the products. Not an object: no sentence and unknown.
std::pair<std::optional<QString>, ProductError> checkError(const Json* response);
inline std::pair<std::optional<QString>, ProductError> checkError(const Json& response) {
  return checkError(&response);
}

}  // namespace zelmora
