#pragma once

// "/materials": the shop's materials a page at a time from the shared InventoryCubit, searched
// 300 ms after the last change of the search field, paged 10/20/50/100; "Add Ingredient" and
// a row open the material form, a row's bin deletes after a confirmation.

#include <QCoro/QCoroTask>
#include <QtCore/QString>
#include <functional>
#include <memory>
#include <optional>

#include "app/data/models/inventory/ingredient_model.h"
#include "app/data/models/pos_printer_device.h"
#include "app/presentation/features/inventory/common/screens/inventory_list_page.h"
#include "app/presentation/features/inventory/ingredient/widgets/ingredient_label_sheets.h"

class QStackedWidget;

namespace zelmora {

class IngredientDetailCubit;
class IngredientListView;
class InventoryCubit;
class InventoryRoutes;
class PaginationWidget;
class ThemedLabel;
class TimerScheduler;

struct InventoryIngredientScreenDeps {
  std::shared_ptr<InventoryCubit> cubit;
  // A fresh holder for each form and each delete.
  std::function<std::shared_ptr<IngredientDetailCubit>()> makeDetail;
  std::shared_ptr<TimerScheduler> timers;  // none: Qt timers
  // The stations stored on this device, in stored order.
  std::function<QCoro::Task<std::vector<POSPrinterDevice>>()> stations;
  IngredientLabelPrint printLabels;
};

class InventoryIngredientScreen : public InventoryListPage {
  Q_OBJECT

 public:
  static inline const QString kSearchTag = QStringLiteral("search_ingredient");

  explicit InventoryIngredientScreen(InventoryIngredientScreenDeps deps, QWidget* parent = nullptr);

  int currentPage() const { return page_; }
  int pageSize() const { return pageSize_; }
  const QString& searchText() const { return search_; }

  void loadData() override;
  void onPageChanged(int page);
  void onPageSizeChanged(int size);
  // `ingredient` none: create.
  void openForm(std::optional<IngredientModel> ingredient = std::nullopt);
  void deleteIngredient(const QString& id);
  // The label sheet for `materials` on the station chosen last (else the first).
  void choosePrintLabelMode(std::vector<IngredientModel> materials);
  const std::optional<QString>& lastLabelPrinter() const { return lastLabelPrinter_; }

  ThemedLabel* countLine() const { return count_; }
  IngredientListView* list() const { return list_; }
  PaginationWidget* pagination() const { return pagination_; }

 protected:
  void retranslate() override;
  void searchSettled(const QString& typed) override;
  void addPressed() override { openForm(); }

 private:
  void render();
  QCoro::Task<> runLabels(std::vector<IngredientModel> materials);
  QCoro::Task<> printIngredientLabels(std::vector<IngredientModel> materials,
                                      IngredientLabelPrintMode mode, POSPrinterDevice station);

  InventoryIngredientScreenDeps deps_;
  int page_ = 1;
  int pageSize_ = 10;
  QString search_;
  std::optional<QString> lastLabelPrinter_;

  QWidget* content_ = nullptr;
  ThemedLabel* count_ = nullptr;
  IngredientListView* list_ = nullptr;
  PaginationWidget* pagination_ = nullptr;
};

// Puts the page on "/materials" of `routes`, over the process's registrations.
void registerInventoryIngredientPage(InventoryRoutes& routes);

}  // namespace zelmora
