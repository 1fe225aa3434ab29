/*
 * Takes an edited order from the save button to the server's answer. Missing details are asked for
 * first, in the order ticket, table, customer; then the edit is sent, or a completed order is
 * recalled instead. Answers arrive in callbacks, possibly after another order was opened, so the
 * generation noted at sending goes along to tell the two edits apart. The order holder in `view_`
 * is used without a null test and must be set.
 */
#include "app/presentation/features/cart/widgets/order_edit_save_flow.h"

#include "app/common/utils/error_routing.h"
#include "app/presentation/common/order/order_bloc.h"
#include "app/presentation/common/order/order_edit_type_error.h"
#include "app/presentation/common/user/user_cubit.h"
#include "app/presentation/features/cart/widgets/cart_header_widget.h"
#include "app/presentation/kit/screen_base.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/routes/app_navigate.h"
#include "app/presentation/routes/route_names.h"
#include "app/presentation/theme/kit_text.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

OrderEditSaveFlow::OrderEditSaveFlow(ScreenBase* host, CartViewDeps view, Options options)
    : host_(host), view_(std::move(view)), options_(std::move(options)) {}

// Takes the complete metadata, so each caller starts from a copy of the current one and changes
// just its own fields; a freshly built value would lose the rest.
void OrderEditSaveFlow::setMetadata(EditOrderMetadata metadata) {
  view_.order->add(UpdateOrderMetadataEvent{std::move(metadata)});
}

void OrderEditSaveFlow::showOutcomeError(const QString& error) {
  ToastContainer::showError(host_, orderEditErrorMessage(error, OrderEditAction::save),
                            kitText("common.notification"));
}

// Handles one gap at a time. A checked ticket number runs this method again from the top, so the
// table and the customer are still examined. Choosing a table only stores it, and the user has to
// save again. Customer details lead straight to onVoid, since the two earlier checks have passed
// by then.
void OrderEditSaveFlow::handleVoid(bool toPayment) {
  const OrderBloc& order = *view_.order;
  const std::optional<Shop> shop = view_.user ? view_.user->state().currentShop : std::nullopt;
  if (shop && shop->setting.hasTicketNumber && order.invalidTogo()) {
    chooseTicket(true, toPayment);
    return;
  }
  if (order.invalidDineIn()) {
    chooseTable();
    return;
  }
  if (order.invalidCustomer()) {
    host_->run(onInputCustomerInfo(host_, this, toPayment), u"orderEdit.customerInfo"_s);
    return;
  }
  onVoid(toPayment);
}

void OrderEditSaveFlow::onVoid(bool toPayment) {
  const std::shared_ptr<OrderBloc> order = view_.order;
  const OrderState& s = order->state();
  // A completed order takes the recall path, where `toPayment` no longer matters and payment is
  // not opened.
  if (s.order && s.order->status == OrderStatusEnum::completed) {
    onRecall();
    return;
  }
  const std::optional<QString> orderId = s.order ? s.order->id : std::nullopt;
  const std::uint64_t generation = order->generation();
  // Returns before the loading indicator is shown, because only the event's callback hides it.
  if (!orderId || orderId->isEmpty()) return;
  host_->showLoading();
  order->add(VoidOrderEvent{
      host_->guarded([this, id = *orderId, generation, toPayment](std::optional<QString> error) {
        // The indicator is hidden before the generation is compared, so an outdated answer still
        // removes it. If the edit was sent at generation 7 and the holder is now at 8, nothing
        // else happens: no toast, no payment, no reset.
        host_->hideLoading();
        const std::shared_ptr<OrderBloc>& bloc = view_.order;
        if (bloc->generation() != generation) return;
        if (error) {
          showOutcomeError(*error);
          return;
        }
        ToastContainer::showSuccess(host_, kitText("common.voidOrderSuccess"),
                                    kitText("common.notification"));
        PaymentArgs args{.orderId = id, .isGiftCardOrder = false};
        // A host that sets `onSaved` takes over the rest: neither payment nor the reset below
        // runs, and it is handed the generation so that it can end the right edit.
        if (options_.onSaved) {
          options_.onSaved(toPayment, std::move(args), generation);
          return;
        }
        if (toPayment) {
          if (options_.openPayment)
            options_.openPayment(args);
          else
            AppNavigate::openNamed(RouteName::payment, args);
        }
        // Opening payment may already have ended the edit: the generation then is stale.
        bloc->add(ResetOrderEvent{generation});
      }),
      generation});
}

