#pragma once

// The warning stock report's status hues, for fills, tints and borders, and the texts drawn in
// them, the same hues deepened to 4.5:1 on white and on their own 12 % tint.

#include <QtGui/QRgb>

#include "app/data/models/inventory/stock_report_models.h"

namespace zelmora::WarningStockColors {

struct Look {
  QRgb hue;
  QRgb text;
};

inline constexpr Look inStock{0xFF48C70C, 0xFF2D7D07};
inline constexpr Look warning{0xFFFFC226, 0xFF8E6C15};
inline constexpr Look outOfStock{0xFFF16063, 0xFFB4474A};
inline constexpr Look unknown{0xFF7A838C, 0xFF656C74};
inline constexpr Look accent{0xFFFB7331, 0xFFAF5022};

inline constexpr Look of(WarningStockStatusEnum status) {
  switch (status) {
    case WarningStockStatusEnum::inStock:
      return inStock;
    case WarningStockStatusEnum::warningStock:
      return warning;
    case WarningStockStatusEnum::outOfStock:
      return outOfStock;
    case WarningStockStatusEnum::unknown:
      break;
  }
  return unknown;
}

}  // namespace zelmora::WarningStockColors
