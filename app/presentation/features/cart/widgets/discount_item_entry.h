#pragma once

// One order discount in the discount sheet: its card, enabled and ticked from the cart (or,
// for the order-edit screen, from the edited order), and the selection a tap sends. A discount
// is offered only while the target has lines, its subtotal reaches the minimum spend and the
// discount runs now; a selected one always stays enabled so that it can be taken off.

#include <QtWidgets/QWidget>

#include "app/data/models/discount.h"
#include "app/presentation/features/cart/widgets/cart_view_deps.h"

namespace zelmora {

class Clock;
class DiscountItemWidget;

class DiscountItemEntry : public QWidget {
 public:
  // `isEdit`: the sheet serves the order-edit screen (OrderBloc), else the cart (CartBloc).
  DiscountItemEntry(CartViewDeps deps, Discount discount, bool isEdit, QWidget* parent = nullptr);

  DiscountItemWidget* card() const { return card_; }

  struct Look {
    bool selected = false;
    bool manual = false;  // selected as the manual (kiosk) discount
    bool disabled = false;
    bool operator==(const Look&) const = default;
  };
  // Minimum spend and subtotal are cents, compared exactly.
  static Look decide(const Discount& discount, const std::vector<Discount>& selected, bool hasLines,
                     double subTotal, const Clock& clock);

 private:
  void showLook(const Look& look);
  void onSelect();

  CartViewDeps deps_;
  Discount discount_;
  bool isEdit_;
  Look look_;
  DiscountItemWidget* card_;
};

}  // namespace zelmora
