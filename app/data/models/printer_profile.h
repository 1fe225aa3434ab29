#pragma once

#include <QtCore/QString>
#include <optional>
#include <vector>

#include "app/common/json/json_codec.h"
#include "app/data/models/pos_printer_device.h"

namespace zelmora {

// A printer configuration defined on the server, which a device can adopt as a whole. One
// station that does not read fails the whole profile.
struct PrinterProfile {
  std::optional<QString> id;
  std::optional<QString> name;
  std::vector<QString> printerIds;
  std::optional<QString> printType;
  std::vector<POSPrinterDevice> printers;

  bool operator==(const PrinterProfile&) const = default;
  static PrinterProfile fromJson(const Json& json);
  Json toJson() const;
};

}  // namespace zelmora
