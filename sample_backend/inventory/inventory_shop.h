#pragma once

// One shop's inventory as the resolvers keep it: the master data and the stock records, all as
// JSON in the schema's field names, so a record is answered as it is (the selection drops the
// keys kept for the shop's own use: "atMs", "remaining", "ratio" of a movement, ...). Times are
// milliseconds since the epoch in "atMs", made from the seed's "ageMinutes" when loaded.

#include <QtCore/QString>
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>

#include "sample_backend/graphql/graphql_executor.h"

namespace sample_backend::inventory {

using graphql::Json;
using graphql::Refusal;

inline std::string lower(const std::string& text) {
  return QString::fromStdString(text).toLower().toStdString();
}

// Lower case without diacritics ("Cà phê" → "ca phe"), as a search box matches.
inline QString folded(const QString& text) {
  QString out;
  for (const QChar c : text.toLower().normalized(QString::NormalizationForm_D)) {
    if (c.category() == QChar::Mark_NonSpacing) continue;
    out += c == u'đ' ? QChar(u'd') : c;
  }
  return out;
}

inline std::string text(const Json& object, const char* key) {
  const auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

inline double number(const Json& object, const char* key, double otherwise = 0) {
  const auto it = object.find(key);
  return it != object.end() && it->is_number() ? it->get<double>() : otherwise;
}

// Whether `needle` (folded) is part of the folded `haystack`; an empty needle always is.
inline bool matchesFolded(const std::string& haystack, const QString& needle) {
  return needle.isEmpty() || folded(QString::fromStdString(haystack)).contains(needle);
}

inline bool blank(const Json& object, const char* key) {
  return QString::fromStdString(text(object, key)).trimmed().isEmpty();
}

inline Json* findById(Json& list, const std::string& id, const char* key = "id") {
  for (Json& entry : list)
    if (text(entry, key) == id) return &entry;
  return nullptr;
}

inline bool deleted(const Json& entry) {
  return entry.contains("deletedAt") && !entry["deletedAt"].is_null();
}

// {"data": rows[start, start + limit), "total": all rows}.
inline Json page(const Json& rows, const Json& arguments, std::int64_t defaultLimit = 10) {
  const auto read = [&](const char* key, std::int64_t otherwise) {
    const auto it = arguments.find(key);
    return it != arguments.end() && it->is_number_integer() ? it->get<std::int64_t>() : otherwise;
  };
  const auto start = std::max<std::int64_t>(0, read("start", 0));
  const auto limit = std::max<std::int64_t>(0, read("limit", defaultLimit));
  Json data = Json::array();
  for (std::int64_t i = start; i < std::int64_t(rows.size()) && i < start + limit; ++i)
    data.push_back(rows[std::size_t(i)]);
  return {{"data", data}, {"total", rows.size()}};
}

// An amount in cents: whole and not negative, else "invalid_amount".
inline void checkAmount(const Json& request, const char* key) {
  const auto it = request.find(key);
  if (it == request.end() || it->is_null()) return;
  const double amount = it->get<double>();
  if (amount < 0 || std::floor(amount) != amount) throw Refusal("invalid_amount");
}

// Applies `fields` of `request` to `entry`; whether anything changed.
inline bool assign(Json& entry, const Json& request, std::initializer_list<const char*> fields) {
  bool changed = false;
  for (const char* key : fields) {
    if (!request.contains(key)) continue;
    if (!entry.contains(key) || entry[key] != request[key]) changed = true;
    entry[key] = request[key];
  }
  return changed;
}

// Quantities compare with this tolerance: amounts typed in grams of a kilogram material.
constexpr double kQuantityEpsilon = 1e-6;

// A quantity kept to six decimals, so that 0.1 + 0.2 reads 0.3 in stock.
inline double quantity(double value) {
  return std::round(value * 1e6) / 1e6;
}

struct InventoryShop {
  Json units = Json::array();
  Json vendors = Json::array();
  Json warehouses = Json::array();
  Json materials = Json::array();
  // {"warehouseId", "ingredientId", "inStock", "defective"}: in the material's base unit.
  Json stock = Json::array();
  Json requests = Json::array();
  // One line per material moved: {"transactionId", "code", "transactionType", "sourceId",
  // "destinationId", "ingredientId", "requestQuantity", "actualQuantity", "measureUnitCode",
  // "ratio", "unitCost", "atMs", "requestTransactionId", "lostReportId"}.
  Json movements = Json::array();
  // "qtyLost" as reported, "remaining" what make-ups left of it.
  Json lostReports = Json::array();
  Json audits = Json::array();
  // Materials whose stock-report row is answered in the other forms a server sends.
  Json stockReport = Json::object();
  // The report files made: token → {"name", "csv"}.
  std::map<std::string, Json> reportFiles;
  // Who calls now: the reporter of a lost report is the signed-in user.
  std::string callerName;
  int nextId = 1;

  std::string newId(const char* kind) {
    return std::string(kind) + "-new-" + std::to_string(nextId++);
  }

  const Json* unit(const std::string& code) const {
    for (const Json& u : units)
      if (lower(text(u, "code")) == lower(code)) return &u;
    return nullptr;
  }
  bool unitUsed(const std::string& code) const;
  Json unitView(const Json& u) const;
  Json measureUnit(const std::string& code) const;
  Json materialView(const Json& m) const;

  const Json* material(const std::string& id) const {
    for (const Json& m : materials)
      if (text(m, "id") == id) return &m;
    return nullptr;
  }
  // The material's measures: code → ratio to its base unit (the purchase unit, ratio 1).
  static std::map<std::string, double> measuresOf(const Json& material);
  bool materialInUse(const std::string& id) const;

  // A live warehouse, or nullptr.
  const Json* warehouse(const std::string& id) const;
  const Json* vendor(const std::string& id) const;
  // The name of a warehouse or vendor, deleted ones too; null for anything else.
  Json partyName(const Json& id) const;
  // Whether the warehouse or vendor is deleted; null when the id names neither.
  Json partyDeleted(const Json& id) const;

  Json* stockRow(const std::string& warehouseId, const std::string& ingredientId, bool create);
  double inStock(const std::string& warehouseId, const std::string& ingredientId) const;

  // Loads the seed's lists; `now` dates the records that carry "ageMinutes".
  void load(const Json& seed, qint64 now);
};

struct StockContext {
  std::function<qint64()> now;
  std::function<QString()> base;  // "http://127.0.0.1:<port>", for report paths
};

// The resolvers of the stock, requests, movements, lost goods, stock takes and reports.
void addStockResolvers(graphql::Resolvers& resolvers, InventoryShop& shop,
                       const StockContext& context);

}  // namespace sample_backend::inventory
