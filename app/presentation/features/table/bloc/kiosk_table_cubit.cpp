/*
 * Holds the state of the table list and runs the loads that fill it. A table load first starts a
 * separate count load, then shows what the group map already holds, then replaces it with each
 * answer from the interactor. An unfiltered answer for one group goes back into that map, so a
 * later load has something to show. Table loads and count loads each have a generation number,
 * raised at the start and compared after waiting, which tells a superseded load to drop its
 * result. State changes go out as whole new states through `emitState`, never as edits of a
 * published list.
 */
#include "app/presentation/features/table/bloc/kiosk_table_cubit.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "app/common/network/http_error.h"
#include "app/common/utils/logger.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/mixins/error_handler_mixin.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

// Takes an `exception_ptr`, so a coroutine can keep the failure and log it after its catch block
// has ended.
void logFailure(const QString& where, const std::exception_ptr& failure) {
  const QString text = ErrorHandlerMixin::failureText(failure);
  logger().e(where + u": "_s + text, text, ErrorHandlerMixin::failureStack(failure));
}

// No group and a group without an id both become an empty string. Callers rely on that: the seed
// then has no tables, the cache lookup takes every group, and the cache save is skipped.
QString groupIdOf(const std::optional<TableGroup>& group) {
  return group ? group->id.value_or(QString()) : QString();
}

}  // namespace

QString toName(TableTabEnum tab) {
  const auto& table = t().table();
  switch (tab) {
    case TableTabEnum::freeTables:
      return table.tableTabFree();
    case TableTabEnum::occupiedTables:
      return table.tableTabOccupied();
    case TableTabEnum::doneTables:
      return table.tableTabDone();
  }
  return {};
}

// A field added to the state must be added here too, or two states that differ only in it compare
// equal.
bool KioskTableState::operator==(const KioskTableState& other) const {
  return sameItems(tables, other.tables) && status == other.status &&
         tableGroup == other.tableGroup && freeTables == other.freeTables &&
         occupiedTables == other.occupiedTables && bookedTables == other.bookedTables &&
         doneTables == other.doneTables && filter == other.filter &&
         sameItems(tableGroupMap, other.tableGroupMap);
}

// Presence decides, not value: `.freeTables = 0` writes a zero, while leaving the field out keeps
// the old number. That is how a failed count load can reset the counts.
KioskTableState KioskTableState::copyWith(Changes changes) const {
  KioskTableState next = *this;
  if (changes.tables) next.tables = std::move(*changes.tables);
  if (changes.status) next.status = *changes.status;
  if (changes.tableGroup) next.tableGroup = std::move(changes.tableGroup);
  if (changes.freeTables) next.freeTables = *changes.freeTables;
  if (changes.occupiedTables) next.occupiedTables = *changes.occupiedTables;
  if (changes.bookedTables) next.bookedTables = *changes.bookedTables;
  if (changes.doneTables) next.doneTables = *changes.doneTables;
  if (changes.tableGroupMap) next.tableGroupMap = std::move(*changes.tableGroupMap);
  return next;
}

// There is no tab for `bookedTables`, so that number can be read only from the field itself.
std::int64_t KioskTableState::count(TableTabEnum tab) const {
  switch (tab) {
    case TableTabEnum::freeTables:
      return freeTables;
    case TableTabEnum::occupiedTables:
      return occupiedTables;
    case TableTabEnum::doneTables:
      return doneTables;
  }
  return 0;
}

KioskTableSeed kioskTableSeed(const TableState& tables) {
  KioskTableSeed seed;
  // A null map is swapped for the one a fresh `TableState` carries, because the loop below
  // dereferences it.
  seed.tableGroupMap = tables.tableGroupMap ? tables.tableGroupMap : TableState{}.tableGroupMap;
  if (tables.tableGroup)
    seed.tableGroup = tables.tableGroup;
  else if (tables.tableGroups && !tables.tableGroups->empty())
    seed.tableGroup = tables.tableGroups->front();
  const QString id = groupIdOf(seed.tableGroup);
  if (id.isEmpty()) return seed;
  for (const auto& [groupId, list] : *seed.tableGroupMap)
    if (groupId == id) {
      seed.tables = list;
      break;
    }
  return seed;
}

