#pragma once

#include <QtCore/QString>
#include <nlohmann/json.hpp>

namespace zelmora {

// This device's name and unique id.
struct DeviceInformation {
  QString name;
  QString uuid;

  bool operator==(const DeviceInformation&) const = default;
  static DeviceInformation fromJson(const nlohmann::ordered_json& json);
  nlohmann::ordered_json toJson() const;
};

}  // namespace zelmora
