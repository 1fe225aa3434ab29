/*
 * Shows one table's orders in a bottom sheet where the waiter serves a single line or the whole
 * table. The sheet holds only the table id and looks the record up in the bloc's state each time,
 * rebuilding its whole body in render on a state change or a change of its own busy flags. A serve
 * sets its flag, renders, and sends the bloc an event with a callback; the callback prints tickets
 * first and touches the sheet only if it still exists. The flags live on the sheet, not on the
 * buttons, so they outlast each rebuild.
 */
#include "app/presentation/features/serving_order/widgets/serving_table_sheet.h"

#include <QtCore/QPointer>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

#include "app/i18n/locale_settings.h"
#include "app/presentation/features/kds/widgets/kds_order_actions.h"
#include "app/presentation/features/serving_order/bloc/serving_order_bloc.h"
#include "app/presentation/features/serving_order/widgets/serving_order_card.h"
#include "app/presentation/features/serving_order/widgets/serving_tab_table_widget.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/box_fit.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/layout_pieces.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/widgets/card_strip/card_paint.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

// Returned without a parent; the layout it is added to gives it one.
QWidget* iconText(const QString& icon, const QString& text) {
  auto* box = new QWidget;
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(Scale::px(Scale::w(8)));
  row->addWidget(
      new SvgIcon(icon, {.width = 20, .height = 20, .tint = color(ServingColors::grey)}));
  row->addWidget(new ThemedLabel(text, TextRole::bodyMedium, color(ServingColors::grey)));
  return box;
}

}  // namespace

// ---- counter ---------------------------------------------------------------------------------

ServedCounterButton::ServedCounterButton(QString text, bool served, bool busy, QWidget* parent)
    : QAbstractButton(parent), served_(served), busy_(busy) {
  setText(std::move(text));
  setFocusPolicy(Qt::StrongFocus);
  // Served and busy are fixed for the button's lifetime: a change of either comes as a new button
  // from render. Disabling it in both cases keeps a second click from sending the same serve
  // again.
  setEnabled(!served && !busy);
  setAccessibleName(this->text());
  // The scaled size may shrink on small windows, but not below the minimum touch target.
  const int side = std::max(Theme::kMinTouchTarget, Scale::px(Scale::r(48)));
  setFixedSize(side, side);
  // Only a busy button ticks. Twelve phases of 50 ms make one turn of the spinner in 600 ms, and
  // the timer ends with the button.
  if (busy) startTimer(50);
}

QSize ServedCounterButton::sizeHint() const {
  return size();
}

void ServedCounterButton::timerEvent(QTimerEvent*) {
  phase_ = (phase_ + 1) % 12;
  update();
}

