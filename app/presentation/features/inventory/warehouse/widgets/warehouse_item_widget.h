#pragma once

// The warehouse rows of the warehouses page, painted as one joined block: the warehouse badge
// (grey for a synced one), the name, the phone and address lines, the stock pills when the
// warehouse has stock values, and at the end the code chip, the "Sync" badge and the edit and
// delete controls; a synced warehouse's delete is grey and inert. A tap on a row opens its form.

#include <QtCore/QRect>
#include <QtCore/QString>
#include <functional>
#include <memory>
#include <vector>

#include "app/data/models/inventory/warehouse_model.h"
#include "app/presentation/features/inventory/common/widgets/inventory_contact_rows.h"
#include "app/presentation/features/inventory/warehouse/bloc/warehouse_rules.h"
#include "app/presentation/kit/list_rows.h"

namespace zelmora {

namespace WarehouseRowControl = InventoryRowControl;

// `values` none: no pills. Amounts are cents in the shop currency.
ContactRowContent warehouseRowContent(const WarehouseModel& warehouse,
                                      const WarehouseStockValueModel* values);

inline constexpr int WarehouseRowPointerRole = Qt::UserRole + 43;

using WarehouseListModel_ = RecordListModel<WarehouseModel>;

class WarehouseItemDelegate : public ContactRowDelegate {
  Q_OBJECT

 public:
  explicit WarehouseItemDelegate(QObject* parent = nullptr);
  // The stock values the rows look up by warehouse id.
  void setStockValues(std::shared_ptr<const WarehouseStockValues> values) {
    values_ = std::move(values);
  }
  ContactRowContent content(const WarehouseModel& warehouse) const;

 protected:
  bool contentOf(const QModelIndex& index, ContactRowContent& content) const override;

 private:
  std::shared_ptr<const WarehouseStockValues> values_;
};

class WarehouseListView : public InventoryRowListView {
  Q_OBJECT

 public:
  using Action = std::function<void(const QString& control, const WarehouseModel& warehouse)>;
  explicit WarehouseListView(Action action, QWidget* parent = nullptr);

  WarehouseListModel_* rowsModel() const { return model_; }
  WarehouseItemDelegate* rowDelegate() const { return delegate_; }
  ContactRowGeometry geometryOf(int row) const;

 protected:
  std::vector<InventoryRowButton> controlsOf(int row, QRect rect) const override;
  void run(int row, const QString& control) override;
  // Delete asks the page even for a synced warehouse, which tells why it stays.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  WarehouseListView(WarehouseListModel_* model, WarehouseItemDelegate* delegate, Action action,
                    QWidget* parent);

  WarehouseListModel_* model_;
  WarehouseItemDelegate* delegate_;
  Action action_;
};

}  // namespace zelmora
