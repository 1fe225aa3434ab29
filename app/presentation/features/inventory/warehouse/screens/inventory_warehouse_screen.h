#pragma once

// "/warehouses": the shop's warehouses a page at a time from the server, searched 300 ms after
// the last change of the search field, with each warehouse's stock values and the totals over
// all of them. "Sync" asks the server to synchronise; a row or "Add Warehouse" opens the form
// (read-only for a synced warehouse); a row's bin deletes after a confirmation, never a synced
// warehouse.

#include <QCoro/QCoroTask>
#include <QtCore/QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/data/models/inventory/stock_report_models.h"
#include "app/data/models/inventory/warehouse_model.h"
#include "app/presentation/features/inventory/common/screens/inventory_list_page.h"
#include "app/presentation/features/inventory/warehouse/bloc/warehouse_rules.h"

namespace zelmora {

class ButtonContainer;
class InventoryRoutes;
class PaginationWidget;
class ThemedLabel;
class TimerScheduler;
class WarehouseDetailCubit;
class WarehouseListView;

struct InventoryWarehouseScreenDeps {
  // A page of the server's list: filter (none: all), limit, start.
  std::function<QCoro::Task<WarehouseListResult>(std::optional<QString>, int, int)> loadPage;
  // The stock values of every warehouse; throws when the read fails.
  std::function<QCoro::Task<std::vector<WarehouseStockValueModel>>()> stockValues;
  // A fresh holder for each form, each delete and each synchronisation.
  std::function<std::shared_ptr<WarehouseDetailCubit>()> makeDetail;
  std::shared_ptr<TimerScheduler> timers;  // none: Qt timers
};

class InventoryWarehouseScreen : public InventoryListPage {
  Q_OBJECT

 public:
  static constexpr int kRowFadeMs = 200;
  static constexpr int kRowStaggerMs = 20;
  static constexpr int kPhoneRowStaggerMs = 30;
  static constexpr int kPlaceholderRows = 8;
  static constexpr int kPhonePlaceholderRows = 6;
  static inline const QString kSearchTag = QStringLiteral("search_warehouse");

  explicit InventoryWarehouseScreen(InventoryWarehouseScreenDeps deps, QWidget* parent = nullptr);

  int currentPage() const { return page_; }
  int pageSize() const { return pageSize_; }
  int total() const { return total_; }
  bool isLoading() const { return loading_; }
  const QString& searchText() const { return search_; }
  const std::vector<WarehouseModel>& warehouses() const { return warehouses_; }
  // None while the stock values could not be read.
  const std::shared_ptr<const WarehouseStockValues>& stockValues() const { return values_; }

  void loadData() override;
  void onPageChanged(int page);
  void onPageSizeChanged(int size);
  // `warehouse` none: create.
  void openForm(std::optional<WarehouseModel> warehouse = std::nullopt);
  void deleteWarehouse(const WarehouseModel& warehouse);
  void syncWarehouses();

  WarehouseListView* list() const { return list_; }
  QWidget* placeholders() const { return placeholders_; }
  QWidget* summary() const { return summary_; }
  // The summary's values: "Warehouses", "Active", "Stock", "Value".
  ThemedLabel* summaryValue(int figure) const { return figures_[figure].value; }
  ButtonContainer* syncButton() const { return sync_; }
  PaginationWidget* pagination() const { return pagination_; }

 protected:
  void retranslate() override;
  void searchSettled(const QString& typed) override;
  void addPressed() override { openForm(); }

 private:
  struct Figure {
    ThemedLabel* label = nullptr;
    ThemedLabel* value = nullptr;
  };
  void render();
  QCoro::Task<> load();
  QCoro::Task<> runSync();

  InventoryWarehouseScreenDeps deps_;
  int page_ = 1;
  int pageSize_ = 10;
  int total_ = 0;
  bool loading_ = false;
  bool failed_ = false;  // the last page could not be read
  // Only the last load started applies its answer.
  quint64 loadCount_ = 0;
  QString search_;
  std::vector<WarehouseModel> warehouses_;
  std::shared_ptr<const WarehouseStockValues> values_;

  ThemedLabel* syncText_ = nullptr;
  ButtonContainer* sync_ = nullptr;
  QWidget* summary_ = nullptr;
  Figure figures_[4];
  WarehouseListView* list_ = nullptr;
  QWidget* placeholders_ = nullptr;
  PaginationWidget* pagination_ = nullptr;
};

// Puts the page on "/warehouses" of `routes`, over the process's registrations.
void registerInventoryWarehousePage(InventoryRoutes& routes);

}  // namespace zelmora
