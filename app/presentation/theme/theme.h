#pragma once

// The application's one theme, as data: colour roles, the fourteen text styles, radii and
// spacing. Theme::apply installs its fonts, palette and style sheet once; widgets read colours
// and fonts from here and never pick their own.

#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtGui/QPalette>
#include <vector>

class QApplication;

namespace zelmora {

// The design's hues, deepened where text or outlines drawn in them would not reach 4.5:1
// (3:1 for outlines, focus frames and large text) on the faces they are used on; the theme
// test checks every pair of `Theme::contrastPairs`.
namespace AppColors {
inline constexpr QRgb primary = 0xFFC0470B;        // brand orange: primary actions, selection
inline constexpr QRgb primaryLight = 0xFFFFF2EB;   // outline-button face
inline constexpr QRgb primaryText = 0xFFA83E08;    // brand orange as text on the page and tints
inline constexpr QRgb disabled = 0xFFE9EAEC;       // disabled faces, cancel buttons
inline constexpr QRgb disabledLabel = 0xFF4E5A65;  // labels on disabled faces, icons
inline constexpr QRgb error = 0xFFD0302F;
inline constexpr QRgb destructive = 0xFFB93A0B;  // destructive and clearing actions
inline constexpr QRgb edit = 0xFFFFC226;
inline constexpr QRgb success = 0xFF367A0A;
inline constexpr QRgb info = 0xFF0A6EA5;
inline constexpr QRgb secondaryText = 0xFF5A636C;
inline constexpr QRgb secondaryLabel = 0xFF5F6871;  // field labels, voided text
inline constexpr QRgb outline = 0xFF7D848B;         // field outlines, check-box borders
inline constexpr QRgb focusFrame = 0xFF22313F;      // the keyboard focus frame
inline constexpr QRgb fieldFill = 0xFFF4F5F5;       // the face of form fields
inline constexpr QRgb text = 0xFF22313F;
inline constexpr QRgb background = 0xFFF1F2F3;
inline constexpr QRgb surface = 0xFFFFFFFF;
inline constexpr QRgb switchTrackOff = 0xFFD3D6D9;
inline constexpr QRgb skeletonBase = 0xFFEEEEEE;
inline constexpr QRgb skeletonHighlight = 0xFFFAFAFA;
inline constexpr QRgb overlayBarrier = 0x4D000000;  // black at 30 %
}  // namespace AppColors

// The kitchen tickets' colours: fills and borders as designed, texts deepened where the design's
// hue would not read on its face.
namespace KdsColors {
inline constexpr QRgb yellowInk = 0xFF7A5400;  // the warning yellow 0xFFFFC226 as text
inline constexpr QRgb text = 0xFF22313F;
inline constexpr QRgb servedText = 0xFF5F6871;  // the design's 0xFF7A838C, deepened
inline constexpr QRgb labelGrey = 0xFF5A636C;   // the design's 0xFFA7ADB2, deepened
inline constexpr QRgb banner = 0xFFF33335;
inline constexpr QRgb glow = 0x73F44336;  // red at 45 %
inline constexpr QRgb done = 0xFF48C70C;
inline constexpr QRgb doneBadge = 0xFF367A0A;  // white text reads on it
inline constexpr QRgb busy = 0xFFFB7331;
}  // namespace KdsColors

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

// A foreground drawn on a background somewhere in the kit; `large` for text of 18 px and more
// and for outlines and focus frames, which need 3:1 instead of 4.5:1.
struct ContrastPair {
  const char* name;
  QRgb foreground;
  QRgb background;
  bool large = false;
};

// The contrast ratio of two opaque colours (1 to 21).
double contrastRatio(QRgb a, QRgb b);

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

  // No text is drawn smaller than this, at any scale (logical pixels).
  static constexpr int kMinTextPixels = 12;
  // Touch targets are at least this big (logical pixels).
  static constexpr int kMinTouchTarget = 40;

  // The family the text styles use; the bundled one when it loaded, else the nearest.
  static QString fontFamily();
  // The family first, then the fonts that cover the scripts it lacks (CJK, Khmer, Bengali...).
  static QStringList fontFamilies();
  // Every text/background pair the theme's colours are drawn in.
  static const std::vector<ContrastPair>& contrastPairs();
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
