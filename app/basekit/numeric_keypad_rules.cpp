/*
 * Computes the keypad's next text from the current text, the key and the mode, without keeping any
 * state. tap() and remove() change the raw text first and then pass it to formatText(), which
 * tidies plain entry or recalculates a money amount. An empty text takes a separate path through
 * initText(), and a refused amount comes back as none for the caller to replace.
 */
#include "app/basekit/numeric_keypad_rules.h"

#include <algorithm>
#include <cmath>

#include "app/common/json/number_text.h"
#include "app/common/utils/money_utils.h"

namespace zelmora {

QString keyLabel(KeyboardLFnType type) {
  switch (type) {
    case KeyboardLFnType::decimal:
      return QStringLiteral("00");
    case KeyboardLFnType::thousand:
      return QStringLiteral("000");
    case KeyboardLFnType::dot:
      return QStringLiteral(".");
  }
  return {};
}

QString NumericKeypadRules::initText(const QString& label, const KeypadMode& mode) {
  if (!mode.isCurrency) return label;
  if (mode.currency == Currency::vnd) return formatInputCurrency(label, mode.currency);
  // The first digit enters as the last cent: "5" is formatted from "0.05".
  return formatInputCurrency(QStringLiteral("0.0") + label, mode.currency);
}

std::optional<QString> NumericKeypadRules::formatText(const QString& text, const KeypadMode& mode,
                                                      int newLength, bool subtract) {
  if (!mode.isCurrency) {
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    if (point < 0) return text;
    QString rest = text.mid(point + 1);
    rest.remove(QLatin1Char('.'));
    // Keeps the first point and removes later ones: "1.2.3" becomes "1.23".
    return text.left(point + 1) + rest;
  }
  const std::string cleaned = cleanTextInputCurrency(text, mode.currency).toStdString();
  // Text that does not parse counts as 0.
  double amount = tryParseDouble(cleaned).value_or(0);
  // Moves the point to match the changed digits. Adding 5 to "0.12" gives 0.125, times 10 is 1.25;
  // "00" multiplies by 100. Removing from "1.25" leaves 1.2, divided by 10 is 0.12. Dong has no
  // decimals, so its digits are already in place.
  if (mode.currency != Currency::vnd) {
    if (subtract)
      amount /= 10;
    else
      amount *= std::pow(10.0, std::max(newLength, 1));
  }
  // The limit is checked in hundredths for dong as well.
  if (!std::isfinite(amount) || std::fabs(amount) * 100 > kMaxExactCents) return std::nullopt;
  return formatInputCurrency(roundWithCurrency(amount, mode.currency), mode.currency);
}

QString NumericKeypadRules::tap(const QString& text, const QString& label, const KeypadMode& mode) {
  if (text.isEmpty()) return initText(label, mode);
  // A text of exactly kMaxTextLength still takes a key, so the result can be longer.
  if (text.size() > kMaxTextLength) return text;
  if (mode.type == KeyboardLFnType::dot && label == QLatin1String(".")) {
    return text.contains(QLatin1Char('.')) ? text : text + label;
  }
  // A refused amount leaves the text as it was before the key.
  return formatText(text + label, mode, static_cast<int>(label.size()), false).value_or(text);
}

QString NumericKeypadRules::remove(const QString& text, const KeypadMode& mode) {
  if (text.isEmpty()) return text;
  // A pasted amount too large for exact cents cannot shrink into range one digit at a time,
  // so it is cleared instead.
  return formatText(text.chopped(1), mode).value_or(initText(QStringLiteral("0"), mode));
}

}  // namespace zelmora
