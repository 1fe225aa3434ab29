/*
 * Turns the serving state into a placeholder, an empty-cart picture or a strip of painted order
 * cards, and sends presses on a card back to the bloc. Once loading is over, the tab hands the
 * strip a sorted list, and the delegate paints a row from layoutFor(), which hit tests and
 * scrolling measure against too. What must survive a new list, a card's scroll and busy marks,
 * sits in states_ under servingOrderKey() rather than under the row. A press sets a busy mark
 * before its event goes out and the reply clears it; the animation timer runs while such a mark is
 * set.
 */
#include "app/presentation/features/serving_order/widgets/serving_tab_order_widget.h"

#include <QtCore/QPointer>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStackedLayout>

#include <algorithm>
#include <cmath>

#include "app/i18n/locale_settings.h"
#include "app/presentation/features/kds/widgets/kds_order_actions.h"
#include "app/presentation/features/serving_order/bloc/serving_order_bloc.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/box_fit.h"
#include "app/presentation/kit/placeholders.h"
#include "app/presentation/kit/toast.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

// Four boxes side by side, each the full height and a 4.34th of the window wide.
class ServingTabOrderShimmer final : public QWidget {
 public:
  ServingTabOrderShimmer() {
    setObjectName(u"servingTabOrderShimmer"_s);
    for (int i = 0; i < 4; ++i) {
      auto* box = new Skeleton(100, 100, 24, this);
      box->setObjectName(u"servingOrderItemShimmer"_s);
      boxes_.push_back(box);
    }
  }

 protected:
  void resizeEvent(QResizeEvent*) override {
    // Measured from the window, not from this widget: a window 1280 wide gives 1280 / 4.34 =
    // 294.9, cut to 294.
    const int width = std::max(1, static_cast<int>(window()->width() / 4.34));
    const int gap = Scale::px(Scale::w(ServingOrderStrip::kGap));
    int x = Scale::px(Scale::w(ServingOrderStrip::kSide));
    for (QWidget* box : boxes_) {
      box->setGeometry(x, 0, width, height());
      x += width + gap;
    }
  }

 private:
  std::vector<QWidget*> boxes_;
};

}  // namespace

// The label comes back without a parent, so the caller has to place it in a layout or parent it.
// The picture is scaled once, here, and does not follow later resizes.
QWidget* servingEmptyCart(const QString& objectName) {
  auto* picture = new QLabel;
  picture->setObjectName(objectName);
  const int side = Scale::px(Scale::w(240));
  picture->setPixmap(QPixmap(assetPath(u"assets/images/empty_cart.png"_s))
                         .scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation));
  picture->setAlignment(Qt::AlignCenter);
  return picture;
}

// The identity that ties a card to its state across lists. Without an id, incrementId 12 gives
// "#12"; with neither the key is a bare "#", which such orders share.
QString servingOrderKey(const ServingOrder& order) {
  if (order.id && !order.id->isEmpty()) return *order.id;
  return u'#' + (order.incrementId ? QString::number(*order.incrementId) : QString());
}

// ---- delegate --------------------------------------------------------------------------------

ServingOrderCardDelegate::ServingOrderCardDelegate(ServingOrderStrip* strip)
    : QStyledItemDelegate(strip), strip_(strip) {}

void ServingOrderCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const {
  const int row = index.row();
  const bool current = strip_->hasFocus() && strip_->currentIndex().row() == row;
  const ServingOrderCardLayout layout = strip_->layoutFor(row);
  painter->save();
  paintServingOrderCard(*painter, layout, option.rect.topLeft(),
                        current ? strip_->focusedControl() : QString());
  // The frame marks the card itself when it is current but none of its controls has the focus. It
  // follows layout.card, as option.rect also covers the gap; the inset of 1 keeps the pen, 2 wide,
  // inside the card's edge.
  if (current && strip_->focusedControl().isEmpty()) {
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(color(AppColors::focusFrame), 2));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(layout.card.translated(option.rect.topLeft()).adjusted(1, 1, -1, -1));
  }
  painter->restore();
}

// The space between cards is part of the cell, on its right, so a cell is wider than the card
// painted in it.
QSize ServingOrderCardDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
  const QSize card = strip_->cardSize();
  return {card.width() + Scale::px(Scale::w(ServingOrderStrip::kGap)), card.height()};
}

// ---- strip -----------------------------------------------------------------------------------

