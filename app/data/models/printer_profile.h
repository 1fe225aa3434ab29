#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <nlohmann/json.hpp>
#include <optional>

namespace zelmora {

// A printer profile chosen on this device. Its print type and printer list are carried as the
// server sent them until the printer-station records exist.
struct PrinterProfile {
  std::optional<QString> id;
  std::optional<QString> name;
  QStringList printerIds;
  nlohmann::ordered_json printType;  // null when absent
  nlohmann::ordered_json printers;   // null when absent, else a JSON list

  bool operator==(const PrinterProfile&) const = default;
  static PrinterProfile fromJson(const nlohmann::ordered_json& json);
  nlohmann::ordered_json toJson() const;
};

}  // namespace zelmora
