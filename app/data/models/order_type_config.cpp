/*
 * Reads a shop's order-type settings from JSON and writes them back; a missing flag becomes false,
 * while a missing default stays none and does not pick a cart type.
 */
#include "app/data/models/order_type_config.h"

#include "app/common/json/json_codec.h"

namespace zelmora {

OrderTypeConfig OrderTypeConfig::fromJson(const Json& json) {
  const JsonReader r(json);
  OrderTypeConfig c;
  c.dineIn = r.get<bool>("dineIn", false);
  c.toGo = r.get<bool>("toGo", false);
  c.orderDefault = r.opt<CartType>("orderDefault");
  return c;
}

Json OrderTypeConfig::toJson() const {
  return JsonWriter()
      .put("dineIn", dineIn)
      .put("toGo", toGo)
      .put("orderDefault", orderDefault)
      .take();
}

}  // namespace zelmora
