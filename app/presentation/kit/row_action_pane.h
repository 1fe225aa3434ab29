#pragma once

// The swipe pane of a painted list: a strip of real buttons laid over the right end of one row
// of a list view. Dragging a row to the left, or the menu key / Shift+F10 on the current row,
// opens it; one row at a time. It closes when the list scrolls or its model resets, on a click
// elsewhere, on Escape (the focus goes back to the list) and after an action ran. Left and
// Right move through the actions; Return runs one. A disabled action does nothing; a row without
// actions does not open.

#include <QtCore/QPersistentModelIndex>
#include <QtCore/QString>
#include <QtWidgets/QWidget>
#include <functional>
#include <vector>

class QAbstractItemView;
class QHBoxLayout;

namespace zelmora {

class ButtonContainer;

struct RowAction {
  QString name;  // the button's object name
  QString icon;
  QString disabledIcon;
  QString label;  // its accessible name
  bool enabled = true;
  std::function<void()> run;
};

class RowActionPane : public QWidget {
  Q_OBJECT

 public:
  using ActionsFor = std::function<std::vector<RowAction>(const QModelIndex&)>;
  // `widthFraction` of the row's width.
  RowActionPane(QAbstractItemView* view, ActionsFor actionsFor, double widthFraction = 0.3);

  void openAt(const QModelIndex& index);
  void close();
  bool isOpen() const { return index_.isValid() && isVisible(); }
  QModelIndex row() const { return index_; }
  const std::vector<ButtonContainer*>& buttons() const { return buttons_; }
  // The open row's actions again (their rules changed).
  void refresh();
  // The part of a row outside the painted card, in pixels: the pane ends at the card's edge and
  // its width is the fraction of the card's.
  void setRowInsets(int left, int right);
  // Each action takes `fraction` of the row's width (0: the pane takes its width fraction).
  void setWidthPerAction(double fraction) { perAction_ = fraction; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void place();
  void build();

  QAbstractItemView* view_;
  ActionsFor actionsFor_;
  double widthFraction_;
  int insetLeft_ = 0;
  int insetRight_ = 0;
  double perAction_ = 0;
  QPersistentModelIndex index_;
  std::vector<ButtonContainer*> buttons_;
  std::vector<RowAction> actions_;
  QHBoxLayout* row_;
  int pressX_ = -1;
  QPersistentModelIndex pressIndex_;
};

}  // namespace zelmora
