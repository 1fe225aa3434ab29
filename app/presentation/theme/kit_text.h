#pragma once

#include <QtCore/QString>

class QLocale;

namespace zelmora {

// The one place where the kit's widgets get their texts, by flat key ("common.back"). It gives
// the text of the table in force (English when the key has no Vietnamese text).
QString kitText(const char* flatKey);

// The locale of the text table in force, for month and day names ("08 Mar", "08 thg 3").
QLocale kitLocale();

}  // namespace zelmora
