#pragma once

// The vendor rows of the vendors page, painted as one joined block: the shop-front badge, the
// name, the phone and address lines, and at the end the code chip over the edit and delete
// controls. A tap anywhere else on a row edits the vendor.

#include <QtCore/QRect>
#include <QtCore/QString>
#include <functional>
#include <vector>

#include "app/data/models/inventory/vendor_model.h"
#include "app/presentation/features/inventory/common/widgets/inventory_contact_rows.h"
#include "app/presentation/kit/list_rows.h"

namespace zelmora {

namespace VendorRowControl = InventoryRowControl;

using VendorRowGeometry = ContactRowGeometry;

// The address line's text: the location's display address, "" without one.
QString vendorAddressText(const VendorModel& vendor);

ContactRowContent vendorRowContent(const VendorModel& vendor);
VendorRowGeometry layoutVendorRow(const VendorModel& vendor, QRect rect);

inline constexpr int VendorRowPointerRole = Qt::UserRole + 42;

using VendorListModel_ = RecordListModel<VendorModel>;

class VendorItemDelegate : public ContactRowDelegate {
  Q_OBJECT

 public:
  explicit VendorItemDelegate(QObject* parent = nullptr);

 protected:
  bool contentOf(const QModelIndex& index, ContactRowContent& content) const override;
};

class VendorListView : public InventoryRowListView {
  Q_OBJECT

 public:
  using Action = std::function<void(const QString& control, const VendorModel& vendor)>;
  explicit VendorListView(Action action, QWidget* parent = nullptr);

  VendorListModel_* rowsModel() const { return model_; }
  VendorItemDelegate* rowDelegate() const { return delegate_; }

 protected:
  std::vector<InventoryRowButton> controlsOf(int row, QRect rect) const override;
  void run(int row, const QString& control) override;

 private:
  VendorListView(VendorListModel_* model, VendorItemDelegate* delegate, Action action,
                 QWidget* parent);

  VendorListModel_* model_;
  VendorItemDelegate* delegate_;
  Action action_;
};

}  // namespace zelmora
