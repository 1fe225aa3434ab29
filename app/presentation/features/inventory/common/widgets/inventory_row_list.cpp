/*
 * Paints and drives a list whose rows each carry several controls inside one item. Taps and keys
 * both end in activate(), which holds back rows that do not act and inert controls before it calls
 * the subclass's run(). The rectangles from controlsOf() are computed afresh for each hit test and
 * key press, so they follow scrolling and resizing. The view writes the name of the keyboard's
 * control into the delegate, which reads it while painting; a name that changes without a change
 * of row therefore needs a viewport update.
 */
#include "app/presentation/features/inventory/common/widgets/inventory_row_list.h"

#include <QtCore/QPointer>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QApplication>

#include <utility>

#include "app/presentation/kit/row_action_pane.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/kit/view_effects.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"

namespace zelmora {

namespace {

constexpr QRgb kInventoryRowBorder = 0xFFE1E4E8;

}  // namespace

int inventoryRowPx(double designWidth) {
  return Scale::px(Scale::w(designWidth));
}

int inventoryRowControlSide() {
  return std::max(inventoryRowPx(36), Theme::kMinTouchTarget);
}

std::vector<InventoryRowButton> layoutInventoryRowButtons(const std::vector<QString>& names,
                                                          int right, int top, int height) {
  std::vector<InventoryRowButton> buttons;
  const int side = inventoryRowControlSide();
  const int gap = inventoryRowPx(8);
  // There is one gap fewer than there are controls, and none for an empty list. With a side of 40
  // and a gap of 8, three controls take 3 * 40 + 2 * 8 = 136.
  const int width = int(names.size()) * side + std::max(0, int(names.size()) - 1) * gap;
  // `right` is the last pixel inside the row, as QRect::right() gives it, hence the + 1. For right
  // = 299 and a width of 136 the first control starts at 164, and the third covers 260 to 299.
  int x = right - width + 1;
  for (const QString& name : names) {
    buttons.push_back({name, QRect(x, top + (height - side) / 2, side, side), true});
    x += side + gap;
  }
  return buttons;
}

InventoryRowDelegate::RowPaint InventoryRowDelegate::beginRow(QPainter* painter,
                                                              const QStyleOptionViewItem& option,
                                                              const QModelIndex& index,
                                                              bool highlight) const {
  RowPaint row;
  row.rect = option.rect;
  // A selected row counts as current even when the list has lost the focus; it then keeps its grey
  // face but gets no frame in endRow().
  row.current = option.state.testFlag(QStyle::State_HasFocus) ||
                option.state.testFlag(QStyle::State_Selected);
  row.keyboard = option.state.testFlag(QStyle::State_HasFocus);
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  // The clamp is needed because the fade function gives values below 0 for a row whose turn has
  // not come and above 1 for one that is done.
  if (opacity_) painter->setOpacity(std::clamp(opacity_(index.row()), 0.0, 1.0));
  const QRect r = option.rect;
  const bool first = index.row() == 0;
  const bool last = index.row() == index.model()->rowCount() - 1;
  // One joined block: the first row rounds the top, the last the bottom.
  const double radius = Scale::r(12);
  QPainterPath face;
  face.addRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
  // The path starts with all four corners rounded; these rectangles cover the top or bottom pair
  // again where the row meets a neighbour. A single row gets neither and stays round on all sides.
  if (!first) face.addRect(QRectF(r.left() + 0.5, r.top(), r.width() - 1, radius));
  if (!last) face.addRect(QRectF(r.left() + 0.5, r.bottom() - radius, r.width() - 1, radius));
  // Under the default odd-even rule the overlaps would become holes. Winding fill joins the
  // shapes, and simplified() drops the inner edges, so the pen draws only the outer contour.
  face.setFillRule(Qt::WindingFill);
  const QPainterPath outline = face.simplified();
  painter->setPen(Qt::NoPen);
  painter->setBrush(row.current && highlight ? color(AppColors::fieldFill)
                                             : color(AppColors::surface));
  painter->drawPath(outline);
  painter->setPen(QPen(color(kInventoryRowBorder), 1));
  painter->setBrush(Qt::NoBrush);
  painter->drawPath(outline);
  if (!first) painter->drawLine(r.topLeft() + QPointF(1, 0), r.topRight() - QPointF(1, 0));
  return row;
}

void InventoryRowDelegate::endRow(QPainter* painter, const RowPaint& row) const {
  // Only one frame shows at a time: once a control is named in focused_, paintButton() draws the
  // frame around that control instead.
  if (row.current && row.keyboard && focused_.isEmpty()) {
    const double radius = Scale::r(12);
    painter->setPen(QPen(color(AppColors::focusFrame), 2));
    painter->setBrush(Qt::NoBrush);
    painter->drawRoundedRect(QRectF(row.rect).adjusted(1.5, 1.5, -1.5, -1.5), radius, radius);
  }
  painter->restore();
}

void InventoryRowDelegate::paintButton(QPainter* painter, const InventoryRowButton& button,
                                       const QString& icon, const QColor& ink,
                                       const RowPaint& row) const {
  // On the current row's grey the faces go white, so the controls stay apart from the row.
  const QColor face = row.current ? color(AppColors::surface) : color(AppColors::fieldFill);
  painter->setPen(Qt::NoPen);
  painter->setBrush(button.active ? face : color(AppColors::disabled));
  painter->drawRoundedRect(button.rect, Scale::r(8), Scale::r(8));
  const int s = inventoryRowPx(18);
  painter->drawImage(
      QRect(button.rect.center() - QPoint(s / 2, s / 2), QSize(s, s)),
      SvgIcon::render(icon, QSize(s, s), button.active ? ink : color(AppColors::outline)));
  if (row.current && focused_ == button.name) {
    painter->setPen(QPen(color(AppColors::focusFrame), 2));
    painter->setBrush(Qt::NoBrush);
    painter->drawRoundedRect(QRectF(button.rect).adjusted(1, 1, -1, -1), Scale::r(8), Scale::r(8));
  }
}

void InventoryRowDelegate::paintIconLine(QPainter* painter, QRect box, const QString& icon,
                                         const QString& text, const QColor& ink) {
  const int side = inventoryRowPx(12);
  painter->drawImage(QRect(box.left(), box.center().y() - side / 2, side, side),
                     SvgIcon::render(icon, QSize(side, side), ink));
  painter->setPen(ink);
  // The text starts after the icon and a gap, and the same narrowed box sets the width for the
  // ellipsis, so a long text ends at the right edge of `box`.
  const QRect textBox = box.adjusted(side + inventoryRowPx(6), 0, 0, 0);
  painter->drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                    painter->fontMetrics().elidedText(text, Qt::ElideRight, textBox.width()));
}

