/*
 * Searches a JSON tree depth first, stops at the first floating-point number outside the bound,
 * and builds its path while returning; integers are not checked.
 */
#include "app/common/json/json_bounds.h"

#include <cmath>

#include "app/common/json/json_codec.h"

namespace zelmora {

std::optional<std::string> firstUnboundedNumber(const Json& json, double bound) {
  if (json.is_number_float()) {
    const double value = json.get<double>();
    // An empty path means this value itself. Callers prepend their key or index, adding a dot only
    // before a key.
    if (!std::isfinite(value) || std::abs(value) > bound) return std::string();
    return std::nullopt;
  }
  if (json.is_object()) {
    for (auto it = json.begin(); it != json.end(); ++it)
      if (auto inner = firstUnboundedNumber(it.value(), bound))
        return it.key() + (inner->empty() || inner->front() == '[' ? "" : ".") + *inner;
  } else if (json.is_array()) {
    for (size_t i = 0; i < json.size(); ++i)
      if (auto inner = firstUnboundedNumber(json[i], bound))
        return "[" + std::to_string(i) + "]" +
               (inner->empty() || inner->front() == '[' ? "" : ".") + *inner;
  }
  return std::nullopt;
}

}  // namespace zelmora
