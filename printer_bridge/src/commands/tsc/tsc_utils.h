#pragma once

#include <QtCore/QString>

namespace printer_bridge {

struct TscUtils {
  // Dots per millimetre of a resolution, rounded half away from zero (203 dpi -> 8).
  static int dpiToDotMm(int dpi);
  // left, blanks up to `width`, then right; never cut when too long.
  static QString textAsRow(int width, const QString& right, const QString& left);
};

}  // namespace printer_bridge