KioskTableCubit::KioskTableCubit(std::shared_ptr<TableInteractor> interactor,
                                 CurrentShop currentShop)
    : Cubit(KioskTableState{}),
      interactor_(std::move(interactor)),
      currentShop_(std::move(currentShop)) {}

void KioskTableCubit::init(std::optional<TableGroup> tableGroup, std::vector<TableInfo> tables,
                           TableGroupMap tableGroupMap) {
  // Edits a full copy rather than using `copyWith`, so that passing no group really clears the old
  // one. Status, filter and counts stay as they were.
  KioskTableState next = state();
  next.tableGroup = std::move(tableGroup);
  next.tables = makeSharedList(std::move(tables));
  // A null map is ignored and the present one kept, since the cache methods dereference the map
  // without a check.
  if (tableGroupMap) next.tableGroupMap = std::move(tableGroupMap);
  emitState(std::move(next));
}

QCoro::Task<> KioskTableCubit::getTables(std::optional<QString> filter, QString shopId,
                                         std::optional<TableGroup> tableGroup) {
  auto self = keepAlive();
  // Raising the number here makes every earlier table load stale at its next check.
  const std::uint64_t generation = ++tablesGeneration_;
  const QString groupId = groupIdOf(tableGroup);
  // Not awaited, so the counts and the tables load side by side. The count load has its own
  // generation and its own error handling.
  getCountTableByStatus(tableGroup ? tableGroup->id : std::nullopt);
  _getTablesFromCached(filter, tableGroup);
  // Comes after the cached list, which was emitted with the previous status. Only the status
  // changes here, so the cached tables stay in the state.
  emitState(state().copyWith({.status = KioskTableStatus::loading}));

  std::exception_ptr failure;
  try {
    auto stream = interactor_->getTables(shopId, groupId, filter);
    // The stream may yield several answers; each one replaces the list shown before it.
    for (auto it = co_await stream.begin(); it != stream.end(); co_await ++it) {
      // A newer load owns the screen now; stop listening to this one.
      if (generation != tablesGeneration_ || isClosed()) co_return;
      const auto& response = *it;
      std::vector<TableInfo> tables;
      // An answer without data or without a list leaves `tables` empty and still counts as
      // success.
      if (response.data && response.data->tables) tables = *response.data->tables;

      // Set field by field because `copyWith` cannot clear the group and does not take the filter;
      // a search across all groups needs the group to become none.
      KioskTableState next = state();
      next.tables = makeSharedList(tables);
      next.status = KioskTableStatus::success;
      next.tableGroup = tableGroup;
      next.filter = filter;
      emitState(std::move(next));

      // `freeTables` marks whether the answer carries counts at all. If it is 3 and the others are
      // absent, the others become 0; if it is absent, all four keep their values.
      if (response.data && response.data->freeTables) {
        const auto& counts = *response.data;
        emitState(state().copyWith({.freeTables = counts.freeTables.value_or(0),
                                    .occupiedTables = counts.occupiedTables.value_or(0),
                                    .bookedTables = counts.bookedTables.value_or(0),
                                    .doneTables = counts.doneTables.value_or(0)}));
      }
      _saveTablesToCached(filter.value_or(QString()), tableGroup, std::move(tables));
    }
  } catch (...) {
    failure = std::current_exception();
  }
  // A failure is logged even when the load is stale, but only the newest load may set the failure
  // status. The list in the state is left alone.
  if (!failure) co_return;
  logFailure(u"getTables"_s, failure);
  if (generation == tablesGeneration_)
    emitState(state().copyWith({.status = KioskTableStatus::failure}));
}

