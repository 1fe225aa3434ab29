/*
 * Keeps a shop's table groups and their tables in one TableState and refreshes the tables on a
 * timer. For each list its stream yields, getTableGroups starts getAllTables with the list's ids
 * and then stores the groups. getAllTables runs one loadGroup per id, and each load puts its
 * tables into the shared map. The timer passes no arguments, so it relies on the groups in the
 * state and the shop id left by the last getTableGroups. A failed load empties the map for every
 * group, while the groups themselves stay.
 */
#include "app/presentation/common/table/table_cubit.h"

#include <exception>

#include "app/common/utils/error_text.h"
#include "app/common/utils/logger.h"
#include "app/data/repositories/table_repository.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

TableInteractorImpl::TableInteractorImpl(std::shared_ptr<TableRepository> repository)
    : repository_(std::move(repository)) {}

Stream<BaseResponse<std::vector<TableGroup>>> TableInteractorImpl::getTableGroups(QString shopId) {
  return repository_->getTableGroups(shopId);
}

Stream<BaseResponse<KioskTableManagement>> TableInteractorImpl::getTables(
    QString shopId, QString tableGroupId, std::optional<QString> filter) {
  // An empty id is a search across every group: sent without a group, and never stored.
  return repository_->getTables(
      filter, true, shopId,
      tableGroupId.isEmpty() ? std::nullopt : std::optional<QString>(tableGroupId));
}

QCoro::Task<BaseResponse<KioskCountTableByStatus>> TableInteractorImpl::getCountTableByStatus(
    std::optional<QString> tableGroupId) {
  co_return co_await repository_->getCountTableByStatus(tableGroupId);
}

QCoro::Task<BaseResponse<bool>> TableInteractorImpl::clearAllTable() {
  co_return co_await repository_->clearAllTable();
}

bool TableState::operator==(const TableState& other) const {
  return sameItems(tableGroups, other.tableGroups) && status == other.status &&
         tableGroup == other.tableGroup && sameItems(tableGroupMap, other.tableGroupMap);
}

TableState TableState::copyDeepGroup(std::optional<TableGroup> group) const {
  TableState next = *this;
  next.tableGroup = std::move(group);
  return next;
}

namespace {

// Groups without an id are skipped, because getTables takes an empty id as a search across every
// group. Ids "a", none and "b" give "a" and "b".
std::vector<QString> groupIds(const std::vector<TableGroup>& groups) {
  std::vector<QString> ids;
  for (const auto& group : groups) {
    const QString id = group.id.value_or(QString());
    if (!id.isEmpty()) ids.push_back(id);
  }
  return ids;
}

}  // namespace

TableCubit::TableCubit(std::shared_ptr<TableInteractor> interactor, TableCubitOptions options)
    : Cubit(TableState{}), interactor_(std::move(interactor)) {
  // The callback uses this, so the schedule must not outlive the cubit; its destructor cancels the
  // pending timer. A cubit built at 13:20 refreshes at 14:00, then 16:00.
  schedule_ = std::make_unique<EveryNthHourSchedule>(
      2, [this] { getAllTables(); }, std::move(options.timers), std::move(options.now));
}

QCoro::Task<> TableCubit::getTableGroups(QString shopId) {
  auto self = keepAlive();
  // Set before the first wait, so a timer refresh during the load already uses this shop.
  lastShopId_ = shopId;
  {
    auto next = state();
    next.status = TableGroupStatus::loading;
    emitState(next);
  }
  std::exception_ptr failure;
  try {
    auto stream = interactor_->getTableGroups(shopId);
    for (auto it = co_await stream.begin(); it != stream.end(); co_await ++it) {
      const std::vector<TableGroup> groups = (*it).data.value_or(std::vector<TableGroup>{});
      // The ids are passed along because the state does not hold the new groups yet. The load is
      // not awaited, so the groups can appear before their tables.
      if (!groups.empty()) getAllTables(shopId, groupIds(groups));
      auto next = state();
      next.tableGroups = makeSharedList(groups);
      next.status = TableGroupStatus::success;
      // Each list that isn't empty moves the choice to its first group, replacing one made through
      // selectedTableGroup; an empty list leaves the choice alone.
      if (!groups.empty()) next.tableGroup = groups.front();
      emitState(next);
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    auto next = state();
    next.status = TableGroupStatus::failure;
    emitState(next);
    logger().e(u"GetTableGroups: "_s + errorText(failure), errorText(failure));
  }
}

// Takes no keepAlive of its own: getAllTables holds the cubit and awaits each load. The ids are
// taken by value, so they stay valid across the waits.
QCoro::Task<> TableCubit::loadGroup(QString shopId, QString groupId,
                                    std::shared_ptr<std::exception_ptr> error) {
  try {
    auto stream = interactor_->getTables(shopId, groupId);
    for (auto it = co_await stream.begin(); it != stream.end(); co_await ++it) {
      std::vector<TableInfo> tables;
      const auto& response = *it;
      if (response.data && response.data->tables) tables = *response.data->tables;
      for (auto& table : tables)
        if (table.tableGroupId.value_or(QString()).isEmpty())
          table = table.copyWith(std::nullopt, groupId);
      // Copied from the current state after the wait and emitted with no wait in between, so loads
      // running side by side keep each other's entries.
      auto map = *state().tableGroupMap;
      auto entry =
          std::find_if(map.begin(), map.end(), [&](const auto& e) { return e.first == groupId; });
      if (entry != map.end())
        entry->second = std::move(tables);
      else
        map.emplace_back(groupId, std::move(tables));
      auto next = state();
      next.tableGroupMap = makeSharedList(std::move(map));
      emitState(next);
    }
  } catch (...) {
    // Only the first failure of the round is kept, and nothing is thrown, so getAllTables gets to
    // await the remaining loads.
    if (!*error) *error = std::current_exception();
  }
}

QCoro::Task<> TableCubit::getAllTables(std::optional<QString> shopId,
                                       std::vector<QString> tableGroupIds) {
  auto self = keepAlive();
  if (tableGroupIds.empty()) tableGroupIds = groupIds(*state().tableGroups);
  const QString shop = shopId.value_or(lastShopId_);
  if (tableGroupIds.empty()) co_return;
  auto error = std::make_shared<std::exception_ptr>();
  std::vector<QCoro::Task<>> loads;
  loads.reserve(tableGroupIds.size());
  // Each load starts here, so the groups are fetched side by side and the loop below only waits
  // for them to finish.
  for (const auto& id : tableGroupIds) loads.push_back(loadGroup(shop, id, error));
  for (auto& load : loads) co_await load;
  if (*error) {
    auto next = state();
    next.tableGroupMap = makeSharedList<std::pair<QString, std::vector<TableInfo>>>();
    emitState(next);
    logger().e(u"GetAllTables: "_s + errorText(*error), errorText(*error));
  }
}

void TableCubit::selectedTableGroup(std::optional<TableGroup> group) {
  emitState(state().copyDeepGroup(std::move(group)));
}

void TableCubit::clearTables() {
  emitState(TableState{});
}

// Joins every group's tables whichever group is selected, in map order: if B's tables arrived
// before A's, B's come first.
std::vector<TableInfo> TableCubit::tables() const {
  std::vector<TableInfo> all;
  for (const auto& [id, list] : *state().tableGroupMap)
    all.insert(all.end(), list.begin(), list.end());
  return all;
}

// Only nullopt counts as none; an empty string replaces the chosen id.
void SelectTableCubit::selectTable(std::optional<QString> id) {
  auto next = state();
  if (id) next.selectedId = std::move(id);
  emitState(next);
}

}  // namespace zelmora
