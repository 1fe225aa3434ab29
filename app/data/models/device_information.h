#pragma once

#include <QtCore/QString>

#include "app/common/json/json_fwd.h"

namespace zelmora {

// The device's name and unique id as the platform reports them; both empty when unknown.
struct DeviceInformation {
  QString name;
  QString uuid;

  bool operator==(const DeviceInformation&) const = default;

  static DeviceInformation fromJson(const Json& json);
  Json toJson() const;
};

}  // namespace zelmora
