// Text that arrives from outside the program (product names, notes, customer names, online
// orders) must never turn into printer commands.
#pragma once

#include <QtCore/QString>

namespace printer_bridge {

// Accented Latin letters become their base letters; đ/Đ become d/D (NFD keeps them whole).
QString removeDiacritics(const QString& text);

// Drops every character below U+0020 and U+007F, so no control byte reaches the printer.
QString removeControlCharacters(const QString& text);

}  // namespace printer_bridge
