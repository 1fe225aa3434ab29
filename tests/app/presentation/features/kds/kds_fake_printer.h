// The print holder as the kitchen views see it, for their tests: the stations the test sets,
// and every served-items ticket and kitchen ticket asked of it.
#pragma once

#include <QtCore/QStringList>

#include <vector>

#include "app/presentation/features/kds/widgets/kds_order_actions.h"

namespace zelmora_test {

class RecordingTicketPrinter final : public zelmora::KdsTicketPrinter {
 public:
  std::vector<zelmora::POSPrinterDevice> serviceReceiptDevices() const override { return stations; }
  void printServedItems(zelmora::ServedOrderPrint order) override {
    printed.push_back(std::move(order));
  }
  void printKitchenTicket(const QString& orderId) override { tickets << orderId; }

  std::vector<zelmora::POSPrinterDevice> stations;
  std::vector<zelmora::ServedOrderPrint> printed;
  QStringList tickets;
};

inline zelmora::POSPrinterDevice kitchenStation(zelmora::DevicePrinterMode mode) {
  zelmora::POSPrinterDevice device;
  device.id = QStringLiteral("k1");
  device.mode = mode;
  return device;
}

}  // namespace zelmora_test
