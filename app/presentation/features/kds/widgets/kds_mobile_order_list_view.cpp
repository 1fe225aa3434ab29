/*
 * Shows kitchen orders as painted cards and turns mouse and keyboard input into the callbacks in
 * `actions_`. Painting, row heights, hit tests and focus moves get their geometry from the
 * delegate's `layoutFor`, which builds a fresh layout from the row's order and inputs, so what is
 * drawn and what can be pressed agree. A press records the card, control and scroll position, a
 * move decides between swipe and scroll, and the release acts. Taps and the Return, Enter and
 * Space keys meet in `press`. The last function builds a title bar and shares no state with the
 * list.
 */
#include "app/presentation/features/kds/widgets/kds_mobile_order_list_view.h"

#include <QtWidgets/QHBoxLayout>

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QScrollBar>

#include <cmath>

#include "app/i18n/locale_settings.h"
#include "app/presentation/features/kds/widgets/kds_ticket_list_view.h"
#include "app/presentation/kit/app_bar_buttons.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/scale.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

// A drag starts when the horizontal and vertical distances add up to more than this, in pixels: 5
// across and 3 down is still a tap, 5 and 4 is a drag.
constexpr int kDragSlop = 8;

}  // namespace

// ---- delegate --------------------------------------------------------------------------------

KdsMobileOrderCardDelegate::KdsMobileOrderCardDelegate(KdsMobileOrderListView* view)
    : QStyledItemDelegate(view), view_(view) {}

// Nothing is cached, so a changed order, clock or font size shows in the next call. The row must
// exist, since neither this nor `orderAt` checks it. The width is kept at 1 or more because the
// viewport can be narrower than the two side margins before the first real resize.
KdsMobileCardLayout KdsMobileOrderCardDelegate::layoutFor(int row) const {
  const double width = view_->viewport()->width() - 2 * Scale::w(kSide);
  return KdsMobileCardLayout::of(view_->orderAt(row), view_->inputsFor(row), std::max(1.0, width));
}

void KdsMobileOrderCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                       const QModelIndex& index) const {
  const int row = index.row();
  const KdsMobileCardLayout g = layoutFor(row);
  // The control name is passed on only while the view has the keyboard, so the focus mark goes
  // when focus leaves although `focusRow_` and `focusControl_` are remembered.
  const QString focus =
      view_->focusRow() == row && view_->hasFocus() ? view_->focusedControl() : QString();
  paintKdsMobileCard(*painter, g, QPointF(option.rect.left() + Scale::w(kSide), option.rect.top()),
                     focus, view_->swipeShift(row));
}

// The gap below a card is part of its row, as the view's own spacing is 0. Rounding up keeps a
// fractional height from being cut off: if the card and the scaled gap come to 212.4, the row is
// 213 high.
QSize KdsMobileOrderCardDelegate::sizeHint(const QStyleOptionViewItem&,
                                           const QModelIndex& index) const {
  const KdsMobileCardLayout g = layoutFor(index.row());
  return {view_->viewport()->width(), static_cast<int>(std::ceil(g.height() + Scale::w(kGap)))};
}

// ---- view ------------------------------------------------------------------------------------

KdsMobileOrderListView::KdsMobileOrderListView(Actions actions, QWidget* parent)
    : QListView(parent), actions_(std::move(actions)) {
  setObjectName(u"kdsMobileOrderList"_s);
  setFlow(QListView::TopToBottom);
  setWrapping(false);
  setResizeMode(QListView::Adjust);
  setSelectionMode(QAbstractItemView::NoSelection);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setFocusPolicy(Qt::StrongFocus);
  setFrameShape(QFrame::NoFrame);
  setSpacing(0);
  viewport()->setAutoFillBackground(false);
  model_ = new KdsTicketModel(this);
  delegate_ = new KdsMobileOrderCardDelegate(this);
  setModel(model_);
  setItemDelegate(delegate_);
  // `pulse` reads this clock for every card, even while the timer is stopped, so it must be
  // started before the first layout.
  pulseClock_.start();
  pulseTimer_.setInterval(50);
  // Each tick, 20 a second, only repaints the viewport; the rows are not laid out again, as the
  // pulse changes the pill's opacity and no size.
  connect(&pulseTimer_, &QTimer::timeout, viewport(), qOverload<>(&QWidget::update));
}

KdsMobileOrderListView::~KdsMobileOrderListView() = default;

// The model takes the orders first, because `keepFocus` and `updatePulse` both read the new rows.
// Only an answer that is present and empty skips the layout.
void KdsMobileOrderListView::setOrders(SharedList<KdsOrder> orders) {
  const auto changed = model_->setOrders(std::move(orders));
  // A card's height follows its lines: lay the rows out again whenever one changed.
  if (!changed || !changed->empty()) doItemsLayout();
  keepFocus();
  updatePulse();
}

