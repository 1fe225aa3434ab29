#pragma once

// Hands the table in force to the screens below it. One provider sits at the root of the
// window's object tree; screens find it through `of` (or `translationsOf`) from any object below
// it, and follow a switch either through `translationsChanged` or through the
// QEvent::LanguageChange that LocaleSettings sends to every widget.

#include <QtCore/QObject>

#include <memory>

#include "app/i18n/app_locale.h"
#include "app/i18n/translations.h"

namespace zelmora {

class LocaleSettings;

class TranslationProvider : public QObject {
  Q_OBJECT

 public:
  // Registers with `settings` and starts with its current table. Place it as a child of the
  // root object (the main window) of the screens it serves.
  explicit TranslationProvider(LocaleSettings& settings, QObject* parent = nullptr);

  const Translations& translations() const { return *translations_; }
  std::shared_ptr<const Translations> sharedTranslations() const { return translations_; }

  // The nearest provider at or above `position`: the object itself, or a direct child of it or
  // of one of its ancestors. Null when there is none.
  static TranslationProvider* of(const QObject* position);

 Q_SIGNALS:
  // A different table is handed down now.
  void translationsChanged();

 private:
  friend class LocaleSettings;
  void update(AppLocale locale);

  LocaleSettings* settings_;
  std::shared_ptr<const Translations> translations_;
};

// The table of the nearest provider above `position`; throws std::logic_error when there is
// none (a screen outside the provider's tree is a programming error).
const Translations& translationsOf(const QObject* position);

}  // namespace zelmora
