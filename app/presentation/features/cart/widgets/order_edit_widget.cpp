/*
 * Builds the edit panel for a placed order and its footer as views over OrderBloc. The panel binds
 * slices of the order state to the number tab, the customer fields and the line rows, while the
 * footer keeps a snapshot of what it last drew and rebuilds its buttons when that changes. Changes
 * travel the other way as events: metadata is copied, altered and sent back whole. Saving,
 * recalling and the table and ticket choices are handed to the OrderEditSaveFlow that the panel
 * owns, and the footer reaches it through the callback it is given.
 */
#include "app/presentation/features/cart/widgets/order_edit_widget.h"

#include <QtCore/QEvent>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

#include "app/common/constants/app_constants.h"
#include "app/common/utils/error_routing.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/common/order/order_bloc.h"
#include "app/presentation/common/order/order_edit_type_error.h"
#include "app/presentation/common/user/user_cubit.h"
#include "app/presentation/features/cart/widgets/cart_header_widget.h"
#include "app/presentation/features/cart/widgets/cart_item_widget.h"
#include "app/presentation/features/cart/widgets/order_edit_item_widget.h"
#include "app/presentation/features/cart/widgets/order_edit_save_flow.h"
#include "app/presentation/features/catalogue/cart/widgets/cart_customer_info_fields_widget.h"
#include "app/presentation/features/catalogue/sheets/main_modal.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/layout_pieces.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/routes/app_navigate.h"
#include "app/presentation/routes/route_names.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"
#include "app/presentation/widgets/order/bottom_order_info_widget_v2.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

// A state without an order counts as not completed, so the footer then offers payment and save
// rather than edit and cancel.
bool isCompleted(const OrderState& s) {
  return s.order && s.order->status == OrderStatusEnum::completed;
}

QString customerText(const std::optional<Customer>& customer) {
  return customer ? customer->info() : QString();
}

}  // namespace

// --- the footer ------------------------------------------------------------------------------

