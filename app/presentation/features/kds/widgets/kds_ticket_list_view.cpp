/*
 * Shows kitchen orders as a row of painted cards and keeps each ticket's passing state in a map
 * under its key, not its row, so tickets can move without losing it. A new list goes to the model
 * first, whose answer (changed rows or a reset) decides which states are synced. The delegate then
 * joins an order with the view's inputs into a layout for painting and hit testing. A press runs
 * an order action that reports back by key, and a clock tick advances the shown time and checks
 * holds.
 */
#include "app/presentation/features/kds/widgets/kds_ticket_list_view.h"

#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>

#include "app/presentation/features/kds/bloc/kds_config_cubit.h"
#include "app/presentation/features/kds/time_service.h"
#include "app/presentation/kit/bind_state.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

// The prefixes keep the three kinds of key apart: id "7", number 7 and place 7 give "id:7", "n:7"
// and "at:7". A ticket known just by its place gets another key when it moves.
QString kdsTicketKey(const KdsOrder& order, int place) {
  if (order.id) return u"id:"_s + *order.id;
  if (order.incrementId) return u"n:"_s + QString::number(*order.incrementId);
  return u"at:"_s + QString::number(place);
}

// ---- model -----------------------------------------------------------------------------------

int KdsTicketModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(orders_->size());
}

QVariant KdsTicketModel::data(const QModelIndex& index, int role) const {
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
    return {};
  if (role == KeyRole) return key(index.row());
  if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
    return kdsOrderNumberText(order(index.row())).trimmed();
  return {};
}

QString KdsTicketModel::key(int row) const {
  return kdsTicketKey(order(row), row);
}

namespace {

// kdsTicketKey(a, place) == kdsTicketKey(b, place), without building the texts.
bool sameTicketKey(const KdsOrder& a, const KdsOrder& b) {
  if (a.id || b.id) return a.id == b.id;
  return a.incrementId == b.incrementId;
}

}  // namespace

std::optional<std::vector<int>> KdsTicketModel::setOrders(SharedList<KdsOrder> next) {
  // A null list becomes an empty one, since the other methods dereference orders_ without a check.
  if (!next) next = makeSharedList<KdsOrder>();
  if (next == orders_) return std::vector<int>{};
  bool sameKeys = next->size() == orders_->size();
  for (std::size_t i = 0; sameKeys && i < next->size(); ++i)
    sameKeys = sameTicketKey((*next)[i], (*orders_)[i]);
  if (!sameKeys) {
    beginResetModel();
    orders_ = std::move(next);
    endResetModel();
    return std::nullopt;
  }
  // The old list is held for comparison, while listeners to dataChanged already read the new one
  // from orders_.
  const auto old = std::exchange(orders_, std::move(next));
  std::vector<int> changed;
  for (std::size_t i = 0; i < orders_->size(); ++i) {
    if (!((*old)[i] == (*orders_)[i])) {
      changed.push_back(static_cast<int>(i));
      const QModelIndex at = index(static_cast<int>(i));
      emit dataChanged(at, at);
    }
  }
  return changed;
}

// ---- delegate --------------------------------------------------------------------------------

KdsOrderCardDelegate::KdsOrderCardDelegate(KdsTicketListView* view)
    : QStyledItemDelegate(view), view_(view) {}

KdsCardLayout KdsOrderCardDelegate::layoutFor(int row) const {
  return KdsCardLayout::of(view_->ticketModel()->order(row), view_->inputsFor(row),
                           QSizeF(view_->ticketSize()));
}

QRect KdsOrderCardDelegate::controlRect(int row, const QString& name) const {
  const QRect cell = view_->visualRect(view_->ticketModel()->index(row));
  const QRectF r = layoutFor(row).controlRect(name);
  if (r.isEmpty() || cell.isEmpty()) return {};
  // Layout rectangles start at the card's corner, so the cell's corner and the current slide are
  // added; controlAt subtracts the same two.
  return r.translated(cell.topLeft() + view_->slideOf(row, cell)).toAlignedRect();
}

