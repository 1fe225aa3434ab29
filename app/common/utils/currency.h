#pragma once

#include "app/common/json/json_fwd.h"

namespace zelmora {

// The shop's currency. Rules that test it test `vnd`; every other value takes the `usd` branch.
enum class Currency { usd, vnd };

template <>
struct EnumWire<Currency> {
  using enum Currency;
  static constexpr WireEntry<Currency> table[] = {{usd, "usd"}, {vnd, "vnd"}};
};

}  // namespace zelmora
