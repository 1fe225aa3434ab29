/*
 * Maps a refund reason to and from JSON under the same two keys, "id" and "reason", both kept
 * optional.
 */
#include "app/data/models/refund_setting.h"

#include "app/common/json/json_codec.h"

namespace zelmora {

RefundSetting RefundSetting::fromJson(const Json& json) {
  const JsonReader r(json);
  RefundSetting s;
  s.id = r.opt<QString>("id");
  s.reason = r.opt<QString>("reason");
  return s;
}

Json RefundSetting::toJson() const {
  return JsonWriter().put("id", id).put("reason", reason).take();
}

}  // namespace zelmora
