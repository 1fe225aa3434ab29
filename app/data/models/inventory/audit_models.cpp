/*
 * Decodes and encodes stock takes, their lines and the stock figures of a material, and prepares
 * the row that the count editor works on. AuditModel turns its status into an enum, whereas
 * InventoryAuditModel keeps the text, so the two treat an unknown status differently. Nested
 * lines, warehouses and materials are decoded through their own types. For editing, an
 * IngredientQuantityModel is turned into an IngredientItemModifierDataProps, where most missing
 * values become plain defaults, and later edits produce changed copies of that row.
 */
#include "app/data/models/inventory/audit_models.h"

#include "app/common/json/json_codec.h"
#include "app/common/utils/logger.h"
#include "app/data/models/model_texts.h"

namespace zelmora {

// Gives the wire text from the EnumWire table, not the text for display: balance gives "balance"
// here, while title looks up "inventory.balanced".
QString value(StatusAuditEnum status) {
  return QString::fromStdString(zelmora::toJson(status));
}

QString title(StatusAuditEnum status) {
  // There is no default branch, which lets compilers warn when a new enumerator is not handled
  // here.
  switch (status) {
    case StatusAuditEnum::draft:
      return modelText("inventory.draft");
    case StatusAuditEnum::success:
      return modelText("inventory.success");
    case StatusAuditEnum::balance:
      return modelText("inventory.balanced");
  }
  // Reached only by a value outside the enumerators, for example one made by a cast; the result is
  // then a null string.
  return {};
}

// differenceQty is taken from the JSON and not recomputed, so changing actualQty or inStockQty
// afterwards does not update it.
AuditItemModel AuditItemModel::fromJson(JsonView json) {
  const JsonReader r(json);
  AuditItemModel m;
  m.ingredientId = r.opt<QString>("ingredientId");
  m.inStockQty = r.opt<double>("inStockQty");
  m.actualQty = r.opt<double>("actualQty");
  m.differenceQty = r.opt<double>("differenceQty");
  m.measureUnitCode = r.opt<QString>("measureUnitCode");
  m.active = r.opt<bool>("active");
  return m;
}

Json AuditItemModel::toJson() const {
  return JsonWriter()
      .put("ingredientId", ingredientId)
      .put("inStockQty", inStockQty)
      .put("actualQty", actualQty)
      .put("differenceQty", differenceQty)
      .put("measureUnitCode", measureUnitCode)
      .put("active", active)
      .take();
}

AuditModel AuditModel::fromJson(JsonView json) {
  const JsonReader r(json);
  AuditModel m;
  m.id = r.opt<QString>("id");
  m.name = r.opt<QString>("name");
  m.warehouseId = r.opt<QString>("warehouseId");
  // The status is read as text first so that the original wording is at hand for the warning. A
  // missing status stays none without a log entry; an unlisted one such as "closed" becomes none
  // and is logged.
  if (const auto text = r.opt<QString>("status")) {
    // The namespace has to be spelled out: inside this member function a bare fromJson would find
    // AuditModel::fromJson and hide the enum decoder.
    m.status = zelmora::fromJson<StatusAuditEnum>(text->toStdString());
    if (!m.status) logger().w(QStringLiteral("AuditModel: unknown status \"%1\"").arg(*text));
  }
  m.balanceDate = r.opt<DateTime>("balanceDate");
  m.createdAt = r.opt<DateTime>("createdAt");
  m.warehouse = r.opt<WarehouseModel>("warehouse");
  m.inventoryAuditItems = r.opt<std::vector<AuditItemModel>>("inventoryAuditItems");
  return m;
}

// Writes the status from the enum, so a text that fromJson did not recognise is not restored here.
Json AuditModel::toJson() const {
  return JsonWriter()
      .put("id", id)
      .put("name", name)
      .put("warehouseId", warehouseId)
      .put("status", status)
      .put("balanceDate", balanceDate)
      .put("createdAt", createdAt)
      .put("warehouse", warehouse)
      .put("inventoryAuditItems", inventoryAuditItems)
      .take();
}

// Reads the same quantities as AuditItemModel but has no active flag, so that key is dropped if a
// line carries it.
InventoryAuditItemModel InventoryAuditItemModel::fromJson(JsonView json) {
  const JsonReader r(json);
  InventoryAuditItemModel m;
  m.ingredientId = r.opt<QString>("ingredientId");
  m.inStockQty = r.opt<double>("inStockQty");
  m.actualQty = r.opt<double>("actualQty");
  m.differenceQty = r.opt<double>("differenceQty");
  m.measureUnitCode = r.opt<QString>("measureUnitCode");
  return m;
}

Json InventoryAuditItemModel::toJson() const {
  return JsonWriter()
      .put("ingredientId", ingredientId)
      .put("inStockQty", inStockQty)
      .put("actualQty", actualQty)
      .put("differenceQty", differenceQty)
      .put("measureUnitCode", measureUnitCode)
      .take();
}

InventoryAuditModel InventoryAuditModel::fromJson(JsonView json) {
  const JsonReader r(json);
  InventoryAuditModel m;
  m.id = r.opt<QString>("id");
  m.name = r.opt<QString>("name");
  m.warehouseId = r.opt<QString>("warehouseId");
  m.inventoryAuditItems = r.opt<std::vector<InventoryAuditItemModel>>("inventoryAuditItems");
  // Kept as text without checking it against StatusAuditEnum, so an unlisted status survives
  // decoding and encoding, and no warning is logged.
  m.status = r.opt<QString>("status");
  m.balanceDate = r.opt<DateTime>("balanceDate");
  m.createdAt = r.opt<DateTime>("createdAt");
  m.warehouse = r.opt<WarehouseModel>("warehouse");
  return m;
}

Json InventoryAuditModel::toJson() const {
  return JsonWriter()
      .put("id", id)
      .put("name", name)
      .put("warehouseId", warehouseId)
      .put("inventoryAuditItems", inventoryAuditItems)
      .put("status", status)
      .put("balanceDate", balanceDate)
      .put("createdAt", createdAt)
      .put("warehouse", warehouse)
      .take();
}

// Missing figures stay none at this stage; toIngredientItemModifierDataProps is where a missing
// inStockQty becomes 0.
IngredientQuantityModel IngredientQuantityModel::fromJson(JsonView json) {
  const JsonReader r(json);
  IngredientQuantityModel m;
  m.inStockQty = r.opt<double>("inStockQty");
  m.lostQty = r.opt<double>("lostQty");
  m.defectiveQty = r.opt<double>("defectiveQty");
  m.requestedQty = r.opt<double>("requestedQty");
  m.ingredient = r.opt<LostReportIngredientModel>("ingredient");
  m.ingredientId = r.opt<QString>("ingredientId");
  m.measureUnitCode = r.opt<QString>("measureUnitCode");
  m.ratio = r.opt<double>("ratio");
  return m;
}

Json IngredientQuantityModel::toJson() const {
  return JsonWriter()
      .put("inStockQty", inStockQty)
      .put("lostQty", lostQty)
      .put("defectiveQty", defectiveQty)
      .put("requestedQty", requestedQty)
      .put("ingredient", ingredient)
      .put("ingredientId", ingredientId)
      .put("measureUnitCode", measureUnitCode)
      .put("ratio", ratio)
      .take();
}

IngredientItemModifierDataProps IngredientItemModifierDataProps::copyWith(
    const Changes& changes) const {
  IngredientItemModifierDataProps copy = *this;
  // The optional itself is copied here, while the next two fields are plain values and need the
  // dereference. The test is for presence, so a count of 0 is stored and an absent one keeps the
  // old count.
  if (changes.actualQty) copy.actualQty = changes.actualQty;
  if (changes.inStockQty) copy.inStockQty = *changes.inStockQty;
  if (changes.measureUnitCode) copy.measureUnitCode = *changes.measureUnitCode;
  return copy;
}

// The unit comes from unitCode and not from the model's measureUnitCode, and no quantity is
// converted by ratio. Callers must therefore pass quantities that already belong to that unit.
IngredientItemModifierDataProps IngredientQuantityExtension::toIngredientItemModifierDataProps(
    const IngredientQuantityModel& model, const QString& unitCode, std::optional<double> actualQty,
    std::optional<double> inStockQty) {
  IngredientItemModifierDataProps row;
  // Presence decides, not the value: with 12 on record, no argument gives 12 and an argument of 0
  // gives 0.
  row.inStockQty = inStockQty ? *inStockQty : model.inStockQty.value_or(0);
  // Stays none when no count was given, which keeps "not counted" apart from a count of 0.
  row.actualQty = actualQty;
  row.measureUnitCode = unitCode;
  // Without a nested material the row keeps empty measures, an empty name and no SKU, but still
  // gets its ingredientId below.
  if (model.ingredient) {
    row.recipeMeasures = model.ingredient->recipeMeasures.value_or(
        std::vector<IngredientRecipeMeasureDetailModel>{});
    row.name = model.ingredient->name.value_or(QString());
    row.sku = model.ingredient->sku;
  }
  row.ingredientId = model.ingredientId.value_or(QString());
  return row;
}

}  // namespace zelmora
