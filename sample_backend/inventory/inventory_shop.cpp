/*
 * Keeps one shop's records as JSON arrays, fills them from a seed and answers questions about
 * them. load() copies the seed's lists and turns relative ages into dates; the lookups then search
 * the arrays linearly, with no index to keep in step. The view methods return enriched copies,
 * while stockRow() hands out a pointer for changing stock in place. warehouse() and vendor() hide
 * deleted entries; partyName() and partyDeleted() still find them.
 */
#include "sample_backend/inventory/inventory_shop.h"

#include "app/common/json/date_time.h"

namespace sample_backend::inventory {

namespace {

std::string isoAt(qint64 ms) {
  return zelmora::DateTime::fromMillisecondsSinceEpoch(ms, true).toIso8601String();
}

// The seed's "ageMinutes" as "atMs" and the record's date fields.
void dateRecord(Json& record, qint64 now, std::initializer_list<const char*> fields) {
  // The product is made in floating point and then cut to whole milliseconds, so 1.5 minutes give
  // 90,000. A record without "ageMinutes" counts as age 0 and is dated now.
  const qint64 at = now - qint64(number(record, "ageMinutes") * 60'000);
  record.erase("ageMinutes");
  record["atMs"] = at;
  for (const char* field : fields) record[field] = isoAt(at);
}

}  // namespace

// A unit is used when a material is bought in it or lists it among its recipe measures; codes
// match regardless of case, as in unit().
bool InventoryShop::unitUsed(const std::string& code) const {
  return std::any_of(materials.begin(), materials.end(), [&](const Json& m) {
    if (lower(text(m, "purchaseMeasureCode")) == lower(code)) return true;
    const Json measures = m.value("recipeMeasures", Json::array());
    return std::any_of(measures.begin(), measures.end(), [&](const Json& r) {
      return lower(text(r, "measureUnitCode")) == lower(code);
    });
  });
}

Json InventoryShop::unitView(const Json& u) const {
  Json out = u;
  out["canDelete"] = text(u, "type") != "default" && !unitUsed(text(u, "code"));
  return out;
}

Json InventoryShop::measureUnit(const std::string& code) const {
  const Json* u = unit(code);
  if (!u) return nullptr;
  return {{"id", (*u)["id"]}, {"name", (*u)["name"]}, {"code", (*u)["code"]}};
}

Json InventoryShop::materialView(const Json& m) const {
  Json out = m;
  out["purchaseMeasureUnit"] = measureUnit(text(m, "purchaseMeasureCode"));
  if (m.contains("recipeMeasures") && m["recipeMeasures"].is_array()) {
    Json measures = Json::array();
    for (Json r : m["recipeMeasures"]) {
      r["ingredientId"] = m["id"];
      r["measureUnit"] = measureUnit(text(r, "measureUnitCode"));
      measures.push_back(std::move(r));
    }
    out["recipeMeasures"] = std::move(measures);
  }
  return out;
}

// Recipe measures are written after the purchase unit, so one with the same code replaces its 1.
// Buying in "kg" with a measure "g" of ratio 0.001 gives {"g": 0.001, "kg": 1}; a missing ratio
// reads as 1.
std::map<std::string, double> InventoryShop::measuresOf(const Json& material) {
  std::map<std::string, double> out;
  out[text(material, "purchaseMeasureCode")] = 1;
  if (material.contains("recipeMeasures") && material["recipeMeasures"].is_array())
    for (const Json& r : material["recipeMeasures"])
      out[text(r, "measureUnitCode")] = number(r, "ratio", 1);
  return out;
}

// Stock above zero in one warehouse is enough, and so is a line in a request, whatever that
// request's state. Defective amounts alone do not count.
bool InventoryShop::materialInUse(const std::string& id) const {
  const bool stocked = std::any_of(stock.begin(), stock.end(), [&](const Json& row) {
    return text(row, "ingredientId") == id && number(row, "inStock") > 0;
  });
  return stocked || std::any_of(requests.begin(), requests.end(), [&](const Json& request) {
           const Json& lines = request["ingredients"];
           return std::any_of(lines.begin(), lines.end(),
                              [&](const Json& line) { return text(line, "ingredientId") == id; });
         });
}

const Json* InventoryShop::warehouse(const std::string& id) const {
  for (const Json& w : warehouses)
    if (text(w, "id") == id) return deleted(w) ? nullptr : &w;
  return nullptr;
}

const Json* InventoryShop::vendor(const std::string& id) const {
  for (const Json& v : vendors)
    if (text(v, "id") == id) return deleted(v) ? nullptr : &v;
  return nullptr;
}

Json InventoryShop::partyName(const Json& id) const {
  if (!id.is_string()) return nullptr;
  for (const Json* list : {&warehouses, &vendors})
    for (const Json& entry : *list)
      if (entry["id"] == id) return entry["name"];
  return nullptr;
}

Json InventoryShop::partyDeleted(const Json& id) const {
  if (!id.is_string()) return nullptr;
  for (const Json* list : {&warehouses, &vendors})
    for (const Json& entry : *list)
      if (entry["id"] == id) return deleted(entry);
  return nullptr;
}

// With create set, a missing row is added with zero amounts, so the result is not nullptr. Adding
// can move the array's elements: do not keep pointers from earlier calls across it.
Json* InventoryShop::stockRow(const std::string& warehouseId, const std::string& ingredientId,
                              bool create) {
  for (Json& row : stock)
    if (text(row, "warehouseId") == warehouseId && text(row, "ingredientId") == ingredientId)
      return &row;
  if (!create) return nullptr;
  stock.push_back({{"warehouseId", warehouseId},
                   {"ingredientId", ingredientId},
                   {"inStock", 0},
                   {"defective", 0}});
  return &stock.back();
}

double InventoryShop::inStock(const std::string& warehouseId,
                              const std::string& ingredientId) const {
  for (const Json& row : stock)
    if (text(row, "warehouseId") == warehouseId && text(row, "ingredientId") == ingredientId)
      return number(row, "inStock");
  return 0;
}

// Meant for a freshly made shop: a list the seed lacks keeps its records, yet they are dated
// again, and without "ageMinutes" that means now.
void InventoryShop::load(const Json& seed, qint64 now) {
  const std::initializer_list<std::pair<const char*, Json*>> lists = {
      {"units", &units},           {"vendors", &vendors},
      {"warehouses", &warehouses}, {"materials", &materials},
      {"stock", &stock},           {"requests", &requests},
      {"movements", &movements},   {"lostReports", &lostReports},
      {"audits", &audits},         {"stockReport", &stockReport}};
  for (const auto& [key, list] : lists)
    if (seed.contains(key)) *list = seed[key];
  for (Json& request : requests) {
    dateRecord(request, now, {"execDate", "createdAt"});
    for (Json& line : request["ingredients"])
      if (!line.contains("actualQuantity")) line["actualQuantity"] = nullptr;
  }
  for (Json& movement : movements) dateRecord(movement, now, {"createdAt", "transferDate"});
  for (Json& report : lostReports) dateRecord(report, now, {"createdAt"});
  for (Json& audit : audits) {
    // Noted before the key is erased, because an absent age reads as 0 and would pass for balanced
    // just now. An age of 30 gives now minus 1,800,000 ms; without one the date is null.
    const bool balanced = audit.contains("balanceAgeMinutes");
    const qint64 balancedAt = now - qint64(number(audit, "balanceAgeMinutes") * 60'000);
    audit.erase("balanceAgeMinutes");
    dateRecord(audit, now, {"createdAt"});
    audit["balanceDate"] = balanced ? Json(isoAt(balancedAt)) : Json();
  }
}

}  // namespace sample_backend::inventory