ServingOrderStrip::ServingOrderStrip(ServingStripDeps deps, QWidget* parent)
    : PaintedCardStrip(parent), deps_(std::move(deps)) {
  setObjectName(u"servingOrderStrip"_s);
  setAccessibleName(t().common().byOrderTab());
  model_ = new ServingOrderModel(
      [](const ServingOrder& o, int role) -> QVariant {
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
          return t().servingOrder().orderNumberLabel() + servingOrderNumberText(o);
        return {};
      },
      servingOrderKey, this);
  delegate_ = new ServingOrderCardDelegate(this);
  setModel(model_);
  setItemDelegate(delegate_);
  const int side = Scale::px(Scale::w(kSide));
  // With no margin above or below, the viewport's height stays whole for the cards, which
  // cardSize() makes as tall as the viewport.
  setViewportMargins(side, 0, side, 0);
  elapsed_.start();
  animation_.setInterval(16);
  // A tick repaints and then checks whether it is still needed, so the timer ends by itself once
  // nothing is busy.
  connect(&animation_, &QTimer::timeout, this, [this] {
    viewport()->update();
    updateAnimation();
  });
}

// A clock passed in through deps_ takes precedence, which lets a caller fix the spinner's phase.
qint64 ServingOrderStrip::animationNow() const {
  return deps_.animationMs ? deps_.animationMs() : elapsed_.elapsed();
}

QSize ServingOrderStrip::cardSize() const {
  const int width = std::max(1, static_cast<int>(std::lround(window()->width() * kWidthShare)));
  return {width, std::max(1, viewport()->height())};
}

// Cell sizes come from the window's width and the viewport's height, so the cells have to be laid
// out again, not merely repainted.
void ServingOrderStrip::resizeEvent(QResizeEvent* event) {
  PaintedCardStrip::resizeEvent(event);
  scheduleDelayedItemsLayout();
  viewport()->update();
}

// The row is not checked: callers must pass one from 0 to rowCount() - 1. The reference points
// into the model's rows and must not be kept across setOrders().
const ServingOrder& ServingOrderStrip::order(int row) const {
  return (*model_->rows())[static_cast<std::size_t>(row)];
}

void ServingOrderStrip::setOrders(SharedList<ServingOrder> orders) {
  const int current = currentIndex().row();
  // Read before setRows(), since afterwards the same row number may belong to another order. If
  // the current order moves from row 2 to row 0, the loop below makes row 0 current.
  const QString currentKey = current >= 0 ? servingOrderKey(order(current)) : QString();
  model_->setRows(std::move(orders));
  syncStates();
  if (!currentKey.isEmpty()) {
    for (int row = 0; row < model_->rowCount(); ++row)
      if (servingOrderKey(order(row)) == currentKey) setCurrentIndex(model_->index(row));
  }
  keepFocusControl();
  updateAnimation();
  viewport()->update();
}

// Carries over the states whose order is still listed and drops the rest, so states_ does not grow
// with orders that have left.
void ServingOrderStrip::syncStates() {
  std::map<QString, CardState> next;
  for (int row = 0; row < model_->rowCount(); ++row) {
    const QString key = servingOrderKey(order(row));
    if (auto it = states_.find(key); it != states_.end()) next.emplace(key, it->second);
  }
  states_ = std::move(next);
}

// Null for a row out of range and for a card that was neither scrolled nor busy yet, as entries
// are made on first use. The pointer goes stale when syncStates() rebuilds the map.
const ServingOrderStrip::CardState* ServingOrderStrip::cardState(int row) const {
  if (row < 0 || row >= model_->rowCount()) return nullptr;
  const auto it = states_.find(servingOrderKey(order(row)));
  return it == states_.end() ? nullptr : &it->second;
}

ServingCardInputs ServingOrderStrip::inputsFor(int row) const {
  ServingCardInputs in;
  if (const CardState* s = cardState(row)) {
    in.busy = s->busy;
    in.busyLines = s->busyLines;
    in.scroll = s->scroll;
  }
  // The phase runs from 0 up to but not including 1: a clock two and a half cycles in gives 0.5.
  in.busyPhase =
      std::fmod(static_cast<double>(animationNow()), ServingOrderCardLayout::kSpinnerCycleMs) /
      ServingOrderCardLayout::kSpinnerCycleMs;
  return in;
}

// Computed afresh on each call from the order, its state and the card size, so a result held
// across a scroll or a busy change is out of date.
ServingOrderCardLayout ServingOrderStrip::layoutFor(int row) const {
  return ServingOrderCardLayout::of(order(row), inputsFor(row), QSizeF(cardSize()));
}

