/*
 * Reads a measure unit from JSON and writes it back under the same keys, with absent fields held
 * as none.
 */
#include "app/data/models/inventory/unit_model.h"

#include "app/common/json/json_codec.h"
#include "app/common/utils/logger.h"

namespace zelmora {

UnitModel UnitModel::fromJson(JsonView json) {
  const JsonReader r(json);
  UnitModel u;
  u.id = r.opt<QString>("id");
  u.name = r.opt<QString>("name");
  u.code = r.opt<QString>("code");
  u.symbol = r.opt<QString>("symbol");
  // A new kind of unit on the server must not empty the whole unit list.
  if (const auto type = r.opt<std::string>("type")) {
    // An unrecognised text leaves `type` none and reading goes on, so the unit keeps its other
    // fields, but toJson can no longer give that text back. `id` must be read before this point,
    // as the warning names the unit by it, or by an empty text when it has none.
    u.type = zelmora::fromJson<TypeUnitEnum>(*type);
    if (!u.type)
      logger().w(QStringLiteral("Unknown unit type \"%1\" of unit %2")
                     .arg(QString::fromStdString(*type), u.id.value_or(QString())));
  }
  u.conversionFactor = r.opt<double>("conversionFactor");
  u.deletedAt = r.opt<QString>("deletedAt");
  u.canDelete = r.opt<bool>("canDelete");
  return u;
}

Json UnitModel::toJson() const {
  return JsonWriter()
      .put("id", id)
      .put("name", name)
      .put("code", code)
      .put("symbol", symbol)
      .put("type", type)
      .put("conversionFactor", conversionFactor)
      .put("deletedAt", deletedAt)
      .put("canDelete", canDelete)
      .take();
}

}  // namespace zelmora