// A served counter is dark text on the plain surface, an open one white on the counter colour;
// while busy, the spinner takes the text's place in the same ink.
void ServedCounterButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box = rect();
  card_paint::fillRounded(p, box, Scale::r(12),
                          color(served_ ? AppColors::surface : ServingColors::counterFace));
  const QRgb ink = served_ ? AppColors::text : 0xFFFFFFFF;
  if (busy_) {
    p.translate(box.center());
    for (int i = 0; i < 12; ++i) {
      QColor c = color(ink);
      // The spoke at phase_ is opaque and those behind it fade by a twelfth each. At phase 3,
      // spoke 3 has alpha 1, spoke 2 has 11/12 and spoke 4, the oldest, has 1/12. Adding 12 keeps
      // the remainder from going negative.
      c.setAlphaF(1.0 - ((phase_ - i + 12) % 12) / 12.0);
      p.setPen(QPen(c, 2, Qt::SolidLine, Qt::RoundCap));
      // Angles start at the top and run clockwise: spoke 0 points up and spoke 3 to the right.
      const double a = i * 2 * M_PI / 12, r = Scale::r(7) + 3;
      p.drawLine(QPointF(std::sin(a) * r * 0.45, -std::cos(a) * r * 0.45),
                 QPointF(std::sin(a) * r, -std::cos(a) * r));
    }
  } else {
    card_paint::drawLine(p, box, text(), Theme::font(TextRole::titleMedium), ink, Qt::AlignCenter);
  }
  if (hasFocus()) {
    // The spinner moved the origin to the centre, while the focus frame is given in widget
    // coordinates.
    p.resetTransform();
    p.setPen(QPen(color(AppColors::focusFrame), 2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(box.adjusted(1, 1, -1, -1), Scale::r(12), Scale::r(12));
  }
}

// Decides the row's colours, the counter's enabled state and whether serveLine sends anything.
// With 3 ordered, 2 delivered is still open; 3 or more is served.
bool servingTableLineServed(const ServingOrderItem& item) {
  return item.deliveryQty.value_or(0) >= item.qty.value_or(0);
}

// Disables the serve-all button. A table without orders is not served, nor is one with an order
// whose item list is absent; an order with a present but empty list does not hold the table back.
bool servingTableAllServed(const ServingTable& table) {
  const auto& orders = table.orders;
  if (!orders || orders->empty()) return false;
  return std::all_of(orders->begin(), orders->end(), [](const ServingTableOrder& order) {
    return order.items && std::all_of(order.items->begin(), order.items->end(), [](const auto& i) {
             return i.deliveryQty.value_or(0) >= i.qty.value_or(1);
           });
  });
}

// ---- sheet -----------------------------------------------------------------------------------

ServingByTableBottomSheet::ServingByTableBottomSheet(std::shared_ptr<ServingOrderBloc> bloc,
                                                     std::shared_ptr<KdsTicketPrinter> printer,
                                                     QString tableId, QWidget* parent)
    : QWidget(parent),
      bloc_(std::move(bloc)),
      printer_(std::move(printer)),
      tableId_(std::move(tableId)) {
  setObjectName(u"servingTableSheet"_s);
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, 0, 0, 0);
  // The state passed in is ignored because render fetches the table itself, which lets the serve
  // methods call it without a state at hand.
  if (bloc_) bindState(this, *bloc_, [this](const ServingOrderState&) { render(); });
}

// The result points into the list the bloc's state holds, so use it at once and look it up again
// after an event instead of storing it. Null means there is no bloc or the table is no longer
// listed.
const ServingTable* ServingByTableBottomSheet::table() const {
  if (!bloc_) return nullptr;
  for (const ServingTable& t : *bloc_->state().servingOrdersByTable)
    if (t.tableId.value_or(QString()) == tableId_) return &t;
  return nullptr;
}

// Searches the current body only, by the name render gives each counter, so a button from a
// replaced body is not found. The pointer is good until the next render.
ServedCounterButton* ServingByTableBottomSheet::counter(const QString& lineId) const {
  return body_ ? body_->findChild<ServedCounterButton*>(u"counter:"_s + lineId) : nullptr;
}

