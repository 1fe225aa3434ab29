#pragma once

// The signed-in session as the device keeps it: the operations the cart uses.

#include <optional>

#include "app/data/models/shop.h"

namespace zelmora {

class AuthRepository {
 public:
  virtual ~AuthRepository() = default;

  // The current shop as stored on the device, or none.
  virtual std::optional<Shop> getShop() = 0;
};

}  // namespace zelmora
