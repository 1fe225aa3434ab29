#pragma once

// The supported locales, reading a locale code, and building a locale's text table.

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringView>

#include <qcoro/qcorotask.h>

#include <memory>

namespace zelmora {

class Translations;

enum class AppLocale { en, vi };

// "en" or "vi".
QString languageCode(AppLocale locale);
// "AppLocale.en" or "AppLocale.vi".
QString toString(AppLocale locale);

// The locale list: base locale en, supported en and vi, in that order.
class AppLocaleUtils {
 public:
  static const AppLocaleUtils& instance();

  AppLocale baseLocale() const { return AppLocale::en; }
  QList<AppLocale> supportedLocales() const { return {AppLocale::en, AppLocale::vi}; }
  // By language, then script and region where the code has them ("vi", "vi_VN", "vi-VN" give
  // vi); anything else, malformed or empty, gives the base locale.
  AppLocale parse(QStringView code) const;
};

// The Vietnamese texts are made available on first demand; until then only English can be built
// at once.
bool vietnameseTextsAvailable();

// Builds a new table at once. For vi it throws std::logic_error while the Vietnamese texts are not
// yet available.
std::shared_ptr<Translations> buildSync(AppLocale locale);
// Makes the locale's texts available first (for vi this completes on a later turn of the event
// loop), then builds a new table.
QCoro::Task<std::shared_ptr<Translations>> build(AppLocale locale);

namespace i18n_testing {
// Forgets that the Vietnamese texts were made available, so a test can see the first load.
void resetVietnameseTexts();
}  // namespace i18n_testing

}  // namespace zelmora
