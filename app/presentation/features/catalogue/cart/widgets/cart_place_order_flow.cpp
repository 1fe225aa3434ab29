/*
 * Runs one placement at a time for its host: placeOrder checks the active cart, opens the ticket
 * sheet or the table picker when something is missing, and otherwise posts PlaceOrderEvent to the
 * cart. The result comes back through the cart's state, where onStatusChanged turns status changes
 * into the overlay, an error toast or onPlaced. placing_ links the two halves: it has to be set
 * before the event is posted, and changes seen while it is false are ignored.
 */
#include "app/presentation/features/catalogue/cart/widgets/cart_place_order_flow.h"

#include "app/presentation/common/cart/cart_bloc.h"
#include "app/presentation/common/cart/cart_error_type.h"
#include "app/presentation/common/printer/printer_device_event.h"
#include "app/presentation/common/user/user_cubit.h"
#include "app/presentation/features/cart/widgets/cart_header_widget.h"
#include "app/presentation/kit/screen_base.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/routes/app_navigate.h"
#include "app/presentation/routes/route_names.h"
#include "app/presentation/theme/kit_text.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

std::optional<Shop> currentShop(const std::shared_ptr<UserCubit>& user) {
  return user ? user->state().currentShop : std::nullopt;
}

}  // namespace

// status_ is taken from the cart as it stands, so the first change is measured against the real
// status and not the default. With no cart nothing is bound, and placeOrder, chooseTable and
// chooseTicket return at once.
CartPlaceOrderFlow::CartPlaceOrderFlow(ScreenBase* host, CartViewDeps view, Options options)
    : host_(host), view_(std::move(view)), options_(std::move(options)) {
  if (!view_.cart) return;
  status_ = view_.cart->state().status;
  binding_ = bindState(host_, *view_.cart, [this](const CartState& s) { onStatusChanged(s); });
}

// The bound callback holds a raw this, so the binding is dropped before the members it uses go
// away.
CartPlaceOrderFlow::~CartPlaceOrderFlow() {
  binding_.drop();
}

void CartPlaceOrderFlow::placeOrder() {
  const auto& cart = view_.cart;
  if (!cart || placing_) return;
  const Cart& active = cart->activeCart();
  if (!CartExt::validate(active)) return;
  const std::optional<Shop> shop = currentShop(view_.user);
  if (active.type == CartType::toGo && shop && shop->setting.hasTicketNumber &&
      !active.ticketNumber) {
    chooseTicket(true);
    return;
  }
  if (active.type == CartType::dineIn && !active.selectedTable) {
    chooseTable();
    return;
  }
  // Set before add, because the loading status may arrive while add still runs, and
  // onStatusChanged drops it if placing_ is false.
  placing_ = true;
  PlaceOrderEvent event;
  // The type is copied into the callback, since the active cart may be another one, or cleared,
  // when the answer comes.
  if (options_.onDineInResult)
    event.callback = host_->guarded([result = options_.onDineInResult,
                                     type = active.type](bool placed) { result(type, placed); });
  cart->add(std::move(event));
  // A placement the cart did not start (or already ended) leaves nothing to wait for.
  if (cart->state().status != CartStatus::loading) placing_ = false;
}

void CartPlaceOrderFlow::chooseTable() {
  if (!view_.cart || !view_.modals) return;
  const std::optional<TableInfo> current = view_.cart->crrTable();
  const std::optional<Shop> shop = currentShop(view_.user);
  const bool countGuests = shop && shop->setting.isCountGuest;
  // Unlike the ticket sheet, a choice here does not call placeOrder again; the user presses the
  // button once more.
  auto onChosen = host_->guarded([this, countGuests](const TableInfo& table) {
    view_.modals->closeSheet(host_);
    view_.cart->add(UpdateTableEvent{table});
    const std::int64_t guests = table.cartGuestCount();
    if (!countGuests) {
      view_.cart->add(EditNumOfPeopleEvent{guests});
      return;
    }
    setMemberOrder(guests);
  });
  host_->run(view_.modals->showChooseTableModal(host_, current ? current->id : std::nullopt,
                                                std::move(onChosen)),
             u"cart.chooseTable"_s);
}

