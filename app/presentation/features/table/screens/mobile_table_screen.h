#pragma once

// The phone form of "/table", shown inside TableScreen: the app bar with the small "Clear all"
// button, the search field above the group tabs, the tables in two rows scrolling sideways (the
// desktop grid's model and card delegate), the legend row and the counts. A view only: loads,
// the search's wait and the clear flow are the table screen's.

#include <QtCore/QTimer>
#include <QtWidgets/QListView>

#include <functional>
#include <memory>
#include <optional>

#include "app/common/bloc/shared_list.h"
#include "app/data/models/table_info.h"
#include "app/presentation/features/table/screens/table_screen.h"

class QLineEdit;
class QStackedLayout;

namespace zelmora {

class ButtonContainer;
class KioskTableCubit;
class MainAppBar;
class TableCardHost;
class TableCubit;
class TableGroupTabWidget;
class ThemedLabel;
struct KioskTableState;

// The phone grid: two rows scrolling sideways, cells 1.15 taller than wide.
class TableSimpleListMobileWidget final : public TableCardGrid {
  Q_OBJECT

 public:
  static constexpr int kRows = 2;
  static constexpr double kCrossToMain = 1.15;

  TableSimpleListMobileWidget(SharedList<TableInfo> tables, std::shared_ptr<TableCardHost> host,
                              QWidget* parent = nullptr);
  QSize cellSize() const { return gridSize(); }

 protected:
  QSize cellForViewport() const override;
};

// What the phone view asks of its screen.
struct MobileTableActions {
  std::function<void(const QString&)> search;          // typed text, as typed
  std::function<void(const TableGroup&)> chooseGroup;  // a tab tapped
  std::function<void()> clearAll;
};

class MobileTableScreen final : public QWidget {
  Q_OBJECT

 public:
  MobileTableScreen(std::shared_ptr<KioskTableCubit> tables, std::shared_ptr<TableCubit> groups,
                    std::shared_ptr<TableCardHost> host, MobileTableActions actions,
                    QWidget* parent = nullptr);

  MainAppBar* appBar() const { return appBar_; }
  QLineEdit* searchField() const { return search_; }
  TableGroupTabWidget* groupTabs() const { return tabs_; }
  ButtonContainer* clearAllButton() const { return clearAll_; }
  TableSimpleListMobileWidget* grid() const { return grid_; }
  QWidget* legend() const { return legend_; }
  QWidget* countBox() const { return countBox_; }
  // "shimmer", "nothing" or "grid".
  QString areaForm() const;
  // "Free tables=3", ... as the summary shows them.
  QStringList countTexts() const;
  int filterBuilds() const { return filterBuilds_; }
  int countBuilds() const { return countBuilds_; }

 private:
  void renderFilter(const KioskTableState& state);
  void renderArea(const KioskTableState& state);
  void renderCounts(const KioskTableState& state);
  void renderClearAll(std::int64_t doneTables);
  // Back, "Clear all", the field, the tabs, the grid.
  void chainFocus();

  std::shared_ptr<KioskTableCubit> tables_;
  std::shared_ptr<TableCardHost> host_;
  MobileTableActions actions_;
  MainAppBar* appBar_ = nullptr;
  QWidget* clearSlot_ = nullptr;
  ButtonContainer* clearAll_ = nullptr;
  QLineEdit* search_ = nullptr;
  TableGroupTabWidget* tabs_ = nullptr;
  QStackedLayout* areaStack_ = nullptr;
  QWidget* shimmer_ = nullptr;
  QWidget* nothing_ = nullptr;
  TableSimpleListMobileWidget* grid_ = nullptr;
  QWidget* legend_ = nullptr;
  QWidget* countBox_ = nullptr;
  std::vector<ThemedLabel*> countLabels_;
  std::vector<ThemedLabel*> countValues_;
  int filterBuilds_ = 0;
  int countBuilds_ = 0;
};

}  // namespace zelmora