// A new font size changes row heights and needs a layout, while a new clock value needs just a
// repaint. The pulse is checked each time because a later `now` can carry an order into the
// warning state with no change to the order itself.
void KdsMobileOrderListView::setInputs(KdsMobileCardInputs inputs) {
  const bool relayout = inputs.fontSize != inputs_.fontSize;
  inputs_ = std::move(inputs);
  if (relayout) doItemsLayout();
  updatePulse();
  viewport()->update();
}

// Busy lines are stored by order key and not by row, so the mark stays with its order when the
// list is reordered. One order has at most one busy line, and a second call replaces the first.
void KdsMobileOrderListView::setBusyLine(const QString& orderKey, std::optional<int> line) {
  if (line)
    busy_[orderKey] = *line;
  else
    busy_.erase(orderKey);
  viewport()->update();
}

const KdsOrder& KdsMobileOrderListView::orderAt(int row) const {
  return model_->order(row);
}

int KdsMobileOrderListView::count() const {
  return model_->rowCount();
}

// The pulse and busy line given to `setInputs` are overwritten here, so those two always come from
// the view's own state.
KdsMobileCardInputs KdsMobileOrderListView::inputsFor(int row) const {
  KdsMobileCardInputs in = inputs_;
  in.pulse = pulse();
  const auto found = busy_.find(model_->key(row));
  in.busyLine = found == busy_.end() ? std::nullopt : std::optional<int>(found->second);
  return in;
}

double KdsMobileOrderListView::pulse() const {
  // Full to 35 % and back, eased, once every two pulse periods.
  const double phase =
      std::fmod(static_cast<double>(pulseClock_.elapsed()), 2.0 * kPulseMs) / kPulseMs;
  // The phase runs from 0 to 2 and is folded into 0 to 1 and back. At 450 ms t is 0.5 and the
  // opacity 0.675, at 900 ms t is 1 and the opacity 0.35, and at 1350 ms it is 0.675 again on the
  // way up.
  const double t = phase <= 1 ? phase : 2 - phase;
  const double eased = t < 0.5 ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2) / 2;
  return 1.0 - 0.65 * eased;
}

// Runs the repaint timer only while at least one open card is in a warning state, so a calm list
// costs no repaints. It has to be called after any change to the orders, the face, the clock or
// the transition times.
void KdsMobileOrderListView::updatePulse() {
  bool any = false;
  if (inputs_.face != KdsMobileCardFace::open) return pulseTimer_.stop();
  for (int row = 0; row < count() && !any; ++row)
    any = kdsMobileCardLook(orderAt(row).checkOrderType(inputs_.transitionTimes, inputs_.now))
              .warning;
  if (any && !pulseTimer_.isActive())
    pulseTimer_.start();
  else if (!any)
    pulseTimer_.stop();
}

double KdsMobileOrderListView::swipeShift(int row) const {
  return drag_ == Drag::swipe && pressed_.isValid() && pressed_.row() == row ? shift_ : 0;
}

// Gives an empty rectangle for a row out of range or a control the card doesn't have. The shift by
// `kSide` mirrors the one in `paint`, and rounding outwards keeps the whole control inside.
QRect KdsMobileOrderListView::controlRect(int row, const QString& name) const {
  if (row < 0 || row >= count()) return {};
  const QRectF box = delegate_->layoutFor(row).controlRect(name);
  if (box.isEmpty()) return {};
  const QRect cell = visualRect(model_->index(row));
  return box.translated(cell.left() + Scale::w(KdsMobileOrderCardDelegate::kSide), cell.top())
      .toAlignedRect();
}

// Undoes the offset used by `paint`. With a scaled side of 16 and a cell at (0, 100), a point at
// (20, 130) becomes (4, 30) on the card. The row must be valid.
QString KdsMobileOrderListView::controlAtPoint(int row, QPoint at) const {
  const QRect cell = visualRect(model_->index(row));
  return delegate_->layoutFor(row).controlAt(
      QPointF(at - cell.topLeft()) - QPointF(Scale::w(KdsMobileOrderCardDelegate::kSide), 0));
}

