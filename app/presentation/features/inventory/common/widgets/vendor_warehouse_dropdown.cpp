/*
 * Shows a choice in a form field but takes the choice from a bottom sheet. The event filter turns
 * taps and keys on the dropdown into open(), the sheet's callback leads to apply(), and apply()
 * writes the form field before it tells the listener. The dropdown's items come from the same
 * vendors and warehouses as the sheet, so a picked id has a label in the field.
 */
#include "app/presentation/features/inventory/common/widgets/vendor_warehouse_dropdown.h"

#include <QtCore/QPointer>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QComboBox>

#include "app/common/utils/validator.h"
#include "app/presentation/features/inventory/common/sheets/inventory_modal.h"
#include "app/presentation/features/inventory/common/widgets/select_warehouse_vendor_widget.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/form/field_tasks.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/theme/scale.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

VendorWarehouseDropdown::VendorWarehouseDropdown(Options options, QWidget* parent)
    : QWidget(parent), options_(std::move(options)) {
  std::vector<ChoiceItem<QString>> items;
  for (const auto& e : vendorWarehouseEntries(options_.vendors, options_.warehouses))
    items.push_back({e.id, e.label});
  DropdownField<QString>::Options field;
  field.isRequired = options_.required;
  field.items = std::move(items);
  field.name = options_.fieldName;
  field.label = options_.label;
  field.validator = Validator::required();
  field.form = options_.form;
  field_ = new DropdownField<QString>(std::move(field), this);
  field_->setObjectName(u"vendorWarehouseDropdown"_s);
  // The list of its own never opens: pointer and keys go to the sheet.
  field_->button()->installEventFilter(this);
  // The arrow can be absent. Where there is one, it needs the same filter so that a tap on it
  // opens the sheet too.
  if (field_->arrow()) field_->arrow()->installEventFilter(this);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(field_);
}

std::optional<QString> VendorWarehouseDropdown::currentValue() const {
  return field_->state().value();
}

// The watched object is ignored because button and arrow are treated alike. Returning true keeps
// the event from the dropdown.
bool VendorWarehouseDropdown::eventFilter(QObject*, QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
      // The press is swallowed so that the dropdown does not act on it; the sheet opens on
      // release.
      return true;
    case QEvent::MouseButtonRelease:
      open();
      return true;
    case QEvent::KeyPress: {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space ||
          key == Qt::Key_Down || key == Qt::Key_Up || key == Qt::Key_F4) {
        open();
        return true;
      }
      // Other keys, such as Tab, go on to the dropdown.
      return false;
    }
    case QEvent::Wheel:
      // A wheel turn over the field must not change its value without the sheet.
      return true;
    default:
      return false;
  }
}

void VendorWarehouseDropdown::open() {
  if (options_.vendors.empty() && options_.warehouses.empty()) return;
  SheetOptions sheet = InventoryModal::pickerSheet(options_.sheetTitle);
  // The field may be destroyed while the sheet is open. The QPointer is then null and the callback
  // does nothing; it also ignores a change that carries no id.
  QPointer<VendorWarehouseDropdown> self(this);
  auto* content = new SelectVendorAndWarehouseBottomContent(
      {.vendors = options_.vendors,
       .warehouses = options_.warehouses,
       .selectedId = currentValue(),
       .disabledIds = options_.disabledIds,
       .onChanged = [self](const std::optional<QString>& id, std::optional<bool>) {
         if (self && id) self->apply(*id);
       }});
  // The coroutine captures nothing and gets its data as parameters, which live in its frame.
  // Captures would be gone with the lambda object when open() returns.
  auto task = [](QWidget* context, QWidget* content, SheetOptions sheet) -> QCoro::Task<> {
    auto shown = BaseBottomSheet::show<bool>(context, content, std::move(sheet));
    // The sheet's result is dropped, since the choice has already arrived through onChanged.
    co_await std::move(shown);
  };
  runFieldTask(task(this, content, std::move(sheet)), u"VendorWarehouseDropdown::open"_s);
}

void VendorWarehouseDropdown::apply(const QString& id) {
  // Picking the current id again changes nothing and does not call the listener.
  if (currentValue() == id) return;
  // The field is written first, so a listener that reads currentValue() gets the new id.
  field_->state().didChange(id);
  if (options_.onChanged) options_.onChanged(id);
}

}  // namespace zelmora
