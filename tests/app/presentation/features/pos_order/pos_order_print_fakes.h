#pragma once

// A print holder for the order history's print tests: it records every request, keeps a real
// failure map (not stored) that the test records into, and offers the stations the test sets.

#include <QtCore/QString>

#include <memory>
#include <optional>
#include <vector>

#include "app/presentation/features/pos_order/widgets/pos_order_printer.h"

namespace zelmora::print_test {

inline QString qs(const char* text) {
  return QString::fromUtf8(text);
}

inline POSPrinterDevice station(const char* id, std::optional<const char*> name,
                                std::optional<const char*> ip,
                                DevicePrinterMode mode = DevicePrinterMode::receipt) {
  POSPrinterDevice d;
  d.id = qs(id);
  if (name) d.name = qs(*name);
  if (ip) d.ip = qs(*ip);
  d.mode = mode;
  d.billTypes = {BillType::food_service_counter_receipt};
  return d;
}

class RecordingPrinter final : public PosOrderPrinter {
 public:
  std::vector<POSPrinterDevice> stations;
  std::shared_ptr<PrintFailureCubit> failures = std::make_shared<PrintFailureCubit>(nullptr);
  std::vector<StartPrintCustomerReceiptEvent> receipts;
  std::vector<PrintKitchenReceiptEvent> kitchens;
  std::vector<ReprintFailedJobEvent> reprints;
  // What the receipt callback answers; none: no answer.
  std::optional<std::optional<QString>> receiptAnswer = std::optional<QString>();

  ~RecordingPrinter() override { failures->close(); }

  std::vector<POSPrinterDevice> serviceReceiptDevices() const override { return stations; }
  std::shared_ptr<PrintFailureCubit> printFailures() const override { return failures; }
  void printCustomerReceipt(StartPrintCustomerReceiptEvent event) override {
    receipts.push_back(event);
    if (receiptAnswer && event.callback) event.callback(*receiptAnswer);
  }
  void printKitchen(PrintKitchenReceiptEvent event) override { kitchens.push_back(event); }
  void reprintFailedJob(ReprintFailedJobEvent event) override { reprints.push_back(event); }

  void fail(const char* orderId, const POSPrinterDevice& device, const char* error,
            std::optional<std::vector<QString>> itemIds = std::nullopt) {
    failures->recordPrintFailure(device, qs(error), itemIds, qs(orderId), PrintJobType::kitchen,
                                 std::nullopt);
  }
};

}  // namespace zelmora::print_test
