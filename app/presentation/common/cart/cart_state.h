#pragma once

// The state of the sale screen's carts: several open carts, one of them active, the shop's
// extra fees and the cart types the shop allows.

#include <QtCore/QString>

#include <optional>
#include <utility>
#include <vector>

#include "app/common/bloc/shared_list.h"
#include "app/data/models/cart.h"
#include "app/data/models/extra_fee.h"
#include "app/data/models/responses/order_responses.h"

namespace zelmora {

enum class CartStatus { initial, loading, success, failure };

// "CartStatus.loading".
QString logText(CartStatus status);

struct CartEntry {
  QString id;
  Cart cart;

  bool operator==(const CartEntry&) const = default;
};

// The open carts in insertion order. Replaced, never changed in place.
using CartMap = SharedList<CartEntry>;

// A new random line or cart id: a version-4 UUID in its 36-character form.
QString newCartUuid();

struct CartState {
  CartStatus status = CartStatus::initial;
  SharedList<ExtraFee> extraFees = makeSharedList<ExtraFee>();
  CartStatus statusExtraFee = CartStatus::initial;
  QString error;
  std::vector<CartType> types;  // the default first
  QString activeCartId;
  CartMap carts = makeSharedList<CartEntry>({{newCartUuid(), Cart::empty()}});
  std::optional<PlaceOrderRes> order;
  CartType typeDefault = CartType::dineIn;
  bool enableSeat = false;

  // Lists and the cart map compare item by item.
  bool operator==(const CartState& other) const;

  // The cart under `id`, or none.
  const Cart* cartById(const QString& id) const;
  // The active cart; the constant empty cart when the active id names no cart.
  const Cart& activeCart() const;
  // A copy whose map holds `cart` under `id` (appended when absent).
  CartState withCart(const QString& id, Cart cart) const;
  CartState withActiveCart(Cart cart) const { return withCart(activeCartId, std::move(cart)); }
  // The last id in insertion order (empty without carts).
  QString lastCartId() const;

  // Money of the active cart (Cart rules with the state's fees).
  std::vector<ExtraFee> extraFeeApplies(const PriceSession& session) const;
  CartTotals totals(const PriceSession& session) const;

  bool hasDineIn() const;
  bool hasSeat() const { return enableSeat && activeCart().type == CartType::dineIn; }
  bool hasBillableItem() const { return CartExt::hasBillableItem(activeCart()); }
  bool invalidDineIn() const;
  bool invalidTogo() const;
};

}  // namespace zelmora
