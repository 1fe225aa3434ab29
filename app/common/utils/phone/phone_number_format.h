#pragma once

#include <QtCore/QString>

namespace zelmora {

// Display text of a stored number: E.164 in its country's national layout
// (+84912345678 -> "+84 912 345 678"); ten-digit legacy numbers as "(091)-234-5678".
QString formatPhoneNumber(const QString& stored);

}  // namespace zelmora
