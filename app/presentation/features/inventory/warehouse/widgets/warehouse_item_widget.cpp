/*
 * Turns warehouses into list rows and reports what is pressed on them. The model hands out a
 * pointer to the stored warehouse, the delegate joins it with its stock values into row content,
 * and the view lays out that same content to find a row's parts and buttons. Presses and the
 * Delete key end in run(), which passes the control and the warehouse to the page's action.
 */
#include "app/presentation/features/inventory/warehouse/widgets/warehouse_item_widget.h"

#include <QtGui/QKeyEvent>

#include "app/common/utils/money_utils.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

ContactRowContent warehouseRowContent(const WarehouseModel& warehouse,
                                      const WarehouseStockValueModel* values) {
  ContactRowContent content{
      .name = warehouse.name.value_or(QString()),
      .phone = warehouse.phoneNumber.value_or(QString()),
      .address = warehouse.location ? warehouse.location->displayAddress() : QString(),
      .code = warehouse.code.value_or(QString()),
      // The same text in both languages.
      .badge = warehouse.isSyncStatus() ? u"Sync"_s : QString(),
      .icon = u"assets/icons/ic_inventory_warehouse.svg"_s,
      .greyIcon = warehouse.isSyncStatus(),
      .deletable = !warehouse.isSyncStatus()};
  // Quantity first, then value. Stock values of zero still give two pills; only missing values
  // give none.
  if (values)
    content.pills = {formatWarehouseQty(values->totalIngredientCount),
                     formatCurrency(values->totalStockValue)};
  return content;
}

WarehouseItemDelegate::WarehouseItemDelegate(QObject* parent) : ContactRowDelegate(parent) {}

ContactRowContent WarehouseItemDelegate::content(const WarehouseModel& warehouse) const {
  // Stays null when no values are set, the warehouse has no id or the map lacks that id. The
  // pointer leads into the shared map and is used up before this method returns.
  const WarehouseStockValueModel* values = nullptr;
  if (values_ && warehouse.id)
    if (auto found = values_->find(*warehouse.id); found != values_->end()) values = &found->second;
  return warehouseRowContent(warehouse, values);
}

bool WarehouseItemDelegate::contentOf(const QModelIndex& index, ContactRowContent& out) const {
  const auto* warehouse = index.data(WarehouseRowPointerRole).value<const WarehouseModel*>();
  // An invalid index or one without a warehouse yields a null pointer; `out` is then left
  // untouched.
  if (!warehouse) return false;
  out = content(*warehouse);
  return true;
}

namespace {

WarehouseListModel_* newWarehouseRowsModel() {
  return new WarehouseListModel_(
      [](const WarehouseModel& row, int role) -> QVariant {
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
          return row.name.value_or(QString());
        // Points at the row passed in, not at a copy, so use it at once and do not keep it across
        // a change of the rows.
        if (role == WarehouseRowPointerRole) return QVariant::fromValue(&row);
        return {};
      },
      [](const WarehouseModel& row) { return row.id.value_or(row.name.value_or(QString())); });
}

}  // namespace

// Hands over to the private constructor so that the base class and the typed members receive the
// same model and delegate.
WarehouseListView::WarehouseListView(Action action, QWidget* parent)
    : WarehouseListView(newWarehouseRowsModel(), new WarehouseItemDelegate, std::move(action),
                        parent) {}

WarehouseListView::WarehouseListView(WarehouseListModel_* model, WarehouseItemDelegate* delegate,
                                     Action action, QWidget* parent)
    : InventoryRowListView(model, delegate, parent),
      model_(model),
      delegate_(delegate),
      action_(std::move(action)) {
  setObjectName(u"warehouseList"_s);
}

// Uses the row's current on-screen rectangle, whereas controlsOf() lays out in the one it is
// given. A row without a warehouse gives an empty geometry.
ContactRowGeometry WarehouseListView::geometryOf(int row) const {
  const auto* warehouse =
      model_->index(row, 0).data(WarehouseRowPointerRole).value<const WarehouseModel*>();
  if (!warehouse) return {};
  return layoutContactRow(delegate_->content(*warehouse), visualRect(model_->index(row, 0)));
}

std::vector<InventoryRowButton> WarehouseListView::controlsOf(int row, QRect rect) const {
  const auto* warehouse =
      model_->index(row, 0).data(WarehouseRowPointerRole).value<const WarehouseModel*>();
  if (!warehouse) return {};
  return layoutContactRow(delegate_->content(*warehouse), rect).controls;
}

void WarehouseListView::keyPressEvent(QKeyEvent* event) {
  // Goes straight to the action without looking at `deletable`. With no current row the key falls
  // through to the base class.
  if (event->key() == Qt::Key_Delete && currentIndex().isValid()) {
    run(currentIndex().row(), WarehouseRowControl::remove);
    return;
  }
  InventoryRowListView::keyPressEvent(event);
}

// `row` must exist: the access is unchecked. The action gets a reference into the model's rows, so
// work that outlasts the call needs its own copy.
void WarehouseListView::run(int row, const QString& control) {
  if (action_) action_(control, (*model_->rows())[static_cast<std::size_t>(row)]);
}

}  // namespace zelmora
