#pragma once

// The status colours of the print progress cards: the design's orange, green and red deepened
// to 4.5:1 on the white card (the theme test checks them with the other pairs).

#include <QtGui/QColor>

namespace zelmora::AppColors {
inline constexpr QRgb printActive = 0xFFBC5624;   // preparing and printing
inline constexpr QRgb printSuccess = 0xFF308508;  // printed
inline constexpr QRgb printFailed = 0xFFDD2E30;   // failed
}  // namespace zelmora::AppColors
