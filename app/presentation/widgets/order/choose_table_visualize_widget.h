#pragma once

// The tables of one group on the floor plan, each at its stored place, size and angle; tapping a
// table reports it. The first frame shows an empty plan: the tables are added right after it.
// A new list object brings the plan up to date table by table; the same object changes nothing.

#include <QtWidgets/QWidget>

#include <memory>
#include <vector>

#include "app/common/bloc/shared_list.h"
#include "app/data/models/floor_plan.h"
#include "app/presentation/widgets/order/table_item_basic_widget.h"

namespace zelmora {

class FlowChart;

// What a new table list changes on the plan, tables keyed by id ("" when missing).
struct TablePlanChanges {
  std::vector<QString> removed;    // not in the new list, or no longer placed on the plan
  std::vector<TableInfo> added;    // placed and new to the list
  std::vector<TableInfo> updated;  // placed, in both lists, and changed

  bool operator==(const TablePlanChanges&) const = default;
};
TablePlanChanges planChanges(const std::vector<TableInfo>& before,
                             const std::vector<TableInfo>& after);

// The floor-plan element of a table: its fractions and rotation, id "" when it has none.
FlowElement tableElement(const TableInfo& table);

class ChooseTableVisualizeWidget : public QWidget {
  Q_OBJECT

 public:
  ChooseTableVisualizeWidget(SharedList<TableInfo> tables, OnTableChanged onTableChanged,
                             std::shared_ptr<SelectTableCubit> selectTable,
                             std::shared_ptr<TableCubit> tableCubit, QWidget* parent = nullptr);
  ~ChooseTableVisualizeWidget() override;

  void setTables(SharedList<TableInfo> tables);

  const Dashboard& dashboard() const { return *dashboard_; }
  FlowChart* chart() const { return chart_; }
  // The element id of a table's id ("" for a table without one: that one has a random id).
  QString elementIdOf(const QString& tableId) const;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void addTable(const TableInfo& table);
  QWidget* build(const FlowElement& element);

  SharedList<TableInfo> tables_;
  OnTableChanged onTableChanged_;
  std::shared_ptr<SelectTableCubit> selectTable_;
  std::shared_ptr<TableCubit> tableCubit_;
  std::unique_ptr<Dashboard> dashboard_;
  FlowChart* chart_;
  std::vector<std::pair<QString, TableInfo>> byElement_;  // element id, table
  bool started_ = false;
  bool filled_ = false;
};

}  // namespace zelmora
