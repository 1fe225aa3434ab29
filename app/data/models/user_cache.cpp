/*
 * Converts the remembered sign-in values to and from JSON and builds replacement records.
 */
#include "app/data/models/user_cache.h"

#include "app/common/json/json_codec.h"

namespace zelmora {

UserCache UserCache::fromJson(const Json& json) {
  const JsonReader r(json);
  UserCache c;
  c.brandCode = r.opt<QString>("brandCode");
  c.phoneNumbers = r.list<QString>("phoneNumbers");
  return c;
}

Json UserCache::toJson() const {
  return JsonWriter().put("brandCode", brandCode).put("phoneNumbers", phoneNumbers).take();
}

// To change only the phone numbers, pass the current brandCode along. The braces fill the fields
// in declaration order.
UserCache UserCache::copyWith(std::optional<QString> brandCode,
                              std::vector<QString> phoneNumbers) const {
  return UserCache{std::move(brandCode), std::move(phoneNumbers)};
}

}  // namespace zelmora
