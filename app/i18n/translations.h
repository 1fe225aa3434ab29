#pragma once

// The text tables: typed access by namespace and key (t.common().inputPassword()), and the flat
// lookup by "namespace.key" (t[u"common.inputPassword"]). A table is created on the UI thread and
// lives as long as the locale settings keep it; its namespace objects are made on first access
// and kept for the life of the table.
//
// Every text shown or printed comes from these tables. The data are one file per locale,
// app/i18n/texts/en.json and vi.json, one entry per line: key ("common.inputPassword"), kind (text,
// params, plural, context), params (names) and text or forms (plural: zero/one/other; context: one
// text per StatusContext value). Placeholders are {name}; texts hold no other brace, no line break
// and no tab. scripts/generate_texts.py turns both files into C++ at build time (the build folder's
// i18n_generated/) and refuses files that differ in keys, kinds or parameters. Keys whose wording
// is still to be written hold "[namespace.key]" and are listed in
// tests/app/i18n/fixtures/pending_texts.txt.
//
// Use, on the UI thread only:
// - t() (locale_settings.h): the table in force, for code without a screen position (state holders,
//   record labels through modelText, print code); English until a locale is chosen.
// - Typed access: t().common().total(); parameters by name through designated initialisers, all
//   required (a missing one does not compile), in the file's parameter order:
//   t().main().itemValue({.n = 3}). Keys that are C++ keywords get a trailing underscore
//   (delete_()). Code that does not know the locale holds a const Translations&.
// - Flat lookup: t()[u"common.countItem"] gives a TextEntry, called with named values; a missing,
//   unknown or repeated name throws TextParameterError, so test every flat call site. The
//   Vietnamese table falls back to the English entries. "comingSoon.deviceUnavailable" is reached
//   only this way.
// - Plural forms: an explicit zero form for 0, else ICU's cardinal rule of the language picks one
//   or other (Vietnamese always other).
// - LocaleSettings::setLocaleRaw(code) ("vi", "vi-VN" give Vietnamese, anything else English); the
//   root forwards every language state to it. A switch posts QEvent::LanguageChange, so every
//   widget's changeEvent runs and screens call retranslate().

#include <QtCore/QString>
#include <QtCore/QStringView>

#include <initializer_list>
#include <memory>

#include "app/i18n/app_locale.h"
#include "app/i18n/text_arg.h"
#include "app/i18n/text_entry.h"
#include "i18n_generated/text_namespaces.h"

namespace zelmora {

namespace i18n_detail {
struct LocaleTexts;
}

// The English table; TranslationsVi overrides every text. Code that does not know the locale
// holds a `const Translations&`.
class Translations {
 public:
  Translations();
  virtual ~Translations();
  Translations(const Translations&) = delete;
  Translations& operator=(const Translations&) = delete;

  AppLocale locale() const;

  const CartTexts& cart() const;
  const CommonTexts& common() const;
  const CrmTexts& crm() const;
  const InventoryTexts& inventory() const;
  const KdsTexts& kds() const;
  const MainTexts& main() const;
  const OnboardingTexts& onboarding() const;
  const PaymentTexts& payment() const;
  const PayoutTexts& payout() const;
  const PosOrderTexts& posOrder() const;
  const ServingOrderTexts& servingOrder() const;
  const SettingTexts& setting() const;
  const ShiftTexts& shift() const;
  const ShiftManagementTexts& shiftManagement() const;
  const TableTexts& table() const;
  const TableOrderTexts& tableOrder() const;

  // The entry of a flat key such as "common.inputPassword", or nothing for a key the table does
  // not hold. The Vietnamese table falls back to the English entries.
  TextEntry operator[](QStringView flatKey) const;

  // For the namespace objects: the text of key number `id` of this table.
  QString plainText(int id) const;
  QString buildText(int id, std::initializer_list<const TextArg*> args) const;

 protected:
  Translations(const i18n_detail::LocaleTexts& own, const i18n_detail::LocaleTexts* fallback);

 private:
  struct Namespaces;
  const i18n_detail::LocaleTexts* own_;
  const i18n_detail::LocaleTexts* fallback_;
  std::unique_ptr<Namespaces> namespaces_;
};

// The Vietnamese table; constructing it throws std::logic_error while the Vietnamese texts are
// not available yet (see build in app_locale.h).
class TranslationsVi final : public Translations {
 public:
  TranslationsVi();
};

}  // namespace zelmora
