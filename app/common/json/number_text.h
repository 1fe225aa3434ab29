#pragma once

// Number text and rounding shared by the JSON writers and the money helpers.
//
// - formatDouble: the shortest text that reads back as the same double, laid out the way the
//   server's clients print numbers: integral values keep ".0" (12.0), exponent form only from
//   1e21 up and below 1e-6 ("1e+21", "1.5e-7"), "NaN", "Infinity", "-Infinity".
// - fixedHalfAway: fixed decimals of the exact binary value, ties (and everything above them)
//   rounded away from zero: 0.125 -> "0.13", 2.675 -> "2.67" (2.675 is 2.67499999... in
//   binary). printf and std::to_chars round ties to even and give "0.12".
// - roundHalfAway: fixedHalfAway parsed back to the nearest double.

#include <optional>
#include <string>
#include <string_view>

namespace zelmora {

std::string formatDouble(double value);

// `decimals` is clamped to [0, 20]. A result that rounds to zero carries no minus sign.
// Non-finite values and |value| >= 1e21 give formatDouble(value).
std::string fixedHalfAway(double value, int decimals);

// Non-finite values are returned unchanged.
double roundHalfAway(double value, int decimals);

// Decimal text to double: surrounding ASCII blanks allowed, an optional sign, digits with an
// optional point and exponent ("12.", ".5", "1e3"). No hex, no "inf"/"nan", no overflow.
std::optional<double> tryParseDouble(std::string_view text);

}  // namespace zelmora