QCoro::Task<> KioskTableCubit::getCountTableByStatus(std::optional<QString> tableGroupId) {
  auto self = keepAlive();
  const std::uint64_t generation = ++countGeneration_;
  std::exception_ptr failure;
  BaseResponse<KioskCountTableByStatus> response;
  try {
    response = co_await interactor_->getCountTableByStatus(std::move(tableGroupId));
  } catch (...) {
    failure = std::current_exception();
  }
  // A stale answer must not touch the counts, and a stale failure must not zero them; it is only
  // logged.
  if (generation != countGeneration_) {
    if (failure) logFailure(u"getCountTableByStatus"_s, failure);
    co_return;
  }
  if (failure) {
    emitState(state().copyWith(
        {.freeTables = 0, .occupiedTables = 0, .bookedTables = 0, .doneTables = 0}));
    logFailure(u"getCountTableByStatus"_s, failure);
    co_return;
  }
  const KioskCountTableByStatus counts = response.data.value_or(KioskCountTableByStatus{});
  emitState(state().copyWith({.freeTables = counts.freeTables,
                              .occupiedTables = counts.occupiedTables,
                              .bookedTables = counts.bookedTables,
                              .doneTables = counts.doneTables}));
}

QCoro::Task<> KioskTableCubit::clearAllTable(Completion callback) {
  auto self = keepAlive();
  std::exception_ptr failure;
  BaseResponse<bool> response;
  try {
    response = co_await interactor_->clearAllTable();
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    logFailure(u"clearAllTable"_s, failure);
    if (callback) callback(ErrorHandlerMixin::failureText(failure));
    co_return;
  }
  // `data` is optional, so this catches both an explicit false and a missing value.
  if (response.data != true) {
    if (callback) callback(u"error"_s);
    co_return;
  }
  std::optional<Shop> shop = currentShop_ ? currentShop_() : std::nullopt;
  const QString shopId = shop ? shop->shopId.value_or(QString()) : QString();
  // The reload is started but not awaited, so the callback reports success without waiting for the
  // new list. Without a shop it runs with an empty shop id.
  getTables(state().filter, shopId, state().tableGroup);
  if (callback) callback(std::nullopt);
}

void KioskTableCubit::helpTable(const QString& tableId) {
  if (tableId.isEmpty()) {
    logger().e(u"helpTable: tableId cannot be empty"_s);
    return;
  }
  // Works on a copy, because the current list may be shared with states already handed out. Only
  // the shown list changes; the group map keeps its entry.
  std::vector<TableInfo> tables = *state().tables;
  for (auto& table : tables)
    if (table.id == tableId) table = table.copyWith(true);
  emitState(state().copyWith({.tables = makeSharedList(std::move(tables))}));
}

void KioskTableCubit::_getTablesFromCached(const std::optional<QString>& filter,
                                           const std::optional<TableGroup>& tableGroup) {
  // Exceptions end here, so trouble with the cached lists cannot stop the server load that
  // follows.
  try {
    const QString key = groupIdOf(tableGroup);
    std::vector<TableInfo> candidates;
    for (const auto& [groupId, list] : *state().tableGroupMap)
      if (key.isEmpty() || groupId == key)
        candidates.insert(candidates.end(), list.begin(), list.end());
    std::vector<TableInfo> matching;
    if (!filter) {
      matching = std::move(candidates);
    } else {
      // Matching ignores case: "a1" finds "A12". Tables without a name never match. An empty but
      // present filter also comes this way and keeps every named table.
      const QString needle = filter->toLower();
      for (auto& table : candidates)
        if (table.name && table.name->toLower().contains(needle)) matching.push_back(table);
    }
    // With no match nothing is emitted, so the previous list stays until the server answers.
    if (!matching.empty())
      emitState(state().copyWith({.tables = makeSharedList(std::move(matching))}));
  } catch (...) {
    logFailure(u"getTablesFromCached"_s, std::current_exception());
  }
}

void KioskTableCubit::_saveTablesToCached(const QString& filter,
                                          const std::optional<TableGroup>& tableGroup,
                                          std::vector<TableInfo> tables) {
  const QString key = groupIdOf(tableGroup);
  // Only the full list of a single group is stored. A filtered list saved under the group's id
  // would later be shown as if it were the whole group.
  if (key.isEmpty() || !filter.isEmpty()) return;
  auto map = *state().tableGroupMap;
  // An existing entry is replaced in place and a new id is appended, so saving never adds a second
  // entry for the same group.
  auto entry = std::find_if(map.begin(), map.end(), [&](const auto& e) { return e.first == key; });
  if (entry != map.end())
    entry->second = std::move(tables);
  else
    map.emplace_back(key, std::move(tables));
  emitState(state().copyWith({.tableGroupMap = makeSharedList(std::move(map))}));
}

}  // namespace zelmora
