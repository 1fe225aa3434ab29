/*
 * Holds two notification switches, sound on and voice off by default, that compare by value and
 * convert to JSON.
 */
#pragma once

#include "app/common/json/json_fwd.h"

namespace zelmora {

// The device's notification switches.
struct NotificationConfig {
  bool enableSound = true;
  bool enableVoice = false;

  bool operator==(const NotificationConfig&) const = default;

  static NotificationConfig fromJson(const Json& json);
  Json toJson() const;
};

}  // namespace zelmora
