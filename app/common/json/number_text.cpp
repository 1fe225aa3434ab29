/*
 * Converts doubles to text and back by working on decimal digits as strings, so that rounding is
 * decided on digits and not by floating-point arithmetic. Both text forms start from
 * std::to_chars, and the fixed form hands values it does not lay out itself to the shortest one. A
 * double is rounded by printing it with fixed decimals and parsing that text again.
 */
#include "app/common/json/number_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace zelmora {

std::string formatDouble(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
  if (value == 0) return std::signbit(value) ? "-0.0" : "0.0";

  // Shortest round-trip digits in scientific form, e.g. "-1.25e+01".
  std::array<char, 64> buf{};
  const auto res =
      std::to_chars(buf.data(), buf.data() + buf.size(), value, std::chars_format::scientific);
  const std::string_view sci(buf.data(), static_cast<size_t>(res.ptr - buf.data()));
  const bool negative = sci.front() == '-';
  const size_t ePos = sci.find('e');
  std::string digits;
  for (char c : sci.substr(negative ? 1 : 0, ePos - (negative ? 1 : 0)))
    if (c != '.') digits += c;
  int exponent = 0;
  // from_chars accepts a minus but no plus, so "+01" is read from after its sign and "-07" from
  // the sign itself.
  std::from_chars(sci.data() + ePos + (sci[ePos + 1] == '+' ? 2 : 1), sci.data() + sci.size(),
                  exponent);

  // With k digits and the point after the n-th, 1200 has digits 12 and n = 4, so two zeros are
  // appended for 1200.0. 12.5 has digits 125 and n = 2 and is split; 0.00012 has n = -3 and gets
  // three zeros after "0.".
  const int k = static_cast<int>(digits.size());
  const int n = exponent + 1;  // position of the decimal point after the first digit
  std::string out = negative ? "-" : "";
  if (k <= n && n <= 21) {
    out += digits;
    out.append(static_cast<size_t>(n - k), '0');
    out += ".0";
  } else if (0 < n && n <= 21) {
    out += digits.substr(0, static_cast<size_t>(n));
    out += '.';
    out += digits.substr(static_cast<size_t>(n));
  } else if (-6 < n && n <= 0) {
    out += "0.";
    out.append(static_cast<size_t>(-n), '0');
    out += digits;
  } else {
    // 1e21 arrives here with n = 22 and 1.5e-7 with n = -6. A single digit gets no point, as in
    // 1e+21.
    out += digits[0];
    if (k > 1) {
      out += '.';
      out += digits.substr(1);
    }
    out += 'e';
    out += (n - 1) < 0 ? '-' : '+';
    out += std::to_string(std::abs(n - 1));
  }
  return out;
}

std::string fixedHalfAway(double value, int decimals) {
  decimals = std::clamp(decimals, 0, 20);
  if (!std::isfinite(value) || std::fabs(value) >= 1e21) return formatDouble(value);

  // The exact decimal expansion of a double has at most 1074 fractional digits, so this
  // prints it without any rounding (integer part below 1e21: at most 22 characters).
  static constexpr int kExactDigits = 1074;
  std::array<char, kExactDigits + 32> buf{};
  const auto res = std::to_chars(buf.data(), buf.data() + buf.size(), std::fabs(value),
                                 std::chars_format::fixed, kExactDigits);
  const std::string_view exact(buf.data(), static_cast<size_t>(res.ptr - buf.data()));
  const size_t point = exact.find('.');

  // Digits kept (integer part + `decimals` fractional digits) and the first dropped digit.
  std::string kept(exact.substr(0, point));
  kept += exact.substr(point + 1, static_cast<size_t>(decimals));
  // The digits are exact, so this one alone tells whether the dropped part reaches a half. The
  // index stays in range because decimals is at most 20.
  const char next = exact[point + 1 + static_cast<size_t>(decimals)];
  if (next >= '5') {
    int i = static_cast<int>(kept.size()) - 1;
    // Carries through trailing nines: 99.5 with no decimals keeps 99, which turns into 00 and
    // then, with the inserted 1, into 100. intLen is computed after this so that it counts the
    // added digit.
    for (; i >= 0 && kept[static_cast<size_t>(i)] == '9'; --i) kept[static_cast<size_t>(i)] = '0';
    if (i < 0)
      kept.insert(kept.begin(), '1');
    else
      ++kept[static_cast<size_t>(i)];
  }
  const size_t intLen = kept.size() - static_cast<size_t>(decimals);
  std::string out;
  const bool isZero = kept.find_first_not_of('0') == std::string::npos;
  if (value < 0 && !isZero) out += '-';
  out += kept.substr(0, intLen);
  if (decimals > 0) {
    out += '.';
    out += kept.substr(intLen);
  }
  return out;
}

double roundHalfAway(double value, int decimals) {
  if (!std::isfinite(value)) return value;
  return tryParseDouble(fixedHalfAway(value, decimals)).value_or(value);
}

std::optional<double> tryParseDouble(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // from_chars would also take "inf", "nan" and a second sign; only digits and '.' may start.
  if (text.empty() ||
      !(std::isdigit(static_cast<unsigned char>(text.front())) || text.front() == '.'))
    return std::nullopt;
  double value = 0;
  const auto res =
      std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
  // Requiring the whole text to be consumed rejects "12abc" and "0x10", where parsing stops at the
  // letter; "1e400" fails as out of range.
  if (res.ec != std::errc() || res.ptr != text.data() + text.size() || !std::isfinite(value))
    return std::nullopt;
  return negative ? -value : value;
}

}  // namespace zelmora
