/*
 * Converts orientations to and from their stored names, with "auto" as the fallback in both
 * directions.
 */
#include "app/data/models/app_orientation.h"

namespace zelmora {

QString name(AppOrientation value) {
  switch (value) {
    case AppOrientation::portrait:
      return QStringLiteral("portrait");
    case AppOrientation::landscape:
      return QStringLiteral("landscape");
    // Breaks to the final return, so a value outside the enumerators also gives "auto".
    case AppOrientation::auto_:
      break;
  }
  return QStringLiteral("auto");
}

AppOrientation appOrientationFromName(const QString& text) {
  if (text == QLatin1String("portrait")) return AppOrientation::portrait;
  if (text == QLatin1String("landscape")) return AppOrientation::landscape;
  return AppOrientation::auto_;
}

}  // namespace zelmora
