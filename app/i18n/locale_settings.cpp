/*
 * Keeps the built text tables and switches between them. A switch parses the code, awaits load,
 * sets the current locale, pushes the table to the providers, and emits localeChanged only if the
 * table in force differs from the one before. Tables are added once and never replaced, and
 * English is there from construction.
 */
#include "app/i18n/locale_settings.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>

#include "app/i18n/translation_provider.h"

namespace zelmora {

LocaleSettings::LocaleSettings(QObject* parent) : QObject(parent) {
  tables_[AppLocale::en] = buildSync(AppLocale::en);
}

LocaleSettings::~LocaleSettings() = default;

LocaleSettings& LocaleSettings::instance() {
  static LocaleSettings* settings = new LocaleSettings();  // lives until the process ends
  return *settings;
}

std::shared_ptr<const Translations> LocaleSettings::translationsFor(AppLocale locale) const {
  const auto it = tables_.find(locale);
  return it == tables_.end() ? nullptr : it->second;
}

std::shared_ptr<const Translations> LocaleSettings::currentTranslations() const {
  if (auto table = translationsFor(currentLocale())) return table;
  // The constructor stored the English table and no code removes it, so at() finds it even while
  // another locale is still being built.
  return tables_.at(AppLocale::en);
}

QCoro::Task<> LocaleSettings::load(AppLocale locale) {
  if (tables_.contains(locale)) co_return;
  // A second request while the first build runs does not wait for it; the first completes the
  // switch.
  if (building_.contains(locale)) co_return;
  building_.insert(locale);
  // The controller may be destroyed while build is suspended, so both ways out of the await test
  // this pointer before touching members.
  QPointer<LocaleSettings> self(this);
  std::shared_ptr<Translations> table;
  try {
    table = co_await build(locale);
  } catch (...) {
    // Without this erase a failed locale would stay marked as building, and each later request
    // would return early instead of trying again.
    if (self) self->building_.erase(locale);
    throw;
  }
  if (!self) co_return;
  tables_[locale] = std::move(table);
  building_.erase(locale);
}

QCoro::Task<AppLocale> LocaleSettings::setLocaleRaw(QString code) {
  const AppLocale locale = AppLocaleUtils::instance().parse(code);
  QPointer<LocaleSettings> self(this);
  co_await load(locale);
  if (!self) co_return locale;
  const std::shared_ptr<const Translations> before = currentTranslations();
  current_ = locale;
  updateProviders(locale);
  if (currentTranslations() != before) {
    Q_EMIT localeChanged(locale);
    // Every widget gets changeEvent(QEvent::LanguageChange) and re-labels itself.
    if (QCoreApplication* app = QCoreApplication::instance())
      QCoreApplication::postEvent(app, new QEvent(QEvent::LanguageChange));
  }
  co_return locale;
}

void LocaleSettings::addProvider(TranslationProvider* provider) {
  providers_.removeIf([](const QPointer<TranslationProvider>& p) { return p.isNull(); });
  providers_.append(provider);
}

void LocaleSettings::updateProviders(AppLocale locale) {
  providers_.removeIf([](const QPointer<TranslationProvider>& p) { return p.isNull(); });
  // Works on a copy because update emits translationsChanged, and a slot may create a provider,
  // which appends to providers_. The null test covers a provider deleted by an earlier slot.
  const QList<QPointer<TranslationProvider>> providers = providers_;
  for (const QPointer<TranslationProvider>& provider : providers)
    if (provider) provider->update(locale);
}

const Translations& t() {
  return *LocaleSettings::instance().currentTranslations();
}

}  // namespace zelmora
