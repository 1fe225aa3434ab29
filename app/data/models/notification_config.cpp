#include "app/data/models/notification_config.h"

#include "app/common/json/json_codec.h"

namespace zelmora {

NotificationConfig NotificationConfig::fromJson(const Json& json) {
  const JsonReader r(json);
  NotificationConfig c;
  c.enableSound = r.get<bool>("enableSound", true);
  c.enableVoice = r.get<bool>("enableVoice", false);
  return c;
}

Json NotificationConfig::toJson() const {
  return JsonWriter().put("enableSound", enableSound).put("enableVoice", enableVoice).take();
}

}  // namespace zelmora
