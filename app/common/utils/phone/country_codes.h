#pragma once

#include <span>

namespace zelmora {

// One row of the country picker. Texts are UTF-8 literals.
struct CountryCode {
  const char* name;         // the country's own name, such as "Shqipëria"
  const char* code;         // ISO 3166-1 alpha-2
  const char* iso3Code;     // ISO 3166-1 alpha-3
  const char* dialCode;     // E.164 calling code with a leading "+"
  const char* englishName;  // "Albania"; searched beside the country's own name
};

// The 246 countries and territories of the picker, in the order of their English names.
// Several rows share a dial code ("+1", "+7", "+44", ...).
std::span<const CountryCode> countryCodes();

}  // namespace zelmora
