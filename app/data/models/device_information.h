#pragma once

#include <QtCore/QString>

#include "app/common/json/json_codec.h"

namespace zelmora {

// The device's name and unique id.
struct DeviceInformation {
  QString name;
  QString uuid;

  bool operator==(const DeviceInformation&) const = default;

  static DeviceInformation fromJson(const Json& json) {
    const JsonReader r(json);
    return DeviceInformation{r.get<QString>("name", {}), r.get<QString>("uuid", {})};
  }
  Json toJson() const { return JsonWriter().put("name", name).put("uuid", uuid).take(); }
};

}  // namespace zelmora