void KdsMobileOrderListView::press(int row, const QString& name) {
  if (row < 0 || row >= count()) return;
  // A copy, because an action may replace the list while it still uses the order.
  const KdsOrder order = orderAt(row);
  if (name == kds_mobile_control::detail) {
    if (actions_.detail) actions_.detail(order);
  } else if (name == kds_mobile_control::resume) {
    if (actions_.resume) actions_.resume(order);
  } else if (name == kds_mobile_control::recall) {
    if (actions_.recall) actions_.recall(order);
  } else if (name == kds_mobile_control::hold) {
    if (actions_.hold) actions_.hold(order);
  } else if (name == kds_mobile_control::priority || name == kds_mobile_control::flash) {
    if (actions_.priority) actions_.priority(order);
  } else if (const auto i = kds_mobile_control::lineIndex(name)) {
    // The index counts the shown lines, so it must be looked up in the same `kdsMobileShownLines`
    // list and not in the order's full items. The bounds check covers a name that no longer fits
    // the order.
    const std::vector<KdsOrderItem> lines = kdsMobileShownLines(order);
    if (*i >= 0 && *i < static_cast<int>(lines.size()) && actions_.line)
      actions_.line(order, lines[static_cast<std::size_t>(*i)], *i);
  }
}

void KdsMobileOrderListView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QListView::mousePressEvent(event);
  // The mouse reason tells `focusInEvent` not to jump to the first control before the release has
  // chosen one.
  setFocus(Qt::MouseFocusReason);
  const QPoint at = event->position().toPoint();
  pressAt_ = at;
  pressed_ = indexAt(at);
  pressControl_ = pressed_.isValid() ? controlAtPoint(pressed_.row(), at) : QString();
  drag_ = Drag::none;
  shift_ = 0;
  scrollAtPress_ = verticalScrollBar()->value();
  event->accept();
}

void KdsMobileOrderListView::mouseMoveEvent(QMouseEvent* event) {
  if (!pressAt_) return QListView::mouseMoveEvent(event);
  const QPoint delta = event->position().toPoint() - *pressAt_;
  // The direction is decided once and holds until the release. A move of (6, 3) becomes a swipe,
  // while an exact diagonal such as (5, 5) scrolls. A swipe needs a card under the press.
  if (drag_ == Drag::none && delta.manhattanLength() > kDragSlop)
    drag_ = std::abs(delta.x()) > std::abs(delta.y()) && pressed_.isValid() ? Drag::swipe
                                                                            : Drag::scroll;
  if (drag_ == Drag::swipe) {
    // Only towards the end.
    shift_ = std::max(0, delta.x());
    viewport()->update();
  } else if (drag_ == Drag::scroll) {
    // Measured from the position at the press, so rounding can't add up over many moves: starting
    // at 200, a finger 30 lower gives 170.
    verticalScrollBar()->setValue(scrollAtPress_ - delta.y());
  }
  event->accept();
}

void KdsMobileOrderListView::mouseReleaseEvent(QMouseEvent* event) {
  if (!pressAt_) return QListView::mouseReleaseEvent(event);
  const QPoint at = event->position().toPoint();
  // The whole gesture is taken into locals and cleared before any action runs, so an action that
  // changes the list or repaints finds no drag in progress and the card is back in place.
  const Drag drag = std::exchange(drag_, Drag::none);
  const double shift = std::exchange(shift_, 0);
  pressAt_.reset();
  const QPersistentModelIndex pressed = std::exchange(pressed_, QPersistentModelIndex());
  viewport()->update();
  event->accept();
  // A reset between press and release leaves the index invalid: nothing acts on another card.
  if (!pressed.isValid()) return;
  const int row = pressed.row();
  if (drag == Drag::swipe) {
    // The share is of the viewport's width, margins included: at 390 wide a shift of 130 completes
    // the order.
    if (shift >= viewport()->width() * kSwipeShare && actions_.complete)
      actions_.complete(orderAt(row));
    return;
  }
  // A tap counts only if the release is on the same card and the same control as the press, so
  // sliding off a button cancels it.
  if (drag == Drag::none && !pressControl_.isEmpty() && indexAt(at) == pressed &&
      controlAtPoint(row, at) == pressControl_) {
    focusRow_ = row;
    focusControl_ = pressControl_;
    press(row, pressControl_);
  }
}

void KdsMobileOrderListView::moveFocus(int by) {
  if (count() == 0) return;
  int row = std::clamp(focusRow_, 0, count() - 1);
  std::vector<QString> names = delegate_->layoutFor(row).controls();
  auto at = std::find(names.begin(), names.end(), focusControl_);
  // With no known control, the start is just outside the card, so a step of 1 lands on the first
  // control and a step of -1 on the last.
  int place = at == names.end() ? (by > 0 ? -1 : static_cast<int>(names.size()))
                                : static_cast<int>(at - names.begin());
  place += by;
  // Crosses into the neighbouring card, and passes over cards without controls because the place
  // is then still out of range. At either end of the list it returns with the focus unchanged.
  while (place < 0 || place >= static_cast<int>(names.size())) {
    const int next = row + (place < 0 ? -1 : 1);
    if (next < 0 || next >= count()) return;
    row = next;
    names = delegate_->layoutFor(row).controls();
    place = place < 0 ? static_cast<int>(names.size()) - 1 : 0;
  }
  focusRow_ = row;
  focusControl_ = names[static_cast<std::size_t>(place)];
  // Scrolls just enough to show the control. With a viewport 600 high, a bottom edge at 650
  // scrolls by 51 and ends on the last visible pixel, 599.
  const QRect box = controlRect(row, focusControl_);
  if (box.top() < 0)
    verticalScrollBar()->setValue(verticalScrollBar()->value() + box.top());
  else if (box.bottom() > viewport()->height())
    verticalScrollBar()->setValue(verticalScrollBar()->value() + box.bottom() -
                                  viewport()->height() + 1);
  viewport()->update();
}

