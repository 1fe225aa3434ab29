/*
 * Separates the table operations that callers see from the class that performs them over HTTP.
 * Callers hold the interface and await the returned tasks; the implementation takes its sending
 * from RestApi.
 */
#pragma once

// The shop's tables and table groups: reads with order information, counts by status,
// clearing one or all tables, and resolving a table's help request.

#include <QCoro/QCoroTask>
#include <memory>
#include <optional>
#include <vector>

#include "app/common/network/base_response.h"
#include "app/common/network/rest_api.h"
#include "app/data/models/table_info.h"

namespace zelmora {

// Filters are optional and are passed on as given, while the calls that change one table require
// its id.
class TableApi {
 public:
  // Lets an implementation be destroyed through a pointer to this interface.
  virtual ~TableApi() = default;
  virtual QCoro::Task<BaseResponse<KioskTableManagement>> getTables(
      std::optional<QString> shopId, std::optional<QString> tableGroupId,
      std::optional<QString> filter) = 0;
  virtual QCoro::Task<BaseResponse<std::vector<TableGroup>>> getTableGroups(
      std::optional<QString> shopId) = 0;
  virtual QCoro::Task<BaseResponse<KioskCountTableByStatus>> getCountTableByStatus(
      std::optional<QString> tableGroupId) = 0;
  // Acts on all tables at once, and takes no shop or group to narrow it.
  virtual QCoro::Task<BaseResponse<bool>> clearAllTable() = 0;
  virtual QCoro::Task<BaseResponse<bool>> clearTable(QString tableId) = 0;
  virtual QCoro::Task<BaseResponse<bool>> solveTable(QString tableId) = 0;
};

// Final and without fields of its own: what it needs for sending is handed to RestApi by the
// constructor.
class TableApiImpl final : public TableApi, public RestApi {
 public:
  // Explicit, so that a bare client pointer is not silently converted into an API object.
  explicit TableApiImpl(std::shared_ptr<HttpClient> client, QString baseUrl = {});

  QCoro::Task<BaseResponse<KioskTableManagement>> getTables(std::optional<QString> shopId,
                                                            std::optional<QString> tableGroupId,
                                                            std::optional<QString> filter) override;
  QCoro::Task<BaseResponse<std::vector<TableGroup>>> getTableGroups(
      std::optional<QString> shopId) override;
  QCoro::Task<BaseResponse<KioskCountTableByStatus>> getCountTableByStatus(
      std::optional<QString> tableGroupId) override;
  QCoro::Task<BaseResponse<bool>> clearAllTable() override;
  QCoro::Task<BaseResponse<bool>> clearTable(QString tableId) override;
  QCoro::Task<BaseResponse<bool>> solveTable(QString tableId) override;
};

}  // namespace zelmora
