#pragma once

// The signed-in shop's table groups and the tables of each group, with the group the table
// picker shows. Refreshes the tables of every known group at minute 0 of every second hour of
// local time. SelectTableCubit serves one opening of the picker.

#include <QCoro/QCoroTask>
#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "app/common/bloc/cubit.h"
#include "app/common/bloc/shared_list.h"
#include "app/common/bloc/stream.h"
#include "app/common/network/base_response.h"
#include "app/data/models/table_info.h"
#include "app/presentation/common/table/cron_schedule.h"

namespace zelmora {

class TableRepository;

class TableInteractor {
 public:
  virtual ~TableInteractor() = default;
  virtual Stream<BaseResponse<std::vector<TableGroup>>> getTableGroups(QString shopId) = 0;
  // An empty `tableGroupId`: the tables of every group.
  virtual Stream<BaseResponse<KioskTableManagement>> getTables(
      QString shopId, QString tableGroupId, std::optional<QString> filter = std::nullopt) = 0;
  virtual QCoro::Task<BaseResponse<KioskCountTableByStatus>> getCountTableByStatus(
      std::optional<QString> tableGroupId) = 0;
  virtual QCoro::Task<BaseResponse<bool>> clearAllTable() = 0;
};

class TableInteractorImpl final : public TableInteractor {
 public:
  explicit TableInteractorImpl(std::shared_ptr<TableRepository> repository);
  Stream<BaseResponse<std::vector<TableGroup>>> getTableGroups(QString shopId) override;
  Stream<BaseResponse<KioskTableManagement>> getTables(QString shopId, QString tableGroupId,
                                                       std::optional<QString> filter) override;
  QCoro::Task<BaseResponse<KioskCountTableByStatus>> getCountTableByStatus(
      std::optional<QString> tableGroupId) override;
  QCoro::Task<BaseResponse<bool>> clearAllTable() override;

 private:
  std::shared_ptr<TableRepository> repository_;
};

enum class TableGroupStatus { initial, loading, success, failure };

// Group id to its tables, in the order the groups' tables first arrived. Replaced, never
// changed in place.
using TableGroupMap = SharedList<std::pair<QString, std::vector<TableInfo>>>;

struct TableState {
  SharedList<TableGroup> tableGroups = makeSharedList<TableGroup>();
  TableGroupStatus status = TableGroupStatus::initial;
  std::optional<TableGroup> tableGroup;  // none: all groups
  TableGroupMap tableGroupMap = makeSharedList<std::pair<QString, std::vector<TableInfo>>>();

  bool operator==(const TableState& other) const;

  // A copy with `tableGroup` replaced, none included.
  TableState copyDeepGroup(std::optional<TableGroup> group) const;
};

struct TableCubitOptions {
  std::shared_ptr<TimerScheduler> timers;  // none: Qt timers
  EveryNthHourSchedule::Now now;           // none: the local clock
};

class TableCubit final : public Cubit<TableState> {
 public:
  explicit TableCubit(std::shared_ptr<TableInteractor> interactor, TableCubitOptions options = {});

  QCoro::Task<> getTableGroups(QString shopId);
  QCoro::Task<> getAllTables(std::optional<QString> shopId = std::nullopt,
                             std::vector<QString> tableGroupIds = {});
  void selectedTableGroup(std::optional<TableGroup> group);
  void clearTables();
  std::vector<TableInfo> tables() const;

 private:
  QCoro::Task<> loadGroup(QString shopId, QString groupId,
                          std::shared_ptr<std::exception_ptr> error);

  std::shared_ptr<TableInteractor> interactor_;
  QString lastShopId_;
  std::unique_ptr<EveryNthHourSchedule> schedule_;
};

struct SelectTableState {
  std::optional<QString> selectedId;
  std::optional<QString> disableId;
  bool operator==(const SelectTableState&) const = default;
};

class SelectTableCubit final : public Cubit<SelectTableState> {
 public:
  SelectTableCubit(std::optional<QString> disableId, std::optional<QString> selectedId)
      : Cubit(SelectTableState{std::move(selectedId), std::move(disableId)}) {}

  // None keeps the chosen table; the disabled one never changes.
  void selectTable(std::optional<QString> id);
};

}  // namespace zelmora
