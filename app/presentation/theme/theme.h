#pragma once

// The application's one theme, as data: colour roles, the fourteen text styles, radii and
// spacing. Theme::apply installs its fonts, palette and style sheet once; widgets read colours
// and fonts from here and never pick their own.

#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtGui/QPalette>

class QApplication;

namespace zelmora {

namespace AppColors {
inline constexpr QRgb primary = 0xFFFB7331;        // brand orange: primary actions, selection
inline constexpr QRgb primaryLight = 0xFFFFF2EB;   // outline-button face
inline constexpr QRgb disabled = 0xFFE9EAEC;       // disabled faces, cancel buttons
inline constexpr QRgb disabledLabel = 0xFF4E5A65;  // labels on disabled faces, icons
inline constexpr QRgb error = 0xFFF33335;
inline constexpr QRgb destructive = 0xFFEE6227;  // destructive and clearing actions
inline constexpr QRgb edit = 0xFFFFC226;
inline constexpr QRgb success = 0xFF48C70C;
inline constexpr QRgb info = 0xFF2DAFF9;
inline constexpr QRgb secondaryText = 0xFF7A838C;
inline constexpr QRgb secondaryLabel = 0xFFA7ADB2;  // also voided text, check-box borders
inline constexpr QRgb text = 0xFF22313F;
inline constexpr QRgb background = 0xFFF1F2F3;
inline constexpr QRgb surface = 0xFFFFFFFF;
inline constexpr QRgb switchTrackOff = 0xFFD3D6D9;
inline constexpr QRgb skeletonBase = 0xFFEEEEEE;
inline constexpr QRgb skeletonHighlight = 0xFFFAFAFA;
inline constexpr QRgb overlayBarrier = 0x4D000000;  // black at 30 %
}  // namespace AppColors

enum class TextRole {
  displayLarge,
  displayMedium,
  displaySmall,
  headlineMedium,
  headlineSmall,
  titleLarge,
  titleMedium,
  titleSmall,
  bodyLarge,
  bodyMedium,
  bodySmall,
  labelLarge,
  labelMedium,
  labelSmall,
};

struct TextStyle {
  double size = 14;  // design units, scaled as sp
  bool bold = false;
  QRgb color = AppColors::text;
};

class Theme {
 public:
  static constexpr double kDefaultPadding = 16;  // unscaled
  static constexpr double kButtonRadius = 12;    // .r
  static constexpr double kButtonHeight = 54;    // .w
  static constexpr double kMobileButtonHeight = 44;
  static constexpr double kIconButtonSize = 48;
  static constexpr double kIconButtonSmallSize = 40;

  // The family the text styles use; the bundled one when it loaded, else the nearest.
  static QString fontFamily();
  static TextStyle style(TextRole role);
  // The style's font at the current scale; `bold` overrides the style's weight.
  static QFont font(TextRole role);
  static QFont font(double designSize, bool bold);

  static QPalette palette();
  static QString styleSheet();

  // Loads the bundled fonts and installs palette, default font and style sheet (once at start).
  static void apply(QApplication& app);
};

// A colour with its alpha, for painting.
inline QColor color(QRgb argb) {
  return QColor::fromRgba(argb);
}

}  // namespace zelmora
