/*
 * Turns amounts into display text and typed text into formatted amounts. formatCurrency takes
 * rounded digits from fixedHalfAway and has grouped insert the separators, while
 * formatCurrencyShort and formatNumber scale large values to a unit letter. Typed text is stripped
 * by cleanTextInputCurrency, parsed, then shown through formatCurrency. An optional currency is
 * resolved by currencyOr.
 */
#include "app/common/utils/money_utils.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "app/common/json/number_text.h"
#include "app/common/utils/utils_context.h"
#include "app/common/utils/whole_cents.h"

namespace zelmora {
namespace {

const QString kDongSymbol = QStringLiteral("\u0111");  // đ
const QChar kNoBreakSpace(0x00A0);

Currency currencyOr(std::optional<Currency> currency) {
  return currency.value_or(UtilsContext::current().currency());
}

// "-1234567.5" -> sign "-", digits "1,234,567.5" with the locale's separators.
struct Grouped {
  QString sign;
  QString number;
};
Grouped grouped(const std::string& fixed, QChar groupSeparator, QChar decimalPoint) {
  Grouped out;
  std::string_view text(fixed);
  // The sign comes off first because the loop below counts every character: "-123456" would
  // otherwise gain a separator right after the minus. It also lets formatCurrency put "$" between
  // sign and number.
  if (!text.empty() && text.front() == '-') {
    out.sign = QStringLiteral("-");
    text.remove_prefix(1);
  }
  if (text.find_first_not_of("0123456789.") != std::string_view::npos) {
    out.number = QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
    return out;  // NaN, Infinity or exponent form: nothing to group
  }
  const size_t point = text.find('.');
  const std::string_view integer = text.substr(0, point);
  for (size_t i = 0; i < integer.size(); ++i) {
    // A separator goes before a digit when the digits left, itself included, are a multiple of
    // three: in "1234567" at i = 1 (six left) and i = 4 (three left).
    if (i > 0 && (integer.size() - i) % 3 == 0) out.number += groupSeparator;
    out.number += QLatin1Char(integer[i]);
  }
  if (point != std::string_view::npos) {
    out.number += decimalPoint;
    out.number += QString::fromLatin1(text.data() + point + 1,
                                      static_cast<qsizetype>(text.size() - point - 1));
  }
  return out;
}

}  // namespace

QString formatCurrency(double value, const CurrencyFormat& format) {
  if (format.isCent) value /= 100;
  if (currencyOr(format.currency) == Currency::vnd) {
    const Grouped g = grouped(fixedHalfAway(value, 0), QLatin1Char('.'), QLatin1Char(','));
    const QString symbol = format.hasSymbol && !format.isPrint ? kDongSymbol : QString();
    // The space stays even without a symbol; formatInputCurrency trims it off.
    return g.sign + g.number + kNoBreakSpace + symbol;
  }
  const Grouped g = grouped(fixedHalfAway(value, 2), QLatin1Char(','), QLatin1Char('.'));
  return g.sign + (format.hasSymbol ? QStringLiteral("$") : QString()) + g.number;
}

QString formatCurrencyShort(double cents, std::optional<Currency> currency) {
  const Currency c = currencyOr(currency);
  const double value = cents / 100;
  double b = std::fabs(value);
  // The negated test also sends NaN to the full format, since NaN fails the comparison.
  if (!(b >= 1000))
    return formatCurrency(value, {.currency = c, .hasSymbol = true, .isCent = false});

  static constexpr struct {
    double divisor;
    const char* unit;
  } kUnits[] = {{1e3, "K"}, {1e6, "M"}, {1e9, "B"}};
  // B is the last unit, so 1e12 units come out as "1000B".
  size_t u = b >= 1e9 ? 2 : b >= 1e6 ? 1 : 0;
  double rounded = std::round(b / kUnits[u].divisor * 10) / 10;
  // The unit follows the rounded number: 999.95K is 1M, not 1000K.
  if (rounded >= 1000 && u + 1 < std::size(kUnits)) {
    ++u;
    rounded = std::round(b / kUnits[u].divisor * 10) / 10;
  }
  const QString unit = QLatin1String(kUnits[u].unit);
  const QString number =
      QString::fromStdString(fixedHalfAway(rounded, rounded == std::floor(rounded) ? 0 : 1));
  const QString sign = value < 0 ? QStringLiteral("-") : QString();
  if (c == Currency::vnd) return sign + number + unit + QLatin1Char(' ') + kDongSymbol;
  return sign + QLatin1Char('$') + number + unit;
}

QString roundWithCurrency(double amount, std::optional<Currency> currency) {
  if (currencyOr(currency) == Currency::vnd)
    return QString::fromStdString(fixedHalfAway(amount, 0));
  return QString::fromStdString(formatDouble(amount));
}

QString cleanTextInputCurrency(const QString& text, std::optional<Currency> currency) {
  // In dong text a point groups thousands and must go, "12.500" giving "12500"; in dollar text the
  // last point is the decimal one. Either way a minus sign is dropped.
  return currencyOr(currency) == Currency::vnd ? getOnlyNumbers(text) : getOnlyDoubles(text);
}

QString getOnlyNumbers(const QString& text) {
  QString out;
  for (QChar c : text)
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) out += c;
  return out;
}

