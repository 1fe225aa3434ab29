/*
 * Maps a vendor to the shared contact row and lets a list show it. The delegate and the control
 * lookup both take their content from one mapping, so a new field is added in one place. The model
 * hands out each row as a pointer under VendorRowPointerRole, which the delegate and the view read
 * back, and a pressed control ends in the action given to the view.
 */
#include "app/presentation/features/inventory/vendor/widgets/vendor_item_widget.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

QString vendorAddressText(const VendorModel& vendor) {
  return vendor.location ? vendor.location->displayAddress() : QString();
}

ContactRowContent vendorRowContent(const VendorModel& vendor) {
  return {.name = vendor.name.value_or(QString()),
          .phone = vendor.phoneNumber.value_or(QString()),
          .address = vendorAddressText(vendor),
          .code = vendor.code.value_or(QString()),
          .icon = u"assets/icons/ic_shop.svg"_s};
}

VendorRowGeometry layoutVendorRow(const VendorModel& vendor, QRect rect) {
  return layoutContactRow(vendorRowContent(vendor), rect);
}

VendorItemDelegate::VendorItemDelegate(QObject* parent) : ContactRowDelegate(parent) {}

bool VendorItemDelegate::contentOf(const QModelIndex& index, ContactRowContent& content) const {
  // An index without a vendor, such as an invalid one, yields a null pointer; false then leaves
  // `content` untouched.
  const auto* vendor = index.data(VendorRowPointerRole).value<const VendorModel*>();
  if (!vendor) return false;
  content = vendorRowContent(*vendor);
  return true;
}

namespace {

// The second function identifies a row by its id, else by its name, else by "".
VendorListModel_* newVendorRowsModel() {
  return new VendorListModel_(
      [](const VendorModel& row, int role) -> QVariant {
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
          return row.name.value_or(QString());
        // The pointer lasts no longer than the row it aims at; the readers here use it at once and
        // keep none.
        if (role == VendorRowPointerRole) return QVariant::fromValue(&row);
        return {};
      },
      [](const VendorModel& row) { return row.id.value_or(row.name.value_or(QString())); });
}

}  // namespace

VendorListView::VendorListView(Action action, QWidget* parent)
    : VendorListView(newVendorRowsModel(), new VendorItemDelegate, std::move(action), parent) {}

// The public constructor delegates here so that the new model and delegate can go to the base and
// also be kept under their own types.
VendorListView::VendorListView(VendorListModel_* model, VendorItemDelegate* delegate, Action action,
                               QWidget* parent)
    : InventoryRowListView(model, delegate, parent),
      model_(model),
      delegate_(delegate),
      action_(std::move(action)) {
  setObjectName(u"vendorList"_s);
}

std::vector<InventoryRowButton> VendorListView::controlsOf(int row, QRect rect) const {
  const auto* vendor = model_->index(row, 0).data(VendorRowPointerRole).value<const VendorModel*>();
  return vendor ? layoutVendorRow(*vendor, rect).controls : std::vector<InventoryRowButton>{};
}

void VendorListView::run(int row, const QString& control) {
  // `row` must be a row of the current list, as neither the list nor the index is checked here.
  if (action_) action_(control, (*model_->rows())[static_cast<std::size_t>(row)]);
}

}  // namespace zelmora
