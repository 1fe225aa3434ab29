/*
 * Shows a summary of the active cart on one floating button and redraws it whenever the cart's
 * state or the language changes. Both paths end in the same render step, which reads the cart
 * afresh and keeps no figures of its own.
 */
#include "app/presentation/widgets/order/cart_info_floating_action_widget.h"

#include <QtCore/QEvent>
#include <QtWidgets/QVBoxLayout>

#include "app/common/utils/money_utils.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/common/cart/cart_bloc.h"
#include "app/presentation/kit/app_bar_buttons.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/floating_bars.h"
#include "app/presentation/widgets/order/bottom_order_info_records.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

CartInfoFloatingActionWidget::CartInfoFloatingActionWidget(std::shared_ptr<CartBloc> cart,
                                                           std::function<void()> onTap,
                                                           std::function<void()> onLongPress,
                                                           QWidget* parent)
    : QWidget(parent), cart_(std::move(cart)) {
  setObjectName(u"cartInfoFloatingAction"_s);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // Made before the binding below, because render() writes to it.
  button_ =
      new FloatingBarButton(u"assets/icons/bag.svg"_s, std::move(onTap), std::move(onLongPress));
  layout->addWidget(button_);
  bindState(this, *cart_, [this](const CartState&) { render(); });
}

int CartInfoFloatingActionWidget::badgeCount() const {
  // Asks whether the badge is hidden within the button, so the answer holds even while the button
  // itself is not on screen.
  return button_->badge()->isVisibleTo(button_) ? button_->badge()->count() : 0;
}

void CartInfoFloatingActionWidget::render() {
  // The figures the cart footer shows, from the same builder.
  const OrderInfo info = cartOrderInfo(*cart_);
  const auto openCarts = int(cart_->state().carts->size());
  button_->setTitle(t().common().ordered());
  button_->setSubtitle(t().common().countItem({.n = info.itemCount}));
  button_->setAmount(formatCurrency(info.total));
  // A single open cart is passed on as 0, while three are passed on as 3.
  button_->setBadgeCount(openCarts > 1 ? openCarts : 0);
}

void CartInfoFloatingActionWidget::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::LanguageChange) render();
}

}  // namespace zelmora