QString getOnlyDoubles(const QString& text) {
  const qsizetype lastPoint = text.lastIndexOf(QLatin1Char('.'));
  if (lastPoint < 0) return getOnlyNumbers(text);
  return getOnlyNumbers(text.left(lastPoint)) + QLatin1Char('.') +
         getOnlyNumbers(text.mid(lastPoint + 1));
}

QString formatInputCurrency(const QString& text, std::optional<Currency> currency) {
  const Currency c = currencyOr(currency);
  const double value = tryParseDouble(cleanTextInputCurrency(text, c).toStdString()).value_or(0);
  return formatCurrency(value, {.currency = c, .hasSymbol = false, .isCent = false}).trimmed();
}

double convertDollar(double cents) {
  if (!std::isfinite(cents)) return 0;
  // Parsing the rounded text back gives the double closest to two decimals: 1250.4 cents become
  // 12.504, "12.50", then 12.5.
  return tryParseDouble(fixedHalfAway(cents / 100, 2)).value_or(0);
}

std::int64_t wholeCents(double cents) {
  // Infinity gives 0 too, not the limit. NaN must leave here because clamp would pass it on to the
  // cast.
  if (!std::isfinite(cents)) return 0;
  constexpr double kLimit = 9e15;  // every whole number up to here is exact in a double
  // Clamping comes before the cast, since converting a double outside the int64 range is
  // undefined. 12.5 gives 13, -12.5 gives -13.
  return static_cast<std::int64_t>(roundHalfAway(std::clamp(cents, -kLimit, kLimit), 0));
}

QString formatNumber(double number) {
  if (std::isnan(number)) return QStringLiteral("NaN");
  if (std::isinf(number)) return number < 0 ? QStringLiteral("-\u221E") : QStringLiteral("\u221E");
  // Zero leaves early because log10(0) is minus infinity, which cannot become a digit count.
  if (number == 0) return QStringLiteral("0");
  constexpr int kSignificant = 3;
  const double magnitude = std::fabs(number);

  // Round to the significant digits first, so that 999,999 becomes 1M rather than 1000K.
  const int digits = static_cast<int>(std::floor(std::log10(magnitude))) + 1;
  // digits falls to zero or below for small fractions: 0.01234 has -1, so it is rounded to 4
  // decimals, 0.0123. For 1234 digits is 4 and scale 10: 123.4 becomes 123, then 1230.
  double rounded = 0;
  if (digits <= kSignificant) {
    rounded = roundHalfAway(magnitude, kSignificant - digits);
  } else {
    const double scale = std::pow(10.0, digits - kSignificant);
    rounded = roundHalfAway(magnitude / scale, 0) * scale;
  }

  static constexpr struct {
    double divisor;
    const char* unit;
  } kUnits[] = {{1e12, "T"}, {1e9, "B"}, {1e6, "M"}, {1e3, "K"}};
  double scaled = rounded;
  QString unit;
  for (const auto& u : kUnits) {
    if (rounded >= u.divisor) {
      scaled = rounded / u.divisor;
      unit = QLatin1String(u.unit);
      break;
    }
  }
  const int integerDigits = scaled >= 1 ? static_cast<int>(std::floor(std::log10(scaled))) + 1 : 1;
  // 1.23 has one integer digit and keeps two decimals; from 1e15 up the number before T has four
  // or more digits, and max holds the count at 0.
  const int decimals = std::max(0, kSignificant - integerDigits);
  std::string text = fixedHalfAway(scaled, scaled >= 1 ? decimals : 20);
  if (scaled < 1) {
    // Below one: keep three significant digits after the leading zeros.
    const size_t first = text.find_first_not_of("0.");
    // For 0.0123 first is 3: less the two characters "0." that is one leading zero, plus three
    // digits makes 4 decimals.
    if (first != std::string::npos && first + kSignificant < text.size())
      text = fixedHalfAway(scaled, static_cast<int>(first) - 2 + kSignificant);
  }
  // Without the test for a point, "120" would lose its own zero.
  if (text.find('.') != std::string::npos) {
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
  }
  return (number < 0 ? QStringLiteral("-") : QString()) + QString::fromStdString(text) + unit;
}

double Ex::toPrecision(double value) {
  return roundHalfAway(value, 2);
}

double Ex::toCent(double amount) {
  // The second rounding clears the error of the multiplication: 1.15 * 100 is 114.99999999999999
  // in a double and must become 115.
  return std::round(toPrecision(amount) * 100);
}

QString Ex::toQuantityFormat(double quantity) {
  QString text = QString::fromStdString(fixedHalfAway(quantity, 2));
  if (text.endsWith(QLatin1String(".00")))
    text.chop(3);
  else if (text.contains(QLatin1Char('.')) && text.endsWith(QLatin1Char('0')))
    text.chop(1);
  return text;
}

}  // namespace zelmora
