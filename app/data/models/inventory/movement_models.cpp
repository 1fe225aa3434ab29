/*
 * Turns stock movements, movement lines and lost-goods reports into structs and back into JSON.
 * Each fromJson wraps the JSON in one reader and fetches the fields by key, and each toJson hands
 * the same keys to a writer. Nested records and lists go through those same calls, so a new field
 * needs a line in both directions. Nothing is computed or checked against another field here. The
 * shared empty page of lost reports comes last.
 */
#include "app/data/models/inventory/movement_models.h"

#include "app/common/json/json_codec.h"

namespace zelmora {

// The names and ids of source and destination are read independently, so one may be present
// without the other. Neither unitCost nor total is derived from the other: both are taken as sent.
InOutTransactionItemModel InOutTransactionItemModel::fromJson(JsonView json) {
  const JsonReader r(json);
  InOutTransactionItemModel m;
  m.transactionId = r.opt<QString>("transactionId");
  m.code = r.opt<QString>("code");
  // Kept as text with no lookup in a table of types, so a type this program does not know survives
  // a read and a write unchanged.
  m.transactionType = r.opt<QString>("transactionType");
  m.sourceId = r.opt<QString>("sourceId");
  m.sourceName = r.opt<QString>("sourceName");
  m.destinationName = r.opt<QString>("destinationName");
  m.destinationId = r.opt<QString>("destinationId");
  m.createdAt = r.opt<DateTime>("createdAt");
  m.ingredientId = r.opt<QString>("ingredientId");
  m.ingredientName = r.opt<QString>("ingredientName");
  m.unitCost = r.opt<double>("unitCost");
  m.actualQuantity = r.opt<double>("actualQuantity");
  m.requestQuantity = r.opt<double>("requestQuantity");
  m.total = r.opt<double>("total");
  m.purchaseMeasureCode = r.opt<QString>("purchaseMeasureCode");
  m.measureUnitCode = r.opt<QString>("measureUnitCode");
  m.deletedDestination = r.opt<bool>("deletedDestination");
  m.deletedSource = r.opt<bool>("deletedSource");
  m.requestTransactionId = r.opt<QString>("requestTransactionId");
  m.transferDate = r.opt<DateTime>("transferDate");
  return m;
}

// Hands over the raw transactionType text, and createdAt and transferDate as dates. The keys must
// stay equal to those in fromJson, or a record written here would lose fields when read back.
Json InOutTransactionItemModel::toJson() const {
  return JsonWriter()
      .put("transactionId", transactionId)
      .put("code", code)
      .put("transactionType", transactionType)
      .put("sourceId", sourceId)
      .put("sourceName", sourceName)
      .put("destinationName", destinationName)
      .put("destinationId", destinationId)
      .put("createdAt", createdAt)
      .put("ingredientId", ingredientId)
      .put("ingredientName", ingredientName)
      .put("unitCost", unitCost)
      .put("actualQuantity", actualQuantity)
      .put("requestQuantity", requestQuantity)
      .put("total", total)
      .put("purchaseMeasureCode", purchaseMeasureCode)
      .put("measureUnitCode", measureUnitCode)
      .put("deletedDestination", deletedDestination)
      .put("deletedSource", deletedSource)
      .put("requestTransactionId", requestTransactionId)
      .put("transferDate", transferDate)
      .take();
}

// Every field but the lines stays none when its key is absent, so code that uses a date or an
// amount must test for it first.
TransactionModel TransactionModel::fromJson(JsonView json) {
  const JsonReader r(json);
  TransactionModel m;
  m.id = r.opt<QString>("id");
  m.createdAt = r.opt<DateTime>("createdAt");
  m.createdBy = r.opt<QString>("createdBy");
  m.updatedBy = r.opt<QString>("updatedBy");
  m.updatedAt = r.opt<DateTime>("updatedAt");
  m.deletedBy = r.opt<QString>("deletedBy");
  m.deletedAt = r.opt<DateTime>("deletedAt");
  m.code = r.opt<QString>("code");
  m.sourceId = r.opt<QString>("sourceId");
  m.sourceName = r.opt<QString>("sourceName");
  m.destinationId = r.opt<QString>("destinationId");
  m.destinationName = r.opt<QString>("destinationName");
  m.transactionType = r.opt<QString>("transactionType");
  m.totalAmount = r.opt<double>("totalAmount");
  m.referencesId = r.opt<QString>("referencesId");
  // A missing list becomes an empty vector, which lets callers loop over the lines without a test.
  // After this, a record sent without lines and one sent with an empty list look the same.
  m.ingredients = r.opt<std::vector<RequestTransactionItemModel>>("ingredients")
                      .value_or(std::vector<RequestTransactionItemModel>{});
  m.transferDate = r.opt<DateTime>("transferDate");
  m.deletedSource = r.opt<bool>("deletedSource");
  m.deletedDestination = r.opt<bool>("deletedDestination");
  return m;
}

// ingredients is a plain vector here, so a movement read without lines hands the writer an empty
// list and not a none.
Json TransactionModel::toJson() const {
  return JsonWriter()
      .put("id", id)
      .put("createdAt", createdAt)
      .put("createdBy", createdBy)
      .put("updatedBy", updatedBy)
      .put("updatedAt", updatedAt)
      .put("deletedBy", deletedBy)
      .put("deletedAt", deletedAt)
      .put("code", code)
      .put("sourceId", sourceId)
      .put("sourceName", sourceName)
      .put("destinationId", destinationId)
      .put("destinationName", destinationName)
      .put("transactionType", transactionType)
      .put("totalAmount", totalAmount)
      .put("referencesId", referencesId)
      .put("ingredients", ingredients)
      .put("transferDate", transferDate)
      .put("deletedSource", deletedSource)
      .put("deletedDestination", deletedDestination)
      .take();
}

// The ratio is only stored next to its unit code. No default such as 1 is filled in, so a caller
// that converts with it must handle none.
IngredientRecipeMeasureDetailModel IngredientRecipeMeasureDetailModel::fromJson(JsonView json) {
  const JsonReader r(json);
  IngredientRecipeMeasureDetailModel m;
  m.id = r.opt<QString>("id");
  m.measureUnitCode = r.opt<QString>("measureUnitCode");
  m.ratio = r.opt<double>("ratio");
  m.measureUnit = r.opt<UnitModel>("measureUnit");
  return m;
}

Json IngredientRecipeMeasureDetailModel::toJson() const {
  return JsonWriter()
      .put("id", id)
      .put("measureUnitCode", measureUnitCode)
      .put("ratio", ratio)
      .put("measureUnit", measureUnit)
      .take();
}

LostReportIngredientModel LostReportIngredientModel::fromJson(JsonView json) {
  const JsonReader r(json);
  LostReportIngredientModel m;
  m.id = r.opt<QString>("id");
  m.name = r.opt<QString>("name");
  m.sku = r.opt<QString>("sku");
  m.active = r.opt<bool>("active");
  // Stays optional, unlike the lines of TransactionModel: none means the list was not sent, an
  // empty vector means it was sent with nothing in it.
  m.recipeMeasures = r.opt<std::vector<IngredientRecipeMeasureDetailModel>>("recipeMeasures");
  return m;
}

Json LostReportIngredientModel::toJson() const {
  return JsonWriter()
      .put("id", id)
      .put("name", name)
      .put("sku", sku)
      .put("active", active)
      .put("recipeMeasures", recipeMeasures)
      .take();
}

// The report carries ids as well as nested records for the warehouse and the material. They are
// read separately and not compared, so an id can be there while its record is none.
LostReportModel LostReportModel::fromJson(JsonView json) {
  const JsonReader r(json);
  LostReportModel m;
  m.id = r.opt<QString>("id");
  m.ingredientId = r.opt<QString>("ingredientId");
  m.warehouseId = r.opt<QString>("warehouseId");
  // The quantity is left in the unit it was reported in; ratio is read beside it but not applied.
  m.qtyLost = r.opt<double>("qtyLost");
  m.createdByName = r.opt<QString>("createdByName");
  m.measureUnitCode = r.opt<QString>("measureUnitCode");
  m.ratio = r.opt<double>("ratio");
  m.status = r.opt<QString>("status");
  m.createdAt = r.opt<DateTime>("createdAt");
  m.warehouse = r.opt<WarehouseModel>("warehouse");
  m.ingredient = r.opt<LostReportIngredientModel>("ingredient");
  m.unit = r.opt<UnitModel>("unit");
  return m;
}

Json LostReportModel::toJson() const {
  return JsonWriter()
      .put("id", id)
      .put("ingredientId", ingredientId)
      .put("warehouseId", warehouseId)
      .put("qtyLost", qtyLost)
      .put("createdByName", createdByName)
      .put("measureUnitCode", measureUnitCode)
      .put("ratio", ratio)
      .put("status", status)
      .put("createdAt", createdAt)
      .put("warehouse", warehouse)
      .put("ingredient", ingredient)
      .put("unit", unit)
      .take();
}

// The object is built on the first call and lives until the program ends, so the reference can be
// kept. It is const and shared by all callers; copy it to get a page that can be changed.
const LostReportListResult& LostReportListResult::empty() {
  // The values follow the field order of the struct: no reports, a total of 0, and hasReachedMax
  // true, which marks the page as the last one.
  static const LostReportListResult none{{}, 0, true};
  return none;
}

}  // namespace zelmora
