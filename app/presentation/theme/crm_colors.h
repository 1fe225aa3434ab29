#pragma once

// The customer relationship view's colours: the design's pairs (background, foreground) and,
// where the design's foreground falls short of 4.5:1 on its background, the same hue deepened,
// which is what texts and icons are drawn in. The theme's contrast pairs hold the drawn ones.

#include <QtGui/QRgb>

namespace zelmora::CrmColors {

struct Pair {
  QRgb background;
  QRgb foreground;
  QRgb drawn;  // the foreground texts and icons take
};

inline constexpr Pair gold{0xFFFFF4DC, 0xFFB7791F, 0xFF98651A};
inline constexpr Pair silver{0xFFEEF0F2, 0xFF5B6672, 0xFF5B6672};
inline constexpr Pair vip{0xFFFFE4EF, 0xFFE23E7A, 0xFFCA1E5D};
inline constexpr Pair platinum{0xFFE6E9F5, 0xFF4457B5, 0xFF4457B5};

inline constexpr Pair avatars[6] = {
    {0xFFFBD9B0, 0xFF8A5A22, 0xFF865721}, {0xFFE1E2FF, 0xFF5051BF, 0xFF5051BF},
    {0xFFC9EFD8, 0xFF2E7D51, 0xFF2A724A}, {0xFFFFE3C7, 0xFFB7791F, 0xFF8B5C18},
    {0xFFFCE0EC, 0xFFC13B72, 0xFFB5376B}, {0xFFDCE7FF, 0xFF3A5BB0, 0xFF3A5BB0}};

// The totals' tiles and accents (icons: 3:1 is enough).
inline constexpr Pair kpiTotal{0xFFFFF2EB, 0xFFFB7331, 0xFFF75405};
inline constexpr Pair kpiVip{0xFFFEC362, 0xFFEE6227, 0xFFC84610};
inline constexpr Pair kpiToday{0xFFECEDFD, 0xFF0084F4, 0xFF0084F4};
inline constexpr Pair kpiBirthday{0xFFFFCCCC, 0xFFF16063, 0xFFEC252A};

inline constexpr QRgb birthday = 0xFFF16063;              // the design's; texts take birthdayText
inline constexpr QRgb birthdayText = 0xFFE81419;          // 4.5:1 on white
inline constexpr QRgb muted = 0xFFA7ADB2;                 // the design's; texts take mutedText
inline constexpr QRgb mutedText = 0xFF6E767E;             // 4.5:1 on white
inline constexpr QRgb birthdaySelected = 0xFFFDAB83;      // the design's, on a selected row
inline constexpr QRgb selectedRow = 0xFFFFF2EB;           // a selected row's light orange fill
inline constexpr QRgb birthdaySelectedText = 0xFFC54303;  // 4.5:1 on selectedRow
inline constexpr QRgb primaryButton = 0xFF5051BF;
inline constexpr QRgb selectedContact = 0xFFA85A2A;  // a selected card's light accent line

}  // namespace zelmora::CrmColors
