// Text that arrives from outside the program (product names, notes, customer names, online
// orders) must never turn into printer commands.
#pragma once

#include <QtCore/QString>

namespace printer_bridge {

// Accented Latin letters become their base letters; đ/Đ become d/D (NFD keeps them whole).
QString removeDiacritics(const QString& text);

// As removeDiacritics, but a character the printer's code table holds (`held`) stays as it is,
// so "é", "à" and "ñ" print on a Windows-1252 printer while "ở" still becomes "o".
QString removeDiacriticsOutside(const QString& text, bool (*held)(char32_t));

// C0 and C1 codes, DEL and the Unicode line and paragraph separators.
bool isControlCharacter(char32_t u);

// Each run of control characters becomes one space: no control byte reaches the printer, and
// words that a line break or tab kept apart stay apart.
QString controlRunsToSpaces(const QString& text);

}  // namespace printer_bridge
