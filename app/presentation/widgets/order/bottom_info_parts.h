#pragma once

#include <QtGui/QRgb>

#include <functional>

// Colours and tap wiring shared by the two bottom order bars.
namespace zelmora::bottom_info {

inline constexpr QRgb kSecondText = 0xFFEE6227;
inline constexpr QRgb kSecondFace = 0xFFFDEFE9;

// A tap that does nothing when the action is absent.
inline std::function<void()> orNothing(const std::function<void()>& action) {
  return [action] {
    if (action) action();
  };
}

}  // namespace zelmora::bottom_info
