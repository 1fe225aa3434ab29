/*
 * Reads a warehouse record from JSON one field at a time and writes it back under the same keys,
 * with every field optional; the status test works on the stored text.
 */
#include "app/data/models/inventory/warehouse_model.h"

#include "app/common/json/json_codec.h"

namespace zelmora {

WarehouseModel WarehouseModel::fromJson(JsonView json) {
  const JsonReader r(json);
  WarehouseModel w;
  w.id = r.opt<QString>("id");
  w.name = r.opt<QString>("name");
  w.code = r.opt<QString>("code");
  w.phoneNumber = r.opt<QString>("phoneNumber");
  w.type = r.opt<QString>("type");
  w.status = r.opt<QString>("status");
  w.location = r.opt<LocationModel>("location");
  w.deletedAt = r.opt<DateTime>("deletedAt");
  return w;
}

Json WarehouseModel::toJson() const {
  return JsonWriter()
      .put("id", id)
      .put("name", name)
      .put("code", code)
      .put("phoneNumber", phoneNumber)
      .put("type", type)
      .put("status", status)
      .put("location", location)
      .put("deletedAt", deletedAt)
      .take();
}

bool WarehouseModel::isSyncStatus() const {
  // Presence is tested first, so a warehouse without a status gives false; lower-casing lets
  // "SYNC" and "Sync" match too.
  return status && status->toLower() == QLatin1String("sync");
}

}  // namespace zelmora
