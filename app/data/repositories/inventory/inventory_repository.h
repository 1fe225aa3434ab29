#pragma once

// The inventory master data every inventory screen reads in full: all warehouses, units and
// vendors. A failed read is logged and raises InventoryReadError (or the answer's decode error).

#include <QCoro/QCoroTask>
#include <memory>
#include <vector>

#include "app/data/models/inventory/unit_model.h"
#include "app/data/models/inventory/vendor_model.h"
#include "app/data/models/inventory/warehouse_model.h"

namespace zelmora {

class GqlClient;

class InventoryRepository {
 public:
  virtual ~InventoryRepository() = default;
  virtual QCoro::Task<std::vector<WarehouseModel>> getAllWarehouses() = 0;
  virtual QCoro::Task<std::vector<UnitModel>> getAllUnits() = 0;
  virtual QCoro::Task<std::vector<VendorModel>> getAllVendors() = 0;
};

class InventoryRepositoryImpl final : public InventoryRepository {
 public:
  explicit InventoryRepositoryImpl(std::shared_ptr<GqlClient> client)
      : client_(std::move(client)) {}

  QCoro::Task<std::vector<WarehouseModel>> getAllWarehouses() override;
  QCoro::Task<std::vector<UnitModel>> getAllUnits() override;
  QCoro::Task<std::vector<VendorModel>> getAllVendors() override;

  const std::shared_ptr<GqlClient>& client() const { return client_; }

 private:
  std::shared_ptr<GqlClient> client_;
};

}  // namespace zelmora
