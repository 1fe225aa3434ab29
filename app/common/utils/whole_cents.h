#pragma once

// Amounts that are counted and compared rather than shown (a refund's parts, its caps) are held
// as whole cents. They are taken from the records' decimal cents here and nowhere else.

#include <cstdint>

namespace zelmora {

// Half away from zero: 12.5 -> 13, -0.5 -> -1. 0 for a value that is not a number; values
// beyond 9e15 are clamped there.
std::int64_t wholeCents(double cents);

}  // namespace zelmora
