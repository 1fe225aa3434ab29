#pragma once

#include <QtCore/QString>

namespace zelmora {

// The one place where the kit's widgets get their texts, by flat key ("common.back"). It gives
// the English text for now; when the locale's flat lookup is in, this forwards to it.
QString kitText(const char* flatKey);

}  // namespace zelmora