InventoryRowListView::InventoryRowListView(QAbstractItemModel* model,
                                           InventoryRowDelegate* delegate, QWidget* parent)
    : QListView(parent), delegate_(delegate) {
  model->setParent(this);
  delegate->setParent(this);
  setModel(model);
  setItemDelegate(delegate);
  setFrameShape(QFrame::NoFrame);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  // The rows draw the keyboard's place themselves.
  setProperty("focusFrame", false);
  viewport()->setAutoFillBackground(false);
  setResizeMode(QListView::Adjust);
  setUniformItemSizes(false);
}

QString InventoryRowListView::spotAt(int, QRect, QPoint) const {
  return {};
}

bool InventoryRowListView::rowActs(int) const {
  return true;
}

QString InventoryRowListView::controlAt(QPoint pos) const {
  const QModelIndex index = indexAt(pos);
  if (!index.isValid()) return {};
  const QRect rect = visualRect(index);
  // Buttons are tried first, then the subclass's spots, and what is left counts as the row itself.
  // A button lying over a spot therefore wins.
  for (const InventoryRowButton& c : controlsOf(index.row(), rect))
    if (c.rect.contains(pos)) return c.name;
  const QString spot = spotAt(index.row(), rect, pos);
  return spot.isEmpty() ? InventoryRowControl::row : spot;
}

QRect InventoryRowListView::controlRect(int row, const QString& control) const {
  if (row < 0 || row >= model()->rowCount()) return {};
  for (const InventoryRowButton& c : controlsOf(row, visualRect(model()->index(row, 0))))
    if (c.name == control) return c.rect;
  return {};
}

void InventoryRowListView::activate(int row, const QString& control) {
  if (row < 0 || row >= model()->rowCount() || !rowActs(row)) return;
  // Only names with a button can be held back here. The row itself, a spot, or the Delete key's
  // name on a row without that button matches nothing and goes on to run().
  for (const InventoryRowButton& c : controlsOf(row, visualRect(model()->index(row, 0))))
    if (c.name == control && !c.active) return;  // grey and inert
  run(row, control);
}

