#pragma once

// What the flat lookup answers: nothing, a plain text, or a text of named parameters that is
// built when called.

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <stdexcept>

#include "app/i18n/app_locale.h"
#include "app/i18n/text_arg.h"

namespace zelmora {

namespace i18n_detail {
struct KeyInfo;
struct EntryTexts;
}  // namespace i18n_detail

// A text called without one of its parameters, with one it does not take, or with a value of the
// wrong sort (a count that is not a number): a programming error of the caller.
class TextParameterError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

class TextEntry {
 public:
  // Nothing.
  TextEntry() = default;
  TextEntry(const i18n_detail::KeyInfo* key, const i18n_detail::EntryTexts* texts, AppLocale locale)
      : key_(key), texts_(texts), locale_(locale) {}

  bool isNull() const { return key_ == nullptr; }
  explicit operator bool() const { return !isNull(); }
  bool isText() const;
  bool isFunction() const;
  // The locale whose entries answered (en when the Vietnamese table fell back).
  AppLocale locale() const { return locale_; }

  // The plain text; throws TextParameterError for a function or nothing.
  QString text() const;
  // The parameter names of a function, in the order the table gives them; empty otherwise.
  QStringList parameterNames() const;
  // Builds a function's text from exactly its named parameters; throws TextParameterError
  // otherwise (and for a plain text or nothing).
  QString operator()(const TextArgs& args) const;

 private:
  const i18n_detail::KeyInfo* key_ = nullptr;
  const i18n_detail::EntryTexts* texts_ = nullptr;
  AppLocale locale_ = AppLocale::en;
};

}  // namespace zelmora
