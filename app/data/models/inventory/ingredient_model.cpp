/*
 * Converts materials and their recipe measures between structs and JSON, and encodes a page of
 * materials. A material decodes its purchase unit and its list of measures through their own
 * types, and each measure in turn decodes its unit. Most fields stay none when missing, so the
 * encoder is handed the same absence that the decoder met.
 */
#include "app/data/models/inventory/ingredient_model.h"

#include "app/common/json/json_codec.h"

namespace zelmora {

// The ratio stays none when missing; no default of 1 is filled in here, so users of a measure must
// handle its absence.
IngredientRecipeMeasureModel IngredientRecipeMeasureModel::fromJson(JsonView json) {
  const JsonReader r(json);
  IngredientRecipeMeasureModel m;
  m.ingredientId = r.opt<QString>("ingredientId");
  m.measureUnitCode = r.opt<QString>("measureUnitCode");
  m.ratio = r.opt<double>("ratio");
  m.measureUnit = r.opt<UnitModel>("measureUnit");
  m.canEdit = r.opt<bool>("canEdit");
  return m;
}

Json IngredientRecipeMeasureModel::toJson() const {
  return JsonWriter()
      .put("ingredientId", ingredientId)
      .put("measureUnitCode", measureUnitCode)
      .put("ratio", ratio)
      .put("measureUnit", measureUnit)
      .put("canEdit", canEdit)
      .take();
}

IngredientModel IngredientModel::fromJson(JsonView json) {
  const JsonReader r(json);
  IngredientModel m;
  m.id = r.opt<QString>("id");
  m.name = r.opt<QString>("name");
  m.purchaseMeasureCode = r.opt<QString>("purchaseMeasureCode");
  m.purchaseMeasureUnit = r.opt<UnitModel>("purchaseMeasureUnit");
  m.canDelete = r.opt<bool>("canDelete");
  m.costPerUnit = r.opt<double>("costPerUnit");
  m.warningStock = r.opt<double>("warningStock");
  m.requestQuantity = r.opt<double>("requestQuantity");
  m.sku = r.opt<QString>("sku");
  m.recipeMeasures = r.opt<std::vector<IngredientRecipeMeasureModel>>("recipeMeasures");
  // The one field here with a default: a material without the key counts as inactive, and toJson
  // then passes on false rather than an absent value.
  m.active = r.opt<bool>("active").value_or(false);
  return m;
}

Json IngredientModel::toJson() const {
  return JsonWriter()
      .put("id", id)
      .put("name", name)
      .put("purchaseMeasureCode", purchaseMeasureCode)
      .put("purchaseMeasureUnit", purchaseMeasureUnit)
      .put("canDelete", canDelete)
      .put("costPerUnit", costPerUnit)
      .put("warningStock", warningStock)
      .put("requestQuantity", requestQuantity)
      .put("sku", sku)
      .put("recipeMeasures", recipeMeasures)
      .put("active", active)
      .take();
}

// total is written as stored and not derived from data, because a page may hold fewer materials
// than the full count.
Json IngredientListModel::toJson() const {
  return JsonWriter().put("data", data).put("total", total).take();
}

}  // namespace zelmora
