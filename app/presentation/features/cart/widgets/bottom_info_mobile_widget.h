#pragma once

// The footer of the phone cart: the phone order footer with the extra-fee and discount strip,
// "Clear order" and the place button ("Place to table" for a dine-in cart, else "Place order")
// with "Total amount" over the total, both disabled while the cart is empty. Clearing sends
// ClearTableOrderCartEvent for a cart filled for a table's order (it keeps the table and the
// guests), else ClearCartEvent, and closes the cart screen. It follows CartBloc and keeps
// nothing.

#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

#include "app/presentation/features/cart/widgets/cart_view_deps.h"
#include "app/presentation/widgets/order/bottom_order_info_records.h"

namespace zelmora {

class BottomOrderInfoMobileWidgetV2;

class BottomInfoMobileWidget : public QWidget {
 public:
  BottomInfoMobileWidget(CartViewDeps deps, std::function<void()> onPlaceOrder, bool isTableOrder,
                         std::function<void()> onClosed, QWidget* parent = nullptr);

  BottomOrderInfoMobileWidgetV2* panel() const { return panel_; }

 protected:
  void changeEvent(QEvent* event) override;

 private:
  struct Shown {
    OrderInfo info;
    bool dineIn = false;
    bool hasLines = false;
    bool operator==(const Shown&) const = default;
  };
  void render();
  void onClearOrder();

  CartViewDeps deps_;
  std::function<void()> onPlaceOrder_;
  bool isTableOrder_;
  std::function<void()> onClosed_;
  BottomOrderInfoMobileWidgetV2* panel_;
  std::optional<Shown> shown_;
};

}  // namespace zelmora
