/*
 * Shows a model as one sideways row of cards and turns pointer, wheel and key events into actions
 * on named controls inside them. A press records its place, card and control; moves then decide
 * between scrolling the card and scrolling the strip, and a release without a drag presses the
 * control. The keys work on the current card and on focusControl_, which names the control they
 * have reached and is cleared when they or a press go to another card.
 */
#include "app/presentation/widgets/card_strip/painted_card_strip.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QScrollBar>

#include <algorithm>

namespace zelmora {

PaintedCardStrip::PaintedCardStrip(QWidget* parent) : QListView(parent) {
  setFlow(QListView::LeftToRight);
  setWrapping(false);
  // The view measures one item and uses its size for the rest, so the cards must all be equally
  // big.
  setUniformItemSizes(true);
  setSelectionMode(QAbstractItemView::NoSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Scrolling by pixel lets a drag add its distance to the scroll bar directly.
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setFocusPolicy(Qt::StrongFocus);
  setFrameShape(QFrame::NoFrame);
  setMouseTracking(false);
  // A press makes its card current without moving the strip under the pointer; the keys
  // scroll to the card they reach themselves.
  setAutoScroll(false);
  viewport()->setAutoFillBackground(false);
}

// controlAt takes a point within the card: (250, 30) in a card drawn from (200, 0) becomes (50,
// 30).
QString PaintedCardStrip::controlAtPoint(int row, QPoint at) const {
  const QRect cell = visualRect(model()->index(row, 0));
  return controlAt(row, QPointF(at - cell.topLeft()));
}

// Drops the name when the current card no longer offers that control, so Return falls back to the
// default one.
void PaintedCardStrip::keepFocusControl() {
  const int row = currentIndex().row();
  if (focusControl_.isEmpty() || row < 0) return;
  const auto names = controls(row);
  if (std::find(names.begin(), names.end(), focusControl_) == names.end()) focusControl_.clear();
}

void PaintedCardStrip::mousePressEvent(QMouseEvent* event) {
  const QModelIndex at = indexAt(event->position().toPoint());
  pressAt_ = event->position().toPoint();
  pressed_ = at;
  dragging_ = false;
  pressControl_.clear();
  if (at.isValid()) {
    // Compared before setCurrentIndex, while currentIndex still names the old card.
    if (at != currentIndex()) focusControl_.clear();
    setCurrentIndex(at);
    pressControl_ = controlAtPoint(at.row(), event->position().toPoint());
    dragScroll_ = cardScroll(at.row());
  }
  setFocus(Qt::MouseFocusReason);
  event->accept();
}

void PaintedCardStrip::mouseMoveEvent(QMouseEvent* event) {
  if (!pressAt_ || !pressed_.isValid()) return QListView::mouseMoveEvent(event);
  const QPoint delta = event->position().toPoint() - *pressAt_;
  // Up to 8 pixels of movement still counts as a tap.
  if (!dragging_ && std::abs(delta.y()) > 8 && std::abs(delta.y()) > std::abs(delta.x()))
    dragging_ = true;
  if (dragging_ && std::abs(delta.y()) >= std::abs(delta.x())) {
    // scrollCard takes a step, so the present scroll is subtracted from the target. Started at
    // 100, dragged up 30 and now at 120, the card gets 100 + 30 - 120 = 10.
    scrollCard(pressed_.row(), dragScroll_ - delta.y() - cardScroll(pressed_.row()));
  } else if (std::abs(delta.x()) > 8) {
    dragging_ = true;
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() - delta.x());
    // The strip moves by steps, so the next one is measured from here.
    pressAt_ = event->position().toPoint();
  }
  event->accept();
}

void PaintedCardStrip::mouseReleaseEvent(QMouseEvent* event) {
  // Read before the reset below, which would make every release look like no tap.
  const bool tap = pressAt_ && !dragging_;
  pressAt_.reset();
  event->accept();
  if (!tap || !pressed_.isValid()) return;
  const QModelIndex at = indexAt(event->position().toPoint());
  if (at != pressed_) return;
  const QString control = controlAtPoint(at.row(), event->position().toPoint());
  // Finger or pointer must end on the control where it began. The press comes last, so nothing
  // here is read after it.
  if (!control.isEmpty() && control == pressControl_) press(at.row(), control);
}

void PaintedCardStrip::wheelEvent(QWheelEvent* event) {
  const QModelIndex at = indexAt(event->position().toPoint());
  const int dy = event->angleDelta().y();
  // One wheel notch is 120 units and gives 48 pixels; turning down is negative, hence the sign.
  // When scrollCard returns false, the list view handles the wheel.
  if (at.isValid() && dy != 0 && scrollCard(at.row(), -dy / 120.0 * 48)) {
    event->accept();
    return;
  }
  QListView::wheelEvent(event);
}

void PaintedCardStrip::moveFocus(int by) {
  const int row = currentIndex().row();
  if (row < 0) return;
  const auto names = controls(row);
  if (names.empty()) return;
  auto it = std::find(names.begin(), names.end(), focusControl_);
  // With no control reached yet, the start lies just outside the list: of three controls, down
  // goes from -1 to 0 and up from 3 to 2. The clamp stops at the ends without wrapping.
  int i = it == names.end() ? (by > 0 ? -1 : static_cast<int>(names.size()))
                            : static_cast<int>(it - names.begin());
  i = std::clamp(i + by, 0, static_cast<int>(names.size()) - 1);
  focusControl_ = names[static_cast<std::size_t>(i)];
  revealControl(row, focusControl_);
  viewport()->update();
}

void PaintedCardStrip::keyPressEvent(QKeyEvent* event) {
  const int rows = model() ? model()->rowCount() : 0;
  int row = currentIndex().row();
  switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right: {
      if (rows == 0) break;
      // With no current card, row is -1 and either key lands on card 0.
      row = std::clamp(row + (event->key() == Qt::Key_Right ? 1 : -1), 0, rows - 1);
      setCurrentIndex(model()->index(row, 0));
      scrollTo(model()->index(row, 0));
      focusControl_.clear();
      viewport()->update();
      event->accept();
      return;
    }
    case Qt::Key_Up:
    case Qt::Key_Down:
      moveFocus(event->key() == Qt::Key_Down ? 1 : -1);
      event->accept();
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space: {
      const QString name =
          row < 0 ? QString() : (focusControl_.isEmpty() ? defaultControl(row) : focusControl_);
      if (!name.isEmpty()) press(row, name);
      event->accept();
      return;
    }
    default:
      break;
  }
  QListView::keyPressEvent(event);
}

void PaintedCardStrip::focusInEvent(QFocusEvent* event) {
  QListView::focusInEvent(event);
  // Gives the keys a card to start from.
  if (!currentIndex().isValid() && model() && model()->rowCount() > 0)
    setCurrentIndex(model()->index(0, 0));
  viewport()->update();
}

void PaintedCardStrip::focusOutEvent(QFocusEvent* event) {
  QListView::focusOutEvent(event);
  viewport()->update();
}

}  // namespace zelmora
