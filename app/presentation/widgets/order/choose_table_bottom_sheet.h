#pragma once

// The table picker: a search field, the group tabs and the tables to offer, over the app-wide
// TableCubit cache. A tap on a table calls back with it, then marks it in the picker's
// SelectTableCubit; the sheet never closes itself (each caller closes it and acts on the
// table). A shop without table groups shows only the empty picture.

#include <QtCore/QString>
#include <QtWidgets/QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "app/common/bloc/shared_list.h"
#include "app/data/models/table_info.h"
#include "app/presentation/widgets/order/table_item_basic_widget.h"

class QLineEdit;
class QStackedLayout;

namespace zelmora {

class ChooseTableSimpleListWidget;
class ChooseTableVisualizeWidget;
class SelectTableCubit;
class TableCubit;
class TableGroupTabWidget;
struct TableState;

// The tables to offer: a search text matches the names of every group's tables, ignoring case
// (a table without a name never matches); else the selected group's tables (none when the map
// lacks it); else every group's tables.
std::vector<TableInfo> tablesToOffer(const TableState& state, const QString& search);

class ChooseTableBottomSheet : public QWidget {
  Q_OBJECT

 public:
  // `shopId` is read after the first frame: empty, nothing is loaded.
  ChooseTableBottomSheet(OnTableChanged onChanged, std::shared_ptr<TableCubit> tables,
                         std::shared_ptr<SelectTableCubit> selectTable,
                         std::function<QString()> shopId, QWidget* parent = nullptr);

  QLineEdit* search() const { return search_; }
  TableGroupTabWidget* groupTabs() const { return tabs_; }
  // The tables shown now, in order.
  const std::vector<TableInfo>& offered() const { return offered_; }
  // The grid or plan of the tables (none while the list is empty or the shop has no groups).
  ChooseTableSimpleListWidget* grid() const { return grid_; }
  ChooseTableVisualizeWidget* plan() const { return plan_; }

 private:
  void onSearchChanged(const QString& text);
  void onGroupChosen(const TableGroup& group);
  void render(const TableState& state);
  void showTables(std::vector<TableInfo> tables, const std::optional<TableGroup>& group);
  void onTableChanged(const TableInfo& table);

  OnTableChanged onChanged_;
  std::shared_ptr<TableCubit> tables_;
  std::shared_ptr<SelectTableCubit> selectTable_;
  QString lastSearch_;
  QWidget* nothing_;   // the picture without groups
  QWidget* unloaded_;  // and why, when the groups could not be loaded
  QWidget* body_;      // search, tabs and the list
  QLineEdit* search_;
  TableGroupTabWidget* tabs_;
  QWidget* emptyList_;  // the picture for an empty list
  QWidget* listHolder_;
  ChooseTableSimpleListWidget* grid_ = nullptr;
  ChooseTableVisualizeWidget* plan_ = nullptr;
  std::vector<TableInfo> offered_;
};

}  // namespace zelmora
