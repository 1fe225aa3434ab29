#pragma once

#include <nlohmann/json.hpp>

namespace zelmora {

// The device's switches for the notification sound and the spoken notification.
struct NotificationConfig {
  bool enableSound = true;
  bool enableVoice = false;

  bool operator==(const NotificationConfig&) const = default;
  static NotificationConfig fromJson(const nlohmann::ordered_json& json);
  nlohmann::ordered_json toJson() const;
};

}  // namespace zelmora
