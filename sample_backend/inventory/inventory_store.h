#pragma once

// The sample shop's inventory: each shop's master data (units, vendors, warehouses, materials,
// amounts in cents of its currency), its stock, requests, movements, lost goods and stock takes,
// and the resolvers of the inventory schema over them, with a server's rules (unique codes and
// SKUs, blank names refused, units and materials in use kept, deleted vendors and warehouses
// kept with their deletion time, stock never below zero). A write that took effect answers true,
// one that changed nothing false.

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "sample_backend/graphql/graphql_executor.h"

namespace sample_backend {

namespace inventory {
struct InventoryShop;
}

class InventoryStore {
 public:
  // Who calls: the reporter of a lost report is the signed-in user.
  struct Caller {
    QString userName;
  };

  // `seed`: inventory.json ({"shops": {"<shopId>": {"units", "vendors", "warehouses",
  // "materials", "stock", "requests", "movements", "lostReports", "audits"}}}), records dated by
  // "ageMinutes" before `now`; `schemaText`: inventory_schema.graphql; `baseUrl`: the shop's
  // address for report files. Every list the store would answer is checked at once through the
  // client's declarations; throws std::runtime_error naming the first fault.
  InventoryStore(const graphql::Json& seed, const std::string& schemaText,
                 std::function<qint64()> now, std::function<QString()> baseUrl = {});
  ~InventoryStore();

  // A folder where a passed check leaves a mark, so that a later start of this same program
  // over the same seed and schema skips it (the program's own cache; none by default). Needs
  // the application object: the mark names the program's build.
  static void rememberChecksIn(const QString& folder);

  // One request of the shop's signed-in user.
  graphql::Execution handle(const QString& shopId, const graphql::Json& body,
                            const Caller& caller = {});

  // A report file made by GetReport: "<token>/<code>.csv" after "/inventory/reports/".
  std::optional<QByteArray> reportFile(const QString& path) const;

  // Replaces the shop's inventory with `count` generated materials, each with stock in every
  // warehouse (for benchmarks).
  void generateMaterials(int count);

  // Restores the shop's inventory (every shop's when empty) to its seed, dated from now; false
  // for an unknown shop.
  bool reset(const QString& shopId);

 private:
  using Shop = inventory::InventoryShop;
  graphql::Resolvers resolversFor(Shop& shop);
  void check();

  graphql::Schema schema_;
  graphql::Json seed_;
  std::map<QString, std::unique_ptr<Shop>> shops_;
  // Made once per shop: they hold the shop.
  std::map<QString, graphql::Resolvers> resolvers_;
  std::function<qint64()> now_;
  std::function<QString()> baseUrl_;
};

}  // namespace sample_backend