// Rebuilds everything from the current state rather than patching rows. It can run inside a click
// on one of the very buttons it replaces, which decides how the old body is disposed of.
void ServingByTableBottomSheet::render() {
  // The focused control keeps the focus across the rebuild, by name.
  QString focused;
  // Read before the old body is hidden, since hiding it takes the focus away.
  if (QWidget* f = QApplication::focusWidget(); f && body_ && body_->isAncestorOf(f))
    focused = f->objectName();
  if (body_) {
    column_->removeWidget(body_);
    body_->hide();
    // Deleted later, not now: the button whose click led here may be in this body and its signal
    // is still being delivered. Hiding it keeps it off the screen until then.
    body_->deleteLater();
  }
  // The old button goes with the old body, and the branch without a table returns before a new one
  // is made.
  servedAll_ = nullptr;
  body_ = new QWidget;
  column_->addWidget(body_);
  auto* col = new QVBoxLayout(body_);
  const ServingTable* shown = table();
  // The table can leave the list while the sheet is open; the empty picture then replaces the
  // whole content.
  if (!shown) {
    body_->setObjectName(u"servingTableSheetEmpty"_s);
    col->setContentsMargins(0, 0, 0, 0);
    auto* picture = new QLabel;
    picture->setObjectName(u"normal_empty"_s);
    picture->setPixmap(QPixmap(assetPath(u"assets/images/normal_empty.png"_s))
                           .scaled(Scale::px(Scale::w(200)), Scale::px(Scale::w(200)),
                                   Qt::KeepAspectRatio, Qt::SmoothTransformation));
    picture->setAlignment(Qt::AlignCenter);
    col->addWidget(picture, 1);
    body_->setMinimumWidth(Scale::px(Scale::sw(0.3)));
    return;
  }
  const int margin = Scale::px(Scale::w(24));
  col->setContentsMargins(margin, margin, margin, margin);
  col->setSpacing(Scale::px(Scale::w(16)));
  auto* head = new QHBoxLayout;
  head->setSpacing(Scale::px(Scale::w(20)));
  auto* close = new CloseModalButton;
  close->tapTarget()->setObjectName(u"servingTableClose"_s);
  close->tapTarget()->setProperty("backControl", true);
  head->addWidget(close);
  QString name = shown->tableName.value_or(QString());
  if (name.isEmpty()) name = u"..."_s;
  auto* title = new ElidedLabel(name, TextRole::headlineSmall);
  title->setObjectName(u"servingTableName"_s);
  head->addWidget(title, 1);
  head->addWidget(new SvgIcon(
      u"assets/icons/ic_pin.svg"_s,
      {.width = 24,
       .height = 24,
       .tint = color(servingTableAnyServed(*shown) ? ServingColors::accent : AppColors::text)}));
  col->addLayout(head);
  auto* line = new QHBoxLayout;
  line->setSpacing(Scale::px(Scale::w(16)));
  line->addWidget(iconText(u"assets/icons/ic_clock.svg"_s, servingTimeAgoText(shown->createdAt)));
  line->addWidget(iconText(u"assets/icons/ic_food.svg"_s,
                           servingCountItemText(shown->itemQuantity.value_or(0))));
  line->addStretch(1);
  col->addLayout(line);

  auto* scroll = new TransparentScrollArea;
  auto* list = new QWidget;
  auto* rows = new QVBoxLayout(list);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(Scale::px(Scale::w(16)));
  for (const ServingTableOrder& order : shown->orders.value_or(std::vector<ServingTableOrder>{})) {
    auto* block = new QVBoxLayout;
    block->setSpacing(Scale::px(Scale::w(12)));
    auto* number = new ThemedLabel(
        t().common().numberOrder(
            {.number = order.incrementId ? QString::number(*order.incrementId) : QString()}),
        TextRole::titleMedium);
    number->setObjectName(u"servingTableOrderNumber"_s);
    block->addWidget(number);
    for (const ServingOrderItem& item : order.items.value_or(std::vector<ServingOrderItem>{})) {
      // Decided once per line, so the face, the text colour and the counter agree.
      const bool served = servingTableLineServed(item);
      const QString id = item.id.value_or(QString());
      auto* row = new RoundedFace(
          color(served ? ServingColors::servedRow : ServingColors::unservedRow), 12);
      row->setFixedHeight(std::max(Scale::px(Scale::w(64)), 48));
      auto* rowLine = new QHBoxLayout(row);
      rowLine->setContentsMargins(Scale::px(Scale::w(10)), 0, Scale::px(Scale::w(10)), 0);
      QString product = item.productName.value_or(QString());
      if (product.isEmpty()) product = u"..."_s;
      rowLine->addWidget(new ElidedLabel(product, TextRole::titleMedium,
                                         color(served ? AppColors::text : ServingColors::accent)),
                         1);
      // The busy flag is looked up by line id, so a line still waiting for its answer gets its
      // spinner back after any rebuild.
      auto* counter =
          new ServedCounterButton(servingCounterText(item), served, busyLines_.count(id) > 0);
      counter->setObjectName(u"counter:"_s + id);
      // The id is captured by value because the item belongs to a list that may be replaced before
      // the click.
      connect(counter, &QAbstractButton::clicked, this, [this, id] { serveLine(id); });
      rowLine->addWidget(counter);
      block->addWidget(row);
    }
    rows->addLayout(block);
  }
  rows->addStretch(1);
  scroll->setWidget(list);
  col->addWidget(scroll, 1);

  ButtonOptions options;
  options.radius = 14;
  // Disabled follows the table's data, loading follows the pending request: the first comes from
  // the state, the second from serveAll.
  options.disabled = servingTableAllServed(*shown);
  options.loading = busy_;
  servedAll_ = new ButtonContainer(
      t().servingOrder().servedAll(), [this] { serveAll(); }, options);
  servedAll_->setObjectName(u"servingTableServedAll"_s);
  col->addWidget(servedAll_);
  // The old control is on its way out, so its object name is what links it to its successor in the
  // new body. A control without a name, or one whose line has gone, gives up the focus.
  if (!focused.isEmpty())
    if (auto* again = body_->findChild<QWidget*>(focused)) again->setFocus(Qt::OtherFocusReason);
}

