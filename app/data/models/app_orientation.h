#pragma once

#include <QtCore/QString>

namespace zelmora {

// Screen orientation chosen on the device, stored by value name ("auto", "portrait", "landscape").
// `auto` is a C++ keyword, hence the trailing underscore.
enum class AppOrientation { auto_, portrait, landscape };

QString name(AppOrientation value);
// The value whose name equals `text` exactly; anything else gives auto.
AppOrientation appOrientationFromName(const QString& text);

}  // namespace zelmora