void InventoryRowListView::fadeInRows(int rows, int fadeMs, int staggerMs,
                                      std::shared_ptr<TimerScheduler> timers) {
  // A repeated call drops the running animation. The delegate's older function sees its QPointer
  // turn null and reports full opacity until the new one is set.
  delete fade_;
  // The last row starts after rows - 1 staggers and still needs its whole fade. Three rows with a
  // fade of 200 ms and a stagger of 100 ms take 400 ms.
  const int totalMs = fadeMs + staggerMs * std::max(0, rows - 1);
  fade_ = new TimedAnimation(std::chrono::milliseconds(totalMs), std::move(timers), this);
  delegate_->setRowOpacity(
      [fade = QPointer<TimedAnimation>(fade_), totalMs, fadeMs, staggerMs](int row) {
        if (!fade) return 1.0;
        const double elapsed = fade->value() * totalMs;
        // In that example, a value of 0.75 means 300 ms elapsed: row 0 gets 1.5, which beginRow()
        // clamps to 1, and row 2 gets (300 - 200) / 200 = 0.5.
        return (elapsed - staggerMs * row) / fadeMs;
      });
  connect(fade_, &TimedAnimation::valueChanged, viewport(), [this] { viewport()->update(); });
  fade_->forward();
}

void InventoryRowListView::setSwipeActions(std::function<std::vector<RowAction>(int row)> actions,
                                           double share) {
  // A second call replaces the pane. Qt runs the application filter installed last first, and
  // installing the same object again moves it back to the front, so the order needed below also
  // holds for the new pane.
  delete pane_;
  pane_ = new RowActionPane(
      this,
      [actions = std::move(actions)](const QModelIndex& index) {
        return index.isValid() && actions ? actions(index.row()) : std::vector<RowAction>{};
      },
      share);
  pane_->setWidthPerAction(share);
  // After the pane's own application filter, so this one sees a press before the pane closes.
  qApp->installEventFilter(this);
}

// As an application filter this sees the events of every widget on the main thread, hence the
// check for the viewport. It only records whether the pane was open at the press;
// mouseReleaseEvent() uses that later, when the pane may already be closed.
bool InventoryRowListView::eventFilter(QObject* watched, QEvent* event) {
  if (pane_ && watched == viewport() && event->type() == QEvent::MouseButtonPress)
    pressClosesPane_ = pane_->isOpen();
  return QListView::eventFilter(watched, event);
}

// The flag from the press is read and cleared in one step, before the button and index tests, so
// even a release that does nothing uses it up and the next tap acts normally.
void InventoryRowListView::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint pos = event->position().toPoint();
  const QModelIndex index = indexAt(pos);
  QListView::mouseReleaseEvent(event);
  // A tap that closed an open row's actions does only that.
  if (std::exchange(pressClosesPane_, false)) return;
  if (event->button() != Qt::LeftButton || !index.isValid()) return;
  activate(index.row(), controlAt(pos));
}

void InventoryRowListView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  // The control's name belongs to the row being left. Without the reset, the new row would start
  // with the same control focused instead of the row itself.
  delegate_->setFocusedControl(QString());
  QListView::currentChanged(current, previous);
}

void InventoryRowListView::keyPressEvent(QKeyEvent* event) {
  const QModelIndex current = currentIndex();
  if (!current.isValid()) {
    // With no current row, the first Up or Down goes to row 0 in both cases, and the key is used
    // up by that.
    if (model()->rowCount() > 0 && (event->key() == Qt::Key_Down || event->key() == Qt::Key_Up)) {
      setCurrentIndex(model()->index(0, 0));
      return;
    }
    QListView::keyPressEvent(event);
    return;
  }
  std::vector<QString> names;
  for (const InventoryRowButton& c : controlsOf(current.row(), visualRect(current)))
    names.push_back(c.name);
  // The search gives end() when the row itself holds the keyboard, and also when the focused name
  // is not among the row's controls; both cases count as standing on the row.
  const auto at = std::find(names.begin(), names.end(), delegate_->focusedControl());
  switch (event->key()) {
    case Qt::Key_Right:
      if (names.empty()) return;
      // With the controls edit and delete, Right goes from the row to edit, then to delete, and
      // stays there; it does not wrap.
      delegate_->setFocusedControl(at == names.end()              ? names.front()
                                   : std::next(at) == names.end() ? *at
                                                                  : *std::next(at));
      viewport()->update();
      return;
    case Qt::Key_Left:
      // Left walks back the same way, and from the first control it returns to the row, written as
      // an empty name.
      delegate_->setFocusedControl(at == names.end() || at == names.begin() ? QString()
                                                                            : *std::prev(at));
      viewport()->update();
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
      activate(current.row(), delegate_->focusedControl().isEmpty() ? InventoryRowControl::row
                                                                    : delegate_->focusedControl());
      return;
    case Qt::Key_Delete:
      // Delete ignores which control has the keyboard, but still passes the checks in activate(),
      // so a grey delete button blocks the key too.
      activate(current.row(), InventoryRowControl::remove);
      return;
    default:
      QListView::keyPressEvent(event);
  }
}

}  // namespace zelmora
