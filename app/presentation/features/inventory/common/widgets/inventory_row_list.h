#pragma once

// The painted rows of the inventory's master-data pages (materials, units, vendors,
// warehouses): one joined block, each row with named controls at its end. The list takes the
// keys (Up/Down the row, Left/Right its controls, Return or Space runs, Delete deletes) and
// hit-tests taps by name; the delegate paints the block's face, the controls, the keyboard's
// place and the rows' fade-in. A page's rows say what they show and which controls they have.

#include <QtCore/QRect>
#include <QtCore/QString>
#include <QtWidgets/QListView>
#include <QtWidgets/QStyledItemDelegate>
#include <functional>
#include <memory>
#include <vector>

namespace zelmora {

class RowActionPane;
class TimedAnimation;
class TimerScheduler;
struct RowAction;

// The controls' names; a page uses those its rows have.
namespace InventoryRowControl {
inline const QString row = QStringLiteral("row");
inline const QString sku = QStringLiteral("sku");
inline const QString print = QStringLiteral("print");
inline const QString edit = QStringLiteral("edit");
inline const QString remove = QStringLiteral("delete");
}  // namespace InventoryRowControl

// A control of a row, in keyboard order, with whether it acts.
struct InventoryRowButton {
  QString name;
  QRect rect;
  bool active = true;
};

// Design units of the rows at the window's scale.
int inventoryRowPx(double designWidth);

// The controls' square side: never below the touch target.
int inventoryRowControlSide();

// Square controls of `names` at the right end of a row of `height` from `top`, ending at `right`.
std::vector<InventoryRowButton> layoutInventoryRowButtons(const std::vector<QString>& names,
                                                          int right, int top, int height);

class InventoryRowDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // The keyboard's control on the current row, drawn with the focus frame; empty: the row.
  void setFocusedControl(QString name) { focused_ = std::move(name); }
  const QString& focusedControl() const { return focused_; }
  // The fade-in of row `row`, 0..1; without one every row is shown.
  void setRowOpacity(std::function<double(int)> opacity) { opacity_ = std::move(opacity); }

 protected:
  struct RowPaint {
    QRect rect;
    bool current = false;   // the list's current row
    bool keyboard = false;  // and the list holds the focus
  };
  // Saves the painter, applies the row's fade and paints its part of the block; the current
  // row turns grey when `highlight`. The caller ends with `endRow`.
  RowPaint beginRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                    bool highlight = true) const;
  // The keyboard's place (the frame around the row when no control holds it), then restores
  // the painter.
  void endRow(QPainter* painter, const RowPaint& row) const;
  // A square control with its icon; inert ones grey.
  void paintButton(QPainter* painter, const InventoryRowButton& button, const QString& icon,
                   const QColor& ink, const RowPaint& row) const;
  // A line of small text after a small icon, cut with an ellipsis.
  static void paintIconLine(QPainter* painter, QRect box, const QString& icon, const QString& text,
                            const QColor& ink);

 private:
  QString focused_;
  std::function<double(int)> opacity_;
};

class InventoryRowListView : public QListView {
  Q_OBJECT

 public:
  // The list's model and delegate; both become children of the list.
  InventoryRowListView(QAbstractItemModel* model, InventoryRowDelegate* delegate,
                       QWidget* parent = nullptr);

  // The control under `pos` (viewport coordinates) of the row there; empty outside rows.
  QString controlAt(QPoint pos) const;
  // The rect of a row's control in viewport coordinates.
  QRect controlRect(int row, const QString& control) const;
  // Runs what a tap on the control does; nothing for a row that does not act or an inert
  // control.
  void activate(int row, const QString& control);
  // Fades the rows in, each over `fadeMs`, row i `staggerMs` after row i - 1, on one clock.
  void fadeInRows(int rows, int fadeMs, int staggerMs, std::shared_ptr<TimerScheduler> timers);
  // The phone's swipe: a row's actions (none: it does not swipe), each `share` of the row wide,
  // one open row in the list; a tap on a row closes the open one before it acts.
  void setSwipeActions(std::function<std::vector<RowAction>(int row)> actions, double share);
  RowActionPane* swipePane() const { return pane_; }

 protected:
  // The row's controls laid out in `rect`.
  virtual std::vector<InventoryRowButton> controlsOf(int row, QRect rect) const = 0;
  // A named place of the row besides its controls (a chip that acts), else empty.
  virtual QString spotAt(int row, QRect rect, QPoint pos) const;
  // Whether the row takes taps and keys at all.
  virtual bool rowActs(int row) const;
  virtual void run(int row, const QString& control) = 0;

  bool eventFilter(QObject* watched, QEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

 private:
  InventoryRowDelegate* delegate_;
  TimedAnimation* fade_ = nullptr;
  RowActionPane* pane_ = nullptr;
  bool pressClosesPane_ = false;
};

}  // namespace zelmora
