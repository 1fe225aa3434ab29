/*
 * Stateless arithmetic for laying out labels in dots and characters.
 */
#include "printer_bridge/src/commands/tsc/tsc_utils.h"

#include <algorithm>
#include <cmath>

namespace printer_bridge {

int TscUtils::dpiToDotMm(int dpi) {
  return static_cast<int>(std::round(dpi * 0.03937007874));
}

QString TscUtils::textAsRow(int width, const QString& right, const QString& left) {
  // Width 10 with 7 and 5 characters gives -2, clamped to no blanks.
  const qsizetype n = std::max<qsizetype>(0, width - left.size() - right.size());
  return left + QString(n, QLatin1Char(' ')) + right;
}

}  // namespace printer_bridge
