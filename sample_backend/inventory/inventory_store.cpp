/*
 * Holds the inventory of each shop in memory and answers GraphQL requests over it. The constructor
 * parses the schema, loads every shop from the JSON seed, and runs the client's queries over the
 * result unless the same seed, schema and program have already passed. A request goes through
 * handle, which picks the shop and its resolvers. Those resolvers read and change the Shop through
 * a raw pointer, so shops_ and resolvers_ have to be replaced together. Changes made by the unit,
 * vendor, warehouse and material writes last until reset loads the shop from the seed again.
 */
#include "sample_backend/inventory/inventory_store.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <set>
#include <stdexcept>

#include <QtCore/QCoreApplication>
#include <QtCore/QCryptographicHash>
#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include "app/common/json/date_time.h"
#include "app/common/json/json_codec.h"
#include "app/data/datasources/remote/inventory/inventory_operations.h"
#include "sample_backend/inventory/inventory_shop.h"

namespace sample_backend {

using namespace inventory;

namespace {

// Another live entry (not `exceptId`) already has this value under `key`, in any case.
bool taken(const Json& list, const char* key, const std::string& value,
           const std::string& exceptId = {}) {
  // An empty value never counts as taken, so several vendors or warehouses may go without a code.
  if (value.empty()) return false;
  const std::string wanted = lower(value);
  return std::any_of(list.begin(), list.end(), [&](const Json& entry) {
    // A deleted entry frees its value for reuse. An update passes its own id as `exceptId`, or
    // saving with an unchanged code would clash with itself.
    return !deleted(entry) && text(entry, "id") != exceptId && lower(text(entry, key)) == wanted;
  });
}

// The address as the schema answers it, from the write's location input.
Json locationOf(const Json& input) {
  // Null stays null, which is how a write clears a stored address.
  if (input.is_null()) return nullptr;
  Json out = Json::object();
  for (const char* level : {"country", "state", "city", "district", "ward"}) {
    const auto it = input.find(level);
    // A level that is absent or null is left out of the result. One that has a name but no value
    // is kept with a null value.
    if (it == input.end() || it->is_null()) continue;
    out[level] = {{"name", it->value("name", Json())}, {"value", it->value("value", Json())}};
  }
  for (const char* key : {"address", "postalCode"})
    if (input.contains(key)) out[key] = input[key];
  return out;
}

// What a passed check depends on: the seed, the schema, and the program's own build (the
// client's declarations it checks through).
QByteArray checkKey(const Json& seed, const std::string& schemaText) {
  QCryptographicHash hash(QCryptographicHash::Sha256);
  hash.addData(QByteArray::fromStdString(zelmora::dumpJson(seed)));
  hash.addData(QByteArray::fromStdString(schemaText));
  // Path, size and modification time stand for the program's content, so a rebuild gives a new key
  // and the old mark no longer matches.
  const QFileInfo program(QCoreApplication::applicationFilePath());
  hash.addData(program.absoluteFilePath().toUtf8());
  hash.addData(QByteArray::number(program.size()));
  hash.addData(QByteArray::number(program.lastModified().toMSecsSinceEpoch()));
  return hash.result().toHex();
}

// The folder of the marks of passed checks; none: every process checks.
QString& checkMarkFolder() {
  static QString folder;
  return folder;
}

// The mark of a passed check; empty when there is none to use.
QString checkMarkPath(const QByteArray& key) {
  // With no folder the path is empty, and both users of it cope: the constructor runs the check
  // and leaveCheckMark returns at once.
  if (checkMarkFolder().isEmpty()) return {};
  return checkMarkFolder() + QStringLiteral("/inventory-checked-") + QString::fromLatin1(key);
}

// A mark that cannot be written only costs the next start the check again.
void leaveCheckMark(const QString& path) {
  if (path.isEmpty() || !QDir().mkpath(QFileInfo(path).path())) return;
  QFile file(path);
  // Opening for writing creates the file. It stays empty because only its existence is ever
  // tested.
  if (file.open(QIODevice::WriteOnly)) file.close();
}

}  // namespace

// Builds a store that is ready to serve, or throws if the seed is malformed or fails the check.
// The resolvers made here keep `this` and pointers to the shops, so the store must stay at one
// address while they are in use.
InventoryStore::InventoryStore(const Json& seed, const std::string& schemaText,
                               std::function<qint64()> now, std::function<QString()> baseUrl)
    : schema_(graphql::parseSchema(schemaText)),
      seed_(seed),
      now_(std::move(now)),
      baseUrl_(std::move(baseUrl)) {
  if (!seed.is_object() || !seed.contains("shops") || !seed["shops"].is_object())
    throw std::runtime_error("inventory.json: expected {\"shops\": {...}}");
  // An empty id loads every shop. This has to come before check(), which reads shops_ and asks its
  // questions through the finished resolvers.
  reset({});
  // The same seed and schema pass or fail the same way under one build of the program: a process
  // checks them once (the tests make a shop per case), and a later start of the same program
  // over the same files finds the mark the first one left (the walks start a shop per walk, and
  // the check was half of each start).
  static std::mutex mutex;
  static std::set<QByteArray> checked;
  const QByteArray key = checkKey(seed, schemaText);
  // The lock is held through check(), so a second store with the same key waits and then finds the
  // key instead of repeating the work. If check() throws, neither the mark nor the key is recorded
  // and the next store checks again.
  const std::lock_guard lock(mutex);
  if (checked.count(key)) return;
  const QString mark = checkMarkPath(key);
  if (mark.isEmpty() || !QFileInfo::exists(mark)) {
    check();
    leaveCheckMark(mark);
  }
  // The key is also recorded when only the mark was found, so later stores in this process need
  // not look at the disk.
  checked.insert(key);
}

// Defined where Shop is a complete type, which the unique_ptr in shops_ needs in order to delete
// it.
InventoryStore::~InventoryStore() = default;

// Sets the mark folder for the whole process. Call it before building a store, since the
// constructor reads the folder once, and after creating the application object: without one there
// is no program path to put in the key, so the folder stays empty and marks are off.
void InventoryStore::rememberChecksIn(const QString& folder) {
  checkMarkFolder() = QCoreApplication::instance() ? folder : QString();
}

// Loads one shop afresh from the seed, or every shop when the id is empty, dropping all changes
// made since. Returns false when the seed has no such shop, and then nothing is touched.
bool InventoryStore::reset(const QString& shopId) {
  bool found = false;
  const Json& shops = seed_["shops"];
  for (auto it = shops.begin(); it != shops.end(); ++it) {
    const QString id = QString::fromStdString(it.key());
    if (!shopId.isEmpty() && id != shopId) continue;
    auto shop = std::make_unique<Shop>();
    shop->load(*it, now_());
    // The resolvers point at the Shop itself, which does not move when its unique_ptr does.
    // Replacing them before shops_ matters: the other order would leave the old resolvers pointing
    // at a destroyed shop for a moment.
    resolvers_[id] = resolversFor(*shop);
    shops_[id] = std::move(shop);
    found = true;
  }
  return found;
}

// What the client would refuse is refused here, before anything is served: every list and
// every record the seed holds, through the client's own declarations and strict parse.
void InventoryStore::check() {
  namespace gql = zelmora::inventory_gql;
  for (const auto& [shopId, shop] : shops_) {
    // These fifteen reads take no record id. The high limits ask for whole lists in one page, so
    // that the parse sees all the rows.
    std::vector<std::pair<const gql::GqlOperation*, Json>> reads = {
        {&gql::GetUnits::operation(), Json()},
        {&gql::GetVendors::operation(), Json()},
        {&gql::GetWarehouses::operation(), Json()},
        {&gql::GetWarehousesPaginated::operation(), {{"start", 0}, {"limit", 1000}}},
        {&gql::GetIngredients::operation(), {{"start", 0}, {"limit", 100000}}},
        {&gql::GetRequestTransactions::operation(), {{"start", 0}, {"limit", 100000}}},
        {&gql::GetTransactions::operation(), {{"start", 0}, {"limit", 100000}}},
        {&gql::GetLostReports::operation(), {{"start", 0}, {"limit", 100000}}},
        {&gql::GetAudits::operation(), Json::object()},
        {&gql::GetIngredientStock::operation(), {{"start", 0}, {"limit", 100000}}},
        {&gql::GetIngredientsInStockReport::operation(), Json()},
        {&gql::GetWarehousesInStockReport::operation(), Json()},
        {&gql::GetSummaryWarningStock::operation(), Json::object()},
        {&gql::GetWarningStock::operation(), {{"start", 0}, {"limit", 100000}}},
        {&gql::GetWarehouseStockValues::operation(), Json::object()}};
    // Reads that need an id are added once per record. A shop with 3 warehouses, 10 requests, 2
    // audits and 4 lost reports gets 15 + 3 + 10 + 2 + 4 = 34 reads.
    for (const Json& w : shop->warehouses)
      reads.push_back({&gql::GetIngredientQuantityByWarehouseId::operation(),
                       {{"start", 0}, {"limit", 100000}, {"warehouseId", w["id"]}}});
    for (const Json& request : shop->requests)
      reads.push_back({&gql::GetRequestTransactionDetail::operation(), {{"id", request["id"]}}});
    for (const Json& audit : shop->audits)
      reads.push_back({&gql::GetInventoryAudit::operation(), {{"id", audit["id"]}}});
    for (const Json& report : shop->lostReports)
      reads.push_back({&gql::GetTransactionByLostId::operation(), {{"id", report["id"]}}});
    for (const auto& [operation, variables] : reads) {
      const graphql::Execution answer =
          handle(shopId, {{"query", operation->document()}, {"variables", variables}});
      // GraphQL can report a failed field inside a body whose status is still 200, so both are
      // tested.
      if (answer.status != 200 || answer.body.contains("errors"))
        throw std::runtime_error("inventory.json: " + shopId.toStdString() + " " + operation->name +
                                 ": " + zelmora::dumpJson(answer.body));
      try {
        // The parsed result is dropped; what counts is whether the parse throws. The error is
        // thrown again with the shop and operation added, to show where in the seed to look.
        operation->normalise(answer.body["data"]);
      } catch (const gql::GqlParseError& error) {
        throw std::runtime_error("inventory.json: " + shopId.toStdString() + " " + operation->name +
                                 ": " + error.what());
      }
    }
  }
}

graphql::Execution InventoryStore::handle(const QString& shopId, const Json& body,
                                          const Caller& caller) {
  const auto it = shops_.find(shopId);
  if (it == shops_.end()) {
    // A shop without inventory data answers empty lists, and its writes go nowhere.
    Shop empty;
    // The resolvers point at the local `empty`, so it has to outlive this call. Whatever a write
    // stores in it disappears on return.
    return graphql::execute(schema_, resolversFor(empty), body);
  }
  // Resolvers receive only the GraphQL arguments, so the caller's name reaches them through the
  // shop. It must be set before execute and on every request, because the shop keeps the last one.
  // Nothing here locks, so requests for one shop have to come one at a time.
  it->second->callerName = caller.userName.toStdString();
  // The lookup cannot miss, since reset fills shops_ and resolvers_ with the same ids.
  return graphql::execute(schema_, resolvers_.at(shopId), body);
}

// Finds a report by a path of the form key/name. The path names no shop, so all of them are
// searched, and both the key and the stored file name must match.
std::optional<QByteArray> InventoryStore::reportFile(const QString& path) const {
  const QStringList parts = path.split(u'/');
  // Exactly two parts are accepted: "k1/stock.csv" passes, while "/k1/stock.csv" splits into three
  // because of its leading slash and finds nothing.
  if (parts.size() != 2) return std::nullopt;
  for (const auto& [shopId, shop] : shops_) {
    const auto file = shop->reportFiles.find(parts[0].toStdString());
    if (file == shop->reportFiles.end() || text(file->second, "name") != parts[1].toStdString())
      continue;
    return QByteArray::fromStdString(text(file->second, "csv"));
  }
  return std::nullopt;
}

// Builds the table of queries and mutations for one shop. The result is usable only while that
// Shop lives. Refused writes throw Refusal, and the handlers below make their checks before
// changing stored data.
graphql::Resolvers InventoryStore::resolversFor(Shop& shop) {
  graphql::Resolvers r;
  // The lambdas copy this pointer. Capturing a local by reference would leave them dangling once
  // this method returns.
  Shop* s = &shop;
  addStockResolvers(r, shop, {now_, baseUrl_});
  // Reads the clock at each call, so a deletion gets its own time and not the time the resolvers
  // were built.
  const auto stamp = [this] {
    return zelmora::DateTime::fromMillisecondsSinceEpoch(now_(), true).toIso8601String();
  };

  // ---- units
  r.query["getAllUnit"] = [s](const Json&) {
    Json out = Json::array();
    for (const Json& u : s->units) out.push_back(s->unitView(u));
    return out;
  };
  r.query["getDuplicateCode"] = [s](const Json& a) {
    // The argument is called id but carries a code. No entry is excepted, so a unit's own code is
    // reported as a duplicate too.
    return Json{{"isDuplicate", taken(s->units, "code", a["id"].get<std::string>())}};
  };
  r.mutation["createUnit"] = [s](const Json& a) {
    const Json& request = a["request"];
    if (blank(request, "name") || blank(request, "code")) throw Refusal("invalid_request");
    if (taken(s->units, "code", text(request, "code"))) throw Refusal("code_already_exists");
    // The type sets units made here apart from "default" ones, which can be neither deleted nor
    // given another code.
    s->units.push_back({{"id", s->newId("unit")},
                        {"name", request["name"]},
                        {"code", request["code"]},
                        {"type", "create_manual"}});
    return Json(true);
  };
  r.mutation["updateUnit"] = [s](const Json& a) {
    const Json& request = a["request"];
    Json* unit = findById(s->units, text(request, "id"));
    if (!unit) throw Refusal("unit_not_found");
    if (blank(request, "name") || blank(request, "code")) throw Refusal("invalid_request");
    if (taken(s->units, "code", text(request, "code"), text(request, "id")))
      throw Refusal("code_already_exists");
    // The code of a unit in use stays: the materials name their units by code.
    if (lower(text(request, "code")) != lower(text(*unit, "code")) &&
        (text(*unit, "type") == "default" || s->unitUsed(text(*unit, "code"))))
      throw Refusal("unit_in_use");
    return Json(assign(*unit, request, {"name", "code"}));
  };
  r.mutation["deleteUnit"] = [s](const Json& a) {
    Json* unit = findById(s->units, a["id"].get<std::string>());
    if (!unit) throw Refusal("unit_not_found");
    if (text(*unit, "type") == "default" || s->unitUsed(text(*unit, "code")))
      throw Refusal("unit_in_use");
    // The id is copied first because remove_if shifts entries, after which `unit` may point at a
    // different one. Units are erased outright, whereas vendors and warehouses are kept with a
    // deletedAt time.
    const std::string id = text(*unit, "id");
    s->units.erase(std::remove_if(s->units.begin(), s->units.end(),
                                  [&](const Json& u) { return text(u, "id") == id; }),
                   s->units.end());
    return Json(true);
  };

  // ---- vendors
  r.query["getAllVendors"] = [s](const Json&) { return s->vendors; };
  // Shared by create and update. It checks before it writes, so a refusal leaves the vendor as it
  // was, and it returns whether anything changed.
  const auto vendorFields = [](const Json& request, Json& vendor) {
    if (blank(request, "name") || blank(request, "phoneNumber")) throw Refusal("invalid_request");
    bool changed = assign(vendor, request, {"name", "phoneNumber", "code"});
    // A request without a location keeps the stored address, while a null location clears it.
    if (request.contains("location")) {
      const Json location = locationOf(request["location"]);
      // The comparison has to come before the assignment below, or the two would always be equal.
      changed = changed || vendor.value("location", Json()) != location;
      vendor["location"] = location;
    }
    return changed;
  };
  r.mutation["createVendor"] = [s, vendorFields](const Json& a) {
    const Json& request = a["request"];
    if (taken(s->vendors, "code", text(request, "code"))) throw Refusal("code_already_exists");
    Json vendor = {{"id", s->newId("vendor")}, {"deletedAt", nullptr}};
    // This may throw, so the vendor joins the list only afterwards and a refused create adds
    // nothing.
    vendorFields(request, vendor);
    s->vendors.push_back(std::move(vendor));
    return Json(true);
  };
  r.mutation["updateVendor"] = [s, vendorFields](const Json& a) {
    const Json& request = a["request"];
    Json* vendor = findById(s->vendors, text(request, "id"));
    if (!vendor || deleted(*vendor)) throw Refusal("vendor_not_found");
    if (taken(s->vendors, "code", text(request, "code"), text(request, "id")))
      throw Refusal("code_already_exists");
    return Json(vendorFields(request, *vendor));
  };
  r.mutation["deleteVendor"] = [s, stamp](const Json& a) {
    Json* vendor = findById(s->vendors, a["id"].get<std::string>());
    if (!vendor) throw Refusal("vendor_not_found");
    // A second delete answers false and keeps the time of the first.
    if (deleted(*vendor)) return Json(false);
    if (vendor->value("usedByRequest", false)) throw Refusal("vendor_in_use");
    (*vendor)["deletedAt"] = stamp();
    return Json(true);
  };

  // ---- warehouses
  r.query["getAllWarehouses"] = [s](const Json&) { return s->warehouses; };
  r.query["getWarehouses"] = [s](const Json& a) {
    const QString filter = folded(QString::fromStdString(text(a, "filter")));
    Json rows = Json::array();
    for (const Json& w : s->warehouses) {
      if (deleted(w)) continue;
      // An empty filter lets every live warehouse through; otherwise the name or the code has to
      // contain it.
      if (!filter.isEmpty() && !folded(QString::fromStdString(text(w, "name"))).contains(filter) &&
          !folded(QString::fromStdString(text(w, "code"))).contains(filter))
        continue;
      rows.push_back(w);
    }
    // "name:asc" as a reader orders names: without regard to case or accents.
    std::stable_sort(rows.begin(), rows.end(), [](const Json& x, const Json& y) {
      return folded(QString::fromStdString(text(x, "name"))) <
             folded(QString::fromStdString(text(y, "name")));
    });
    // Paging comes last so that pages are cut from one filtered and sorted list. The stable sort
    // keeps warehouses of equal name in their stored order, so they do not swap between pages.
    return page(rows, a);
  };
  r.query["syncWarehouse"] = [](const Json&) { return Json(true); };
  const auto warehouseFields = [](const Json& request, Json& warehouse) {
    if (blank(request, "name") || blank(request, "phoneNumber")) throw Refusal("invalid_request");
    const std::string status = text(request, "status");
    // The match is exact, so "Active" is refused here, whereas deleteWarehouse compares the stored
    // status in any case.
    if (status != "active" && status != "inactive" && status != "sync")
      throw Refusal("invalid_request");
    bool changed = assign(warehouse, request, {"name", "phoneNumber", "status", "code"});
    if (request.contains("location")) {
      Json location = locationOf(request["location"]);
      // A postal code beside the location wins over one inside it. It is read only when the
      // request has a location, and a null location leaves nowhere to put it.
      if (request.contains("postalCode") && location.is_object())
        location["postalCode"] = request["postalCode"];
      changed = changed || warehouse.value("location", Json()) != location;
      warehouse["location"] = location;
    }
    return changed;
  };
  r.mutation["createWarehouse"] = [s, warehouseFields](const Json& a) {
    const Json& request = a["request"];
    if (taken(s->warehouses, "code", text(request, "code"))) throw Refusal("code_already_exists");
    // The type is fixed here because warehouseFields does not copy one from the request.
    Json warehouse = {{"id", s->newId("warehouse")}, {"type", "dry"}, {"deletedAt", nullptr}};
    warehouseFields(request, warehouse);
    s->warehouses.push_back(std::move(warehouse));
    return Json(true);
  };
  r.mutation["updateWarehouse"] = [s, warehouseFields](const Json& a) {
    const Json& request = a["request"];
    Json* warehouse = findById(s->warehouses, text(request, "id"));
    if (!warehouse || deleted(*warehouse)) throw Refusal("warehouse_not_found");
    if (taken(s->warehouses, "code", text(request, "code"), text(request, "id")))
      throw Refusal("code_already_exists");
    return Json(warehouseFields(request, *warehouse));
  };
  r.mutation["deleteWarehouse"] = [s, stamp](const Json& a) {
    Json* warehouse = findById(s->warehouses, a["id"].get<std::string>());
    if (!warehouse) throw Refusal("warehouse_not_found");
    if (deleted(*warehouse)) return Json(false);
    // A synced warehouse has to be given another status before it can be deleted.
    if (lower(text(*warehouse, "status")) == "sync") throw Refusal("warehouse_synced");
    (*warehouse)["deletedAt"] = stamp();
    return Json(true);
  };

  // ---- materials
  r.query["getIngredients"] = [s](const Json& a) {
    const QString filter = folded(QString::fromStdString(text(a, "filter")));
    Json rows = Json::array();
    for (const Json& m : s->materials) {
      if (!filter.isEmpty() && !folded(QString::fromStdString(text(m, "name"))).contains(filter) &&
          !folded(QString::fromStdString(text(m, "sku"))).contains(filter))
        continue;
      // Matches keep their stored order, as nothing sorts them, and the view is built only for
      // materials that pass the filter.
      rows.push_back(s->materialView(m));
    }
    return page(rows, a);
  };
  r.query["getDuplicateSku"] = [s](const Json& a) {
    // As with getDuplicateCode, the id argument carries the value to test, here a SKU.
    return Json{{"isDuplicate", taken(s->materials, "sku", a["id"].get<std::string>())}};
  };
  const auto materialFields = [s](const Json& request, Json& material) {
    if (blank(request, "name")) throw Refusal("invalid_request");
    if (!s->unit(text(request, "purchaseMeasureCode"))) throw Refusal("unit_not_found");
    // Every measure is checked before any is built, so an unknown unit in the third one leaves the
    // material unchanged.
    for (const Json& measure : request["recipeMeasures"])
      if (!s->unit(text(measure, "measureUnitCode"))) throw Refusal("unit_not_found");
    checkAmount(request, "costPerUnit");
    Json measures = Json::array();
    // A measure keeps the id it was sent with, so an unchanged list can compare equal to the
    // stored one; a measure without an id gets a new one. newId runs for each measure either way,
    // because its result is an argument to value().
    for (const Json& measure : request["recipeMeasures"])
      measures.push_back({{"id", measure.value("id", Json(s->newId("measure")))},
                          {"measureUnitCode", measure["measureUnitCode"]},
                          {"ratio", measure["ratio"]}});
    // The request is const, so the rebuilt measures go into a copy that assign can read like any
    // other field.
    Json wanted = request;
    wanted["recipeMeasures"] = measures;
    return assign(material, wanted,
                  {"name", "purchaseMeasureCode", "costPerUnit", "warningStock", "sku",
                   "recipeMeasures", "active"});
  };
  r.mutation["createIngredient"] = [s, materialFields](const Json& a) {
    const Json& request = a["request"];
    if (taken(s->materials, "sku", text(request, "sku"))) throw Refusal("sku_already_exists");
    // These are starting values. An `active` in the request replaces the one here, but canDelete
    // is not among the fields copied.
    Json material = {{"id", s->newId("material")}, {"canDelete", true}, {"active", true}};
    materialFields(request, material);
    s->materials.push_back(std::move(material));
    return Json(true);
  };
  r.mutation["updateIngredient"] = [s, materialFields](const Json& a) {
    const Json& request = a["request"];
    Json* material = findById(s->materials, text(request, "id"));
    if (!material) throw Refusal("ingredient_not_found");
    if (taken(s->materials, "sku", text(request, "sku"), text(request, "id")))
      throw Refusal("sku_already_exists");
    return Json(materialFields(request, *material));
  };
  r.mutation["deleteIngredient"] = [s](const Json& a) {
    Json* material = findById(s->materials, a["id"].get<std::string>());
    if (!material) throw Refusal("ingredient_not_found");
    // Two separate bars: the material's own canDelete flag, taken as true when absent, and its
    // present use in the shop.
    if (!material->value("canDelete", true) || s->materialInUse(text(*material, "id")))
      throw Refusal("ingredient_in_use");
    const std::string id = text(*material, "id");
    s->materials.erase(std::remove_if(s->materials.begin(), s->materials.end(),
                                      [&](const Json& m) { return text(m, "id") == id; }),
                       s->materials.end());
    return Json(true);
  };
  return r;
}

// Replaces the materials and stock of every shop with `count` generated ones and keeps its other
// lists. The Shop objects stay in place, so their resolvers remain valid. A count of zero or less
// leaves both lists empty, and reset brings the seed's data back.
void InventoryStore::generateMaterials(int count) {
  for (auto& [shopId, shop] : shops_) {
    shop->materials = Json::array();
    for (int i = 1; i <= count; ++i) {
      char sku[16];
      // Pads to five digits, so 42 gives "GEN-00042" and SKUs sort as text up to 99999. Even the
      // largest int takes 14 characters and the terminator, which fits the 16 bytes.
      std::snprintf(sku, sizeof sku, "GEN-%05d", i);
      // The cost cycles every 500 materials between 100 and 50000: number 1 costs 200, number 499
      // costs 50000 and number 500 costs 100. The ratio of 1000 is grams to the kilogram.
      shop->materials.push_back(
          {{"id", "gen-material-" + std::to_string(i)},
           {"name", "Nguyên liệu " + std::to_string(i)},
           {"sku", sku},
           {"purchaseMeasureCode", "kg"},
           {"costPerUnit", 100 * (i % 500 + 1)},
           {"warningStock", 5},
           {"active", true},
           {"canDelete", true},
           {"recipeMeasures", Json::array({{{"id", "gen-measure-" + std::to_string(i)},
                                            {"measureUnitCode", "g"},
                                            {"ratio", 1000}}})}});
    }
    // Every live warehouse holds some of each: a warehouse's stock reads past one page.
    shop->stock = Json::array();
    for (const Json& warehouse : shop->warehouses) {
      if (deleted(warehouse)) continue;
      // Adds `count` rows per live warehouse, so 3 warehouses and 2000 materials make 6000. Stock
      // runs from 10 to 49 (material 1 has 11, material 40 has 10), which is above the
      // warningStock of 5 in every row.
      for (int i = 1; i <= count; ++i)
        shop->stock.push_back({{"warehouseId", warehouse["id"]},
                               {"ingredientId", "gen-material-" + std::to_string(i)},
                               {"inStock", 10 + i % 40},
                               {"defective", 0}});
    }
  }
}

}  // namespace sample_backend
