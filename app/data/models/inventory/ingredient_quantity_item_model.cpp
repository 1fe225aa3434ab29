/*
 * Converts one stock record of a material between struct and JSON, with the warehouse and the
 * material as nested objects. Missing values stay none here;
 * InventoryUtil::mapIngredientQuantities later reads missing quantities as 0 and a missing ratio
 * as 1.
 */
#include "app/data/models/inventory/ingredient_quantity_item_model.h"

#include "app/common/json/json_codec.h"

namespace zelmora {

IngredientQuantityItemModel IngredientQuantityItemModel::fromJson(JsonView json) {
  const JsonReader r(json);
  IngredientQuantityItemModel m;
  m.warehouseId = r.opt<QString>("warehouseId");
  m.itemId = r.opt<QString>("itemId");
  m.inStockQty = r.opt<double>("inStockQty");
  m.lostQty = r.opt<double>("lostQty");
  m.defectiveQty = r.opt<double>("defectiveQty");
  m.requestedQty = r.opt<double>("requestedQty");
  m.warehouse = r.opt<WarehouseModel>("warehouse");
  m.ingredient = r.opt<IngredientModel>("ingredient");
  // Independent of the nested ingredient's own id, and neither is filled from the other.
  // mapIngredientQuantities matches records by this field, so it must be set for a record to be
  // found by its material's id.
  m.ingredientId = r.opt<QString>("ingredientId");
  m.ratio = r.opt<double>("ratio");
  m.measureUnitCode = r.opt<QString>("measureUnitCode");
  return m;
}

Json IngredientQuantityItemModel::toJson() const {
  return JsonWriter()
      .put("warehouseId", warehouseId)
      .put("itemId", itemId)
      .put("inStockQty", inStockQty)
      .put("lostQty", lostQty)
      .put("defectiveQty", defectiveQty)
      .put("requestedQty", requestedQty)
      .put("warehouse", warehouse)
      .put("ingredient", ingredient)
      .put("ingredientId", ingredientId)
      .put("ratio", ratio)
      .put("measureUnitCode", measureUnitCode)
      .take();
}

}  // namespace zelmora
