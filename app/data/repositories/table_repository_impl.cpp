/*
 * Serves table groups and tables as streams that combine the local store with the server, and
 * passes the remaining table operations straight to TableApi. For the two lists it only describes
 * the steps (read, wrap, fetch, extract, store), and cache_first::run carries them out. The steps
 * capture copies of the pointers and arguments, so they do not refer back to the repository.
 * Clearing or solving a table does not touch the stored lists here.
 */
#include "app/data/repositories/table_repository_impl.h"

#include "app/common/utils/shop_guard.h"
#include "app/data/datasources/local/data_manager.h"
#include "app/data/datasources/remote/table_api.h"
#include "app/data/repositories/cache_first.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

using GroupsAnswer = BaseResponse<std::vector<TableGroup>>;
using TablesAnswer = BaseResponse<KioskTableManagement>;

}  // namespace

TableRepositoryImpl::TableRepositoryImpl(std::shared_ptr<TableApi> api,
                                         std::shared_ptr<DataManager> data)
    : api_(std::move(api)), data_(std::move(data)) {}

Stream<GroupsAnswer> TableRepositoryImpl::getTableGroups(QString shopId) {
  return cache_first::run<GroupsAnswer, TableGroup>([api = api_, data = data_, shopId] {
    // The result is not used: when this call returns, the steps are built with the shop id as it
    // stands.
    reportMissingShopId(shopId, u"getTableGroups"_s);
    return cache_first::Steps<GroupsAnswer, TableGroup>{
        .read = [data, shopId] { return data->getTableGroups(shopId); },
        .wrap =
            [](std::vector<TableGroup> stored) {
              // Stored groups are wrapped as a successful answer, so the stream carries one type
              // whether the data came from the store or the server.
              return GroupsAnswer{.data = std::move(stored), .isSuccess = true};
            },
        .fetch = [api, shopId] { return api->getTableGroups(shopId); },
        .listOf =
            [](const GroupsAnswer& answer) {
              // An answer without data counts as an empty list instead of throwing.
              return answer.data.value_or(std::vector<TableGroup>{});
            },
        .store =
            [data, shopId](std::vector<TableGroup> groups) {
              return data->saveTableGroups(std::move(groups), shopId);
            }};
  });
}

// The order information is always asked for: the table screens show it, and the flag only
// ever travelled as true.
Stream<TablesAnswer> TableRepositoryImpl::getTables(std::optional<QString> filter,
                                                    bool /*includeOrderInfo*/, QString shopId,
                                                    std::optional<QString> tableGroupId) {
  return cache_first::run<TablesAnswer, TableInfo>(
      [api = api_, data = data_, filter, shopId, tableGroupId] {
        reportMissingShopId(shopId, u"getTables"_s);
        // Only one group's whole list is kept; a filtered or all-groups list is never stored.
        const bool cached = tableGroupId && (!filter || filter->isEmpty());
        // The read and store steps are left unset at first; a filtered or all-groups request goes
        // on with fetch alone as its source.
        cache_first::Steps<TablesAnswer, TableInfo> steps{
            .wrap =
                [](std::vector<TableInfo> stored) {
                  // Only the table list is filled from the store; the other fields of this object
                  // keep their defaults until the server's answer arrives.
                  KioskTableManagement tables;
                  tables.tables = std::move(stored);
                  return TablesAnswer{.data = std::move(tables), .isSuccess = true};
                },
            .fetch = [api, shopId, tableGroupId,
                      filter] { return api->getTables(shopId, tableGroupId, filter); },
            .listOf =
                [](const TablesAnswer& answer) {
                  // Both levels are optional, so missing data and missing tables each give an
                  // empty list.
                  return answer.data && answer.data->tables ? *answer.data->tables
                                                            : std::vector<TableInfo>{};
                }};
        // Read and store are set together and use the same group and shop keys. Group "A" with no
        // filter or an empty one gets both; group "A" with filter "12", or no group at all, gets
        // neither.
        if (cached) {
          const QString groupId = *tableGroupId;
          steps.read = [data, groupId, shopId] { return data->getTables(groupId, shopId); };
          steps.store = [data, groupId, shopId](std::vector<TableInfo> tables) {
            return data->saveTables(std::move(tables), groupId, shopId);
          };
        }
        return steps;
      });
}

QCoro::Task<BaseResponse<KioskCountTableByStatus>> TableRepositoryImpl::getCountTableByStatus(
    std::optional<QString> tableGroupId) {
  auto api = api_;
  co_return co_await api->getCountTableByStatus(std::move(tableGroupId));
}

QCoro::Task<BaseResponse<bool>> TableRepositoryImpl::clearAllTable() {
  auto api = api_;
  co_return co_await api->clearAllTable();
}

QCoro::Task<BaseResponse<bool>> TableRepositoryImpl::solveTable(QString tableId) {
  auto api = api_;
  co_return co_await api->solveTable(std::move(tableId));
}

QCoro::Task<BaseResponse<bool>> TableRepositoryImpl::clearTable(QString tableId) {
  auto api = api_;
  co_return co_await api->clearTable(std::move(tableId));
}

}  // namespace zelmora
