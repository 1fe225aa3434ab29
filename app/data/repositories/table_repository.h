#pragma once

// The shop's tables and table groups. Both lists are read cache first (the stored copy, then
// the server's); the table list uses the store only for one table group without a filter text.
// The other operations are single calls whose failures reach the caller.

#include <QCoro/QCoroTask>
#include <QtCore/QString>

#include <optional>
#include <vector>

#include "app/common/bloc/stream.h"
#include "app/common/network/base_response.h"
#include "app/data/models/table_info.h"

namespace zelmora {

class TableRepository {
 public:
  virtual ~TableRepository() = default;

  virtual Stream<BaseResponse<std::vector<TableGroup>>> getTableGroups(QString shopId) = 0;
  // The server is always asked with the order information included, whatever
  // `includeOrderInfo` says.
  virtual Stream<BaseResponse<KioskTableManagement>> getTables(
      std::optional<QString> filter, bool includeOrderInfo, QString shopId,
      std::optional<QString> tableGroupId) = 0;
  virtual QCoro::Task<BaseResponse<KioskCountTableByStatus>> getCountTableByStatus(
      std::optional<QString> tableGroupId) = 0;
  virtual QCoro::Task<BaseResponse<bool>> clearAllTable() = 0;
  virtual QCoro::Task<BaseResponse<bool>> solveTable(QString tableId) = 0;
  virtual QCoro::Task<BaseResponse<bool>> clearTable(QString tableId) = 0;
};

}  // namespace zelmora
