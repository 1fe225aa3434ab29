#pragma once

// The unit rows of the units page, painted as one joined block: the code badge, the name with
// the type badge, the code and factor lines, and for manual units the edit and delete controls.
// The list takes the keys (Up/Down the row, Left/Right its controls, Return runs, Delete
// deletes); a default unit's row has no controls and ignores taps and keys.

#include <QtCore/QRect>
#include <QtCore/QString>
#include <functional>
#include <vector>

#include "app/data/models/inventory/unit_model.h"
#include "app/presentation/features/inventory/common/widgets/inventory_row_list.h"
#include "app/presentation/kit/list_rows.h"

namespace zelmora {

namespace UnitRowControl = InventoryRowControl;

struct UnitRowGeometry {
  QRect badge;
  QRect name;
  QRect typeBadge;
  QRect codeLine;    // empty without a code
  QRect factorLine;  // empty without a factor
  using Control = InventoryRowButton;
  std::vector<Control> controls;  // none for a default unit
  int height = 0;
};

UnitRowGeometry layoutUnitRow(const UnitModel& unit, QRect rect);

inline constexpr int UnitRowPointerRole = Qt::UserRole + 41;

using UnitListModel_ = RecordListModel<UnitModel>;

class UnitItemDelegate : public InventoryRowDelegate {
  Q_OBJECT

 public:
  explicit UnitItemDelegate(QObject* parent = nullptr);
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

class UnitListView : public InventoryRowListView {
  Q_OBJECT

 public:
  using Action = std::function<void(const QString& control, const UnitModel& unit)>;
  explicit UnitListView(Action action, QWidget* parent = nullptr);

  UnitListModel_* rowsModel() const { return model_; }
  UnitItemDelegate* rowDelegate() const { return delegate_; }

 protected:
  std::vector<InventoryRowButton> controlsOf(int row, QRect rect) const override;
  // The page edits only what it knows to be a manual unit.
  bool rowActs(int row) const override;
  void run(int row, const QString& control) override;

 private:
  UnitListView(UnitListModel_* model, UnitItemDelegate* delegate, Action action, QWidget* parent);

  UnitListModel_* model_;
  UnitItemDelegate* delegate_;
  Action action_;
};

}  // namespace zelmora
