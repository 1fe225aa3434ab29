#pragma once

// One stock take on "/audit/detail": the header card, the stored lines with their warehouse's
// figures one tap away, the totals, the pen to the form and balancing.

#include <QCoro/QCoroTask>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <functional>
#include <memory>

#include "app/common/bloc/shared_list.h"
#include "app/data/models/inventory/unit_model.h"
#include "app/data/models/inventory/warehouse_model.h"
#include "app/presentation/features/inventory/audit/widgets/audit_detail_rows.h"
#include "app/presentation/features/inventory/shell/inventory_routes.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/screen_base.h"

class QListView;

namespace zelmora {

class AuditDetailCubit;
class ButtonContainer;
class InventoryCubit;
class TabletAppBar;
class ThemedLabel;

struct InventoryAuditDetailScreenDeps {
  QString auditId;
  std::shared_ptr<AuditDetailCubit> audit;
  std::shared_ptr<InventoryCubit> inventory;  // the shared warehouses
  // Opens a route over the page and ends when it closes; none: in `section`.
  std::function<QCoro::Task<>(QWidget*, RouteSettings)> openRoute;
  InventorySection section;
};

class InventoryAuditDetailScreen : public ScreenBase {
  Q_OBJECT

 public:
  explicit InventoryAuditDetailScreen(InventoryAuditDetailScreenDeps deps,
                                      QWidget* parent = nullptr);
  ~InventoryAuditDetailScreen() override;

  TabletAppBar* appBar() const { return appBar_; }
  ButtonContainer* pen() const { return pen_; }
  ButtonContainer* balanceButton() const { return balance_; }
  ButtonContainer* cancelButton() const { return cancel_; }
  QListView* lines() const { return lines_; }
  AuditDetailLineModel* model() const { return model_; }
  QWidget* body() const { return body_; }
  void toggle(int row);
  QCoro::Task<> balanceItem();

 protected:
  void retranslate() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void render();
  QCoro::Task<> openForm();

  InventoryAuditDetailScreenDeps deps_;
  TabletAppBar* appBar_ = nullptr;
  ButtonContainer* pen_ = nullptr;
  QWidget* body_ = nullptr;
  ThemedLabel* name_ = nullptr;
  ThemedLabel* created_ = nullptr;
  ThemedLabel* badge_ = nullptr;
  QWidget* balanceBox_ = nullptr;
  ThemedLabel* balanceCaption_ = nullptr;
  ThemedLabel* balanceDate_ = nullptr;
  ThemedLabel* warehouseCaption_ = nullptr;
  ThemedLabel* warehouse_ = nullptr;
  ThemedLabel* headings_[4] = {};
  QListView* lines_ = nullptr;
  AuditDetailLineModel* model_ = nullptr;
  ThemedLabel* totalLabels_[2] = {};
  ThemedLabel* totals_[2] = {};
  ButtonContainer* cancel_ = nullptr;
  ButtonContainer* balance_ = nullptr;
  ThemedLabel* cancelLabel_ = nullptr;
  ThemedLabel* balanceLabel_ = nullptr;
  QSet<QString> expanded_;
  SharedList<WarehouseModel> warehouses_;
  SharedList<UnitModel> units_;  // the shop's, naming lines in a unit none of the measures has
};

// "/audit/detail" on the section's table, with a fresh take holder per opening.
void registerAuditDetailPage(InventoryRoutes& routes);

}  // namespace zelmora
