/*
 * Turns the stock report records into JSON, compares them, and reads a row of the movement
 * ranking. Stock rows compare through StockQuantityMap, while warning rows hold their maps as Json
 * and go through sameStockMap, so key order matters in neither. A warning status takes its wire
 * text from the EnumWire table and its title key and colour from statusLook, from which the badge
 * background is derived. The only state kept between calls is the constant empty row.
 */
#include "app/data/models/inventory/stock_report_models.h"

#include <cmath>

#include "app/data/models/model_texts.h"

namespace zelmora {

namespace {

// Two maps hold the same entries; the server does not keep key order from one answer to the
// next.
bool sameStockMap(const std::optional<Json>& a, const std::optional<Json>& b) {
  if (a.has_value() != b.has_value()) return false;
  if (!a) return true;
  // A present value need not be an object; a list or a null, say, has no keys to look up and is
  // compared whole.
  if (!a->is_object() || !b->is_object()) return *a == *b;
  // With equal sizes and unique keys, finding each entry of `a` in `b` is enough, so no second
  // pass from `b` is needed: {"kg":1,"g":2} equals {"g":2,"kg":1}.
  if (a->size() != b->size()) return false;
  for (const auto& [key, value] : a->items()) {
    const auto other = b->find(key);
    if (other == b->end() || !(*other == value)) return false;
  }
  return true;
}

struct StatusLook {
  const char* titleKey;
  std::uint32_t color;
};

StatusLook statusLook(WarningStockStatusEnum status) {
  switch (status) {
    case WarningStockStatusEnum::inStock:
      return {"inventory.invWarningStockStatusInStock", 0xFF48C70C};
    case WarningStockStatusEnum::warningStock:
      return {"inventory.invWarningStockStatusWarning", 0xFFFFC226};
    case WarningStockStatusEnum::outOfStock:
      return {"inventory.invWarningStockStatusOutOfStock", 0xFFF16063};
    case WarningStockStatusEnum::unknown:
      break;
  }
  // Reached for `unknown` and for a value outside the enumerators, so a caller gets a usable title
  // key and colour for any status.
  return {"inventory.invWarningStockStatusUnknown", 0xFF7A838C};
}

}  // namespace

// One instance, built on the first call and shared by all callers; the reference stays valid until
// the program ends.
const IngredientStockModel& IngredientStockModel::empty() {
  static const IngredientStockModel none;
  return none;
}

Json IngredientStockModel::toJson() const {
  return JsonWriter()
      .put("ingredientId", ingredientId)
      .put("ingredientName", ingredientName)
      .put("inStock", inStock)
      .put("inStockBegin", inStockBegin)
      .put("inStockImport", inStockImport)
      .put("inStockLost", inStockLost)
      .put("inStockExport", inStockExport)
      .put("inStockEnd", inStockEnd)
      .put("amountBegin", amountBegin)
      .put("amountImport", amountImport)
      .put("amountLost", amountLost)
      .put("amountExport", amountExport)
      .put("amountEnd", amountEnd)
      .put("measureUnits", measureUnits)
      .take();
}

// Written out by hand, so a new field must be added here too, or rows differing only in it would
// count as equal. Amounts compare exactly, and an absent amount differs from 0.
bool IngredientStockModel::operator==(const IngredientStockModel& o) const {
  return ingredientId == o.ingredientId && ingredientName == o.ingredientName &&
         inStock == o.inStock && inStockBegin == o.inStockBegin &&
         inStockImport == o.inStockImport && inStockLost == o.inStockLost &&
         inStockExport == o.inStockExport && inStockEnd == o.inStockEnd &&
         amountBegin == o.amountBegin && amountImport == o.amountImport &&
         amountLost == o.amountLost && amountExport == o.amountExport && amountEnd == o.amountEnd &&
         measureUnits == o.measureUnits;
}

Json IngredientStockListModel::toJson() const {
  return JsonWriter().put("data", data).put("total", total).take();
}

// The text itself is not kept: "low_stock" becomes `unknown`, which warningStockStatusValue gives
// back as "unknown".
WarningStockStatusEnum warningStockStatusFromValue(std::string_view value) {
  return zelmora::fromJson<WarningStockStatusEnum>(value).value_or(WarningStockStatusEnum::unknown);
}

std::string_view warningStockStatusValue(WarningStockStatusEnum status) {
  for (const auto& [entry, name] : EnumWire<WarningStockStatusEnum>::table)
    if (entry == status) return name;
  return "unknown";
}

QString displayTitle(WarningStockStatusEnum status) {
  return modelText(statusLook(status).titleKey);
}

std::uint32_t statusColor(WarningStockStatusEnum status) {
  return statusLook(status).color;
}

// The mask must come first, since OR alone would leave the alpha at 0xFF: in stock, 0xFF48C70C
// becomes 0x0048C70C and then 0x1A48C70C.
std::uint32_t backgroundColor(WarningStockStatusEnum status) {
  // Alpha 0.1 of 255, rounded: 0x1A.
  return (statusColor(status) & 0x00FFFFFFu) | 0x1A000000u;
}

Json WarningStockModel::toJson() const {
  return JsonWriter()
      .put("ingredientId", ingredientId)
      .put("ingredientName", ingredientName)
      .put("status", status)
      .put("inStock", inStock)
      .put("measureUnits", measureUnits)
      .put("warningStock", warningStock)
      .take();
}

bool WarningStockModel::operator==(const WarningStockModel& o) const {
  return ingredientId == o.ingredientId && ingredientName == o.ingredientName &&
         status == o.status && sameStockMap(inStock, o.inStock) &&
         sameStockMap(measureUnits, o.measureUnits) && sameStockMap(warningStock, o.warningStock);
}

Json WarningStockSummaryModel::toJson() const {
  return JsonWriter()
      .put("amountInStock", amountInStock)
      .put("amountWarningStock", amountWarningStock)
      .put("amountOutOfStock", amountOutOfStock)
      .take();
}

Json WarningStockListModel::toJson() const {
  return JsonWriter().put("data", data).put("total", total).take();
}

IngredientTransactionStatModel IngredientTransactionStatModel::fromJson(JsonView json) {
  const JsonReader r(json);
  IngredientTransactionStatModel m;
  m.ingredientId = r.get<QString>("ingredientId", QString());
  m.ingredientName = r.get<QString>("ingredientName", QString());
  // Read as a double and cut toward zero, so a count of 12.7 gives 12.
  m.transactionCount = static_cast<std::int64_t>(std::trunc(r.get<double>("transactionCount", 0)));
  m.totalQty = r.get<double>("totalQty", 0);
  m.medianQty = r.get<double>("medianQty", 0);
  return m;
}

}  // namespace zelmora
