/*
 * Moves the device's name and uuid between JSON and the struct, passing an empty text as the
 * default for each.
 */
#include "app/data/models/device_information.h"

#include "app/common/json/json_codec.h"

namespace zelmora {

DeviceInformation DeviceInformation::fromJson(const Json& json) {
  const JsonReader r(json);
  DeviceInformation d;
  d.name = r.get<QString>("name", {});
  d.uuid = r.get<QString>("uuid", {});
  return d;
}

Json DeviceInformation::toJson() const {
  return JsonWriter().put("name", name).put("uuid", uuid).take();
}

}  // namespace zelmora
