/*
 * Keeps one fee's card in step with the cart and turns a tap into a cart event. The state callback
 * works out the order context and whether the fee is required; a later tap reuses both, so it acts
 * on what the card last showed.
 */
#include "app/presentation/features/cart/widgets/extra_fee_item_entry.h"

#include <QtWidgets/QVBoxLayout>

#include "app/presentation/common/cart/cart_bloc.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/widgets/order/extra_fee_item_widget.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

ExtraFeeItemEntry::ExtraFeeItemEntry(CartViewDeps deps, ExtraFee fee, std::optional<bool> toGo,
                                     std::optional<OrderContext> orderContext, QWidget* parent)
    : QWidget(parent),
      deps_(std::move(deps)),
      fee_(std::move(fee)),
      toGo_(toGo),
      givenContext_(std::move(orderContext)) {
  setObjectName(u"extraFeeEntry"_s);
  card_ = new ExtraFeeItemWidget(
      fee_, false, false, [this] { onTap(); }, Qt::white, this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(card_);
  if (!deps_.cart) return;
  bindState(this, *deps_.cart, [this](const CartState& s) {
    const PriceSession session = deps_.cart->priceSession();
    const Cart& cart = s.activeCart();
    context_ = givenContext_ ? *givenContext_ : cart.getOrderContext(session);
    // A given flag wins over the channel: false with a takeAway context still gives false.
    const bool toGo = toGo_.value_or(context_.channel == OrderChannel::takeAway);
    required_ = fee_.isRequired(toGo, context_, session.now());
    const bool applied = cart.isExtraFeeApplied(fee_, session, context_);
    card_->setState(fee_, applied, required_, Qt::white);
  });
}

void ExtraFeeItemEntry::onTap() {
  // A required fee can't be switched off by a tap. The flag is the one the last state callback
  // stored.
  if (required_ || !deps_.cart) return;
  deps_.cart->add(UpdateExtraFeeEvent{fee_, context_});
}

}  // namespace zelmora
