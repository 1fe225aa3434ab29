#pragma once

// The gift-card grid's and sheet's faces: the design's red and orange, deepened so that white
// text keeps 4.5:1, and the darkest the picture's gradient gets under the white texts. The
// theme's contrast pairs hold them.

#include <QtGui/QRgb>

namespace zelmora::GiftCardColors {

inline constexpr QRgb badgeFace = 0xFFC62828;
inline constexpr QRgb orange = 0xFFBF430F;
inline constexpr double shadeAlpha = 0.62;
// The phone card's price and saving over the shade: a light green that keeps 4.5:1 there.
inline constexpr QRgb phonePrice = 0xFFB9F6CA;
// White texts over a white picture sit on this grey under the shade.
inline constexpr QRgb shadeOverWhite =
    qRgb(static_cast<int>(255 * (1 - shadeAlpha)), static_cast<int>(255 * (1 - shadeAlpha)),
         static_cast<int>(255 * (1 - shadeAlpha)));

}  // namespace zelmora::GiftCardColors
