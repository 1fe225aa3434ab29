#pragma once

#include <cstddef>

namespace zelmora {

// The deepest nesting of arrays and objects accepted anywhere: parsing, copying, writing and
// masking a value all recurse once per level, and outside input must not exhaust the stack.
inline constexpr std::size_t kMaxJsonDepth = 256;

// Texts from this size on are read by the fast parser (see readJsonText).
inline constexpr std::size_t kFastParseMinBytes = 64 * 1024;

}  // namespace zelmora
