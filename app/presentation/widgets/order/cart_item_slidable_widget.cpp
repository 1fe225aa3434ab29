/*
 * Lays a line widget over a pane of action buttons and shifts the line to the left to uncover
 * them. A single offset in pixels holds the state: 0 is closed, anything above is open. Drags,
 * keys and outside presses arrive through one event filter, which sits on the line and its
 * descendants and, while the row is open, on the whole application. They end in setOffset(), which
 * handles the change between open and closed: the application filter, the focus and the closing of
 * other rows in the group. A list shared by all rows makes that last step possible.
 */
#include "app/presentation/widgets/order/cart_item_slidable_widget.h"

#include <QtCore/QEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollBar>

#include <algorithm>
#include <vector>

#include "app/i18n/locale_settings.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/pull_to_refresh.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/theme/scale.h"

namespace zelmora {

namespace {

constexpr double kStrip = 12;
constexpr double kRadius = 12;

// The open rows, to close the others of a group when one opens.
std::vector<QPointer<CartItemSlidableWidget>>& openRows() {
  // One list for all rows of the program. The guarded pointers turn null when a row is destroyed,
  // so readers test them first.
  static std::vector<QPointer<CartItemSlidableWidget>> rows;
  return rows;
}

// The actions behind the line: the strip in the first action's colour with the line's rounded
// edge over it, then the actions, the last with rounded right corners.
class ActionPane : public QWidget {
 public:
  ActionPane(QColor first, std::vector<QWidget*> actions, QWidget* parent)
      : QWidget(parent), first_(first), actions_(std::move(actions)) {}

 protected:
  // The pane paints the faces itself, from each action's "face" property and its geometry; the
  // actions lie on top as child widgets.
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const double strip = Scale::w(kStrip);
    const double radius = Scale::r(kRadius);
    p.fillRect(QRectF(0, 0, strip, height()), first_);
    QPainterPath edge;
    // The shape starts one radius left of the pane, so its left corners fall outside and only the
    // right ones show. At scale 1 it runs from -12 to 12, and the first action's colour stays
    // visible just in the two corner notches.
    edge.addRoundedRect(QRectF(-radius, 0, strip + radius, height()), radius, radius);
    p.fillPath(edge, Qt::white);
    for (size_t i = 0; i < actions_.size(); ++i) {
      const QRectF box = actions_[i]->geometry();
      const QColor fill = actions_[i]->property("face").value<QColor>();
      if (i + 1 < actions_.size()) {
        p.fillRect(box, fill);
        continue;
      }
      QPainterPath last;
      // The rounded box and the plain rectangle overlap. The default odd-even rule would leave the
      // overlap unfilled; winding fill joins them into a shape that is square on the left and
      // rounded on the right.
      last.setFillRule(Qt::WindingFill);
      last.addRoundedRect(box, radius, radius);
      last.addRect(box.adjusted(0, 0, -radius, 0));
      p.fillPath(last.simplified(), fill);
    }
  }

 private:
  QColor first_;
  std::vector<QWidget*> actions_;
};

}  // namespace

CartItemSlidableWidget::CartItemSlidableWidget(QWidget* child, std::function<void()> onDelete,
                                               SlidableOptions options, QWidget* parent)
    : QWidget(parent), child_(child), onDelete_(std::move(onDelete)), options_(std::move(options)) {
  setObjectName(QStringLiteral("cartItemSlidable"));
  // Builds one action button and hands its label back through the reference, still empty;
  // retranslate() fills it in.
  const auto action = [this](const char* name, const char* icon, QRgb face, ElidedLabel*& label,
                             std::function<void()> handler) {
    auto* body = new QWidget;
    auto* row = new QHBoxLayout(body);
    const int pad = Scale::px(Scale::w(8));
    row->setContentsMargins(pad, 0, pad, 0);
    row->setSpacing(Scale::px(Scale::w(3)));
    row->addStretch(1);
    row->addWidget(new SvgIcon(QString::fromLatin1(icon),
                               {.width = 18, .height = 18, .tint = QColor(Qt::white)}));
    label = new ElidedLabel(QString(), TextRole::titleSmall, Qt::white, 1);
    row->addWidget(label, 0);
    row->addStretch(1);
    auto* inkwell = new InkwellWidget(body, [this, handler = std::move(handler)] {
      // The row closes before the handler runs, so focus held by the pane has already gone back to
      // the line.
      close();
      if (handler) handler();
    });
    inkwell->setObjectName(QString::fromLatin1(name));
    inkwell->setProperty("face", color(face));
    return inkwell;
  };
  std::vector<QWidget*> actions;
  if (options_.onEdit) {
    edit_ = action("slidableEdit", "assets/icons/ic_pencil_filled.svg", AppColors::edit, editLabel_,
                   options_.onEdit);
    actions.push_back(edit_);
  }
  delete_ = action("slidableDelete", "assets/icons/ic_delete.svg", AppColors::destructive,
                   deleteLabel_, onDelete_);
  actions.push_back(delete_);
  pane_ = new ActionPane(color(edit_ ? AppColors::edit : AppColors::destructive), actions, this);
  auto* paneRow = new QHBoxLayout(pane_);
  // Keeps the actions clear of the strip that the pane paints at its left end.
  paneRow->setContentsMargins(Scale::px(Scale::w(kStrip)), 0, 0, 0);
  paneRow->setSpacing(0);
  for (QWidget* a : actions) {
    a->setParent(pane_);
    paneRow->addWidget(a, 1);
  }
  child_->setParent(this);
  // The line must lie above the pane, which it covers while closed.
  child_->raise();
  watch(child_);
  retranslate();
  followScale(this, [this] { layoutParts(); });
}

