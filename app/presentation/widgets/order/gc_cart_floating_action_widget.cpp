/*
 * Keeps a single floating button in step with the gift-card cart. The constructor binds render()
 * to the cart's state, and changeEvent() calls it again on a language change; both paths reread
 * the whole state and rewrite title, subtitle and amount together.
 */
#include "app/presentation/widgets/order/gc_cart_floating_action_widget.h"

#include <QtCore/QEvent>
#include <QtWidgets/QVBoxLayout>

#include "app/common/utils/money_utils.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/common/gift_card_cart/gc_cart_bloc.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/floating_bars.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

GCCartFloatingActionWidget::GCCartFloatingActionWidget(std::shared_ptr<GCCartBloc> cart,
                                                       std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), cart_(std::move(cart)) {
  setObjectName(u"gcCartFloatingAction"_s);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  button_ = new FloatingBarButton(u"assets/icons/bag.svg"_s, std::move(onTap));
  layout->addWidget(button_);
  // The parameter cart was moved from in the initializer list and is now null, so the binding has
  // to go through cart_. The state passed in is ignored because render() reads it itself.
  bindState(this, *cart_, [this](const GCCartState&) { render(); });
}

void GCCartFloatingActionWidget::render() {
  const GCCartState& state = cart_->state();
  button_->setTitle(t().common().ordered());
  button_->setSubtitle(t().common().countItem({.n = state.itemQuantity()}));
  button_->setAmount(formatCurrency(state.total()));
}

void GCCartFloatingActionWidget::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::LanguageChange) render();
}

}  // namespace zelmora
