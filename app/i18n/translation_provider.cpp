/*
 * Follows the table in force for one object tree. The constructor takes the current table and
 * registers for later updates; LocaleSettings then calls update on each switch, and screens reach
 * the table by walking up their parents.
 */
#include "app/i18n/translation_provider.h"

#include <stdexcept>

#include "app/i18n/locale_settings.h"

namespace zelmora {

TranslationProvider::TranslationProvider(LocaleSettings& settings, QObject* parent)
    : QObject(parent), settings_(&settings), translations_(settings.currentTranslations()) {
  settings.addProvider(this);
}

void TranslationProvider::update(AppLocale locale) {
  // The locale's table, or the current one while that is still being built.
  std::shared_ptr<const Translations> next = settings_->translationsFor(locale);
  if (!next) next = settings_->currentTranslations();
  // Tables are compared by address, so a switch that leaves the same table in force emits nothing.
  if (next == translations_) return;
  translations_ = std::move(next);
  Q_EMIT translationsChanged();
}

TranslationProvider* TranslationProvider::of(const QObject* position) {
  // A null position skips the loop and yields null, which translationsOf turns into an exception.
  for (const QObject* at = position; at; at = at->parent()) {
    if (auto* provider = qobject_cast<TranslationProvider*>(const_cast<QObject*>(at)))
      return provider;
    if (auto* provider = at->findChild<TranslationProvider*>(QString(), Qt::FindDirectChildrenOnly))
      return provider;
  }
  return nullptr;
}

const Translations& translationsOf(const QObject* position) {
  if (TranslationProvider* provider = TranslationProvider::of(position))
    return provider->translations();
  throw std::logic_error("no TranslationProvider above this object");
}

}  // namespace zelmora
