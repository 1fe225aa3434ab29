/*
 * Carries the queries and copying updates of the cart state. A cart is changed through withCart,
 * which returns a new state with a new cart list and leaves the old list as it was, so holders of
 * an earlier state see no difference. The money and validity questions start from activeCart,
 * which falls back to an empty cart and so spares them a null test.
 */
#include "app/presentation/common/cart/cart_state.h"

#include <QtCore/QUuid>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

QString logText(CartStatus status) {
  switch (status) {
    case CartStatus::loading:
      return u"CartStatus.loading"_s;
    case CartStatus::success:
      return u"CartStatus.success"_s;
    case CartStatus::failure:
      return u"CartStatus.failure"_s;
    case CartStatus::initial:
      break;
  }
  return u"CartStatus.initial"_s;
}

QString newCartUuid() {
  return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// A field added to CartState must be added here too, or two states that differ only in it count as
// equal.
bool CartState::operator==(const CartState& other) const {
  return status == other.status && sameItems(extraFees, other.extraFees) &&
         statusExtraFee == other.statusExtraFee && error == other.error && types == other.types &&
         activeCartId == other.activeCartId && sameItems(carts, other.carts) &&
         order == other.order && typeDefault == other.typeDefault && enableSeat == other.enableSeat;
}

const Cart* CartState::cartById(const QString& id) const {
  for (const CartEntry& entry : *carts)
    if (entry.id == id) return &entry.cart;
  return nullptr;
}

const Cart& CartState::activeCart() const {
  // Static because a reference to it is returned. A reference to a found cart points into the cart
  // list and holds only while that list lives.
  static const Cart kEmpty = Cart::empty();
  const Cart* cart = cartById(activeCartId);
  return cart ? *cart : kEmpty;
}

CartState CartState::withCart(const QString& id, Cart cart) const {
  std::vector<CartEntry> next = *carts;
  auto found = std::find_if(next.begin(), next.end(),
                            [&](const CartEntry& entry) { return entry.id == id; });
  // Replacing keeps the cart's place: with A, B and C, a new B stays second, while an unknown D
  // goes to the end and becomes lastCartId.
  if (found != next.end())
    found->cart = std::move(cart);
  else
    next.push_back({id, std::move(cart)});
  CartState state = *this;
  state.carts = makeSharedList(std::move(next));
  return state;
}

QString CartState::lastCartId() const {
  return carts->empty() ? QString() : carts->back().id;
}

std::vector<ExtraFee> CartState::extraFeeApplies(const PriceSession& session) const {
  return activeCart().extraFeeApplies(*extraFees, session);
}

CartTotals CartState::totals(const PriceSession& session) const {
  // The fees are first narrowed to those that apply, under the same session as the totals.
  return CartTotals::of(activeCart(), extraFeeApplies(session), session);
}

bool CartState::hasDineIn() const {
  return std::find(types.begin(), types.end(), CartType::dineIn) != types.end();
}

bool CartState::invalidDineIn() const {
  const Cart& cart = activeCart();
  return cart.type == CartType::dineIn && !cart.selectedTable;
}

bool CartState::invalidTogo() const {
  const Cart& cart = activeCart();
  return cart.type == CartType::toGo && !cart.ticketNumber;
}

}  // namespace zelmora
