/*
 * Reshapes text as it is edited, in two ways. The mask controller lays characters on a pattern
 * with applyMask(). The money controller reduces the text to its digits, reads them as an amount
 * and formats that amount again, keeping the last accepted one in case a new one is refused. In
 * both, rewrite() stores a text only when it differs from the current one.
 */
#include "app/basekit/masked_text_controller.h"

#include <algorithm>
#include <cmath>

#include "app/common/json/number_text.h"

namespace zelmora {

const QHash<QChar, QRegularExpression>& MaskedTextController::getDefaultTranslator() {
  // Built once, on first use, and shared by later calls.
  static const QHash<QChar, QRegularExpression> table{
      {QLatin1Char('A'), QRegularExpression(QStringLiteral("^[A-Za-z]$"))},
      {QLatin1Char('0'), QRegularExpression(QStringLiteral("^[0-9]$"))},
      {QLatin1Char('@'), QRegularExpression(QStringLiteral("^[A-Za-z0-9]$"))},
      {QLatin1Char('*'),
       QRegularExpression(QStringLiteral("^.$"), QRegularExpression::DotMatchesEverythingOption)},
  };
  return table;
}

QString MaskedTextController::applyMask(const QString& mask, const QString& text) {
  const auto& translator = getDefaultTranslator();
  QString out;
  qsizetype m = 0;
  qsizetype t = 0;
  // Stops as soon as the text runs out, so trailing fixed characters are not added: "12" on
  // "00/00" stays "12". This lets a user delete back past a separator.
  while (m < mask.size() && t < text.size()) {
    const QChar maskChar = mask[m];
    const QChar textChar = text[t];
    // A fixed character already in the text is consumed together with its mask position, so
    // masking "12/3" again on "00/00" does not double the slash.
    if (maskChar == textChar) {
      out += textChar;
      ++m;
      ++t;
    } else if (auto symbol = translator.constFind(maskChar); symbol != translator.cend()) {
      if (symbol->match(QString(textChar)).hasMatch()) {
        out += textChar;
        ++m;
      }
      // The text advances even when the character did not fit, which drops it. "1a23" on "00/00"
      // loses the "a" and gives "12/3".
      ++t;
    } else {
      out += maskChar;
      ++m;
    }
  }
  return out;
}

MaskedTextController::MaskedTextController(const QString& mask, const QString& text,
                                           QObject* parent)
    : TextController({}, parent), mask_(mask) {
  updateText(text);
}

void MaskedTextController::updateText(const QString& text) {
  // Must be set before moveCursorToEnd(), which takes its position from lastMasked_ and not from
  // text().
  lastMasked_ = applyMask(mask_, text);
  TextController::setText(lastMasked_);
  moveCursorToEnd();
}

void MaskedTextController::updateMask(const QString& mask) {
  mask_ = mask;
  // Masks the text as shown, including fixed characters left by the former mask.
  updateText(text());
}

void MaskedTextController::moveCursorToEnd() {
  setCursor(static_cast<int>(lastMasked_.size()));
}

void MaskedTextController::setText(const QString& text) {
  if (text == this->text()) return;
  TextController::setText(text);
  moveCursorToEnd();
}

void MaskedTextController::rewrite() {
  const QString masked = applyMask(mask_, text());
  lastMasked_ = masked;
  if (masked != text()) store(masked, static_cast<int>(masked.size()));
}

MoneyMaskedTextController::MoneyMaskedTextController(int precision,
                                                     const QString& thousandSeparator,
                                                     double initialValue, QObject* parent)
    : TextController({}, parent),
      precision_(qBound(0, precision, 6)),
      thousandSeparator_(thousandSeparator) {
  updateValue(initialValue);
}

// Builds the text from the right. With two decimals and ",", 1234567.5 becomes the digits
// "123456750", then ".50", then "1,234,567.50".
QString MoneyMaskedTextController::format(double value) const {
  const std::string fixed = fixedHalfAway(value, precision_);
  QString sign;
  QString digits;
  for (char c : fixed) {
    // The sign is kept apart so that it is not counted as a digit when grouping.
    if (c == '-') sign = QStringLiteral("-");
    if (c >= '0' && c <= '9') digits += QLatin1Char(c);
  }
  QString out;
  qsizetype end = digits.size();
  if (precision_ > 0) {
    out = QLatin1Char('.') + digits.right(precision_);
    end -= precision_;
  }
  for (qsizetype i = end, n = 0; i > 0; --i, ++n) {
    // `n` counts the integer digits already placed; the n > 0 test avoids a separator right before
    // the decimals.
    if (n > 0 && n % 3 == 0) out.prepend(thousandSeparator_);
    out.prepend(digits[i - 1]);
  }
  return sign + out;
}

namespace {
// Infinity, which readNumber() returns for an overlong number, and NaN are rejected before the
// length is measured.
bool fitsShown(double value) {
  return std::isfinite(value) &&
         fixedHalfAway(value, 0).size() <=
             static_cast<size_t>(MoneyMaskedTextController::kMaxIntegerChars);
}
}  // namespace

void MoneyMaskedTextController::updateValue(double value) {
  if (fitsShown(value)) lastValue_ = value;
  // Formats lastValue_, not `value`, so a refused amount shows the previous one again.
  const QString shown = format(lastValue_);
  TextController::setText(shown);
  setCursor(static_cast<int>(shown.size()));
}

double MoneyMaskedTextController::readNumber(const QString& text, int precision) {
  QString digits;
  for (QChar c : text)
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) digits += c;
  // With two decimals, "1234" reads as 12.34 and "12" as 0.12, but a lone "5" reads as 5. A minus
  // sign is not a digit, so it is ignored.
  if (digits.size() >= 2 && precision > 0) {
    const qsizetype at = qMax<qsizetype>(0, digits.size() - precision);
    digits.insert(at, QLatin1Char('.'));
  }
  if (digits.isEmpty()) return 0;
  // Only a number too large for a double fails to parse here; it counts as too large.
  return tryParseDouble(digits.toStdString()).value_or(HUGE_VAL);
}

double MoneyMaskedTextController::readTyped(const QString& text, int precision) {
  QString digits;
  for (QChar c : text)
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) digits += c;
  // One digit reads like more: as the last decimal.
  if (!digits.isEmpty())
    while (digits.size() <= precision) digits.prepend(QLatin1Char('0'));
  return readNumber(digits, precision);
}

void MoneyMaskedTextController::rewrite() {
  const QString current = text();
  if (allowEmpty_ &&
      std::none_of(current.begin(), current.end(), [](QChar c) { return c.isDigit(); })) {
    // Resets the remembered amount too, so a later refused edit does not bring back the amount
    // from before the clearing.
    lastValue_ = 0;
    if (!text().isEmpty()) store(QString(), 0);
    return;
  }
  // Typing 3 after "0.05" gives "0.053", whose digits "0053" read as 0.53. Text that does not come
  // from an edit goes through numberValue(), where a lone digit is a whole unit.
  const double value = rewritingAnEdit() ? readTyped(text(), precision_) : numberValue();
  // An edit that makes the amount too large is undone, because the last accepted amount is
  // formatted again.
  if (fitsShown(value)) lastValue_ = value;
  const QString shown = format(lastValue_);
  if (shown != text()) store(shown, static_cast<int>(shown.size()));
}

}  // namespace zelmora