OrderEditInfoBottomWidget::OrderEditInfoBottomWidget(CartViewDeps deps,
                                                     std::function<void(bool)> onHandleVoid,
                                                     QWidget* parent)
    : QWidget(parent), deps_(std::move(deps)), onHandleVoid_(std::move(onHandleVoid)) {
  setObjectName(u"orderEditBottomInfo"_s);
  panel_ = new BottomOrderInfoWidgetV2({}, this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(panel_);
  // Without an order bloc nothing is bound and render() is not run, so the panel keeps its empty
  // parameters. render() and the callbacks it installs rely on this: they dereference deps_.order
  // unchecked.
  if (!deps_.order) return;
  bindState(this, *deps_.order, [this](const OrderState&) { render(); });
}

void OrderEditInfoBottomWidget::changeEvent(QEvent* event) {
  // The button titles are the locale's: show them anew.
  if (event->type() == QEvent::LanguageChange && deps_.order) {
    // render() returns early when the figures are unchanged, and a new language changes none of
    // them. Dropping the snapshot first is what makes it set the titles again.
    shown_.reset();
    render();
  }
  QWidget::changeEvent(event);
}

// The item count adds up units, not lines: two lines with quantities 2 and 3 give itemCount 5.
// hasItems looks at whether there are lines at all and decides if payment is enabled.
OrderEditFooterShown orderEditFooterShown(const OrderBloc& order) {
  const OrderState& s = order.state();
  const std::vector<ItemToCalPrice> items = OrderStateExt::items(s, order.pricing());
  std::int64_t count = 0;
  for (const ItemToCalPrice& item : items) count += item.qty;
  // The cart's rows for the order: fees and discount as the cart's footer shows them.
  const OrderSummaryRows rows = order.summaryRows();
  return {.info = {.total = rows.total,
                   .itemCount = count,
                   .extraFee = rows.extraFee,
                   .discount = rows.discount},
          .completed = isCompleted(s),
          .hasItems = !items.empty()};
}

void orderEditFooterButtons(const OrderEditFooterShown& shown, std::shared_ptr<OrderBloc> order,
                            std::function<void(bool)> onHandleVoid, ButtonConfig& main,
                            ButtonConfig& second) {
  const auto& texts = t();
  const bool completed = shown.completed;
  main.title = completed ? texts.common().edit() : texts.common().payment();
  // Payment needs at least one line, but the edit button of a completed order stays enabled even
  // when the list is empty.
  main.isDisabled = !completed && !shown.hasItems;
  // On a completed order the save leads to the recall.
  main.onTap = [onHandleVoid, completed] {
    // A completed order passes false, an open one true. The flag is captured by value, so the
    // buttons must be rebuilt when completion changes; it is part of the footer's snapshot for
    // that reason.
    if (onHandleVoid) onHandleVoid(!completed);
  };
  if (completed) {
    second.title = texts.common().cancel();
    // A deeper red than the error colour: that reads below 4.5:1 on the pale red face.
    second.textColor = QColor(0xC6, 0x28, 0x28);
    second.backgroundColor = QColor(0xFF, 0xEC, 0xEC);
    // The callback holds its own shared pointer, so the bloc outlives the button that sends the
    // event.
    second.onTap = [order] { order->add(ResetOrderEvent{}); };
  } else {
    second.title = texts.common().saveChange();
    // The panel's default orange reads below 4.5:1 on its light face.
    second.textColor = color(AppColors::primary);
    second.onTap = [onHandleVoid] {
      if (onHandleVoid) onHandleVoid(false);
    };
  }
}

void OrderEditInfoBottomWidget::render() {
  const OrderBloc& order = *deps_.order;
  const OrderState& s = order.state();
  const Shown shown{.footer = orderEditFooterShown(order),
                    .customer = s.metadata.customer ? s.metadata.customer->name() : QString()};
  // State changes that touch neither the figures nor the customer's name stop here, and the panel
  // is not rebuilt for them. Whatever new value the footer displays must also join Shown, or a
  // change in that value alone would not reach the screen.
  if (shown_ == shown) return;
  shown_ = shown;
  BottomOrderInfoWidgetV2::Params p;
  p.orderInfo = shown.footer.info;
  p.config = {.showCustomer = true, .showNote = false, .showInfo = true};
  p.customerInfo.name = shown.customer;
  p.customerInfo.onAdd = [this] { unawaited(onAddCustomer(this)); };
  p.customerInfo.onRemove = [this] {
    // Works on a fresh copy of the metadata taken at the tap, so clearing the customer leaves the
    // other fields as they are at that moment.
    EditOrderMetadata metadata = deps_.order->metadata();
    metadata.customer.reset();
    deps_.order->add(UpdateOrderMetadataEvent{std::move(metadata)});
  };
  orderEditFooterButtons(shown.footer, deps_.order, onHandleVoid_, p.mainButton, p.secondButton);
  p.onExtraFee = [this] {
    // The modals are optional: without them a tap does nothing. The order context is read here and
    // not in render(), because a skipped render would leave a captured one out of date.
    if (!deps_.modals) return;
    const OrderBloc& bloc = *deps_.order;
    unawaited(deps_.modals->showOrderExtraFeeModal(
        this, bloc.metadata().toGo, OrderStateExt::orderContext(bloc.state(), bloc.pricing())));
  };
  p.onDiscount = [this] {
    if (deps_.modals) unawaited(deps_.modals->showDiscountModal(this));
  };
  p.onInfo = [this] { onShowInfo(); };
  panel_->setParams(std::move(p));
}

// Static, with the widget passed as a QPointer, because the footer can be destroyed while the
// customer sheet is open. The modals and the order bloc are copied into locals before the wait,
// and nothing after it touches the widget.
QCoro::Task<> OrderEditInfoBottomWidget::onAddCustomer(QPointer<OrderEditInfoBottomWidget> self) {
  if (!self || !self->deps_.modals) co_return;
  const std::shared_ptr<SaleModals> modals = self->deps_.modals;
  const std::shared_ptr<OrderBloc> order = self->deps_.order;
  const std::optional<Customer>& current = order->metadata().customer;
  auto shown = modals->showCustomerModal(self, current ? current->id : std::nullopt);
  std::optional<Customer> picked = co_await std::move(shown);
  // No pick leaves the customer as it was. The bloc may also have closed or left editing while the
  // sheet was open, and then the pick has no edit to go to.
  if (!picked || order->isClosed() || !order->isEditOrder()) co_return;
  // Read again after the wait instead of reusing the earlier value, so metadata changed while the
  // sheet was open is not overwritten by the pick.
  EditOrderMetadata metadata = order->metadata();
  metadata.customer = std::move(picked);
  order->add(UpdateOrderMetadataEvent{std::move(metadata)});
}

// The order's fee, discount, tax and totals come from summaryRows(), the same source as the
// footer's figures, so the sheet and the footer agree. The item discount is asked of the bloc
// separately, and the note is read from the order itself, empty when there is no order or no note.
OrderInformation orderEditInformation(const OrderBloc& order) {
  const OrderState& s = order.state();
  OrderInformation info;
  info.customerInfo = customerText(s.metadata.customer);
  info.note = s.order ? s.order->note.value_or(QString()) : QString();
  const OrderSummaryRows rows = order.summaryRows();
  info.orderDiscount = rows.discount;
  info.extraFee = rows.extraFee;
  info.itemDiscount = order.itemDiscountAmount();
  info.subTotal = rows.subTotal;
  info.taxAmount = rows.tax;
  info.totalAmount = rows.total;
  info.taxIncluded = rows.taxIncluded;
  return info;
}

void OrderEditInfoBottomWidget::onShowInfo() {
  if (!deps_.modals) return;
  unawaited(deps_.modals->showOrderInformationModal(this, orderEditInformation(*deps_.order)));
}

// --- the panel -------------------------------------------------------------------------------

OrderEditWidget::OrderEditWidget(OrderEditPanelDeps deps, QWidget* parent)
    : ScreenBase(parent), deps_(std::move(deps)) {
  setObjectName(u"orderEdit"_s);
  flow_ = std::make_unique<OrderEditSaveFlow>(
      this, deps_.view, OrderEditSaveFlow::Options{.openPayment = deps_.openPayment});
  // The panel's width is in design units: it grows and shrinks with the window.
  const auto fitWidth = [this] { setFixedWidth(Scale::px(Scale::w(AppConstants::withRightSide))); };
  fitWidth();
  connect(&Scale::instance(), &Scale::changed, this, fitWidth);
  // A QWidget subclass does not paint a style sheet background by itself; without this attribute
  // the white background set below would not show.
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet(u"#orderEdit { background: white; }"_s);
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(0);
  const CartViewDeps& view = deps_.view;
  // Picking a ticket from the header passes isVoid as false, so an accepted number does not go on
  // to save.
  header_ = new OrderEditHeaderWidget(
      view, [this] { chooseTable(); }, [this] { chooseTicket(false, false); }, this);
  const EditOrderMetadata& metadata = view.order->metadata();
  customer_ = new CartCustomerInfoFieldsWidget(
      view.cart,
      {.toGo = metadata.toGo,
       .customer = metadata.customer,
       .onChanged =
           guarded([this](std::optional<Customer> c) { onCustomerChanged(std::move(c)); })},
      this);
  auto* body = new QWidget;
  body->setObjectName(u"orderEditLinesBody"_s);
  lines_ = new QVBoxLayout(body);
  lines_->setContentsMargins(0, 0, 0, 0);
  lines_->setSpacing(0);
  // The stretch stays the last item of this layout: renderLines() inserts rows from index 0, ahead
  // of it, which keeps a short list at the top.
  lines_->addStretch(1);
  scroll_ = new TransparentScrollArea(body, this);
  scroll_->setObjectName(u"orderEditLines"_s);
  footer_ = new OrderEditInfoBottomWidget(
      view, [this](bool toPayment) { handleVoid(toPayment); }, this);
  column_->addWidget(header_);
  column_->addWidget(customer_);
  column_->addWidget(scroll_, 1);
  column_->addWidget(footer_);

  OrderBloc& order = *view.order;
  // Taken before the status binding at the end, so that onStatus() compares against the status
  // already in force and reacts to a real change.
  status_ = order.state().status;
  bindSlice(
      this, order,
      [](const OrderState& s) { return s.order ? s.order->incrementId : std::nullopt; },
      [this](const std::optional<std::int64_t>&) { renderTab(deps_.view.order->state()); });
  bindSlice(
      customer_, order,
      [](const OrderState& s) { return std::make_pair(s.metadata.toGo, s.metadata.customer); },
      [this](const std::pair<bool, std::optional<Customer>>& shown) {
        // The fields report what they are handed as typed: that must not come back as a change.
        showingCustomer_ = true;
        // The flag has to surround this call, because the fields report back while it runs.
        // onCustomerChanged() ignores reports as long as it is set.
        customer_->setShown(shown.first, shown.second);
        showingCustomer_ = false;
      });
  bindSlice(
      scroll_, order, [](const OrderState& s) { return std::make_pair(s.order, s.addOrderItems); },
      [this](const std::pair<std::optional<Order>, SharedItemList<Product>>&) {
        renderLines(deps_.view.order->state());
      });
  bindState(this, order, [this](const OrderState& s) { onStatus(s); });
}

// Defined here, where OrderEditSaveFlow is a complete type; the header only declares it, and the
// unique_ptr needs the full type to delete it.
OrderEditWidget::~OrderEditWidget() = default;

// Keeps the number tab in step with the order. Going from 12 to 12 does nothing, from 12 to 13
// replaces the tab, and losing the number removes it. The tab is inserted at index 0 so that it
// sits above the header whenever it arrives.
void OrderEditWidget::renderTab(const OrderState& state) {
  const std::optional<std::int64_t> number = state.order ? state.order->incrementId : std::nullopt;
  if (tab_ && number == tabNumber_) return;
  tabNumber_ = number;
  if (tab_) {
    tab_->hide();
    tab_->deleteLater();
    tab_ = nullptr;
  }
  if (!number) return;
  tab_ = new OrderEditTabHeaderWidget(QString::number(*number), this);
  column_->insertWidget(0, tab_);
}

// Rebuilds all three sections from scratch, top to bottom: new lines, active lines, voided lines.
// The row lists are cleared along with the layout, so they don't keep pointers to rows awaiting
// deletion.
void OrderEditWidget::renderLines(const OrderState& state) {
  // The tapped row may be among these: they go once its event is done.
  for (auto* rows : {&newRows_, &activeRows_, &voidedRows_}) {
    for (QWidget* row : *rows) {
      lines_->removeWidget(row);
      row->hide();
      row->deleteLater();
    }
    rows->clear();
  }
  QWidget* body = scroll_->widget();
  // Shared by the three loops through place(), so each section follows the one before. With two
  // new lines and one active line, the rows land at 0, 1 and 2.
  int at = 0;
  const auto place = [&](QWidget* row, std::vector<QWidget*>& into) {
    lines_->insertWidget(at++, row);
    row->show();
    into.push_back(row);
  };
  const CartViewDeps& view = deps_.view;
  // Walked from the back, so the last entry of addOrderItems is at the top of the panel.
  if (state.addOrderItems)
    for (auto it = state.addOrderItems->rbegin(); it != state.addOrderItems->rend(); ++it)
      place(new CartItemWidget(view, *it, {}, body), newRows_);
  if (state.order) {
    // A line can pass both this test and the next loop's: with 2 units remaining and 1 deleted it
    // gets an active row and a voided row.
    for (const OrderItem& line : state.order->orderItems)
      if (remainingQty(line) > 0)
        place(new OrderEditItemWidget(view, line, false, {}, body), activeRows_);
    for (const OrderItem& line : state.order->orderItems)
      if (line.deleteQty.value_or(0) > 0)
        place(new OrderEditItemWidget(view, line, true, {}, body), voidedRows_);
  }
}

// Acts on transitions, not on each state: entering loading shows the overlay, moving to another
// status hides it, and a repeated status does nothing. The new status is recorded before the
// mounted check, so the next comparison is right even when nothing was shown.
void OrderEditWidget::onStatus(const OrderState& state) {
  const OrderStatus previous = status_;
  status_ = state.status;
  if (status_ == previous || !mounted()) return;
  if (status_ == OrderStatus::loading)
    showLoading();
  else
    hideLoading();
}

// This and the four methods below forward to flow_, so the panel's own callbacks and outside
// callers go through the same checks.
void OrderEditWidget::handleVoid(bool toPayment) {
  flow_->handleVoid(toPayment);
}

void OrderEditWidget::onVoid(bool toPayment) {
  flow_->onVoid(toPayment);
}

void OrderEditWidget::onRecall() {
  flow_->onRecall();
}

void OrderEditWidget::chooseTable() {
  flow_->chooseTable();
}

void OrderEditWidget::chooseTicket(bool isVoid, bool toPayment) {
  flow_->chooseTicket(isVoid, toPayment);
}

// Two guards come before the event: one drops the echo of a customer the panel itself is showing,
// the other a report that equals what the metadata already holds. A nullopt that gets past them
// clears the customer.
void OrderEditWidget::onCustomerChanged(std::optional<Customer> customer) {
  if (showingCustomer_) return;
  EditOrderMetadata metadata = deps_.view.order->metadata();
  if (metadata.customer == customer) return;
  metadata.customer = std::move(customer);
  deps_.view.order->add(UpdateOrderMetadataEvent{std::move(metadata)});
}

}  // namespace zelmora
