#pragma once

// The stock-take list on "/audit": the filter bar, the status summary, the painted cards with
// their edit, balance and delete pane, and the pagination bar. A detail or form opened from here
// reloads the current page with its filters when it closes.

#include <QCoro/QCoroTask>
#include <QtCore/QElapsedTimer>
#include <QtCore/QString>
#include <QtCore/QTimer>
#include <functional>
#include <memory>

#include "app/basekit/text_controller.h"
#include "app/common/bloc/shared_list.h"
#include "app/common/utils/keyed_timers.h"
#include "app/data/models/inventory/warehouse_model.h"
#include "app/presentation/features/inventory/audit/widgets/inv_audit_item_widget.h"
#include "app/presentation/features/inventory/shell/inventory_routes.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/screen_base.h"

class QListView;
class QModelIndex;
class QScrollArea;
class QStackedWidget;
class QHBoxLayout;

namespace zelmora {

class PullToRefresh;

class AuditCubit;
class ButtonContainer;
class InventoryCubit;
class PaginationWidget;
class RowActionPane;
class SearchInputWidget;
class SelectBottomSheetWidget;
class ThemedLabel;
class TimerScheduler;

struct InventoryAuditScreenDeps {
  std::shared_ptr<AuditCubit> audits;
  std::shared_ptr<InventoryCubit> inventory;  // the shared warehouses
  // Opens a route over the list and ends when it closes; none: in `section`.
  std::function<QCoro::Task<>(QWidget*, RouteSettings)> openRoute;
  InventorySection section;
  std::shared_ptr<TimerScheduler> timers;  // the search's wait; none: Qt timers
};

class InventoryAuditScreen : public ScreenBase {
  Q_OBJECT

 public:
  static constexpr int kSearchWaitMs = 500;
  explicit InventoryAuditScreen(InventoryAuditScreenDeps deps, QWidget* parent = nullptr);
  ~InventoryAuditScreen() override;

  SearchInputWidget* search() const { return search_; }
  SelectBottomSheetWidget* statusPicker() const { return statusPicker_; }
  SelectBottomSheetWidget* warehousePicker() const { return warehousePicker_; }
  QListView* list() const { return list_; }
  AuditCardModel* model() const { return model_; }
  // True while a new page's cards are still fading in.
  bool cardsFading() const;
  PullToRefresh* refresher() const { return refresher_; }  // the phone's
  // The phone's one scrolling column of the figures, the cards and the paging bar.
  QScrollArea* scroller() const { return scroll_; }
  // The phone's pull: page 1 again with the filters in force.
  QCoro::Task<> refresh();
  RowActionPane* pane() const { return pane_; }
  PaginationWidget* pagination() const { return pagination_; }
  QStackedWidget* stack() const { return stack_; }
  ButtonContainer* addButton() const { return add_; }

  void openDetail(const QString& id);
  void openForm(std::optional<QString> id);
  QCoro::Task<> onDeleteItem(QString id);
  QCoro::Task<> onBalanceItem(QString id);

 protected:
  void retranslate() override;
  QWidget* firstFocus() override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  struct Confirmable;
  QWidget* buildHeader();
  QWidget* buildSummary();
  void rebuildPickers();
  void rebuildTabOrder();
  void render();
  void renderCards();
  void fitListToCards();
  void showCard(const QModelIndex& index);
  QCoro::Task<> openOver(RouteSettings settings);
  QCoro::Task<> confirmAndRun(const Confirmable& what, QString id);

  InventoryAuditScreenDeps deps_;
  TextController query_;
  KeyedDebouncer debouncer_;
  SearchInputWidget* search_ = nullptr;
  QHBoxLayout* pickers_ = nullptr;
  SelectBottomSheetWidget* statusPicker_ = nullptr;
  SelectBottomSheetWidget* warehousePicker_ = nullptr;
  ButtonContainer* add_ = nullptr;
  ButtonContainer* fab_ = nullptr;
  ThemedLabel* title_ = nullptr;
  QStackedWidget* stack_ = nullptr;
  ThemedLabel* errorText_ = nullptr;
  ButtonContainer* retry_ = nullptr;
  ThemedLabel* emptyText_ = nullptr;
  ThemedLabel* summaryLabels_[4] = {};
  ThemedLabel* summaryCounts_[4] = {};
  QListView* list_ = nullptr;
  AuditCardModel* model_ = nullptr;
  RowActionPane* pane_ = nullptr;
  PaginationWidget* pagination_ = nullptr;
  SharedList<WarehouseModel> warehouses_;
  // The cards' fade-in: 200 ms each, card i starting 20 ms × i after a new page.
  QElapsedTimer fadeClock_;
  QTimer* fadeTick_ = nullptr;
  int fadeStep_ = 20;  // ms between two cards' fade-ins
  PullToRefresh* refresher_ = nullptr;
  QScrollArea* scroll_ = nullptr;
};

// "/audit" on the section's table, with a fresh list holder per opening.
void registerAuditListPage(InventoryRoutes& routes);

}  // namespace zelmora
