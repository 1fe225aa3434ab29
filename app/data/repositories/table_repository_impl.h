/*
 * Declares the table repository over two shared sources, the remote API and the local data store.
 * Both types are only forward-declared, so includers of this header do not pull in their
 * definitions.
 */
#pragma once

#include <memory>

#include "app/data/repositories/table_repository.h"

namespace zelmora {

class DataManager;
class TableApi;

class TableRepositoryImpl final : public TableRepository {
 public:
  TableRepositoryImpl(std::shared_ptr<TableApi> api, std::shared_ptr<DataManager> data);

  Stream<BaseResponse<std::vector<TableGroup>>> getTableGroups(QString shopId) override;
  Stream<BaseResponse<KioskTableManagement>> getTables(
      std::optional<QString> filter, bool includeOrderInfo, QString shopId,
      std::optional<QString> tableGroupId) override;
  QCoro::Task<BaseResponse<KioskCountTableByStatus>> getCountTableByStatus(
      std::optional<QString> tableGroupId) override;
  QCoro::Task<BaseResponse<bool>> clearAllTable() override;
  QCoro::Task<BaseResponse<bool>> solveTable(QString tableId) override;
  QCoro::Task<BaseResponse<bool>> clearTable(QString tableId) override;

 private:
  std::shared_ptr<TableApi> api_;
  // Used by the two list streams alone; the other operations go through api_ only.
  std::shared_ptr<DataManager> data_;
};

}  // namespace zelmora
