#include "app/data/models/notification_config.h"

#include "app/data/models/record_json.h"

namespace zelmora {

NotificationConfig NotificationConfig::fromJson(const nlohmann::ordered_json& json) {
  return {record_json::boolean(json, "enableSound", true),
          record_json::boolean(json, "enableVoice", false)};
}

nlohmann::ordered_json NotificationConfig::toJson() const {
  return {{"enableSound", enableSound}, {"enableVoice", enableVoice}};
}

}  // namespace zelmora
