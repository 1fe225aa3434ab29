/*
 * Reduces text to characters a printer can show, by dropping accents and replacing control
 * characters. Decomposition splits a letter from its marks, so the marks can be skipped one by
 * one.
 */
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
  // Composes again what was split but not dropped, such as Korean syllables.
  return out.normalized(QString::NormalizationForm_C);
}

QString removeDiacriticsOutside(const QString& text, bool (*held)(char32_t)) {
  // Composed first, so that "e" followed by a separate accent is tested as the single character
  // "é".
  const QString composed = text.normalized(QString::NormalizationForm_C);
  QString out;
  out.reserve(composed.size());
  for (qsizetype i = 0; i < composed.size(); ++i) {
    const qsizetype start = i;
    char32_t u = composed.at(i).unicode();
    // A surrogate pair is tested as one code point and copied as two units; an unpaired surrogate
    // is tested by its own value.
    if (QChar::isHighSurrogate(u) && i + 1 < composed.size() &&
        composed.at(i + 1).isLowSurrogate()) {
      u = QChar::surrogateToUcs4(composed.at(i).unicode(), composed.at(i + 1).unicode());
      ++i;
    }
    const QStringView one = QStringView(composed).mid(start, i - start + 1);
    if (held(u))
      out.append(one);
    else
      out.append(removeDiacritics(one.toString()));
  }
  return out;
}

bool isControlCharacter(char32_t u) {
  return u < 0x20 || (u >= 0x7F && u < 0xA0) || u == 0x2028 || u == 0x2029;
}

// "a\r\n\tb" becomes "a b". An ordinary space is not a control character, so one next to a run is
// kept as well.
QString controlRunsToSpaces(const QString& text) {
  QString out;
  out.reserve(text.size());
  bool inRun = false;
  for (const QChar c : text) {
    if (isControlCharacter(c.unicode())) {
      if (!inRun) out.append(QLatin1Char(' '));
      inRun = true;
      continue;
    }
    inRun = false;
    out.append(c);
  }
  return out;
}

}  // namespace printer_bridge
