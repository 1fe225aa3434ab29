#include "printer_bridge/src/models/print_width.h"

#include <algorithm>
#include <array>

namespace printer_bridge {
namespace {
// From the makers' data sheets: 72 mm print width at 180 dpi, font A 12 x 24 dots.
constexpr std::array kHead180Dpi{
    PrinterSeries::TM_T60, PrinterSeries::TM_T70,   PrinterSeries::TM_T81,
    PrinterSeries::TM_T82, PrinterSeries::TM_T88,   PrinterSeries::TM_T88VII,
    PrinterSeries::TM_T90, PrinterSeries::TM_T90KP, PrinterSeries::TM_H6000};
}  // namespace

bool isHead180Dpi(PrinterSeries series) {
  return std::find(kHead180Dpi.begin(), kHead180Dpi.end(), series) != kHead180Dpi.end();
}

PrintWidth printWidthFor(PaperSize paper, PrinterSeries series) {
  if (paper == PaperSize::mm58) return {384, 32};
  if (isHead180Dpi(series)) return {512, 42};
  return {576, paper == PaperSize::mm76 ? 45 : 48};
}

}  // namespace printer_bridge
