// Values of the ESC/POS text style and the paper the generator lays rows out for.
#pragma once

namespace printer_bridge {

enum class PosAlign { left, center, right };
enum class PosColor { black, red };
enum class PosFontType { fontA };

// Character size multiplier: 1 = normal, 2 = double. Commands carry it minus one.
using PosTextSize = int;

// 1 = 58 mm (32 characters), 2 = 80 mm (48), 3 = 76 mm (45).
enum class PaperSize { mm58 = 1, mm80 = 2, mm76 = 3 };

}  // namespace printer_bridge
