#pragma once

// The warehouse list, page by page, and the warehouse writes and synchronisation. The page
// read raises InventoryReadError (or the answer's decode error) when it fails; each write answers
// the server's Boolean (false for a failure too) and never throws.

#include <QCoro/QCoroTask>
#include <QtCore/QString>
#include <memory>
#include <optional>

#include "app/data/models/inventory/warehouse_model.h"

namespace zelmora {

class GqlClient;

class WarehouseRepository {
 public:
  virtual ~WarehouseRepository() = default;
  // Sorted "name:asc"; `filter` sent unchanged, left out when none.
  virtual QCoro::Task<WarehouseListResult> getWarehouses(std::optional<QString> filter, int limit,
                                                         int start) = 0;
  virtual QCoro::Task<bool> createWarehouse(WarehouseModel warehouse) = 0;
  virtual QCoro::Task<bool> updateWarehouse(WarehouseModel warehouse) = 0;
  virtual QCoro::Task<bool> deleteWarehouse(QString id) = 0;
  virtual QCoro::Task<bool> syncWarehouses() = 0;
};

class WarehouseRepositoryImpl final : public WarehouseRepository {
 public:
  explicit WarehouseRepositoryImpl(std::shared_ptr<GqlClient> client)
      : client_(std::move(client)) {}

  QCoro::Task<WarehouseListResult> getWarehouses(std::optional<QString> filter, int limit,
                                                 int start) override;
  QCoro::Task<bool> createWarehouse(WarehouseModel warehouse) override;
  QCoro::Task<bool> updateWarehouse(WarehouseModel warehouse) override;
  QCoro::Task<bool> deleteWarehouse(QString id) override;
  QCoro::Task<bool> syncWarehouses() override;

  const std::shared_ptr<GqlClient>& client() const { return client_; }

 private:
  std::shared_ptr<GqlClient> client_;
};

}  // namespace zelmora
