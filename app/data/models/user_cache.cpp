#include "app/data/models/user_cache.h"

#include "app/data/models/record_json.h"

namespace zelmora {

UserCache UserCache::fromJson(const nlohmann::ordered_json& json) {
  return {record_json::optionalText(json, "brandCode"),
          record_json::textList(json, "phoneNumbers")};
}

nlohmann::ordered_json UserCache::toJson() const {
  return {{"brandCode", record_json::toJson(brandCode)},
          {"phoneNumbers", record_json::toJson(phoneNumbers)}};
}

}  // namespace zelmora
