/*
 * Answers the history's printer questions from two virtual getters, the service receipt devices
 * and the failure cubit, so an implementation supplies those and inherits the filtering and
 * lookups. The bloc-backed class forwards both getters and turns each print request into an event
 * added to the bloc. The failure cubit may be null, and the code here then acts as if no failure
 * were recorded.
 */
#include "app/presentation/features/pos_order/widgets/pos_order_printer.h"

#include "app/presentation/common/printer/printer_device_bloc.h"

namespace zelmora {

std::vector<POSPrinterDevice> PosOrderPrinter::kitchenTicketDevices() const {
  std::vector<POSPrinterDevice> out;
  // The getter returns a vector by value and the loop keeps it alive, so moving devices out
  // empties only that temporary.
  for (POSPrinterDevice& device : serviceReceiptDevices())
    if (device.mode != DevicePrinterMode::label) out.push_back(std::move(device));
  return out;
}

std::vector<KitchenPrintFailure> PosOrderPrinter::getFailuresForOrder(
    const QString& orderId) const {
  const auto failures = printFailures();
  return failures ? failures->getFailuresForOrder(orderId) : std::vector<KitchenPrintFailure>{};
}

void PosOrderPrinter::clearPrintFailure(const QString& orderId,
                                        const std::optional<QString>& deviceId) {
  if (const auto failures = printFailures()) failures->clearPrintFailure(orderId, deviceId);
}

std::vector<POSPrinterDevice> PrinterDeviceBlocPrinter::serviceReceiptDevices() const {
  return bloc_->serviceReceiptDevices();
}

std::shared_ptr<PrintFailureCubit> PrinterDeviceBlocPrinter::printFailures() const {
  return bloc_->printFailures();
}

void PrinterDeviceBlocPrinter::printCustomerReceipt(StartPrintCustomerReceiptEvent event) {
  bloc_->add(std::move(event));
}

void PrinterDeviceBlocPrinter::printKitchen(PrintKitchenReceiptEvent event) {
  bloc_->add(std::move(event));
}

void PrinterDeviceBlocPrinter::reprintFailedJob(ReprintFailedJobEvent event) {
  bloc_->add(std::move(event));
}

bool printActionHighlighted(const PosOrderPrinter* printer, const QString& orderId) {
  if (!printer || orderId.isEmpty()) return false;
  const auto failures = printer->printFailures();
  if (!failures) return false;
  // An order may have no entry or an empty one; neither highlights the icon.
  const auto* list = failures->state().find(orderId);
  return list && !list->empty();
}

}  // namespace zelmora
