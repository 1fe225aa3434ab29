/*
 * Declares two abstract repositories and one final implementation of each, both built around a
 * shared GqlClient. Callers await the returned task to get the value or the raised error. Strings
 * and item lists are taken by value, so a coroutine keeps its own copies while it is suspended and
 * the caller's may go away meanwhile.
 */
#pragma once

// Stock takes: the paged list with delete and balance, and one take with its warehouse's
// counted quantities and the writes. The list's, the take's and the
// quantities' reads raise; every write answers the server's Boolean, false for any failure, and
// never throws.

#include <QCoro/QCoroTask>
#include <QtCore/QString>
#include <memory>
#include <optional>
#include <vector>

#include "app/data/models/inventory/audit_models.h"
#include "app/data/repositories/inventory/inventory_read_error.h"

namespace zelmora {

// A forward declaration is enough, since a shared_ptr can be held and copied without the full
// type.
class GqlClient;

class AuditRepository {
 public:
  virtual ~AuditRepository() = default;
  // Start comes before limit, the reverse of IngredientRepository::getIngredients, and both are
  // int, so a swap still compiles: getAudits(40, 20, ...) means start 40 and limit 20.
  virtual QCoro::Task<AuditListResult> getAudits(int start, int limit, QString sort,
                                                 std::optional<QString> filter,
                                                 std::optional<StatusAuditEnum> status,
                                                 std::optional<QString> warehouseId) = 0;
  virtual QCoro::Task<bool> deleteAudit(QString id) = 0;
  virtual QCoro::Task<bool> balanceAudit(QString id) = 0;
};

class AuditRepositoryImpl final : public AuditRepository {
 public:
  explicit AuditRepositoryImpl(std::shared_ptr<GqlClient> client) : client_(std::move(client)) {}
  QCoro::Task<AuditListResult> getAudits(int start, int limit, QString sort,
                                         std::optional<QString> filter,
                                         std::optional<StatusAuditEnum> status,
                                         std::optional<QString> warehouseId) override;
  QCoro::Task<bool> deleteAudit(QString id) override;
  QCoro::Task<bool> balanceAudit(QString id) override;
  // Returns the stored pointer by reference, valid as long as the repository; copy it to keep the
  // client alive for longer.
  const std::shared_ptr<GqlClient>& client() const { return client_; }

 private:
  std::shared_ptr<GqlClient> client_;
};

class AuditDetailRepository {
 public:
  virtual ~AuditDetailRepository() = default;
  // None without data.
  virtual QCoro::Task<std::optional<InventoryAuditModel>> getInventoryAudit(QString id) = 0;
  // Every material of the warehouse, read in pages of 100 to the end; raises on a failure.
  virtual QCoro::Task<std::vector<IngredientQuantityModel>> getIngredientQuantityByWarehouseId(
      QString warehouseId) = 0;
  // The Boolean carries no id, so the new take's id has to come from a later read.
  virtual QCoro::Task<bool> createAudit(std::vector<InventoryAuditItemModel> items, QString name,
                                        StatusAuditEnum status, QString warehouseId) = 0;
  // The id leads here, ahead of the arguments shared with createAudit. Id, name and warehouseId
  // are all QString, so the compiler does not notice if two of them trade places.
  virtual QCoro::Task<bool> updateAudit(QString id, std::vector<InventoryAuditItemModel> items,
                                        QString name, StatusAuditEnum status,
                                        QString warehouseId) = 0;
  // Takes the id alone: edited items, name or status travel through updateAudit, not through this
  // call.
  virtual QCoro::Task<bool> updateBalanceAudit(QString id) = 0;
};

class AuditDetailRepositoryImpl final : public AuditDetailRepository {
 public:
  explicit AuditDetailRepositoryImpl(std::shared_ptr<GqlClient> client)
      : client_(std::move(client)) {}
  QCoro::Task<std::optional<InventoryAuditModel>> getInventoryAudit(QString id) override;
  QCoro::Task<std::vector<IngredientQuantityModel>> getIngredientQuantityByWarehouseId(
      QString warehouseId) override;
  QCoro::Task<bool> createAudit(std::vector<InventoryAuditItemModel> items, QString name,
                                StatusAuditEnum status, QString warehouseId) override;
  QCoro::Task<bool> updateAudit(QString id, std::vector<InventoryAuditItemModel> items,
                                QString name, StatusAuditEnum status, QString warehouseId) override;
  QCoro::Task<bool> updateBalanceAudit(QString id) override;
  const std::shared_ptr<GqlClient>& client() const { return client_; }

 private:
  std::shared_ptr<GqlClient> client_;
};

}  // namespace zelmora
