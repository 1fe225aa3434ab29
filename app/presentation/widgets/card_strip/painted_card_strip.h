#pragma once

// A horizontal strip of painted cards over a list model, each card with named controls that
// a press, a tap or the keyboard runs: Left and Right go from card to card, Up and Down over
// the current card's controls, Return, Enter or Space press the control the keyboard is on. A
// vertical drag or the wheel scrolls a card's own content, a horizontal drag the strip.
// Subclasses give the controls of a card and what pressing one does.

#include <QtCore/QPersistentModelIndex>
#include <QtCore/QString>
#include <QtWidgets/QListView>

#include <optional>
#include <vector>

namespace zelmora {

class PaintedCardStrip : public QListView {
  Q_OBJECT

 public:
  explicit PaintedCardStrip(QWidget* parent = nullptr);

  // The control the keyboard is on in the current card; empty: none.
  QString focusedControl() const { return focusControl_; }
  // Runs a named control of a card as a tap would.
  virtual void press(int row, const QString& name) = 0;

 protected:
  // The control under `at` (card coordinates); empty outside any.
  virtual QString controlAt(int row, QPointF at) const = 0;
  // The controls the keyboard walks in a card, top to bottom.
  virtual std::vector<QString> controls(int row) const = 0;
  // Scrolls a card's own content; false when it did not move.
  virtual bool scrollCard(int row, double by) = 0;
  virtual double cardScroll(int row) const = 0;
  // Brings a control into view in its card, after the keyboard moved onto it.
  virtual void revealControl(int row, const QString& name) = 0;
  // What Return presses while the keyboard is on no control of the card; empty: nothing.
  virtual QString defaultControl(int /*row*/) const { return {}; }
  // Drops a focused control that the card no longer has.
  void keepFocusControl();

  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  QString controlAtPoint(int row, QPoint at) const;
  void moveFocus(int by);

  QString focusControl_;
  // A press: where, on which card and control; dragging once it moves. The card is held as a
  // persistent index: it follows its card when rows move, and a reset between press and release
  // leaves it invalid, so the release never acts on another card that took its row.
  std::optional<QPoint> pressAt_;
  QPersistentModelIndex pressed_;
  QString pressControl_;
  bool dragging_ = false;
  double dragScroll_ = 0;
};

}  // namespace zelmora