// Both callbacks call this as their last step, so nothing in them reads the sheet after it is
// popped.
void ServingByTableBottomSheet::close() {
  Navigator::popOf(this);
}

// Sends one line's serve unless the line is already waiting or already served. The checks run
// against the current state, not against what the button showed when it was built. A non-null
// table also implies a bloc, so bloc_ needs no check of its own.
void ServingByTableBottomSheet::serveLine(const QString& lineId) {
  const ServingTable* shown = table();
  if (!shown || lineId.isEmpty() || busyLines_.count(lineId)) return;
  for (const auto& order : shown->orders.value_or(std::vector<ServingTableOrder>{}))
    for (const auto& item : order.items.value_or(std::vector<ServingOrderItem>{}))
      if (item.id == lineId && servingTableLineServed(item)) return;
  // Flagged before rendering, so the new counter comes up disabled and spinning before the event
  // goes out.
  busyLines_.insert(lineId);
  render();
  // The printer is captured separately from the sheet, so a successful serve still prints after
  // the sheet has been closed. An error keeps the sheet open with a toast and the line open for
  // another try; otherwise isDone chooses between closing and redrawing.
  bloc_->add(
      ServedItemByTableEvent{lineId, [self = QPointer<ServingByTableBottomSheet>(this), lineId,
                                      printer = printer_](const ServingServedOutcome& outcome) {
                               if (!outcome.error && outcome.order && printer)
                                 printer->printServedItems(*outcome.order);
                               if (!self) return;
                               // Cleared ahead of each path, as a render before this would bring
                               // the spinner back.
                               self->busyLines_.erase(lineId);
                               if (outcome.error) {
                                 ToastContainer::showError(self, t().common().networkFailed());
                                 self->render();
                                 return;
                               }
                               if (outcome.isDone)
                                 self->close();
                               else
                                 self->render();
                             }});
}

// Serves the whole table in one request, with busy_ standing for that request as busyLines_ does
// for single lines. Setting it before render shows the button as loading and makes a second call
// return early.
void ServingByTableBottomSheet::serveAll() {
  const ServingTable* shown = table();
  if (!shown || tableId_.isEmpty() || busy_) return;
  busy_ = true;
  render();
  bloc_->add(
      ServedAllTableEvent{tableId_, [self = QPointer<ServingByTableBottomSheet>(this),
                                     printer = printer_](const ServingTableOutcome& outcome) {
                            // The server served them: the tickets print even when the sheet has
                            // gone.
                            if (!outcome.error && !outcome.orders.empty() && printer)
                              printer->printServedItemList(outcome.orders);
                            if (!self) return;
                            self->busy_ = false;
                            if (outcome.error) {
                              ToastContainer::showError(self, t().common().networkFailed());
                              self->render();
                              return;
                            }
                            // An answer without an error but with no orders leaves the sheet open
                            // and only takes the loading state off the button.
                            if (outcome.orders.empty()) {
                              self->render();
                              return;
                            }
                            self->close();
                          }});
}

// Completes once the sheet's show task does, so a caller can await it to learn that the sheet has
// closed; the value that task yields is not used. The arguments are taken by value because they
// must live in the coroutine rather than refer to the caller's variables.
QCoro::Task<> ServingOrderModal::showServingOrderModal(QWidget* context,
                                                       std::shared_ptr<ServingOrderBloc> bloc,
                                                       std::shared_ptr<KdsTicketPrinter> printer,
                                                       QString tableId) {
  auto* sheet =
      new ServingByTableBottomSheet(std::move(bloc), std::move(printer), std::move(tableId));
  co_await BaseBottomSheet::show<bool>(context, sheet, {});
}

}  // namespace zelmora
