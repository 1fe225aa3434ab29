/*
 * Reads a currency text by handing it to the shared JSON codec's optional-returning decoder.
 */
#pragma once

#include <optional>
#include <string_view>

#include "app/common/json/json_codec.h"
#include "app/common/utils/currency.h"

namespace zelmora {

inline std::optional<Currency> currencyFromJson(std::string_view text) {
  return fromJson<Currency>(text);
}

}  // namespace zelmora