QString KdsOrderCardDelegate::controlAt(int row, QPoint at) const {
  const QRect cell = view_->visualRect(view_->ticketModel()->index(row));
  if (!cell.contains(at)) return {};
  return layoutFor(row).controlAt(QPointF(at - cell.topLeft() - view_->slideOf(row, cell)));
}

void KdsOrderCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
  const int row = index.row();
  const bool current = view_->hasFocus() && view_->currentIndex().row() == row;
  const KdsCardLayout layout = layoutFor(row);
  painter->save();
  // A sliding card is drawn up to a third of its width to the right and would otherwise cover the
  // next ticket.
  painter->setClipRect(option.rect);
  painter->setOpacity(view_->entryFor(row).opacity);
  paintKdsCard(*painter, layout, option.rect.topLeft() + view_->slideOf(row, option.rect),
               current ? view_->focusedControl() : QString());
  if (current) {
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(color(AppColors::focusFrame), 2));
    painter->setBrush(Qt::NoBrush);
    // A 2-pixel pen straddles its line, so an inset of 1 keeps the frame inside the clip.
    painter->drawRect(QRectF(option.rect).adjusted(1, 1, -1, -1));
  }
  painter->restore();
}

QSize KdsOrderCardDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
  return view_->ticketSize();
}

// ---- view ------------------------------------------------------------------------------------

KdsTicketListView::KdsTicketListView(Deps deps, QWidget* parent)
    : PaintedCardStrip(parent),
      KdsOrderActionMixin(deps.orders, deps.printer),
      KdsOrderItemActionMixin(deps.orders, deps.printer),
      deps_(std::move(deps)),
      clock_(deps_.clock ? deps_.clock : &TimeService::instance()),
      model_(new KdsTicketModel(this)),
      delegate_(new KdsOrderCardDelegate(this)),
      now_(clock_->now()) {
  elapsed_.start();
  setModel(model_);
  setItemDelegate(delegate_);
  // Spacing lies on both sides of a ticket, so a gap of 4 is set as 2. An odd 5 also gives 2, and
  // a negative gap counts as 0.
  setSpacing(std::max(0, deps_.ticketGap) / 2);
  setAccessibleName(u"Kitchen tickets"_s);

  connect(clock_, &TimeService::currentTime, this, &KdsTicketListView::onTick);
  // About 60 frames a second; updateAnimation starts the timer and, called after each frame, stops
  // it once nothing moves.
  animation_.setInterval(16);
  connect(&animation_, &QTimer::timeout, this, [this] {
    viewport()->update();
    updateAnimation();
  });
  if (deps_.config) {
    bindSlice(
        this, *deps_.config,
        [](const KdsConfigState& s) { return std::pair(s.transitionTimes, s.appearance); },
        [this](const auto&) { relayout(); });
  }
}

KdsTicketListView::~KdsTicketListView() = default;

qint64 KdsTicketListView::animationNow() const {
  return deps_.animationMs ? deps_.animationMs() : elapsed_.elapsed();
}

QSize KdsTicketListView::ticketSize() const {
  // The share is of the window, not of this view: 1920 pixels give 460.8, rounded to 461.
  const int width = std::max(1, static_cast<int>(std::lround(window()->width() * kWidthShare)));
  const int height = std::max(1, viewport()->height() - 2 * spacing());
  return {width, height};
}

void KdsTicketListView::relayout() {
  scheduleDelayedItemsLayout();
  viewport()->update();
}

void KdsTicketListView::resizeEvent(QResizeEvent* event) {
  PaintedCardStrip::resizeEvent(event);
  relayout();
}

