#pragma once

#include <QtCore/QString>

namespace zelmora {

// The one place where the kit's widgets get their texts, by flat key ("common.back"). It gives
// the text of the table in force (English when the key has no Vietnamese text).
QString kitText(const char* flatKey);

}  // namespace zelmora
