#pragma once

// Which forms of a server-rendered receipt the configured stations can print.

#include <QtCore/QString>

#include <vector>

#include "app/data/models/pos_printer_device.h"

namespace zelmora {

class ReceiptImageUtils {
 public:
  // With the HTML renderer on (`printerV2`): exactly "html". Otherwise one form per paper width
  // in the order the stations first name it: "size58" for 58 mm paper, "size80" for any other.
  static std::vector<QString> getReceiptPrinterTypesInPrinters(
      const std::vector<POSPrinterDevice>& printers, bool printerV2);
};

}  // namespace zelmora
