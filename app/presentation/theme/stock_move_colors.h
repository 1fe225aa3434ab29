#pragma once

// The colours of executed stock movements: the kinds of movement (the cards' badges, tiles and
// codes), the cards' metrics and the movements page. `hue` is the design's colour for fills,
// tints and borders; `text` is what texts and lines drawn in the hue take, deepened where the
// hue would not read at 4.5:1 on white or on the hue's own tints. The theme's contrast pairs
// hold them; the places' colours are TransactionPlaceColors.

#include <QtGui/QRgb>

namespace zelmora::StockMoveColors {

struct Look {
  QRgb hue;
  QRgb text;
};

// Kinds of movement.
inline constexpr Look importKind{0xFF13CE66, 0xFF0B7F3F};
inline constexpr Look exportKind{0xFFFF9800, 0xFFA05F00};
inline constexpr Look warehouseKind{0xFFFB7331, 0xFFAF5022};
inline constexpr Look destructionKind{0xFFF16063, 0xFFB4474A};
inline constexpr Look lostKind{0xFF9E9E9E, 0xFF6D6D6D};
inline constexpr Look balanceKind{0xFF009688, 0xFF00776C};
inline constexpr Look unknownKind{0xFF7A838C, 0xFF656C74};

// The card's metrics and quiet texts.
inline constexpr Look quantityMetric{0xFFFB7331, 0xFFAF5022};
inline constexpr Look unitCostMetric{0xFF4E5A65, 0xFF4E5A65};
inline constexpr Look totalMetric{0xFF13CE66, 0xFF0B7F3F};
inline constexpr QRgb dateText = 0xFF656C74;  // the design's #7A838C, deepened
inline constexpr QRgb divider = 0xFFF4F4F4;
inline constexpr QRgb legendText = 0xFF4E5A65;
inline constexpr QRgb page = 0xFFF6F8FC;  // the movements page's light blue-grey

// The quick actions of the movements page.
inline constexpr Look receiveAction{0xFF48C70C, 0xFF2D7D07};
inline constexpr Look returnAction{0xFFF16063, 0xFFB4474A};

// `hue` at `percent` % over white: what a translucent fill of it shows on a white card.
constexpr QRgb tintOverWhite(QRgb hue, int percent) {
  const auto mix = [percent](int c) { return (c * percent + 255 * (100 - percent)) / 100; };
  return qRgb(mix(qRed(hue)), mix(qGreen(hue)), mix(qBlue(hue)));
}

// `hue` with `percent` % opacity.
constexpr QRgb withOpacity(QRgb hue, int percent) {
  return qRgba(qRed(hue), qGreen(hue), qBlue(hue), 255 * percent / 100);
}

}  // namespace zelmora::StockMoveColors
