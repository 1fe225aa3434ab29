#pragma once

#include <optional>
#include <string>

#include "app/common/json/json_fwd.h"

namespace zelmora {

// The key path ("orderItems[2].price") of the first floating-point number that is not finite or
// whose size is above `bound`; none when every one is within it. Such a number would be written
// as null or as an amount no one meant.
std::optional<std::string> firstUnboundedNumber(const Json& json, double bound);

}  // namespace zelmora
