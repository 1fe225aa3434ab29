#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zelmora {

// The shop currency; rules test `vnd` and let every other value take the dollar branch.
enum class Currency { usd, vnd };

std::string toJson(Currency value);
std::optional<Currency> currencyFromJson(std::string_view text);

}  // namespace zelmora
