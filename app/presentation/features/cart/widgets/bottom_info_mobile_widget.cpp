/*
 * Feeds the phone order panel from the cart and turns its taps back into cart events, modals or
 * the two host callbacks. Each cart state runs render(), which boils the cart down to a Shown
 * record, stops if that equals the last one and otherwise hands the panel a whole new set of
 * Params. The tap handlers are wired only in render(), so none that dereferences deps_.cart can
 * run on a widget built without a cart.
 */
#include "app/presentation/features/cart/widgets/bottom_info_mobile_widget.h"

#include <QtCore/QEvent>
#include <QtWidgets/QVBoxLayout>

#include "app/common/utils/error_routing.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/common/cart/cart_bloc.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/theme/theme.h"
#include "app/presentation/widgets/order/bottom_order_info_mobile_widget_v2.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

BottomInfoMobileWidget::BottomInfoMobileWidget(CartViewDeps deps,
                                               std::function<void()> onPlaceOrder,
                                               bool isTableOrder, std::function<void()> onClosed,
                                               QWidget* parent)
    : QWidget(parent),
      deps_(std::move(deps)),
      onPlaceOrder_(std::move(onPlaceOrder)),
      isTableOrder_(isTableOrder),
      onClosed_(std::move(onClosed)) {
  setObjectName(u"cartBottomInfoMobile"_s);
  panel_ = new BottomOrderInfoMobileWidgetV2({}, this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(panel_);
  // Without a cart the panel stays as built, with empty Params and no handlers.
  if (!deps_.cart) return;
  bindState(this, *deps_.cart, [this](const CartState&) { render(); });
}

void BottomInfoMobileWidget::changeEvent(QEvent* event) {
  // The button titles are the locale's: show them anew.
  if (event->type() == QEvent::LanguageChange && deps_.cart) {
    // Shown holds no translated text, so render() would stop at the equal record; forgetting it
    // lets the new titles through.
    shown_.reset();
    render();
  }
  QWidget::changeEvent(event);
}

void BottomInfoMobileWidget::render() {
  const CartBloc& cart = *deps_.cart;
  const Cart& active = cart.activeCart();
  const Shown shown{.info = cartOrderInfo(cart),
                    .dineIn = active.type == CartType::dineIn,
                    .hasLines = !active.items->empty()};
  // On the first call shown_ is empty, and an empty optional equals no value, so the panel is
  // always filled once.
  if (shown_ == shown) return;
  shown_ = shown;
  BottomOrderInfoMobileWidgetV2::Params p;
  p.orderInfo = shown.info;
  const auto& texts = t();
  p.mainButton.title = shown.dineIn ? texts.common().placeToTable() : texts.main().placeOrder();
  p.mainButton.isDisabled = !shown.hasLines;
  p.mainButton.onTap = [this] {
    if (onPlaceOrder_) onPlaceOrder_();
  };
  p.secondButton.isDisabled = !shown.hasLines;
  // The panel's default orange reads below 4.5:1 on its light face.
  p.secondButton.textColor = color(AppColors::destructive);
  p.secondButton.onTap = [this] { onClearOrder(); };
  p.onExtraFee = [this] {
    if (deps_.modals) unawaited(deps_.modals->showExtraFeeModal(this));
  };
  p.onDiscount = [this] {
    if (deps_.modals) unawaited(deps_.modals->showDiscountModal(this));
  };
  panel_->setParams(std::move(p));
}

void BottomInfoMobileWidget::onClearOrder() {
  if (isTableOrder_) {
    deps_.cart->add(ClearTableOrderCartEvent{});
  } else {
    deps_.cart->add(ClearCartEvent{});
  }
  // Runs after the clear event is sent, as the callback closes the screen this footer belongs to.
  if (onClosed_) onClosed_();
}

}  // namespace zelmora