QRect ServingOrderStrip::controlRect(int row, const QString& name) const {
  const QRect cell = visualRect(model_->index(row));
  const QRectF r = layoutFor(row).controlRect(name);
  if (r.isEmpty() || cell.isEmpty()) return {};
  // The layout counts from the card's corner; adding the cell's corner gives viewport coordinates.
  return r.translated(cell.topLeft()).toAlignedRect();
}

QString ServingOrderStrip::controlAt(int row, QPointF at) const {
  return layoutFor(row).controlAt(at);
}

std::vector<QString> ServingOrderStrip::controls(int row) const {
  return layoutFor(row).controls();
}

double ServingOrderStrip::cardScroll(int row) const {
  const CardState* s = cardState(row);
  return s ? s->scroll : 0;
}

bool ServingOrderStrip::scrollCard(int row, double by) {
  if (row < 0 || row >= model_->rowCount()) return false;
  const ServingOrderCardLayout layout = layoutFor(row);
  // At scroll 90 with a maximum of 100, a step of 30 stops at 100, and the next one returns false
  // because nothing moved. The clamp needs maxScroll() to be at least 0.
  const double next = std::clamp(layout.inputs.scroll + by, 0.0, layout.maxScroll());
  if (next == layout.inputs.scroll) return false;
  states_[servingOrderKey(order(row))].scroll = next;
  viewport()->update(visualRect(model_->index(row)));
  return true;
}

// Scrolls by just enough to show the line's whole row. In a list 300 high scrolled by 100, a row
// from 420 to 480 ends at 380 in view, so the card scrolls on by 80. Controls that belong to no
// line are left alone.
void ServingOrderStrip::revealControl(int row, const QString& name) {
  const auto id = serving_card_control::lineId(name);
  if (!id) return;
  const ServingOrderCardLayout layout = layoutFor(row);
  for (const ServingRowLayout& r : layout.rows) {
    if (r.id != *id) continue;
    const double top = r.box.top() - layout.inputs.scroll;
    const double bottom = r.box.bottom() - layout.inputs.scroll;
    if (top < 0)
      scrollCard(row, top);
    else if (bottom > layout.list.height())
      scrollCard(row, bottom - layout.list.height());
  }
}

void ServingOrderStrip::press(int row, const QString& name) {
  if (row < 0 || row >= model_->rowCount()) return;
  // Taken as a copy because order() refers into rows that setOrders() can replace.
  const ServingOrder o = order(row);
  if (name == serving_card_control::servedAll) {
    serveAll(o);
  } else if (const auto id = serving_card_control::lineId(name)) {
    serveLine(o, *id);
  }
}

// An empty lineId marks the whole card, otherwise just that line.
void ServingOrderStrip::setBusy(const QString& key, const QString& lineId, bool busy) {
  // A card that left the strip keeps no state.
  bool present = false;
  for (int row = 0; row < model_->rowCount() && !present; ++row)
    present = servingOrderKey(order(row)) == key;
  if (!present) return;
  // Creates the entry if there is none, which is why the order's presence is checked first: a late
  // reply would otherwise bring back the state of an order that has left.
  CardState& s = states_[key];
  if (lineId.isEmpty())
    s.busy = busy;
  else if (busy)
    s.busyLines.insert(lineId);
  else
    s.busyLines.erase(lineId);
  updateAnimation();
  viewport()->update();
}

void ServingOrderStrip::serveLine(const ServingOrder& o, const QString& lineId) {
  if (!deps_.bloc || lineId.isEmpty()) return;
  // value_or() returns a temporary, kept alive by this reference to the end of the function, so
  // the iterator `line` stays valid. Missing items count as an empty list.
  const auto& lines = o.orderItems.value_or(std::vector<ServingOrderItem>{});
  const auto line = std::find_if(lines.begin(), lines.end(),
                                 [&](const ServingOrderItem& i) { return i.id == lineId; });
  if (line == lines.end() || servingLineServed(*line)) return;
  const QString key = servingOrderKey(o);
  // A second press on a line whose reply is still due is dropped, so one line has one request at a
  // time.
  if (const auto it = states_.find(key); it != states_.end() && it->second.busyLines.count(lineId))
    return;
  // Set before the event is added, so that the reply's clearing comes last however soon it
  // arrives.
  setBusy(key, lineId, true);
  deps_.bloc->add(ServedItemByOrderEvent{
      lineId, [self = QPointer<ServingOrderStrip>(this), key, lineId,
               printer = deps_.printer](const ServingServedOutcome& outcome) {
        // The server served it: the ticket prints even when the card has gone.
        if (!outcome.error && outcome.order && printer) printer->printServedItems(*outcome.order);
        // The QPointer is null once the strip is destroyed; the key and line id are captured as
        // values, so the lines below need nothing else from the press.
        if (!self) return;
        self->setBusy(key, lineId, false);
        if (outcome.error) ToastContainer::showError(self, t().common().networkFailed());
      }});
}

