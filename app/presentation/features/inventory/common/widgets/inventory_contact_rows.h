#pragma once

// The rows of the parties goods come from or go to (vendors, warehouses): a badge with the
// party's icon, the name, the phone and address lines, optional small pills, and at the end the
// code chip and a status badge over the edit and delete controls. Lines, pills, chip and badge
// are left out when they have no text.

#include <QtCore/QRect>
#include <QtCore/QString>
#include <vector>

#include "app/presentation/features/inventory/common/widgets/inventory_row_list.h"

class QPainter;

namespace zelmora {

struct ContactRowContent {
  QString name;  // "—" when empty
  QString phone;
  QString address;
  std::vector<QString> pills;
  QString code;
  QString badge;  // a grey status badge under the code
  QString icon;   // the badge's icon asset
  bool greyIcon = false;
  bool deletable = true;  // the delete control acts
};

struct ContactRowGeometry {
  QRect badge;
  QRect name;
  QRect phoneLine;    // empty without a phone number
  QRect addressLine;  // empty without an address to show
  std::vector<QRect> pills;
  QRect codeChip;                            // empty without a code
  QRect statusBadge;                         // empty without one
  std::vector<InventoryRowButton> controls;  // edit, delete
  int height = 0;
};

ContactRowGeometry layoutContactRow(const ContactRowContent& content, QRect rect);

// Paints a row of the list on the face `beginRow` laid.
class ContactRowDelegate : public InventoryRowDelegate {
  Q_OBJECT

 public:
  using InventoryRowDelegate::InventoryRowDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 protected:
  // The row's content; false for an index without a record.
  virtual bool contentOf(const QModelIndex& index, ContactRowContent& content) const = 0;
};

}  // namespace zelmora
