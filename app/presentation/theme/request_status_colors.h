#pragma once

// A stock request's status: its face as designed and its text, deepened where the design's
// colour would not read at 4.5:1 on the face or on white. The theme's contrast pairs hold them.

#include <QtGui/QRgb>

namespace zelmora::RequestStatusColors {

struct Look {
  QRgb text;
  QRgb face;
};

inline constexpr Look requested{0xFF975535, 0xFFFEE3D6};  // the design's #FC8F5A, deepened
inline constexpr Look approved{0xFF005BAA, 0xFFEAF7FE};
inline constexpr Look confirmed{0xFF0B7F3F, 0xFFEDF9E7};  // the design's #13CE66, deepened
inline constexpr Look rejected{0xFF9C3E40, 0xFFFFCCCC};   // the design's #F16063, deepened
// The rows' thin border.
inline constexpr QRgb rowBorder = 0xFFE9EAEC;

}  // namespace zelmora::RequestStatusColors
