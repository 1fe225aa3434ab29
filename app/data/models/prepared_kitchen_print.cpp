/*
 * Maps a kitchen ticket to and from JSON under the same three keys; decoding requires the order
 * print, while the employee name and the currency may be missing.
 */
#include "app/data/models/prepared_kitchen_print.h"

namespace zelmora {

PreparedKitchenPrint PreparedKitchenPrint::fromJson(const Json& json) {
  const JsonReader r(json);
  PreparedKitchenPrint p;
  p.orderPrint = r.require<OrderPrint>("orderPrint");
  p.employeeName = r.opt<QString>("employeeName");
  p.currency = r.opt<Currency>("currency");
  return p;
}

Json PreparedKitchenPrint::toJson() const {
  return JsonWriter()
      .put("orderPrint", orderPrint)
      .put("employeeName", employeeName)
      .put("currency", currency)
      .take();
}

}  // namespace zelmora
