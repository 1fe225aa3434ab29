#pragma once

// One printer as another station's print relay lists it.

#include <QtCore/QString>

#include <optional>
#include <vector>

#include "app/common/json/json_fwd.h"
#include "app/data/models/pos_printer_device.h"

namespace zelmora {

struct RemotePrinterInfo {
  QString id;  // the station id on the sharing station
  std::optional<QString> name;
  QString type;  // its connection type's name there
  POSDeviceType deviceType = POSDeviceType::thermal;
  DevicePaperSize paperSize = DevicePaperSize::mm80;
  DevicePrinterMode mode = DevicePrinterMode::receipt;
  std::optional<QString> modelName;
  std::optional<QString> modelSeries;
  std::vector<BillType> billTypes;

  bool operator==(const RemotePrinterInfo&) const = default;

  // Values are matched by their exact names; an unknown one takes the default and an unknown
  // bill type is dropped. Throws when "id" is not a text, or a text field or "billTypes" has
  // another type.
  static RemotePrinterInfo fromJson(const Json& json);
};

}  // namespace zelmora