void KdsTicketListView::setOrders(SharedList<KdsOrder> orders) {
  const int current = currentIndex().row();
  // The key is taken before the model changes, because a reset clears the current index and rows
  // may shift.
  const QString currentKey = current >= 0 ? model_->key(current) : QString();
  syncStates(model_->setOrders(std::move(orders)));
  if (!currentKey.isEmpty()) {
    if (const int row = rowOf(currentKey); row >= 0) setCurrentIndex(model_->index(row));
  }
  keepFocusControl();
  updateAnimation();
  viewport()->update();
}

void KdsTicketListView::syncState(int row, qint64 at, TicketState& state) const {
  const KdsOrder& order = model_->order(row);
  // bannerStart keeps the first priority time seen, so a later change of that time doesn't move
  // it. Losing the priority time clears both fields for a fresh start.
  if (!order.priorityTime) {
    state.bannerStart.reset();
    state.priorityTick.reset();
  } else if (!state.bannerStart) {
    state.bannerStart = order.priorityTime;
    state.priorityTick.reset();
  }
  // The stamp is set when the ticket is first seen done and kept through later updates, so the
  // badge doesn't start over.
  if (!order.isDone())
    state.doneSinceMs.reset();
  else if (!state.doneSinceMs)
    state.doneSinceMs = at;
  if (state.enteredAtMs && at - *state.enteredAtMs >= kSlideMs) state.enteredAtMs.reset();
}

void KdsTicketListView::syncStates(const std::optional<std::vector<int>>& rows) {
  const qint64 at = animationNow();
  if (rows) {
    // The same tickets: only the changed ones can have a new banner or badge.
    for (int row : *rows) {
      auto it = states_.find(model_->key(row));
      if (it != states_.end()) syncState(row, at, it->second);
    }
    return;
  }
  // Building a new map drops the states of tickets that are gone. With animateEntry on, the
  // tickets of the very first list count as new and slide in too.
  std::map<QString, TicketState> next;
  for (int row = 0; row < model_->rowCount(); ++row) {
    const QString key = model_->key(row);
    TicketState state;
    if (auto it = states_.find(key); it != states_.end())
      state = it->second;
    else if (deps_.animateEntry)
      state.enteredAtMs = at;
    syncState(row, at, state);
    // If two orders share a key, emplace keeps the first one's state and both rows then read it.
    next.emplace(key, std::move(state));
  }
  states_ = std::move(next);
}

// The pointer leads into states_, so it mustn't be kept past a reset, when syncStates replaces the
// map.
const KdsTicketListView::TicketState* KdsTicketListView::ticketState(int row) const {
  if (row < 0 || row >= model_->rowCount()) return nullptr;
  const auto it = states_.find(model_->key(row));
  return it == states_.end() ? nullptr : &it->second;
}

KdsCardInputs KdsTicketListView::inputsFor(int row) const {
  KdsCardInputs in;
  if (deps_.config) {
    in.transitionTimes = deps_.config->state().transitionTimes;
    in.fontSize = deps_.config->state().appearance.fontSize;
  }
  in.now = now_;
  if (const TicketState* s = ticketState(row)) {
    in.scroll = s->scroll;
    in.busy = s->busy;
    in.busyItems.assign(s->busyItems.begin(), s->busyItems.end());
    in.priorityTick = s->priorityTick;
    const qint64 at = animationNow();
    in.busyPhase = std::fmod(static_cast<double>(at), KdsCardLayout::kBusyCycleMs) /
                   KdsCardLayout::kBusyCycleMs;
    if (s->doneSinceMs) in.doneElapsedMs = static_cast<double>(at - *s->doneSinceMs);
  }
  return in;
}

bool KdsTicketListView::entering() const {
  const qint64 at = animationNow();
  for (const auto& [key, state] : states_)
    if (state.enteredAtMs && at - *state.enteredAtMs < kSlideMs) return true;
  return false;
}

