#pragma once

// The table screens' fake server (tables by group, a search across every group by name, counts
// and the clear call) and a card host that records the tables it opened.

#include <QtCore/QString>

#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <vector>

#include "app/presentation/common/table/table_cubit.h"
#include "app/presentation/widgets/order/table_card_host.h"
#include "tests/support/coro_gate.h"

namespace zelmora::table_screen_test {

using zelmora_test::CoroGate;

inline TableInfo tableOf(const QString& id, TableStatusEnum status = TableStatusEnum::empty) {
  TableInfo t;
  t.id = id;
  t.name = id;
  t.status = status;
  t.ratioX = 0.1;
  t.ratioY = 0.1;
  t.ratioWidth = 0.15;
  t.ratioHeight = 0.2;
  t.isVisualize = true;
  return t;
}

struct TablesCall {
  QString groupId;
  std::optional<QString> filter;
  bool operator==(const TablesCall&) const = default;
};

// Tables by group id; a search looks through every group by name.
class FakeServer final : public TableInteractor {
 public:
  std::vector<TableGroup> groups;
  std::map<QString, std::vector<TableInfo>> tables;
  KioskCountTableByStatus counts;
  std::optional<bool> clearAnswer = true;  // none: the call fails
  CoroGate* holdTables = nullptr;          // when set, answers wait for it
  std::vector<TablesCall> calls;
  int clearCalls = 0;

  Stream<BaseResponse<std::vector<TableGroup>>> getTableGroups(QString) override {
    BaseResponse<std::vector<TableGroup>> answer{.data = groups, .isSuccess = true};
    co_yield answer;
  }
  Stream<BaseResponse<KioskTableManagement>> getTables(QString, QString groupId,
                                                       std::optional<QString> filter) override {
    calls.push_back({groupId, filter});
    if (holdTables) co_await holdTables->wait();
    std::vector<TableInfo> out;
    for (const auto& [id, list] : tables)
      if (groupId.isEmpty() || id == groupId)
        for (const TableInfo& t : list)
          if (!filter || filter->isEmpty() || t.name->contains(*filter, Qt::CaseInsensitive))
            out.push_back(t);
    KioskTableManagement m;
    m.tables = out;
    BaseResponse<KioskTableManagement> answer{.data = m, .isSuccess = true};
    co_yield answer;
  }
  QCoro::Task<BaseResponse<KioskCountTableByStatus>> getCountTableByStatus(
      std::optional<QString>) override {
    co_return BaseResponse<KioskCountTableByStatus>{.data = counts, .isSuccess = true};
  }
  QCoro::Task<BaseResponse<bool>> clearAllTable() override {
    ++clearCalls;
    if (!clearAnswer) throw std::runtime_error("clear down");
    co_return BaseResponse<bool>{.data = *clearAnswer, .isSuccess = true};
  }
};

// Records the opened tables and answers each with `result`.
class RecordingHost final : public TableCardHost {
 public:
  std::vector<QString> opened;
  bool result = false;
  int reloads = 0;
  std::function<void()> onReload;

 protected:
  QCoro::Task<bool> pushTableOrder(TableInfo table) override {
    opened.push_back(table.id.value_or(QString()));
    co_return result;
  }
  void reloadTables() override {
    ++reloads;
    if (onReload) onReload();
  }
};

inline const TableGroup kHall{QStringLiteral("hall"), QStringLiteral("Hall"), true};
inline const TableGroup kGarden{QStringLiteral("garden"), QStringLiteral("Garden"), false};

}  // namespace zelmora::table_screen_test
