#pragma once

// The table management screen of "/table": the app bar with the counts and "Clear all", the
// search and group tabs, and the tables as a grid (a model and a painting delegate through the
// card painter) or, for a placed group, the floor plan, with the status legend floating over
// the bottom of the area. Help requests arriving while it is open mark their table.

#include <QtCore/QTimer>
#include <QtWidgets/QListView>
#include <QtWidgets/QStyledItemDelegate>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "app/common/bloc/shared_list.h"
#include "app/common/utils/keyed_timers.h"
#include "app/data/models/table_info.h"
#include "app/presentation/kit/list_rows.h"
#include "app/presentation/kit/screen_base.h"
#include "app/presentation/widgets/order/table_card_painter.h"

class QLineEdit;
class QStackedLayout;
class QVBoxLayout;

namespace zelmora {

class ButtonContainer;
class CountListWidget;
class KioskTableCubit;
class MobileTableScreen;
class NotificationCubit;
class RouteTable;
class TableCardHost;
class TableCubit;
class TableGroupTabWidget;
class TableVisualizeWidget;
struct KioskTableState;

using TableGridModel = RecordListModel<TableInfo>;
class TableCardDelegate;

// The legend's statuses in their order, each with its icon and colour (both layouts).
struct TableLegendEntry {
  TableStatusEnum status;
  const char* icon;
  QRgb color;
};
const std::vector<TableLegendEntry>& tableStatusLegend();

// Paints each cell as a square table card; layouts are kept per table until the table, the
// cell size or the minute changes.
class TableCardDelegate final : public QStyledItemDelegate {
 public:
  explicit TableCardDelegate(const TableGridModel* model, QObject* parent = nullptr);
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void setCellSize(QSize size) { cell_ = size; }

 private:
  struct Kept {
    TableInfo table;
    QSizeF size;
    qint64 minute = 0;
    TableCardLayout layout;
  };
  const TableGridModel* model_;
  QSize cell_{160, 160};
  mutable std::map<QString, Kept> kept_;
};

// The table cards of either layout: a model of tables by id, their painted delegate, a static
// wrapping icon grid flowing `flow` (left to right on the desktop, top to bottom in the phone's
// rows). A tap or Return opens the table through the host, and one minute timer repaints the
// seat times; each layout sizes the cells for its viewport.
class TableCardGrid : public QListView {
  Q_OBJECT

 public:
  void setTables(SharedList<TableInfo> tables);
  TableGridModel* gridModel() const { return model_; }
  QRect cellRect(int row) const { return visualRect(model_->index(row)); }

 protected:
  TableCardGrid(QListView::Flow flow, SharedList<TableInfo> tables,
                std::shared_ptr<TableCardHost> host, QWidget* parent);
  virtual QSize cellForViewport() const = 0;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void open(const QModelIndex& index);

  TableGridModel* model_;
  TableCardDelegate* delegate_;
  std::shared_ptr<TableCardHost> host_;
  QTimer minute_;
};

// The desktop grid: 6 square columns and an empty strip below the last row for the legend.
class TableSimpleListWidget final : public TableCardGrid {
  Q_OBJECT

 public:
  static constexpr int kColumns = 6;

  TableSimpleListWidget(SharedList<TableInfo> tables, std::shared_ptr<TableCardHost> host,
                        int bottomStrip, QWidget* parent = nullptr);

 protected:
  QSize cellForViewport() const override;
};

// The screen's dependencies; tests give their own.
struct TableScreenDeps {
  std::shared_ptr<KioskTableCubit> tables;
  std::shared_ptr<TableCubit> groups;
  std::shared_ptr<NotificationCubit> notifications;  // none: no help requests
  std::function<QString()> shopId;
  std::shared_ptr<TableCardHost> host;     // none: the screen's own, pushing "/tableOrder"
  std::shared_ptr<TimerScheduler> timers;  // none: Qt timers
};

class TableScreen final : public ScreenBase {
  Q_OBJECT

 public:
  explicit TableScreen(TableScreenDeps deps, QWidget* parent = nullptr);
  ~TableScreen() override;

  const KioskTableState& tablesState() const;
  QLineEdit* searchField() const { return search_; }
  TableGroupTabWidget* groupTabs() const { return tabs_; }
  CountListWidget* counts() const { return counts_; }
  ButtonContainer* clearAllButton() const { return clearAll_; }
  QWidget* legend() const { return legend_; }
  // The area's current form: "shimmer", "nothing", "plan" or "grid".
  QString areaForm() const;
  TableSimpleListWidget* grid() const { return grid_; }
  TableVisualizeWidget* plan() const { return plan_; }
  // The phone form (the small-device flag on at construction), else none.
  MobileTableScreen* mobile() const { return mobile_; }
  int headerBuilds() const { return headerBuilds_; }
  int areaBuilds() const { return areaBuilds_; }

 protected:
  QWidget* firstFocus() override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void buildDesktop(QVBoxLayout* column);
  // Help requests and the first load, once laid out (both layouts).
  void listenAndLoad();
  void onGetTables(const QString& text, std::optional<TableGroup> group);
  void onClearTable();
  void renderHeader(const KioskTableState& state);
  void renderArea(const KioskTableState& state);
  void onFilterChanged(const std::optional<QString>& filter);
  void placeLegend();
  // Search field, tabs, the grid or plan, then "Clear all".
  void chainFocus();
  std::optional<TableGroup> firstGroup() const;

  TableScreenDeps deps_;
  KeyedDebouncer debounce_;
  MobileTableScreen* mobile_ = nullptr;
  QWidget* header_ = nullptr;
  CountListWidget* counts_ = nullptr;
  ButtonContainer* clearAll_ = nullptr;
  QLineEdit* search_ = nullptr;
  TableGroupTabWidget* tabs_ = nullptr;
  QWidget* area_ = nullptr;
  QStackedLayout* areaStack_ = nullptr;
  QWidget* shimmer_ = nullptr;
  QWidget* nothing_ = nullptr;
  TableSimpleListWidget* grid_ = nullptr;
  TableVisualizeWidget* plan_ = nullptr;
  QWidget* legend_ = nullptr;
  int headerBuilds_ = 0;
  int areaBuilds_ = 0;
};

// The route "/table": a new KioskTableCubit from the locator, seeded from TableCubit, closed
// with the page.
void registerTableRoutes(RouteTable& table);

}  // namespace zelmora
