#include "app/presentation/theme/kit_text.h"

#include <QtCore/QLocale>

#include "app/i18n/locale_settings.h"

namespace zelmora {

QString kitText(const char* flatKey) {
  const QString key = QString::fromUtf8(flatKey);
  const TextEntry entry = t()[key];
  // An unknown key shows itself, so a missing text is seen rather than blank.
  return entry.isText() ? entry.text() : key;
}

QLocale kitLocale() {
  return QLocale(LocaleSettings::instance().currentLocale() == AppLocale::vi ? QLocale::Vietnamese
                                                                             : QLocale::English);
}

}  // namespace zelmora
