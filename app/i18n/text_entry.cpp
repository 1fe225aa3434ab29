/*
 * Builds a text from a catalog entry and its arguments. A flat lookup calls a TextEntry with named
 * values; the call operator sorts them into the key's parameter order and passes them to
 * formatEntry, which picks a form by kind and lets fill replace the placeholders. Misuse by the
 * caller ends in TextParameterError.
 */
#include "app/i18n/text_entry.h"

#include <unicode/locid.h>
#include <unicode/plurrule.h>

#include <memory>

#include "app/i18n/text_catalog.h"
#include "app/i18n/text_format.h"

namespace zelmora {

using namespace Qt::Literals::StringLiterals;
using i18n_detail::EntryKind;

namespace i18n_detail {
namespace {

[[noreturn]] void fail(const KeyInfo& key, const QString& what) {
  throw TextParameterError(
      (QString::fromUtf16(key.flatKey) + u": "_s + what).toUtf8().toStdString());
}

// The cardinal plural category of the locale's language, from ICU's rules.
bool isPluralOne(AppLocale locale, double n) {
  // One rule set per language, made on first use and kept: slot 0 for English, slot 1 for
  // Vietnamese. If ICU fails, the slot stays empty, the caller falls to the other form, and the
  // next call tries again.
  static std::unique_ptr<icu::PluralRules> rules[2];
  std::unique_ptr<icu::PluralRules>& slot = rules[locale == AppLocale::vi ? 1 : 0];
  if (!slot) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale icuLocale(locale == AppLocale::vi ? "vi" : "en");
    slot.reset(icu::PluralRules::forLocale(icuLocale, status));
    if (U_FAILURE(status) || !slot) {
      slot.reset();
      return false;
    }
  }
  return slot->select(n) == icu::UnicodeString(u"one");
}

// Copies the form piece by piece. In "Hi {name}!" open is 3 and close is 8, so the name is the 4
// characters from position 4, and copying resumes at 9 with "!".
QString fill(const KeyInfo& key, const char16_t* form, const TextArg* const* args) {
  const QStringView text(form);
  QString out;
  out.reserve(text.size() + 16);
  qsizetype at = 0;
  while (at < text.size()) {
    const qsizetype open = text.indexOf(u'{', at);
    if (open < 0) break;
    const qsizetype close = text.indexOf(u'}', open);
    out += text.mid(at, open - at);
    const QStringView name = text.mid(open + 1, close - open - 1);
    int index = -1;
    for (int i = 0; i < key.paramCount; ++i)
      if (name == QStringView(key.params[i])) index = i;
    // Checked before args is indexed, since index is still -1 for a name the key does not list.
    if (close < 0 || index < 0) fail(key, u"malformed text"_s);
    // The scan moves on in the form, not in the output, so a brace inside an inserted value is
    // kept as ordinary text.
    out += args[index]->text();
    at = close + 1;
  }
  out += text.mid(at);
  return out;
}

}  // namespace

QString formatEntry(const KeyInfo& key, const EntryTexts& texts, AppLocale locale,
                    const TextArg* const* args) {
  switch (key.kind) {
    case EntryKind::text:
      return QString::fromUtf16(texts.forms[0]);
    case EntryKind::params:
      return fill(key, texts.forms[0], args);
    case EntryKind::plural: {
      // The count is found by its name, n, wherever it stands among the parameters. A text value
      // such as "3" carries no number and is refused.
      std::optional<double> n;
      for (int i = 0; i < key.paramCount; ++i)
        if (QStringView(key.params[i]) == u"n") n = args[i]->number();
      if (!n) fail(key, u"the count n must be a number"_s);
      // The other form is the default, so it must exist. In English, 0 without a zero form gets
      // other, 1 gets one if that form exists, and 3 gets other.
      const char16_t* form = texts.forms[2];
      // An explicit zero form wins for 0; otherwise the language's rule picks one or other.
      if (*n == 0.0 && texts.forms[0]) {
        form = texts.forms[0];
      } else if (texts.forms[1] && isPluralOne(locale, *n)) {
        form = texts.forms[1];
      }
      return fill(key, form, args);
    }
    case EntryKind::context: {
      const std::optional<StatusContext> context = args[0]->context();
      if (!context) fail(key, u"the context must be a StatusContext"_s);
      return QString::fromUtf16(texts.forms[*context == StatusContext::active ? 0 : 1]);
    }
  }
  return {};
}

}  // namespace i18n_detail

bool TextEntry::isText() const {
  return key_ && key_->kind == EntryKind::text;
}

bool TextEntry::isFunction() const {
  return key_ && key_->kind != EntryKind::text;
}

QString TextEntry::text() const {
  if (!isText())
    throw TextParameterError(isNull() ? "no text for this key"
                                      : "a text with parameters must be called");
  return QString::fromUtf16(texts_->forms[0]);
}

QStringList TextEntry::parameterNames() const {
  QStringList names;
  if (key_)
    for (int i = 0; i < key_->paramCount; ++i) names << QString::fromUtf16(key_->params[i]);
  return names;
}

QString TextEntry::operator()(const TextArgs& args) const {
  if (!isFunction())
    throw TextParameterError(isNull() ? "no text for this key"
                                      : "a plain text takes no parameters");
  // Holds pointers into args, which outlives the call. With parameters n and total, values given
  // as total, n end up as n, total. A slot already filled reveals a repeated name, and one still
  // null after the loop a missing one.
  std::vector<const TextArg*> ordered(static_cast<std::size_t>(key_->paramCount), nullptr);
  for (const auto& [name, value] : args) {
    bool known = false;
    for (int i = 0; i < key_->paramCount; ++i) {
      if (name != QStringView(key_->params[i])) continue;
      if (ordered[static_cast<std::size_t>(i)])
        i18n_detail::fail(*key_, u"parameter "_s + name + u" given twice"_s);
      ordered[static_cast<std::size_t>(i)] = &value;
      known = true;
    }
    if (!known) i18n_detail::fail(*key_, u"takes no parameter "_s + name);
  }
  for (int i = 0; i < key_->paramCount; ++i)
    if (!ordered[static_cast<std::size_t>(i)])
      i18n_detail::fail(*key_, u"missing parameter "_s + QString::fromUtf16(key_->params[i]));
  return i18n_detail::formatEntry(*key_, *texts_, locale_, ordered.data());
}

}  // namespace zelmora
