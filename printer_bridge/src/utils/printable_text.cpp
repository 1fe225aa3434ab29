#include "printer_bridge/src/utils/printable_text.h"

namespace printer_bridge {

QString removeDiacritics(const QString& text) {
  const QString decomposed = text.normalized(QString::NormalizationForm_D);
  QString out;
  out.reserve(decomposed.size());
  for (const QChar c : decomposed) {
    if (c.category() == QChar::Mark_NonSpacing) continue;
    if (c == QChar(0x0111)) {
      out.append(QLatin1Char('d'));
    } else if (c == QChar(0x0110)) {
      out.append(QLatin1Char('D'));
    } else {
      out.append(c);
    }
  }
  return out.normalized(QString::NormalizationForm_C);
}

QString removeControlCharacters(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    if (u < 0x20 || u == 0x7F) continue;
    out.append(c);
  }
  return out;
}

}  // namespace printer_bridge
