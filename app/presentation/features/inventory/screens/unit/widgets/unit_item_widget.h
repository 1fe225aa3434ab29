#pragma once

// The unit rows of the units page, painted as one joined block: the code badge, the name with
// the type badge, the code and factor lines, and for manual units the edit and delete controls.
// The list takes the keys (Up/Down the row, Left/Right its controls, Return runs, Delete
// deletes); a default unit's row has no controls and ignores taps and keys.

#include <QtCore/QRect>
#include <QtCore/QString>
#include <QtWidgets/QListView>
#include <QtWidgets/QStyledItemDelegate>
#include <functional>
#include <vector>

#include "app/data/models/inventory/unit_model.h"
#include "app/presentation/kit/list_rows.h"

namespace zelmora {

namespace UnitRowControl {
inline const QString row = QStringLiteral("row");
inline const QString edit = QStringLiteral("edit");
inline const QString remove = QStringLiteral("delete");
}  // namespace UnitRowControl

struct UnitRowGeometry {
  QRect badge;
  QRect name;
  QRect typeBadge;
  QRect codeLine;    // empty without a code
  QRect factorLine;  // empty without a factor
  struct Control {
    QString name;
    QRect rect;
    bool active = true;
  };
  std::vector<Control> controls;  // none for a default unit
  int height = 0;
};

UnitRowGeometry layoutUnitRow(const UnitModel& unit, QRect rect);

inline constexpr int UnitRowPointerRole = Qt::UserRole + 41;

using UnitListModel_ = RecordListModel<UnitModel>;

class UnitItemDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  explicit UnitItemDelegate(QObject* parent = nullptr);
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void setFocusedControl(QString name) { focused_ = std::move(name); }
  const QString& focusedControl() const { return focused_; }
  // The fade-in of row `row`, 0..1; rows without a start are shown.
  void setRowOpacity(std::function<double(int)> opacity) { opacity_ = std::move(opacity); }

 private:
  QString focused_;
  std::function<double(int)> opacity_;
};

class UnitListView : public QListView {
  Q_OBJECT

 public:
  using Action = std::function<void(const QString& control, const UnitModel& unit)>;
  explicit UnitListView(Action action, QWidget* parent = nullptr);

  UnitListModel_* rowsModel() const { return model_; }
  UnitItemDelegate* rowDelegate() const { return delegate_; }
  QString controlAt(QPoint pos) const;
  QRect controlRect(int row, const QString& control) const;
  // Runs what a tap on the control does; nothing for a default unit or an inert control.
  void activate(int row, const QString& control);

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

 private:
  UnitRowGeometry geometryOf(int row) const;

  UnitListModel_* model_ = nullptr;
  UnitItemDelegate* delegate_ = nullptr;
  Action action_;
};

}  // namespace zelmora
