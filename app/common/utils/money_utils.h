#pragma once

// Money and number texts. Amounts are numbers of cents (hundredths of the unit, for the dong
// too); what a person types is in units and becomes cents only through Ex::toCent. Rounding is
// half away from zero on the exact binary value (see app/common/json/number_text.h). Functions
// without a currency argument read the stored one through UtilsContext.

#include <QtCore/QString>

#include <optional>

#include "app/common/utils/currency.h"

namespace zelmora {

struct CurrencyFormat {
  std::optional<Currency> currency;  // none: the stored currency
  bool hasSymbol = true;
  bool isCent = true;    // the value is in cents and is divided by 100
  bool isPrint = false;  // printed dong amounts carry no symbol
};

// usd: "$1,234.50", "-$1,234.50", without symbol "1,234.50".
// vnd: "12.500\u00A0đ", without symbol (or printed) "12.500\u00A0" (callers trim if they need).
//   formatCurrency(1250000, {.currency = Currency::vnd}) == "12.500\u00A0đ"
QString formatCurrency(double value, const CurrencyFormat& format = {});

// Full format below 1,000 units, else one decimal with K/M/B: "$1.5K", "-$2.5K", "1.5K đ".
QString formatCurrencyShort(double cents, std::optional<Currency> currency = std::nullopt);

// An amount in units as text: vnd a whole number without grouping ("12500"); usd the shortest
// text of the double ("12.0", "12.5").
QString roundWithCurrency(double amount, std::optional<Currency> currency = std::nullopt);

// Typed money text reduced to what parses: vnd getOnlyNumbers, usd getOnlyDoubles.
QString cleanTextInputCurrency(const QString& text,
                               std::optional<Currency> currency = std::nullopt);
// Only the ASCII digits.
QString getOnlyNumbers(const QString& text);
// Digits before the last "." (other points dropped), ".", digits after it: "1.234.56" ->
// "1234.56", "12." -> "12."; without a point getOnlyNumbers.
QString getOnlyDoubles(const QString& text);
// Typed text as a formatted amount without symbol: "1234.5" -> "1,234.50" (usd), "12500" ->
// "12.500" (vnd); text that does not parse counts as 0.
QString formatInputCurrency(const QString& text, std::optional<Currency> currency = std::nullopt);

// Cents to units, rounded to two decimals; 0 for a value that is not a number.
double convertDollar(double cents);

// Compact number text of the default locale (United States English), at most three
// significant digits: 999 -> "999", 1234 -> "1.23K", 1500000 -> "1.5M", 999999 -> "1M".
QString formatNumber(double number);

struct Ex {
  // Rounded to two decimals (0.125 -> 0.13, 2.675 -> 2.67).
  static double toPrecision(double value);
  // Units typed by a person to cents: toPrecision, times 100, rounded (1.005 -> 100, 0.125 -> 13).
  static double toCent(double amount);
  // Two decimals, trailing zeros dropped: 2.0 -> "2", 2.5 -> "2.5", 2.25 -> "2.25", 2.999 -> "3".
  static QString toQuantityFormat(double quantity);
};

}  // namespace zelmora
