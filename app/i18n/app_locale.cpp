#include "app/i18n/app_locale.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QTimer>

#include <stdexcept>

#include "app/common/utils/application_end.h"
#include "app/i18n/translations.h"

namespace zelmora {

using namespace Qt::Literals::StringLiterals;

namespace {

bool& vietnameseLoaded() {
  static bool loaded = false;
  return loaded;
}

}  // namespace

QString languageCode(AppLocale locale) {
  return locale == AppLocale::vi ? u"vi"_s : u"en"_s;
}

QString toString(AppLocale locale) {
  return u"AppLocale."_s + languageCode(locale);
}

const AppLocaleUtils& AppLocaleUtils::instance() {
  static const AppLocaleUtils utils;
  return utils;
}

AppLocale AppLocaleUtils::parse(QStringView code) const {
  // language[-_]script?[-_]region?, e.g. "vi", "vi_VN", "vi-VN", "zh-Hant-TW".
  static const QRegularExpression tag(
      u"^([a-z]{2,3})(?:[-_]([A-Z][a-z]{3}))?(?:[-_]([A-Z]{2}|[0-9]{3}))?$"_s);
  const QRegularExpressionMatch match = tag.match(code.toString());
  if (!match.hasMatch()) return baseLocale();
  const QStringView language = match.capturedView(1);
  // Neither supported locale has a script or region, so the language decides.
  for (AppLocale locale : supportedLocales())
    if (language == languageCode(locale)) return locale;
  return baseLocale();
}

bool vietnameseTextsAvailable() {
  return vietnameseLoaded();
}

std::shared_ptr<Translations> buildSync(AppLocale locale) {
  if (locale == AppLocale::vi) return std::make_shared<TranslationsVi>();
  return std::make_shared<Translations>();
}

QCoro::Task<std::shared_ptr<Translations>> build(AppLocale locale) {
  if (locale == AppLocale::vi && !vietnameseLoaded()) {
    // The Vietnamese texts are part of the program; making them available takes one turn of
    // the event loop, so callers see the same order of events as with a loaded unit.
    QTimer turn;
    turn.setSingleShot(true);
    turn.start(0);
    // At the application's end the turn never comes: the texts are there anyway.
    co_await TimerOrEnd(turn);
    vietnameseLoaded() = true;
  }
  co_return buildSync(locale);
}

namespace i18n_testing {
void resetVietnameseTexts() {
  vietnameseLoaded() = false;
}
}  // namespace i18n_testing

}  // namespace zelmora
