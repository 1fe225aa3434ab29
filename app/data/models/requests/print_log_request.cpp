/*
 * Encodes one print record; productIds are folded into a copy of metaData, since the method is
 * const, and replace a same-named entry there.
 */
#include "app/data/models/requests/print_log_request.h"

#include "app/common/json/json_codec.h"

namespace zelmora {

Json PrintLogRequest::toJson() const {
  Json meta = metaData.is_object() ? metaData : Json::object();
  if (!productIds.empty()) meta["productIds"] = encodeJson(productIds);
  JsonWriter w;
  w.put("printType", printType)
      .put("orderId", orderId)
      .put("shiftId", shiftId)
      .put("printerName", printerName)
      .put("printerIp", printerIp)
      .put("status", status)
      .put("error", error)
      .put("oldTableName", oldTableName)
      .put("newTableName", newTableName);
  Json record = w.take();
  // Unlike the missing fields above, empty metadata leaves no key at all.
  if (!meta.empty()) record["metaData"] = std::move(meta);
  return record;
}

}  // namespace zelmora
