#pragma once

#include <QtCore/QString>
#include <optional>
#include <vector>

#include "app/common/json/json_codec.h"

namespace zelmora {

// A printer profile chosen on this device. Its printers are carried as the station objects the
// server sent until the printer-station records exist.
struct PrinterProfile {
  std::optional<QString> id;
  std::optional<QString> name;
  std::vector<QString> printerIds;
  std::optional<QString> printType;
  std::vector<Json> printers;  // each a JSON object

  bool operator==(const PrinterProfile&) const = default;
  static PrinterProfile fromJson(const Json& json);
  Json toJson() const;
};

}  // namespace zelmora
