/*
 * Picks the receipt forms to request from the server, either the single HTML form or one form per
 * paper width in use.
 */
#include "app/data/repositories/receipt_image_utils.h"

#include <algorithm>

namespace zelmora {

std::vector<QString> ReceiptImageUtils::getReceiptPrinterTypesInPrinters(
    const std::vector<POSPrinterDevice>& printers, bool printerV2) {
  if (printerV2) return {QStringLiteral("html")};
  std::vector<QString> forms;
  for (const POSPrinterDevice& printer : printers) {
    const QString form = printer.paperSize == DevicePaperSize::mm58 ? QStringLiteral("size58")
                                                                    : QStringLiteral("size80");
    // Stations with 80, 58 and 80 mm paper give size80, size58.
    if (std::find(forms.begin(), forms.end(), form) == forms.end()) forms.push_back(form);
  }
  return forms;
}

}  // namespace zelmora
