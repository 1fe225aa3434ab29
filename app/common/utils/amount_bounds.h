#pragma once

// Bounds of the amounts that enter the cart and leave in requests.

#include <cmath>

namespace zelmora {

// The largest amount a record, a state or a request holds: 10^13 cents (10^11 units).
inline constexpr double kMaxAmountCents = 1e13;

// A finite amount of at most kMaxAmountCents, and not below zero unless `allowNegative`.
inline bool isBoundedAmount(double cents, bool allowNegative = false) {
  if (!std::isfinite(cents) || std::abs(cents) > kMaxAmountCents) return false;
  return allowNegative || cents >= 0;
}

}  // namespace zelmora