CartItemSlidableWidget::~CartItemSlidableWidget() {
  // Done here while the pointer still equals this row; entries of rows already gone are dropped
  // along the way.
  std::erase_if(openRows(), [this](const auto& row) { return !row || row == this; });
}

int CartItemSlidableWidget::paneWidth() const {
  // A row 400 wide gets a pane of 240 with an edit action and 120 without; a given fraction of 0.5
  // makes it 200 in both cases.
  return qRound(width() * options_.paneFraction.value_or(edit_ ? 0.6 : 0.3));
}

void CartItemSlidableWidget::open() {
  if (options_.isDisabled) return;
  setOffset(paneWidth());
}

void CartItemSlidableWidget::close() {
  setOffset(0);
}

// Opening, closing and dragging all pass through here. The offset is limited to the pane's width,
// and the side effects run only when the row changes between open and closed, not on each step of
// a drag.
void CartItemSlidableWidget::setOffset(int offset) {
  const bool wasOpen = isOpen();
  offset_ = std::clamp(offset, 0, paneWidth());
  // While open, a press anywhere else closes it.
  if (isOpen() != wasOpen) {
    QWidget* focus = QApplication::focusWidget();
    if (isOpen() && !focusBefore_ && isAncestorOf(focus) && !pane_->isAncestorOf(focus))
      focusBefore_ = focus;
    if (isOpen())
      qApp->installEventFilter(this);
    else
      qApp->removeEventFilter(this);
  }
  // The focus goes back where the keys opened the row from.
  if (!isOpen() && wasOpen && pane_->isAncestorOf(QApplication::focusWidget()))
    (focusBefore_ ? focusBefore_.data() : child_)->setFocus(Qt::OtherFocusReason);
  // Cleared only after the focus has been handed back, which reads it.
  if (!isOpen()) focusBefore_ = nullptr;
  if (isOpen() && !wasOpen) {
    auto& rows = openRows();
    // Walks over a copy, so changes to the shared list set off by close() cannot upset the loop.
    // Rows without a group tag share the empty one and so close each other too.
    for (const auto& row : std::vector(rows)) {
      if (row && row != this && row->options_.groupTag == options_.groupTag) row->close();
    }
    // Closing a row leaves its entry in the list; stale entries are swept out here.
    std::erase_if(rows, [](const auto& row) { return !row || !row->isOpen(); });
    rows.emplace_back(this);
  }
  // Comes last because it hides the pane on closing, and Qt would move the focus elsewhere if a
  // hidden action still had it.
  layoutParts();
}

void CartItemSlidableWidget::layoutParts() {
  // In a row 400 wide with a pane of 120 and an offset of 50, the line spans -50 to 350 and the
  // pane 280 to 400, so the right 50 pixels of the pane show.
  child_->setGeometry(-offset_, 0, width(), height());
  const int pane = paneWidth();
  pane_->setGeometry(width() - pane, 0, pane, height());
  pane_->setVisible(offset_ > 0);
  pane_->update();
}

QSize CartItemSlidableWidget::sizeHint() const {
  return child_->sizeHint();
}

QSize CartItemSlidableWidget::minimumSizeHint() const {
  return child_->minimumSizeHint();
}

void CartItemSlidableWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  offset_ = std::min(offset_, paneWidth());
  layoutParts();
}

void CartItemSlidableWidget::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The surrounding scroll area is looked up on showing, when the row has its place in the widget
  // tree. Only the nearest one is watched, and if none is found the next show tries again.
  if (!options_.closeOnScroll || scrollWatched_) return;
  for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
    auto* area = qobject_cast<QAbstractScrollArea*>(w);
    if (!area) continue;
    for (QScrollBar* bar : {area->verticalScrollBar(), area->horizontalScrollBar()})
      connect(bar, &QScrollBar::valueChanged, this, [this] { close(); });
    // A pull-to-refresh over the list leaves the row's sideways drag to it.
    PullToRefresh::leaveSidewaysDrags(area->viewport());
    scrollWatched_ = true;
    break;
  }
}

// Qt delivers mouse events to the innermost widget first, so each descendant needs the filter for
// a drag to start anywhere on the line.
void CartItemSlidableWidget::watch(QObject* object) {
  object->installEventFilter(this);
  for (QObject* c : object->children()) {
    if (c->isWidgetType()) watch(c);
  }
}

bool CartItemSlidableWidget::eventFilter(QObject* watched, QEvent* event) {
  auto* widget = qobject_cast<QWidget*>(watched);
  const bool mine = widget && (widget == this || isAncestorOf(widget));
  if (!mine) {
    // The application's events while open: a press elsewhere closes the row.
    if (event->type() == QEvent::MouseButtonPress && widget && isOpen()) close();
    return false;
  }
  // Events of the pane go on to the actions, apart from Escape; otherwise a press on an action
  // would count as a tap on the line.
  if (pane_->isAncestorOf(widget) || widget == pane_) {
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && isOpen()) {
      close();
      return true;
    }
    return false;
  }
  switch (event->type()) {
    case QEvent::KeyPress: {
      auto* key = static_cast<QKeyEvent*>(event);
      const bool menu = key->key() == Qt::Key_Menu ||
                        (key->key() == Qt::Key_F10 && key->modifiers() & Qt::ShiftModifier);
      if (menu && !options_.isDisabled) {
        // Set before open(), so setOffset() keeps this widget as the one to return to.
        focusBefore_ = widget;
        open();
        (edit_ ? edit_ : delete_)->setFocus(Qt::ShortcutFocusReason);
        return true;
      }
      if (key->key() == Qt::Key_Escape && isOpen()) {
        close();
        return true;
      }
      break;
    }
    case QEvent::ChildAdded: {
      auto* added = static_cast<QChildEvent*>(event)->child();
      if (added->isWidgetType()) watch(added);
      break;
    }
    case QEvent::MouseButtonPress: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() != Qt::LeftButton) break;
      if (isOpen()) {  // a tap on an open line closes it
        close();
        pressX_.reset();
        return true;
      }
      // Global, because the line moves under the pointer during a drag and local positions would
      // move with it.
      pressX_ = qRound(mouse->globalPosition().x());
      pressOffset_ = offset_;
      dragging_ = false;
      break;
    }
    case QEvent::MouseMove: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (!pressX_ || options_.isDisabled || !(mouse->buttons() & Qt::LeftButton)) break;
      const int dx = qRound(mouse->globalPosition().x()) - *pressX_;
      // Shorter moves go through to the line, so a slightly shaky tap stays a tap.
      if (!dragging_ && std::abs(dx) < Scale::px(Scale::w(8))) break;
      dragging_ = true;
      // A press at 300 moved to 220 gives dx = -80 and an offset of 80. With a pane of 120,
      // letting go there opens the row fully, since 160 is at least 120; an offset of 59 would
      // close it.
      setOffset(pressOffset_ - dx);
      return true;
    }
    case QEvent::MouseButtonRelease: {
      if (!pressX_) break;
      pressX_.reset();
      // Without a drag the release goes on to the line, which completes its own tap.
      if (!dragging_) break;
      dragging_ = false;
      // The pane opens when dragged past its middle, else it closes.
      if (offset_ * 2 >= paneWidth())
        open();
      else
        close();
      return true;
    }
    default:
      break;
  }
  return QWidget::eventFilter(watched, event);
}

void CartItemSlidableWidget::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(event);
}

void CartItemSlidableWidget::retranslate() {
  if (editLabel_) editLabel_->setFullText(options_.editLabel.value_or(t().common().edit()));
  deleteLabel_->setFullText(t().common().delete_());
}

}  // namespace zelmora
