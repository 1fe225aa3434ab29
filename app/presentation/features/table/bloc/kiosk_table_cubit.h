#pragma once

// The table screen's list: the tables of one group (or of every group while a search runs),
// their counts by status, and a memory of each group's last list so a group chosen again shows
// at once while the server is asked. One holder per opening of the table screen.
//
// Loads are not queued, but the latest started load of each kind wins: an answer of a table
// load (or of a count load) is dropped once a newer one has started, so a slow search cannot
// put back its results over the group tab chosen after it.

#include <QCoro/QCoroTask>
#include <QtCore/QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/common/bloc/cubit.h"
#include "app/common/bloc/shared_list.h"
#include "app/data/models/shop.h"
#include "app/data/models/table_info.h"
#include "app/presentation/common/table/table_cubit.h"

namespace zelmora {

enum class KioskTableStatus { initial, loading, success, failure };

// The count categories the table screens show, in their order.
enum class TableTabEnum { freeTables, occupiedTables, doneTables };

// The label in the current language.
QString toName(TableTabEnum tab);

struct KioskTableState {
  SharedList<TableInfo> tables = makeSharedList<TableInfo>();
  KioskTableStatus status = KioskTableStatus::initial;
  std::optional<TableGroup> tableGroup;  // none: a search across every group
  std::int64_t freeTables = 0;
  std::int64_t occupiedTables = 0;
  std::int64_t bookedTables = 0;
  std::int64_t doneTables = 0;
  std::optional<QString> filter;  // the search text of the last load that returned data
  TableGroupMap tableGroupMap = makeSharedList<std::pair<QString, std::vector<TableInfo>>>();

  bool operator==(const KioskTableState& other) const;

  // Absent fields are kept, so nothing can be reset to none here; `filter` is not taken.
  struct Changes {
    std::optional<SharedList<TableInfo>> tables;
    std::optional<KioskTableStatus> status;
    std::optional<TableGroup> tableGroup;
    std::optional<std::int64_t> freeTables;
    std::optional<std::int64_t> occupiedTables;
    std::optional<std::int64_t> bookedTables;
    std::optional<std::int64_t> doneTables;
    std::optional<TableGroupMap> tableGroupMap;
  };
  KioskTableState copyWith(Changes changes) const;

  std::int64_t count(TableTabEnum tab) const;
};

// What the table route hands `init`: the app-wide selected group (else the first group, none
// without groups), that group's cached list (empty for an empty id or no entry), the whole map.
struct KioskTableSeed {
  std::optional<TableGroup> tableGroup;
  std::vector<TableInfo> tables;
  TableGroupMap tableGroupMap;
};
KioskTableSeed kioskTableSeed(const TableState& tables);

class KioskTableCubit final : public Cubit<KioskTableState> {
 public:
  using CurrentShop = std::function<std::optional<Shop>()>;

  // `currentShop` gives the shop whose tables a clear reloads; none: no shop.
  explicit KioskTableCubit(std::shared_ptr<TableInteractor> interactor,
                           CurrentShop currentShop = {});

  void init(std::optional<TableGroup> tableGroup, std::vector<TableInfo> tables,
            TableGroupMap tableGroupMap);

  // `tableGroup` none searches every group.
  QCoro::Task<> getTables(std::optional<QString> filter, QString shopId,
                          std::optional<TableGroup> tableGroup);
  QCoro::Task<> getCountTableByStatus(std::optional<QString> tableGroupId);
  QCoro::Task<> clearAllTable(Completion callback);
  void helpTable(const QString& tableId);

 private:
  void _getTablesFromCached(const std::optional<QString>& filter,
                            const std::optional<TableGroup>& tableGroup);
  void _saveTablesToCached(const QString& filter, const std::optional<TableGroup>& tableGroup,
                           std::vector<TableInfo> tables);

  std::shared_ptr<TableInteractor> interactor_;
  CurrentShop currentShop_;
  std::uint64_t tablesGeneration_ = 0;
  std::uint64_t countGeneration_ = 0;
};

}  // namespace zelmora