// Focus stays with the row number, not the order. If the list got shorter it moves to the last
// row, or to -1 when empty. A control the card in that row doesn't offer is cleared, and the next
// arrow key picks one afresh.
void KdsMobileOrderListView::keepFocus() {
  if (focusRow_ >= count()) {
    focusRow_ = count() - 1;
    focusControl_.clear();
  }
  if (focusRow_ < 0) return;
  const std::vector<QString> names = delegate_->layoutFor(focusRow_).controls();
  if (std::find(names.begin(), names.end(), focusControl_) == names.end()) focusControl_.clear();
}

void KdsMobileOrderListView::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Down:
      moveFocus(1);
      return event->accept();
    case Qt::Key_Up:
      moveFocus(-1);
      return event->accept();
    case Qt::Key_Right:
      // The same completion as a swipe, without a distance to cover, and limited to open cards.
      if (event->modifiers() & Qt::ControlModifier && focusRow_ >= 0 && focusRow_ < count() &&
          inputs_.face == KdsMobileCardFace::open) {
        if (actions_.complete) actions_.complete(orderAt(focusRow_));
        return event->accept();
      }
      break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
      if (focusRow_ >= 0 && !focusControl_.isEmpty()) {
        press(focusRow_, focusControl_);
        return event->accept();
      }
      break;
    default:
      break;
  }
  // Tab and Escape go on to the screen.
  event->ignore();
}

// Arriving by keyboard with no card chosen yet puts the focus on the first control, so Return has
// something to press.
void KdsMobileOrderListView::focusInEvent(QFocusEvent* event) {
  if (focusRow_ < 0 && count() > 0 && event->reason() != Qt::MouseFocusReason) moveFocus(1);
  viewport()->update();
  QListView::focusInEvent(event);
}

void KdsMobileOrderListView::focusOutEvent(QFocusEvent* event) {
  viewport()->update();
  QListView::focusOutEvent(event);
}

// Card widths come from the viewport, so the row heights must be worked out again for the new
// width.
void KdsMobileOrderListView::resizeEvent(QResizeEvent* event) {
  QListView::resizeEvent(event);
  doItemsLayout();
}

// The widgets belong to the bar through its layout, and the bar to `parent`; the returned pointers
// own nothing. The title takes all spare width between the buttons.
KdsMobileTitleBar makeKdsMobileTitleBar(QWidget* parent, const QString& name, const QString& title,
                                        std::function<void()> onBack,
                                        std::function<void()> onClearAll) {
  KdsMobileTitleBar b;
  b.bar = new QWidget(parent);
  b.bar->setAutoFillBackground(true);
  QPalette white = b.bar->palette();
  white.setColor(QPalette::Window, Qt::white);
  b.bar->setPalette(white);
  b.bar->setFixedHeight(Scale::px(Scale::w(56)));
  b.row = new QHBoxLayout(b.bar);
  b.row->setContentsMargins(Scale::px(Scale::w(8)), 0, Scale::px(Scale::w(8)), 0);
  b.back = new AppBarIconButton(
      {.icon = u"assets/icons/app_bar_arrow_back_16.svg"_s, .onTap = std::move(onBack)});
  b.back->setObjectName(name + u"Back"_s);
  b.back->setAccessibleName(t().common().back());
  b.row->addWidget(b.back);
  auto* label = new ThemedLabel(title, TextRole::titleLarge, QColor(0xFF22313F));
  label->setAlignment(Qt::AlignCenter);
  b.row->addWidget(label, 1);
  b.clearAll = new AppBarIconButton(
      {.icon = u"assets/icons/ic_clean.svg"_s, .onTap = std::move(onClearAll)});
  b.clearAll->setObjectName(name + u"ClearAll"_s);
  b.clearAll->setToolTip(t().common().clearAll());
  b.clearAll->setAccessibleName(t().common().clearAll());
  b.row->addWidget(b.clearAll);
  return b;
}

}  // namespace zelmora
