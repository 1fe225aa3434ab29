/*
 * Carries an option's id and name between JSON and a plain record, under the same two keys each
 * way.
 */
#include "app/data/models/order_line_parts.h"

#include "app/common/json/json_codec.h"

namespace zelmora {

OptionRequest OptionRequest::fromJson(const Json& json) {
  const JsonReader r(json);
  return {r.opt<QString>("id"), r.opt<QString>("name")};
}

Json OptionRequest::toJson() const {
  return JsonWriter().put("id", id).put("name", name).take();
}

}  // namespace zelmora
