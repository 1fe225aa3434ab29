#pragma once

// Placing the active cart as an order, for the tablet cart panel and the phone cart screen
// alike: the checks in their order (lines, the ticket of a to-go cart where the shop asks for
// one, the table of a dine-in cart), the table picker followed by the guest count, the ticket
// sheet whose accepted number may resume placing, and the outcome of a placement (the loading
// overlay, the success feedback, payment, the kitchen tickets, the cart cleared, the failure
// texts). The phone's differences come in as Options; there is one copy of the rules.

#include <cstdint>
#include <functional>
#include <memory>

#include "app/presentation/common/cart/cart_state.h"
#include "app/presentation/features/cart/widgets/cart_view_deps.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/routes/route_args.h"

namespace zelmora {

class ScreenBase;
struct PrintKitchenReceiptEvent;

class CartPlaceOrderFlow {
 public:
  struct Options {
    // Carried by the placement: the server's answer to a dine-in cart (true once placed), with
    // the cart's type as it was placed.
    std::function<void(CartType placedType, bool placed)> onDineInResult;
    // Shown on success instead of the success toast.
    std::function<void()> onSuccess;
    // Opens "/payment"; empty: the root navigator's route.
    std::function<void(PaymentArgs)> openPayment;
    // Where the kitchen tickets of a placed order go; never awaited. Empty: nothing prints.
    std::function<void(PrintKitchenReceiptEvent)> printKitchenReceipt;
  };

  // Follows the cart's placement status for as long as `host` lives; sheets open over it.
  CartPlaceOrderFlow(ScreenBase* host, CartViewDeps view, Options options);
  ~CartPlaceOrderFlow();
  CartPlaceOrderFlow(const CartPlaceOrderFlow&) = delete;
  CartPlaceOrderFlow& operator=(const CartPlaceOrderFlow&) = delete;

  // The place button: the checks in order, then the placement. A second call while one
  // placement runs places nothing. Only the outcome of a placement this flow started is
  // shown.
  void placeOrder();
  // The table picker; a choice sets the table and then the guest count.
  void chooseTable();
  // The ticket sheet; an accepted number from placing places again.
  void chooseTicket(bool isPlaceOrder);
  // The guest editor starting at `guests`; a valid count goes to the cart.
  void setMemberOrder(std::int64_t guests);

  bool placing() const { return placing_; }

 private:
  void onStatusChanged(const CartState& state);
  void onPlaced(const CartState& state);

  ScreenBase* host_;
  CartViewDeps view_;
  Options options_;
  Binding binding_;
  CartStatus status_ = CartStatus::initial;
  bool placing_ = false;  // a placement this flow started runs
};

}  // namespace zelmora
