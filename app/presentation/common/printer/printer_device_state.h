#pragma once

#include <QtCore/QString>

#include <optional>
#include <vector>

#include "app/common/bloc/shared_list.h"
#include "app/data/models/pos_printer_device.h"

namespace zelmora {

struct PrinterDeviceState {
  SharedList<POSPrinterDevice> devices = makeSharedList<POSPrinterDevice>();  // as last loaded
  QString printerName;  // this POS device's name

  // The given name, and the given stations or the current ones.
  PrinterDeviceState copyWith(QString name,
                              std::optional<SharedList<POSPrinterDevice>> newDevices = {}) const {
    return {newDevices ? *newDevices : devices, std::move(name)};
  }

  // Stations of the state that print customer receipts, in stored order.
  std::vector<POSPrinterDevice> customerDevices() const;

  bool operator==(const PrinterDeviceState& other) const {
    return printerName == other.printerName && sameItems(devices, other.devices);
  }
};

}  // namespace zelmora
