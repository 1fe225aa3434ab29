#pragma once

// Which text table is in force. One process-wide controller (LocaleSettings::instance()) keeps
// the built tables, the current locale and the providers that hand the table to the screens.
// Everything runs on the UI thread.

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <map>
#include <memory>
#include <optional>
#include <set>

#include "app/i18n/app_locale.h"
#include "app/i18n/translations.h"

namespace zelmora {

class TranslationProvider;

class LocaleSettings : public QObject {
  Q_OBJECT

 public:
  // Starts with only the English table, built at once.
  explicit LocaleSettings(QObject* parent = nullptr);
  ~LocaleSettings() override;

  static LocaleSettings& instance();

  // Reads the code ("en", "vi", "vi-VN"; anything else gives en), builds its table if no build
  // of it is running or done, makes it current, updates every provider and, when the table in
  // force changed, tells every widget (QEvent::LanguageChange). Completes with the locale in
  // force. A build that fails (the Vietnamese texts cannot be made available) completes with
  // that error and the texts stay as they were.
  QCoro::Task<AppLocale> setLocaleRaw(QString code);

  // en until the first switch.
  AppLocale currentLocale() const { return current_.value_or(AppLocale::en); }

  // The table of the current locale when it is built, else the English one.
  std::shared_ptr<const Translations> currentTranslations() const;
  // The built table of a locale, if any.
  std::shared_ptr<const Translations> translationsFor(AppLocale locale) const;

 Q_SIGNALS:
  // The current locale changed, or its table became available.
  void localeChanged(zelmora::AppLocale locale);

 private:
  friend class TranslationProvider;
  QCoro::Task<> load(AppLocale locale);
  void addProvider(TranslationProvider* provider);
  void updateProviders(AppLocale locale);

  std::map<AppLocale, std::shared_ptr<const Translations>> tables_;
  std::set<AppLocale> building_;
  std::optional<AppLocale> current_;
  QList<QPointer<TranslationProvider>> providers_;
};

// The table of the current locale, for code that has no screen position (state holders, record
// labels, print code).
const Translations& t();

}  // namespace zelmora