// Both curves are cubic ease-outs, clamped at their end values. After 150 ms the fade is at 0.6,
// so opacity is 1 - 0.4 * 0.4 * 0.4 = 0.936; the slide is at 0.5, so the offset is 0.125 / 3,
// about 0.042 of the width.
KdsTicketListView::Entry KdsTicketListView::entryFor(int row) const {
  const TicketState* s = ticketState(row);
  if (!s || !s->enteredAtMs) return {};
  const double elapsed = static_cast<double>(animationNow() - *s->enteredAtMs);
  const auto easeOut = [](double t) {
    t = std::clamp(t, 0.0, 1.0);
    return 1 - (1 - t) * (1 - t) * (1 - t);
  };
  // Slides in from a third of its width to its right.
  return {easeOut(elapsed / kFadeMs), (1 - easeOut(elapsed / kSlideMs)) / 3};
}

QPoint KdsTicketListView::slideOf(int row, const QRect& cell) const {
  return {static_cast<int>(std::lround(entryFor(row).offset * cell.width())), 0};
}

int KdsTicketListView::rowOf(const QString& key) const {
  for (int row = 0; row < model_->rowCount(); ++row)
    if (model_->key(row) == key) return row;
  return -1;
}

int KdsTicketListView::contentWidth() const {
  const int n = model_->rowCount();
  return n == 0 ? 0 : n * (ticketSize().width() + 2 * spacing());
}

void KdsTicketListView::updateAnimation() {
  const qint64 at = animationNow();
  // A badge and a slide run out with time, but a busy flag keeps the timer going until setBusy
  // clears it.
  const bool running = std::any_of(states_.begin(), states_.end(), [at](const auto& entry) {
    const TicketState& s = entry.second;
    return s.busy || !s.busyItems.empty() ||
           (s.doneSinceMs && at - *s.doneSinceMs < KdsCardLayout::kBadgeScaleMs) ||
           (s.enteredAtMs && at - *s.enteredAtMs < kSlideMs);
  });
  if (running && !animation_.isActive()) animation_.start();
  if (!running) animation_.stop();
}

void KdsTicketListView::onTick(const DateTime& tick) {
  // This has to come before lastTick_ is replaced, as it needs the previous tick to find holds
  // that fell in between.
  checkHolds(tick);
  now_ = tick;
  lastTick_ = tick;
  for (auto& [key, state] : states_)
    if (state.bannerStart) state.priorityTick = tick;
  viewport()->update();
}

void KdsTicketListView::checkHolds(const DateTime& tick) {
  if (!KdsOrderActionMixin::orders_) return;
  const qint64 t = tick.microsecondsSinceEpoch();
  const std::optional<qint64> before =
      lastTick_ ? std::optional(lastTick_->microsecondsSinceEpoch()) : std::nullopt;
  bool reached = false;
  for (const KdsOrder& order : *model_->orders()) {
    if (!order.holdOrderTime) continue;
    // The integer division below rounds toward zero, so differences of -0.9 s and 0.9 s both give
    // 0 and count as near.
    const qint64 hold = order.holdOrderTime->microsecondsSinceEpoch();
    // Within a second either side, or passed since the previous tick (a late tick).
    const bool near = (t - hold) / 1'000'000 == 0;
    // With ticks at 10 s and 13 s and a hold at 11.5 s, the 1.5 s difference isn't near, but the
    // hold lies between the ticks. The first tick has no predecessor and relies on near alone.
    const bool passed = before && *before < hold && hold <= t;
    reached = reached || near || passed;
  }
  if (reached) KdsOrderActionMixin::orders_->add(KdsLoadAllOrderEvent{});
}

void KdsTicketListView::setBusy(const QString& key, const QString& itemId, bool busy) {
  auto it = states_.find(key);
  // An action may finish after its ticket has left the list; its report is then dropped.
  if (it == states_.end()) return;
  if (itemId.isEmpty())
    it->second.busy = busy;
  else if (busy)
    it->second.busyItems.insert(itemId);
  else
    it->second.busyItems.erase(itemId);
  updateAnimation();
  viewport()->update();
}

