/*
 * Lays items out in lines, starting a new line when the next item would pass the right edge.
 * Measuring and placing share one pass, place(), so the height reported for a width matches what
 * setGeometry() later does with it. The layout owns its items until takeAt() hands one over.
 */
#include "app/presentation/widgets/order/flow_layout.h"

#include <QtWidgets/QWidget>

#include <algorithm>

namespace zelmora {

FlowLayout::FlowLayout(QWidget* parent, int spacing)
    : QLayout(parent), gap_(spacing), lineGap_(spacing) {
  setContentsMargins(0, 0, 0, 0);
}

// QLayout leaves its items to the subclass that stores them. Deleting an item does not delete the
// widget it wraps.
FlowLayout::~FlowLayout() {
  for (QLayoutItem* item : items_) delete item;
}

void FlowLayout::addItem(QLayoutItem* item) {
  items_.push_back(item);
}

int FlowLayout::count() const {
  return static_cast<int>(items_.size());
}

QLayoutItem* FlowLayout::itemAt(int index) const {
  return index >= 0 && index < count() ? items_[static_cast<size_t>(index)] : nullptr;
}

QLayoutItem* FlowLayout::takeAt(int index) {
  if (index < 0 || index >= count()) return nullptr;
  QLayoutItem* item = items_[static_cast<size_t>(index)];
  items_.erase(items_.begin() + index);
  return item;
}

Qt::Orientations FlowLayout::expandingDirections() const {
  return {};
}

bool FlowLayout::hasHeightForWidth() const {
  return true;
}

int FlowLayout::heightForWidth(int width) const {
  return place(QRect(0, 0, width, 0), false);
}

QSize FlowLayout::minimumSize() const {
  QSize size;
  // The widest minimum, not the sum, because each item can end up on a line of its own.
  for (QLayoutItem* item : items_) size = size.expandedTo(item->minimumSize());
  const QMargins m = contentsMargins();
  return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FlowLayout::sizeHint() const {
  // One line of everything; the height for a narrower width comes from heightForWidth.
  int width = 0;
  int height = 0;
  for (QLayoutItem* item : items_) {
    if (item->isEmpty()) continue;
    if (width > 0) width += gap_;
    width += item->sizeHint().width();
    height = std::max(height, item->sizeHint().height());
  }
  const QMargins m = contentsMargins();
  return {width + m.left() + m.right(), height + m.top() + m.bottom()};
}

void FlowLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  place(rect, true);
}

void FlowLayout::setGap(int gap) {
  // Sets both gaps, so a separate line gap has to be set after this call.
  gap_ = gap;
  lineGap_ = gap;
  invalidate();
}

void FlowLayout::setLineGap(int gap) {
  lineGap_ = gap;
  invalidate();
}

// Returns the height used, margins included, and moves items only when `apply` is set. Three 40 x
// 20 items in a width of 100, with gaps of 10 and no margins: the second ends at 90 and fits, the
// third would end at 140 and wraps to y = 30, so the height is 50.
int FlowLayout::place(const QRect& rect, bool apply) const {
  const QRect area = rect.marginsRemoved(contentsMargins());
  int x = area.x();
  int y = area.y();
  int lineHeight = 0;
  for (QLayoutItem* item : items_) {
    if (item->isEmpty()) continue;
    QSize size = item->sizeHint();
    // An item wider than the whole area gets the full width and the height it needs there, so long
    // text wraps inside its own item.
    if (item->hasHeightForWidth() && size.width() > area.width()) {
      size = {area.width(), item->heightForWidth(area.width())};
    }
    size.setWidth(std::min(size.width(), std::max(area.width(), 1)));
    // An item at the start of a line never wraps, or a too wide one would leave an empty line
    // above it. The + 1 is there because QRect::right() is the last pixel inside.
    if (x > area.x() && x + size.width() > area.right() + 1) {
      x = area.x();
      y += lineHeight + lineGap_;
      lineHeight = 0;
    }
    if (apply) item->setGeometry(QRect(QPoint(x, y), size));
    x += size.width() + gap_;
    lineHeight = std::max(lineHeight, size.height());
  }
  const QMargins m = contentsMargins();
  return y + lineHeight - rect.y() + m.bottom();
}

}  // namespace zelmora
