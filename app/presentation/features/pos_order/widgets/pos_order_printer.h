#pragma once

// What the order history asks of the print state holder: the kitchen stations, the failure map
// it shows and clears, and the three print requests. PrinterDeviceBlocPrinter hands them to the
// app-wide holder; tests record them.

#include <QtCore/QString>

#include <memory>
#include <optional>
#include <vector>

#include "app/data/models/kitchen_print_failure.h"
#include "app/data/models/pos_printer_device.h"
#include "app/presentation/common/printer/print_failure_cubit.h"
#include "app/presentation/common/printer/printer_device_event.h"

namespace zelmora {

class PrinterDeviceBloc;

class PosOrderPrinter {
 public:
  virtual ~PosOrderPrinter() = default;

  // The stations that print kitchen tickets, in stored order.
  virtual std::vector<POSPrinterDevice> serviceReceiptDevices() const = 0;
  // The failures of every order, as an observable value.
  virtual std::shared_ptr<PrintFailureCubit> printFailures() const = 0;
  virtual void printCustomerReceipt(StartPrintCustomerReceiptEvent event) = 0;
  virtual void printKitchen(PrintKitchenReceiptEvent event) = 0;
  virtual void reprintFailedJob(ReprintFailedJobEvent event) = 0;

  // The kitchen stations that are not label printers.
  std::vector<POSPrinterDevice> kitchenTicketDevices() const;
  std::vector<KitchenPrintFailure> getFailuresForOrder(const QString& orderId) const;
  // Nothing for an empty id or an order without failures.
  void clearPrintFailure(const QString& orderId,
                         const std::optional<QString>& deviceId = std::nullopt);
};

class PrinterDeviceBlocPrinter final : public PosOrderPrinter {
 public:
  explicit PrinterDeviceBlocPrinter(std::shared_ptr<PrinterDeviceBloc> bloc)
      : bloc_(std::move(bloc)) {}

  std::vector<POSPrinterDevice> serviceReceiptDevices() const override;
  std::shared_ptr<PrintFailureCubit> printFailures() const override;
  void printCustomerReceipt(StartPrintCustomerReceiptEvent event) override;
  void printKitchen(PrintKitchenReceiptEvent event) override;
  void reprintFailedJob(ReprintFailedJobEvent event) override;

 private:
  std::shared_ptr<PrinterDeviceBloc> bloc_;
};

// Whether a history row's print icon is highlighted: the order has recorded kitchen print
// failures. Without a print holder or an order id it is always plain.
bool printActionHighlighted(const PosOrderPrinter* printer, const QString& orderId);

}  // namespace zelmora
