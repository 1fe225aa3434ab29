#pragma once

#include <QtCore/QString>
#include <QtGui/QColor>
#include <optional>

namespace zelmora {

// A catalogue colour text ("#FB7331", "80FB7331", blanks around allowed, one "#" dropped) as a
// colour: six hex digits are opaque, eight are AARRGGBB; anything else is none.
std::optional<QColor> toColor(const QString& text);

}  // namespace zelmora