KdsActionHost KdsTicketListView::hostFor(const QString& key, const QString& itemId) {
  // The action can outlive the view and rows can shift meanwhile, so the callback holds a guarded
  // pointer and the ticket's key.
  QPointer<KdsTicketListView> self(this);
  return {QPointer<QWidget>(this), [self, key, itemId](bool busy) {
            if (self) self->setBusy(key, itemId, busy);
          }};
}

void KdsTicketListView::press(int row, const QString& name) {
  if (row < 0 || row >= model_->rowCount() || name.isEmpty()) return;
  // A copy, so that it stays valid for onTap even if an action leads to the model's list being
  // replaced.
  const KdsOrder order = model_->order(row);
  if (deps_.readOnly) {
    if (deps_.onTap) deps_.onTap(order);
    return;
  }
  const QString key = model_->key(row);
  const TicketState* state = ticketState(row);
  // A busy ticket ignores the press entirely, onTap included, which keeps an action from being
  // started twice.
  if (state && state->busy) return;
  if (name == kds_card_control::close) {
    onCompleteOrder(order, hostFor(key, QString()));
  } else if (name == kds_card_control::more) {
    onSelectOrder(order, this);
  } else if (const auto id = kds_card_control::itemId(name)) {
    if (state && state->busyItems.count(*id)) return;
    const auto items = order.orderItems.value_or(std::vector<KdsOrderItem>{});
    const auto item = std::find_if(items.begin(), items.end(),
                                   [&](const KdsOrderItem& i) { return i.id == *id; });
    if (item == items.end() || !item->isShow) return;
    // An item that isn't serving is recalled, which needs an order id: the order's own, else the
    // item's. With neither, no action runs.
    if (item->isServing()) {
      onServingItem(*id, hostFor(key, *id));
    } else if (const auto orderId = order.id ? order.id : item->orderId) {
      onRecallItem(*orderId, *id, item->qty, hostFor(key, *id));
    }
  }
  if (deps_.onTap) deps_.onTap(order);
}

QString KdsTicketListView::controlAt(int row, QPointF at) const {
  const QRect cell = visualRect(model_->index(row));
  // The point is relative to the cell here, so just the slide is taken off; the delegate's
  // controlAt starts from viewport coordinates.
  return delegate_->layoutFor(row).controlAt(at - QPointF(slideOf(row, cell)));
}

std::vector<QString> KdsTicketListView::controls(int row) const {
  return delegate_->layoutFor(row).controls();
}

QString KdsTicketListView::defaultControl(int) const {
  return kds_card_control::card;
}

double KdsTicketListView::cardScroll(int row) const {
  const TicketState* state = ticketState(row);
  return state ? state->scroll : 0;
}

bool KdsTicketListView::scrollCard(int row, double by) {
  const TicketState* state = ticketState(row);
  if (!state) return false;
  const KdsCardLayout layout = delegate_->layoutFor(row);
  const double next = std::clamp(state->scroll + by, 0.0, layout.maxScroll());
  // At either end nothing moves, yet the answer stays true if the items can scroll. With maxScroll
  // 120 and scroll 100, by 50 stops at 120, and another 50 returns true unchanged.
  if (next == state->scroll) return layout.maxScroll() > 0;
  states_[model_->key(row)].scroll = next;
  viewport()->update();
  return true;
}

void KdsTicketListView::revealControl(int row, const QString& name) {
  const auto id = kds_card_control::itemId(name);
  if (!id) return;
  const KdsCardLayout layout = delegate_->layoutFor(row);
  for (const auto& r : layout.rows) {
    if (r.id != *id) continue;
    // Row boxes are in unscrolled coordinates, so the scroll is subtracted first. With an item
    // area 200 high and no scroll, a row from 180 to 230 passes the bottom by 30 and is scrolled
    // by 30.
    const double top = r.box.top() - layout.inputs.scroll;
    const double bottom = r.box.bottom() - layout.inputs.scroll;
    if (top < 0)
      scrollCard(row, top);
    else if (bottom > layout.items.height())
      scrollCard(row, bottom - layout.items.height());
  }
}

}  // namespace zelmora
