#pragma once

// What an inventory read that raises throws for an operation the server refused or left
// without data, with its text.

#include <stdexcept>

namespace zelmora {

class InventoryReadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace zelmora