void ServingOrderStrip::serveAll(const ServingOrder& o) {
  // The event below dereferences o.id, so servingCanServeAll() has to refuse an order without one.
  if (!deps_.bloc || !servingCanServeAll(o)) return;
  const QString key = servingOrderKey(o);
  // Looks at the card's own mark only; a single line waiting for its reply does not hold this
  // back.
  if (const auto it = states_.find(key); it != states_.end() && it->second.busy) return;
  setBusy(key, QString(), true);
  deps_.bloc->add(
      ServedAllOrderEvent{*o.id, [self = QPointer<ServingOrderStrip>(this), key,
                                  printer = deps_.printer](const ServingServedOutcome& outcome) {
                            if (!outcome.error && outcome.order && printer)
                              printer->printServedItems(*outcome.order);
                            if (!self) return;
                            self->setBusy(key, QString(), false);
                            if (outcome.error)
                              ToastContainer::showError(self, t().common().networkFailed());
                          }});
}

void ServingOrderStrip::updateAnimation() {
  const bool running = std::any_of(states_.begin(), states_.end(), [](const auto& entry) {
    return entry.second.busy || !entry.second.busyLines.empty();
  });
  // Started only when idle, because start() on a running QTimer would begin its interval anew.
  if (running && !animation_.isActive()) animation_.start();
  if (!running) animation_.stop();
}

// ---- the tab ---------------------------------------------------------------------------------

ServingTabOrderWidget::ServingTabOrderWidget(ServingStripDeps deps, QWidget* parent)
    : QWidget(parent) {
  setObjectName(u"servingTabOrder"_s);
  // Copied before deps is moved into the strip, as the binding below needs the bloc too.
  auto bloc = deps.bloc;
  stack_ = new QStackedLayout(this);
  placeholder_ = new ServingTabOrderShimmer;
  empty_ = servingEmptyCart(u"servingOrderEmpty"_s);
  strip_ = new ServingOrderStrip(std::move(deps));
  // A QStackedLayout shows the first widget added to it, so the placeholder is up until a state
  // arrives, and stays up without a bloc.
  stack_->addWidget(placeholder_);
  stack_->addWidget(empty_);
  stack_->addWidget(strip_);
  bindServingTabForms(
      this, {stack_, placeholder_, empty_, strip_}, bloc,
      [](const ServingOrderState& s) {
        // Watches the list by its address, not its contents, so comparing two watches does not
        // walk the orders.
        return ServingTabWatch{s.status, s.servingOrders.get()};
      },
      [this](const ServingOrderState& s) {
        ++builds_;
        auto sorted = s.sortServingOrders();
        // Read before the move below, which gives the vector's contents away.
        const bool any = !sorted.empty();
        strip_->setOrders(makeSharedList(std::move(sorted)));
        return any;
      });
}

QString ServingTabForms::form(const QString& viewName) const {
  QWidget* now = stack->currentWidget();
  if (now == placeholder) return u"placeholder"_s;
  if (now == empty) return u"empty"_s;
  return viewName;
}

void bindServingTabForms(QWidget* owner, const ServingTabForms& forms,
                         const std::shared_ptr<ServingOrderBloc>& bloc,
                         std::function<ServingTabWatch(const ServingOrderState&)> watch,
                         std::function<bool(const ServingOrderState&)> fill) {
  if (!bloc) return;
  bindSlice(owner, *bloc, std::move(watch),
            [forms, fill = std::move(fill),
             weak = std::weak_ptr<ServingOrderBloc>(bloc)](const ServingTabWatch& key) {
              // The weak pointer keeps this callback from holding the bloc alive; once the bloc is
              // gone, the form last shown stays.
              auto holder = weak.lock();
              if (!holder) return;
              // Loading returns before `fill`, so the view keeps its earlier contents behind the
              // placeholder.
              if (key.status == ServingOrderStatus::loading) {
                forms.stack->setCurrentWidget(forms.placeholder);
                return;
              }
              // `fill` runs first and loads the view even when it reports nothing to show, so the
              // hidden view does not keep old cards.
              forms.stack->setCurrentWidget(fill(holder->state()) ? forms.view : forms.empty);
            });
}

QString ServingTabOrderWidget::form() const {
  return ServingTabForms{stack_, placeholder_, empty_, strip_}.form(u"strip"_s);
}

}  // namespace zelmora
