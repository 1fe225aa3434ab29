#include "app/data/models/device_information.h"

#include "app/data/models/record_json.h"

namespace zelmora {

DeviceInformation DeviceInformation::fromJson(const nlohmann::ordered_json& json) {
  return {record_json::text(json, "name"), record_json::text(json, "uuid")};
}

nlohmann::ordered_json DeviceInformation::toJson() const {
  return {{"name", name.toStdString()}, {"uuid", uuid.toStdString()}};
}

}  // namespace zelmora
