/*
 * Shows the gift-card cart as a scrolling list of lines over a footer with total, customer and
 * order buttons. Both widgets draw from the cart's state through bindings, and their buttons only
 * send events back, so what is on screen changes when the state does. The panel rebuilds its lines
 * when the items change and separately follows the cart's status through placing an order:
 * loading, an error toast, or a success toast followed by payment and an emptied cart. Without a
 * cart neither widget binds, and the panel stays empty.
 */
#include "app/presentation/features/catalogue/gift_card/widgets/gift_card_info_widget.h"

#include <QtCore/QEvent>
#include <QtWidgets/QVBoxLayout>

#include "app/common/utils/error_routing.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/common/gift_card_cart/gc_cart_bloc.h"
#include "app/presentation/features/cart/widgets/cart_item_widget.h"
#include "app/presentation/features/cart/widgets/cart_view_deps.h"
#include "app/presentation/features/catalogue/gift_card/widgets/gc_cart_item_widget.h"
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

int gcPanelPx(double units) {
  return Scale::px(Scale::w(units));
}

}  // namespace

// --- the footer ------------------------------------------------------------------------------

GiftCardBottomInfoWidget::GiftCardBottomInfoWidget(GiftCardPanelDeps deps, QWidget* parent)
    : QWidget(parent), deps_(std::move(deps)) {
  setObjectName(u"giftCardBottomInfo"_s);
  panel_ = new BottomOrderInfoWidgetV2({}, this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(gcPanelPx(8), 0, gcPanelPx(8), 0);
  layout->addWidget(panel_);
  // Without a cart nothing is bound, and changeEvent checks for it too, so render may use
  // deps_.cart unchecked.
  if (!deps_.cart) return;
  bindState(this, *deps_.cart, [this](const GCCartState&) { render(); });
}

void GiftCardBottomInfoWidget::changeEvent(QEvent* event) {
  // The button titles are the locale's: show them anew.
  if (event->type() == QEvent::LanguageChange && deps_.cart) {
    // The figures have not changed, so without this reset render would find them equal and return
    // before setting the new titles.
    shown_.reset();
    render();
  }
  QWidget::changeEvent(event);
}

void GiftCardBottomInfoWidget::render() {
  const GCCartState& state = deps_.cart->state();
  // Gathers just what the footer displays; a state change that touches none of it, such as the
  // status alone, does not rebuild the panel.
  const Shown shown{
      .info = {.total = state.total(), .itemCount = state.itemQuantity()},
      .customer = state.customer ? state.customer->info() : QString(),
      .canPlace = state.validate(),
  };
  // shown_ is an optional, and an empty one never equals a value, so the first call gets past this
  // line.
  if (shown_ == shown) return;
  shown_ = shown;
  BottomOrderInfoWidgetV2::Params p;
  p.orderInfo = shown.info;
  p.config = {.hideAdvanceInfo = true, .showCustomer = true, .showNote = false, .showInfo = false};
  p.customerInfo.name = shown.customer;
  // Starts the dialog without waiting for it. The coroutine gets a QPointer, which turns null if
  // the footer is destroyed.
  p.customerInfo.onAdd = [this] { unawaited(onAddCustomer(this)); };
  p.customerInfo.onRemove = [this] { deps_.cart->add(UpdateCustomerGCEvent{std::nullopt}); };
  p.mainButton.title = t().main().placeOrder();
  // The same check disables both buttons, so a cart that cannot be ordered cannot be cleared from
  // here either.
  p.mainButton.isDisabled = !shown.canPlace;
  p.mainButton.onTap = [this] { deps_.cart->add(PlaceOrderGCEvent{}); };
  p.secondButton.isDisabled = !shown.canPlace;
  // The panel's default orange reads below 4.5:1 on its light face.
  p.secondButton.textColor = color(AppColors::destructive);
  p.secondButton.onTap = [this] { deps_.cart->add(ClearGCCartEvent{}); };
  panel_->setParams(std::move(p));
}

// The footer may be gone by the time the dialog ends. The modals and the cart are therefore copied
// as shared pointers first, and `self` is not used after the co_await.
QCoro::Task<> GiftCardBottomInfoWidget::onAddCustomer(QPointer<GiftCardBottomInfoWidget> self) {
  if (!self || !self->deps_.modals) co_return;
  const std::shared_ptr<SaleModals> modals = self->deps_.modals;
  const std::shared_ptr<GCCartBloc> cart = self->deps_.cart;
  // A copy, because the cart's customer may change while the dialog is open; the state is read
  // anew afterwards.
  const std::optional<Customer> current = cart->state().customer;
  auto shown = modals->showCustomerModal(self, current ? current->id : std::nullopt);
  const std::optional<Customer> picked = co_await std::move(shown);
  // A dialog that ends without a pick leaves the cart's customer alone.
  if (!picked) co_return;
  // The cart drops a buyer sent again; the form attaches the customer it creates as well. A
  // pick of the buyer already held keeps it.
  const std::optional<Customer>& now = cart->state().customer;
  // Equal ids are enough, even if other fields differ: with customer 7 held, picking 7 sends
  // nothing. Customers without an id count as the same only when they are fully equal.
  const bool same = now && (*now == *picked || (now->id && now->id == picked->id));
  if (!same) cart->add(UpdateCustomerGCEvent{picked});
}

// --- the panel -------------------------------------------------------------------------------

GiftCardInfoWidget::GiftCardInfoWidget(GiftCardPanelDeps deps, QWidget* parent)
    : ScreenBase(parent), deps_(std::move(deps)) {
  setObjectName(u"giftCardInfoPanel"_s);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  list_ = new QWidget;
  list_->setObjectName(u"giftCardLines"_s);
  auto* rows = new QVBoxLayout(list_);
  rows->setContentsMargins(gcPanelPx(16), gcPanelPx(16), gcPanelPx(16), gcPanelPx(16));
  rows->setSpacing(gcPanelPx(8));
  // This trailing stretch holds the lines at the top, and renderLines relies on it being the last
  // item.
  rows->addStretch(1);
  scroll_ = new TransparentScrollArea(list_);
  column->addWidget(scroll_, 1);
  footer_ = new GiftCardBottomInfoWidget(deps_);
  column->addWidget(footer_);
  if (!deps_.cart) return;
  // Taken before binding, so a status the cart already has does not count as a change; opening the
  // panel on a finished order shows no second toast.
  status_ = deps_.cart->state().status;
  bindSlice(
      this, *deps_.cart, [](const GCCartState& s) { return s.items; },
      [this](const SharedList<GiftCard>& items) { renderLines(items); });
  bindState(this, *deps_.cart, [this](const GCCartState& s) { onStatusChanged(s); });
}

void GiftCardInfoWidget::renderLines(const SharedList<GiftCard>& items) {
  // A line may be running the tap that replaced the list.
  for (GCCartItemWidget* line : lines_) {
    // Hidden at once, since the actual deletion waits for the event loop.
    line->hide();
    line->deleteLater();
  }
  lines_.clear();
  auto* rows = static_cast<QVBoxLayout*>(list_->layout());
  QWidget* before = list_;
  for (const GiftCard& card : *items) {
    auto* line = new GCCartItemWidget(deps_.cart, card, deps_.openLine);
    // Inserts just before the stretch. Old lines still sit in the layout until they are deleted:
    // with two of them the count is 3, so the first new line goes to index 2, after them.
    rows->insertWidget(rows->count() - 1, line);
    // Made after the footer, the line goes back before it in the Tab order.
    QWidget::setTabOrder(before, line);
    // Each setTabOrder call moves only its second widget, so the line's own stops have to be
    // chained again behind it.
    QWidget::setTabOrder(line, line->closeButton());
    QWidget::setTabOrder(line->closeButton(), line->minusButton());
    QWidget::setTabOrder(line->minusButton(), line->plusButton());
    before = line->plusButton();
    lines_.push_back(line);
  }
}

void GiftCardInfoWidget::onStatusChanged(const GCCartState& state) {
  const std::optional<GCCartStatus> previous = status_;
  // Stored before the mounted check, so a change that arrives while the panel is not mounted is
  // not acted on later.
  status_ = state.status;
  if (previous == state.status || !mounted()) return;
  if (state.status == GCCartStatus::loading) {
    showLoading();
    return;
  }
  // Reached by every status other than loading, so the loading display ends whatever the result.
  hideLoading();
  if (state.status == GCCartStatus::failure) {
    ToastContainer::showError(this, kitText("common.networkFailed"),
                              kitText("common.notification"));
    return;
  }
  if (state.status != GCCartStatus::success) return;
  ToastContainer::showSuccess(this, kitText("common.orderSuccess"), kitText("common.notification"));
  // Payment opens only with a non-empty order id; the cart is cleared below in either case. The id
  // is copied into args before that happens.
  if (state.order && state.order->orderId && !state.order->orderId->isEmpty()) {
    PaymentArgs args{.orderId = *state.order->orderId, .isGiftCardOrder = false};
    // A supplied openPayment takes the place of the named route.
    if (deps_.openPayment) {
      deps_.openPayment(args);
    } else {
      AppNavigate::openNamed(RouteName::payment, args);
    }
  }
  // The order is at the shop and payment holds it: the cart starts afresh at once.
  deps_.cart->add(ClearGCCartEvent{});
}

}  // namespace zelmora
