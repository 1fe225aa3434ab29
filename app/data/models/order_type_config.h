#pragma once

#include "app/common/json/json_fwd.h"
#include "app/data/models/cart_type.h"

namespace zelmora {

// The order types a shop offers and the one a new cart starts with.
struct OrderTypeConfig {
  bool dineIn = false;
  bool toGo = false;
  std::optional<CartType> orderDefault;  // an unknown text reads as none

  bool operator==(const OrderTypeConfig&) const = default;

  static OrderTypeConfig fromJson(const Json& json);
  Json toJson() const;
};

}  // namespace zelmora
