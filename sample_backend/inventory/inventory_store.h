#pragma once

// The sample shop's inventory: each shop's master data (units, vendors, warehouses, materials,
// amounts in cents of its currency) and the resolvers of the inventory schema over it, with a
// server's rules (unique codes and SKUs, blank names refused, units and materials in use kept,
// deleted vendors and warehouses kept with their deletion time). A write that took effect
// answers true, one that changed nothing false. The stock fields answer "not_available".

#include <QtCore/QString>
#include <functional>
#include <map>
#include <memory>

#include "sample_backend/graphql/graphql_executor.h"

namespace sample_backend {

class InventoryStore {
 public:
  // `seed`: inventory.json ({"shops": {"<shopId>": {"units", "vendors", "warehouses",
  // "materials"}}}); `schemaText`: inventory_schema.graphql. Every list the store would answer
  // is checked at once through the client's declarations; throws std::runtime_error naming
  // the first fault.
  InventoryStore(const graphql::Json& seed, const std::string& schemaText,
                 std::function<qint64()> now);
  ~InventoryStore();

  // One request of the shop's signed-in user.
  graphql::Execution handle(const QString& shopId, const graphql::Json& body);

  // Replaces the shop's inventory with `count` generated materials (for benchmarks).
  void generateMaterials(int count);

 private:
  struct Shop;
  graphql::Resolvers resolversFor(Shop& shop);

  graphql::Schema schema_;
  std::map<QString, std::unique_ptr<Shop>> shops_;
  std::function<qint64()> now_;
};

}  // namespace sample_backend
