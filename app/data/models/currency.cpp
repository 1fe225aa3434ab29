/*
 * Maps a currency to its wire text and back; other texts, "USD" in capitals included, read as
 * none.
 */
#include "app/data/models/currency.h"

namespace zelmora {

std::string toJson(Currency value) {
  return value == Currency::vnd ? "vnd" : "usd";
}

std::optional<Currency> currencyFromJson(std::string_view text) {
  if (text == "usd") return Currency::usd;
  if (text == "vnd") return Currency::vnd;
  return std::nullopt;
}

}  // namespace zelmora
