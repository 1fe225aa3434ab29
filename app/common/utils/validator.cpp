/*
 * Checks text typed into forms against shared patterns and character rules. The field validators
 * and validateMobile answer with a message in English or Vietnamese, name answers with a reason
 * code, and the remaining checks give a plain bool. The patterns are function-local statics, built
 * on first use and then shared by later calls.
 */
#include "app/common/utils/validator.h"

#include <QtCore/QRegularExpression>

#include "app/common/utils/utils_context.h"

namespace zelmora {
namespace {

// The language is read when a check fails, not when the validator is built, so a validator kept
// across a language change answers in the language current at that moment.
QString byLanguage(const char* english, const QString& vietnamese) {
  return UtilsContext::current().isEnglish() ? QString::fromUtf8(english) : vietnamese;
}

// The end anchor is \z: "$" would also accept a final newline.
const QRegularExpression& ipPattern() {
  static const QRegularExpression pattern(QStringLiteral(
      "^(25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\\.(25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\\."
      "(25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\\.(25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\\z"));
  return pattern;
}

// Dot-atoms or a quoted local part, "@", dotted domain labels and a final label of letters.
// Case-sensitive; applied to the lower-cased text and matched against the whole of it.
const QRegularExpression& emailPattern() {
  static const QRegularExpression pattern([] {
    // Ranges without brackets, because they are spliced into the character classes below. They
    // skip the surrogates and stop at U+FFEF, so an emoji matches none of these classes.
    const QString ext = QStringLiteral("\\x{00A0}-\\x{D7FF}\\x{F900}-\\x{FDCF}\\x{FDF0}-\\x{FFEF}");
    const QString atom =
        QStringLiteral("[a-z0-9!#$%&'*+\\-/=?^_`{|}~") + ext + QStringLiteral("]+");
    const QString dotAtom = atom + QStringLiteral("(\\.") + atom + QStringLiteral(")*");
    const QString fws = QStringLiteral("(([ \\t]*\\r\\n)?[ \\t]+)");
    // Leaves out tab, line feed, carriage return, space, the quote and the backslash: blanks are
    // matched by fws, and a quote or backslash must come as a quotedPair.
    const QString qtext = QStringLiteral(
                              "[\\x{01}-\\x{08}\\x{0b}\\x{0c}\\x{0e}-\\x{1f}\\x{7f}\\x{21}"
                              "\\x{23}-\\x{5b}\\x{5d}-\\x{7e}") +
                          ext + QStringLiteral("]");
    const QString quotedPair =
        QStringLiteral("\\\\[\\x{01}-\\x{09}\\x{0b}-\\x{7f}") + ext + QStringLiteral("]");
    const QString quoted = QStringLiteral("\"(") + fws + QStringLiteral("?(") + qtext +
                           QStringLiteral("|") + quotedPair + QStringLiteral("))*") + fws +
                           QStringLiteral("?\"");
    const QString labelChar = QStringLiteral("[a-z0-9") + ext + QStringLiteral("]");
    const QString middle = QStringLiteral("[a-z0-9\\-._~") + ext + QStringLiteral("]*");
    const QString label = QStringLiteral("(") + labelChar + QStringLiteral("|") + labelChar +
                          middle + labelChar + QStringLiteral(")");
    const QString letter = QStringLiteral("[a-z") + ext + QStringLiteral("]");
    const QString last = QStringLiteral("(") + letter + QStringLiteral("|") + letter + middle +
                         letter + QStringLiteral(")");
    return QRegularExpression::anchoredPattern(
        QStringLiteral("((") + dotAtom + QStringLiteral(")|(") + quoted + QStringLiteral("))@(") +
        label + QStringLiteral("\\.)+") + last);
  }());
  return pattern;
}

bool containsPhone(const QString& text) {
  static const QRegularExpression pattern(QStringLiteral("\\(\\d{3}\\)-\\d{3}-\\d{4}"));
  return pattern.match(text).hasMatch();
}

}  // namespace

FieldValidator Validator::required() {
  return [](const std::optional<QString>& value) -> std::optional<QString> {
    // Only a missing or zero-length text is refused; blanks count as content.
    if (value && !value->isEmpty()) return std::nullopt;
    return byLanguage("Not be empty", QStringLiteral("Kh\u00F4ng \u0111\u1EC3 tr\u1ED1ng"));
  };
}

FieldValidator Validator::emailFormat(bool allowEmpty) {
  return [allowEmpty](const std::optional<QString>& value) -> std::optional<QString> {
    // With allowEmpty false, an empty text falls through to the message.
    if ((!value || value->isEmpty()) && allowEmpty) return std::nullopt;
    if (value && !value->isEmpty() && ValidatingUtils::isEmail(*value)) return std::nullopt;
    return byLanguage("Invalid email address", QStringLiteral("Email kh\u00F4ng h\u1EE3p l\u1EC7"));
  };
}

std::optional<QString> Validator::validateMobile(const std::optional<QString>& text) {
  if (!text || text->isEmpty() || containsPhone(*text)) return std::nullopt;
  return byLanguage(
      "Please enter a valid phone number",
      QStringLiteral("Vui l\u00F2ng nh\u1EADp s\u1ED1 \u0111i\u1EC7n tho\u1EA1i h\u1EE3p l\u1EC7"));
}

bool Validator::ip(const QString& text) {
  return ipPattern().match(text).hasMatch();
}

bool ValidatingUtils::isPhoneNumber(const QString& text) {
  return containsPhone(text);
}

bool ValidatingUtils::isEmail(const QString& text) {
  return emailPattern().match(text.toLower()).hasMatch();
}

std::optional<NameRuleBreak> Validator::name(const QString& text) {
  // Code points rather than UTF-16 units, so an emoji counts as one character towards the limit.
  const QList<uint> points = text.toUcs4();
  for (uint c : points) {
    // Runs on the untrimmed text, since trimming would hide a trailing line feed: "Bar\n" is
    // refused. The two separators have categories of their own, so they are tested by value.
    if (QChar::category(c) == QChar::Other_Control || c == 0x2028 || c == 0x2029)
      return NameRuleBreak::controlCharacter;
  }
  // Reached only without control characters, so a text that breaks both rules reports
  // controlCharacter. Exactly 50 code points pass, 51 do not.
  if (text.trimmed().toUcs4().size() > kMaxNameLength) return NameRuleBreak::tooLong;
  return std::nullopt;
}

}  // namespace zelmora
