// How wide a station prints: the dots of a raster line (receipt images, struck lines, stickers)
// and the font-A columns of a text row.
#pragma once

#include "printer_bridge/src/esc_pos/enums.h"
#include "printer_bridge/src/models/printer_series.h"

namespace printer_bridge {

struct PrintWidth {
  int dots = 576;
  int columns = 48;

  bool operator==(const PrintWidth&) const = default;
};

// Printers whose head has 180 dots per inch: 512 dots across 80 mm paper, 42 font-A columns.
bool isHead180Dpi(PrinterSeries series);

// 384 dots and 32 columns on 58 mm; 576 dots on 80 mm (48 columns) and 76 mm (45 columns); a
// 180-dpi model on the wide papers 512 dots and 42 columns.
PrintWidth printWidthFor(PaperSize paper, PrinterSeries series = PrinterSeries::UNKNOWN);

}  // namespace printer_bridge