void OrderEditSaveFlow::onRecall() {
  const std::shared_ptr<OrderBloc> order = view_.order;
  const std::uint64_t generation = order->generation();
  host_->showLoading();
  // An error leaves the edit in place, as the reset is sent on success alone. `onRecalled` comes
  // last, after the reset and the toast.
  order->add(OrderRecallEvent{host_->guarded([this, generation](std::optional<QString> error) {
    host_->hideLoading();
    if (error) {
      showOutcomeError(*error);
      return;
    }
    // The answer may come after another order was opened: that edit stays.
    view_.order->add(ResetOrderEvent{generation});
    ToastContainer::showSuccess(host_, kitText("common.voidOrderSuccess"),
                                kitText("common.notification"));
    if (options_.onRecalled) options_.onRecalled();
  })});
}

void OrderEditSaveFlow::chooseTable() {
  if (!view_.modals) return;
  auto onChosen = host_->guarded([this](const TableInfo& table) {
    view_.modals->closeSheet(host_);
    // The metadata is read when a table is picked, not when the sheet opens, so changes made in
    // between are kept. Id and name are set together to keep them on the same table.
    EditOrderMetadata metadata = view_.order->metadata();
    metadata.tableId = table.id;
    metadata.tableName = table.name;
    setMetadata(std::move(metadata));
  });
  host_->run(view_.modals->showChooseTableModal(host_, view_.order->metadata().tableId,
                                                std::move(onChosen)),
             u"orderEdit.chooseTable"_s);
}

void OrderEditSaveFlow::chooseTicket(bool isVoid, bool toPayment) {
  if (!view_.modals) return;
  auto onChecked =
      cart_header_parts::ticketCheckOutcome(host_, view_.modals, [this, isVoid, toPayment] {
        if (isVoid) handleVoid(toPayment);
      });
  // A picked number is not stored here: it goes to the uniqueness check first, with `onChecked` as
  // its callback. The handler keeps its own copy of `onChecked`, so another number can be tried
  // after a refusal.
  auto onSelected = host_->guarded([this, onChecked](std::int64_t number) {
    host_->showLoading();
    view_.order->add(OrderCheckUniqueTicketEvent{number, onChecked});
  });
  auto onRemoved = host_->guarded([this] {
    EditOrderMetadata metadata = view_.order->metadata();
    metadata.ticketNumber.reset();
    setMetadata(std::move(metadata));
  });
  host_->run(view_.modals->showChooseTicketModal(host_, std::move(onSelected), std::move(onRemoved),
                                                 view_.order->metadata().ticketNumber),
             u"orderEdit.chooseTicket"_s);
}

QCoro::Task<> OrderEditSaveFlow::onInputCustomerInfo(QPointer<ScreenBase> host,
                                                     OrderEditSaveFlow* self, bool toPayment) {
  // `self` lives as long as its host.
  if (!host || !self->view_.modals) co_return;
  // The shared pointers are copied because `self` may be gone when the modal closes. It is not
  // touched again until the host has been found alive.
  const std::shared_ptr<SaleModals> modals = self->view_.modals;
  const std::shared_ptr<OrderBloc> order = self->view_.order;
  const std::uint64_t generation = order->generation();
  auto shown = modals->showCustomerInfoModal(host);
  std::optional<Customer> entered = co_await std::move(shown);
  // Stops when the screen has gone, the modal was cancelled or another edit has begun, so the
  // customer cannot end up on a different order.
  if (!host || !host->mounted() || !entered || order->generation() != generation) co_return;
  EditOrderMetadata metadata = order->metadata();
  metadata.customer = std::move(entered);
  // Sent before invalidCustomer() is asked again: that check counts on the new customer already
  // being in the order holder.
  order->add(UpdateOrderMetadataEvent{std::move(metadata)});
  // A customer without an id or a name would fail the check again: it is kept, not saved.
  if (order->invalidCustomer()) co_return;
  self->onVoid(toPayment);
}

}  // namespace zelmora
