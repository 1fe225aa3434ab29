/*
 * Reads a vendor from JSON and writes it back under the same keys. Fields are optional throughout,
 * so a vendor without a location, for example, is still read, and the nested location goes through
 * the codec like the plain texts.
 */
#include "app/data/models/inventory/vendor_model.h"

#include "app/common/json/json_codec.h"

namespace zelmora {

VendorModel VendorModel::fromJson(JsonView json) {
  const JsonReader r(json);
  VendorModel v;
  v.id = r.opt<QString>("id");
  v.name = r.opt<QString>("name");
  v.code = r.opt<QString>("code");
  v.phoneNumber = r.opt<QString>("phoneNumber");
  v.location = r.opt<LocationModel>("location");
  v.deletedAt = r.opt<QString>("deletedAt");
  return v;
}

Json VendorModel::toJson() const {
  return JsonWriter()
      .put("id", id)
      .put("name", name)
      .put("code", code)
      .put("phoneNumber", phoneNumber)
      .put("location", location)
      .put("deletedAt", deletedAt)
      .take();
}

}  // namespace zelmora
