/*
 * Keeps the wide order panel in line with the active cart and carries its taps back. Cart states
 * reach render(), which compares a Shown record with the last one and replaces the panel's Params
 * only on a difference. Place order goes to the host; clearing and removing the customer send a
 * cart event at once; the note and customer taps start coroutines that wait for a modal and send
 * an event only if it yields a result.
 */
#include "app/presentation/features/cart/widgets/bottom_info_widget.h"

#include <QtCore/QEvent>
#include <QtWidgets/QVBoxLayout>

#include "app/common/utils/error_routing.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/common/cart/cart_bloc.h"
#include "app/presentation/features/catalogue/sheets/main_modal.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/theme/theme.h"
#include "app/presentation/widgets/order/bottom_order_info_widget_v2.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

BottomInfoWidget::BottomInfoWidget(CartViewDeps deps, std::function<void()> onPlaceOrder,
                                   QWidget* parent)
    : QWidget(parent), deps_(std::move(deps)), onPlaceOrder_(std::move(onPlaceOrder)) {
  setObjectName(u"cartBottomInfo"_s);
  panel_ = new BottomOrderInfoWidgetV2({}, this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(panel_);
  // render() and the handlers it installs dereference deps_.cart unchecked; with no cart neither
  // is ever reached.
  if (!deps_.cart) return;
  bindState(this, *deps_.cart, [this](const CartState&) { render(); });
}

void BottomInfoWidget::changeEvent(QEvent* event) {
  // The button titles are the locale's: show them anew.
  if (event->type() == QEvent::LanguageChange && deps_.cart) {
    // The record compares equal across languages, so it is dropped to make render() write the
    // titles again.
    shown_.reset();
    render();
  }
  QWidget::changeEvent(event);
}

void BottomInfoWidget::render() {
  const CartBloc& cart = *deps_.cart;
  const Cart& active = cart.activeCart();
  const Shown shown{.info = cartOrderInfo(cart),
                    .customer = cartCustomerName(cart),
                    .dineIn = active.type == CartType::dineIn,
                    .canPlace = cart.validate(),
                    .hasLines = !active.items->empty()};
  if (shown_ == shown) return;
  shown_ = shown;
  BottomOrderInfoWidgetV2::Params p;
  p.orderInfo = shown.info;
  p.config = {.showCustomer = true, .showNote = true, .showInfo = true};
  p.customerInfo.name = shown.customer;
  // `this` becomes a QPointer parameter, which the coroutine keeps in its own frame instead of a
  // bare pointer.
  p.customerInfo.onAdd = [this] { unawaited(onAddCustomer(this)); };
  p.customerInfo.onRemove = [this] { deps_.cart->add(UpdateCustomerCartEvent{std::nullopt}); };
  const auto& texts = t();
  p.mainButton.title = shown.dineIn ? texts.common().placeToTable() : texts.main().placeOrder();
  p.mainButton.isDisabled = !shown.canPlace;
  p.mainButton.onTap = [this] {
    if (onPlaceOrder_) onPlaceOrder_();
  };
  p.secondButton.isDisabled = !shown.hasLines;
  // The panel's default orange reads below 4.5:1 on its light face.
  p.secondButton.textColor = color(AppColors::destructive);
  p.secondButton.onTap = [this] { deps_.cart->add(ClearCartEvent{}); };
  p.onExtraFee = [this] {
    if (deps_.modals) unawaited(deps_.modals->showExtraFeeModal(this));
  };
  p.onDiscount = [this] {
    if (deps_.modals) unawaited(deps_.modals->showDiscountModal(this));
  };
  p.onNote = [this] { unawaited(onAddNote(this)); };
  p.onInfo = [this] { onShowInfo(); };
  panel_->setParams(std::move(p));
}

// Static, so that nothing after the wait touches the widget: the modals and the cart are held by
// shared_ptr copies and outlive it if it is deleted while the modal is open.
QCoro::Task<> BottomInfoWidget::onAddNote(QPointer<BottomInfoWidget> self) {
  if (!self || !self->deps_.modals) co_return;
  const std::shared_ptr<SaleModals> modals = self->deps_.modals;
  const std::shared_ptr<CartBloc> cart = self->deps_.cart;
  auto shown = modals->showNoteModal(self, cart->note());
  const std::optional<QString> note = co_await std::move(shown);
  // No value means the modal gave no note and the old one stays; an empty string is a value and is
  // sent.
  if (note) cart->add(UpdateNoteEvent{*note});
}

// Works like onAddNote(), with the current customer's id handed to the modal, or no id when the
// cart has no customer.
QCoro::Task<> BottomInfoWidget::onAddCustomer(QPointer<BottomInfoWidget> self) {
  if (!self || !self->deps_.modals) co_return;
  const std::shared_ptr<SaleModals> modals = self->deps_.modals;
  const std::shared_ptr<CartBloc> cart = self->deps_.cart;
  const std::optional<Customer> current = cart->customer();
  auto shown = modals->showCustomerModal(self, current ? current->id : std::nullopt);
  const std::optional<Customer> picked = co_await std::move(shown);
  if (!picked) co_return;
  // The cart toggles a customer sent twice: re-picking the one it holds must keep it.
  const std::optional<Customer> now = cart->customer();
  // Read after the wait, as the cart may have changed meanwhile. Holding id 7 and picking id 7
  // counts as the same even if other fields differ; customers without an id match only when equal
  // in full.
  const bool same = now && (*now == *picked || (now->id && now->id == picked->id));
  if (!same) cart->add(UpdateCustomerCartEvent{picked});
}

// Takes the figures from the cart at the moment of the tap, not from shown_, which lacks the
// subtotal, tax and item discount rows.
void BottomInfoWidget::onShowInfo() {
  if (!deps_.modals) return;
  const CartBloc& cart = *deps_.cart;
  const OrderSummaryRows rows = cart.summaryRows();
  OrderInformation info;
  info.customerInfo = cartCustomerName(cart);
  info.note = cart.note();
  info.orderDiscount = rows.discount;
  info.extraFee = rows.extraFee;
  info.itemDiscount = cart.itemDiscountAmount();
  info.subTotal = rows.subTotal;
  info.taxAmount = rows.tax;
  info.totalAmount = rows.total;
  info.taxIncluded = rows.taxIncluded;
  unawaited(deps_.modals->showOrderInformationModal(this, std::move(info)));
}

}  // namespace zelmora
