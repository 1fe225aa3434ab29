#pragma once

#include <QtCore/QString>

namespace zelmora::phone_detail {

// The ASCII digits of a text, in order.
QString digitsOf(const QString& text);

}  // namespace zelmora::phone_detail
