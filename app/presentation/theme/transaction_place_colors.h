#pragma once

// The kinds of place a stock movement's side can be, each in its colour: the design's hue for
// the legend's square and for the chip's face at 10 % on white, its text and border deepened
// until they read at 4.5:1 and 3:1 on that face. The route and legend tests hold them.

#include <QtGui/QRgb>

namespace zelmora::TransactionPlaceColors {

struct Look {
  QRgb main;
  QRgb text;
  QRgb outline;
  QRgb face;
};

inline constexpr Look vendor{0xFF2196F3, 0xFF1971B8, 0xFF1F90E9, 0xFFE9F4FE};
inline constexpr Look warehouse{0xFFFF9800, 0xFFA36100, 0xFFCE7B00, 0xFFFFF5E6};
inline constexpr Look lost{0xFF9E9E9E, 0xFF707070, 0xFF8E8E8E, 0xFFF5F5F5};
inline constexpr Look destruction{0xFFF44336, 0xFFC8362C, 0xFFF44336, 0xFFFEECEB};
inline constexpr Look balance{0xFF4CAF50, 0xFF367D39, 0xFF459F48, 0xFFEDF7EE};
inline constexpr Look order{0xFF9C27B0, 0xFF9C27B0, 0xFF9C27B0, 0xFFF5E9F7};
// A movement of no known type: dark slate on both sides.
inline constexpr Look unknown{0xFF22313F, 0xFF22313F, 0xFF22313F, 0xFFE9EAEC};

}  // namespace zelmora::TransactionPlaceColors
