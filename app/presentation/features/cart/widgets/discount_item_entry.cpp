/*
 * Shows one discount as a card whose enabled and ticked state follows either the edited order or
 * the active cart. The constructor binds to one of the two according to the edit flag, and each
 * state it receives goes through decide() and then showLook(), which stores the look and passes it
 * to the card. A tap comes back through onSelect(), which trusts that stored look and sends an
 * event instead of changing the card itself, so the tick moves only once the bloc reports a new
 * state.
 */
#include "app/presentation/features/cart/widgets/discount_item_entry.h"

#include <QtWidgets/QVBoxLayout>

#include <algorithm>

#include "app/presentation/common/cart/cart_bloc.h"
#include "app/presentation/common/discount/discount_bloc.h"
#include "app/presentation/common/order/order_bloc.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/widgets/order/discount_item_widget.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

DiscountItemEntry::DiscountItemEntry(CartViewDeps deps, Discount discount, bool isEdit,
                                     QWidget* parent)
    : QWidget(parent), deps_(std::move(deps)), discount_(std::move(discount)), isEdit_(isEdit) {
  setObjectName(u"discountEntry"_s);
  card_ = new DiscountItemWidget(
      discount_, true, false, [this] { onSelect(); }, this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(card_);
  if (isEdit_ && deps_.order) {
    bindState(this, *deps_.order, [this](const OrderState& s) {
      const OrderPricing pricing = deps_.order->pricing();
      showLook(decide(discount_, *s.discountsSelected, !OrderStateExt::items(s, pricing).empty(),
                      OrderStateExt::subTotal(s, pricing), pricing.price.now()));
    });
  } else if (!isEdit_ && deps_.cart) {
    bindState(this, *deps_.cart, [this](const CartState& s) {
      const PriceSession session = deps_.cart->priceSession();
      const Cart& cart = s.activeCart();
      showLook(decide(discount_, *cart.discountsSelected, !cart.items->empty(),
                      CartExt::subTotal(cart, session), session.now()));
    });
  }
}

// Pure rule with no access to the widget, matching the discount by id. With a minimum of 2000
// cents, a subtotal of 1999 disables the card, while exactly 2000 passes on to the date check.
DiscountItemEntry::Look DiscountItemEntry::decide(const Discount& discount,
                                                  const std::vector<Discount>& selected,
                                                  bool hasLines, double subTotal,
                                                  const Clock& clock) {
  Look look;
  const auto found = std::find_if(selected.begin(), selected.end(),
                                  [&](const Discount& d) { return d.id == discount.id; });
  look.selected = found != selected.end();
  // The type is read from the selected copy, not from the offered discount, so an unselected one
  // is never manual.
  look.manual = look.selected && found->discountType == DiscountType::kiosk;
  // Missing settings or a missing minimum count as 0.
  const double minimum = discount.discountActionSetting
                             ? discount.discountActionSetting->minimumSpendRequired.value_or(0)
                             : 0;
  if (look.selected)
    look.disabled = false;
  else if (!hasLines || subTotal < minimum)
    look.disabled = true;
  else
    look.disabled = !discount.validDate(clock);
  return look;
}

void DiscountItemEntry::showLook(const Look& look) {
  look_ = look;
  card_->setState(discount_, look.disabled, look.selected);
}

void DiscountItemEntry::onSelect() {
  if (look_.disabled) return;
  // The cart answers at once and the entry re-renders: read the look before sending.
  const bool manual = look_.manual;
  if (isEdit_) {
    if (deps_.order) deps_.order->add(UpdateSelectDiscountEvent{discount_});
    return;
  }
  // The same event goes out whether the discount is ticked or not.
  if (deps_.cart) deps_.cart->add(UpdateDiscountEvent{discount_});
  if (manual && deps_.discount) deps_.discount->add(DeleteDiscountEvent{});
}

}  // namespace zelmora
