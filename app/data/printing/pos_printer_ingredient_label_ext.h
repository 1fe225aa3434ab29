#pragma once

// Prints stickers for stock materials on the station the material screen chose: one connection
// for the whole list, the cut after the last sticker. It never raises: anything that keeps a
// sticker from the printer answers false, and the job is printed only once the printer confirmed
// it.

#include <QCoro/QCoroTask>

#include <vector>

#include "app/data/models/ingredient_label_data.h"
#include "app/data/models/pos_printer_device.h"
#include "app/data/printing/print_cancellation.h"
#include "app/data/printing/station_printer.h"

namespace zelmora {

class POSPrinterIngredientLabelExt {
 public:
  explicit POSPrinterIngredientLabelExt(StationPrinterDeps deps = {});

  // True when every sticker was drawn and the printer confirmed the job. A sticker that cannot
  // be drawn is logged and left out, and the others still print.
  QCoro::Task<bool> printIngredientLabel(POSPrinterDevice station,
                                         std::vector<IngredientLabelData> labels,
                                         IngredientLabelPrintMode mode,
                                         PrintCancellation cancel = {}) const;

 private:
  void log(LogLevel level, const QString& message) const;

  StationPrinterDeps deps_;
};

}  // namespace zelmora