void CartPlaceOrderFlow::setMemberOrder(std::int64_t guests) {
  if (!view_.modals) return;
  host_->run(view_.modals->showInputPaxModal(host_, guests, {}), u"cart.inputPax"_s);
}

void CartPlaceOrderFlow::chooseTicket(bool isPlaceOrder) {
  if (!view_.cart || !view_.modals) return;
  auto onChecked = cart_header_parts::ticketCheckOutcome(host_, view_.modals, [this, isPlaceOrder] {
    if (isPlaceOrder) placeOrder();
  });
  auto onSelected = host_->guarded([this, onChecked](std::int64_t number) {
    host_->showLoading();
    view_.cart->add(CheckUniqueTicketEvent{number, onChecked});
  });
  auto onRemoved = host_->guarded([this] { view_.cart->add(RemoveTicketNumberEvent{}); });
  host_->run(view_.modals->showChooseTicketModal(host_, std::move(onSelected), std::move(onRemoved),
                                                 std::nullopt),
             u"cart.chooseTicket"_s);
}

void CartPlaceOrderFlow::onStatusChanged(const CartState& state) {
  const CartStatus previous = status_;
  // Updated ahead of the early returns, so another flow's placement still moves the value the next
  // change is compared with.
  status_ = state.status;
  if (state.status == previous) return;
  // Another flow's placement (the panel under the phone cart, a cart screen on its way out):
  // its outcome is that flow's, so it is shown, printed and paid once.
  if (!placing_) return;
  // Cleared before the mounted check and before onPlaced, so the flow is free again even when the
  // host is not mounted, and status changes caused by clearing the cart are ignored.
  if (state.status != CartStatus::loading) placing_ = false;
  if (!host_->mounted()) return;
  switch (state.status) {
    case CartStatus::loading:
      host_->showLoading();
      return;
    case CartStatus::success:
      host_->hideLoading();
      onPlaced(state);
      return;
    case CartStatus::failure:
      host_->hideLoading();
      ToastContainer::showError(host_, cartErrorMessage(state.error),
                                kitText("common.notification"));
      return;
    case CartStatus::initial:
      if (previous == CartStatus::loading) host_->hideLoading();
      return;
  }
}

void CartPlaceOrderFlow::onPlaced(const CartState& state) {
  if (options_.onSuccess) {
    options_.onSuccess();
  } else {
    ToastContainer::showSuccess(host_, kitText("common.orderSuccess"),
                                kitText("common.notification"));
  }
  const QString orderId = state.order && state.order->orderId ? *state.order->orderId : QString();
  const bool toGo = state.activeCart().type == CartType::toGo;
  const std::optional<Shop> shop = currentShop(view_.user);
  const bool payNow = shop && shop->setting.payNow;
  const bool canPay = view_.user && userPasses(view_.user->state().user, &UserInfo::canPayment);
  // Kept: opening payment may close the host.
  const std::shared_ptr<CartBloc> cart = view_.cart;
  const auto print = options_.printKitchenReceipt;
  // Given an order id and the right to pay, a to-go cart opens payment whatever payNow says, a
  // dine-in cart only when payNow is set.
  if ((toGo || payNow) && !orderId.isEmpty() && canPay) {
    PaymentArgs args{.orderId = orderId, .isGiftCardOrder = false};
    if (options_.openPayment) {
      options_.openPayment(args);
    } else {
      AppNavigate::openNamed(RouteName::payment, args);
    }
  }
  if (!orderId.isEmpty() && print) {
    PrintKitchenReceiptEvent event;
    event.orderId = orderId;
    event.actionType = PrintActionTypeEnum::place_order;
    print(std::move(event));
  }
  // Cleared last, after the order id and the cart type have been read, and also when the id is
  // empty and payment and printing were skipped.
  cart->add(ClearCartEvent{});
}

}  // namespace zelmora
