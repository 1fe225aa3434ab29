#pragma once

// The switch's look (SwitchWidget) for views that paint their rows.

#include <QtCore/QRectF>

class QPainter;

namespace zelmora {

// Track and thumb filling `track`: brand orange when on, light grey when off.
void paintSwitch(QPainter& painter, const QRectF& track, bool on);

}  // namespace zelmora
