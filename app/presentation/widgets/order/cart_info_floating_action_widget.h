#pragma once

// The floating cart bar of the phone sale screens: "Ordered" over the active cart's item count
// (the sum of its line quantities) and its total, from the cart's one summary builder, as the
// cart footer shows it. The bag carries the number of open carts while more than one is open.
// A screen lays it over its list in a FloatingBarFrame, shown while the active cart has lines.

#include <QtWidgets/QWidget>

#include <functional>
#include <memory>

namespace zelmora {

class CartBloc;
class FloatingBarButton;
struct CartState;

class CartInfoFloatingActionWidget : public QWidget {
  Q_OBJECT

 public:
  // `onTap`: opens the cart; `onLongPress` none: a long press does what nothing does.
  CartInfoFloatingActionWidget(std::shared_ptr<CartBloc> cart, std::function<void()> onTap,
                               std::function<void()> onLongPress = {}, QWidget* parent = nullptr);

  FloatingBarButton* button() const { return button_; }
  // What the bag's badge counts: 0 while one cart is open.
  int badgeCount() const;

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void render();

  std::shared_ptr<CartBloc> cart_;
  FloatingBarButton* button_;
};

}  // namespace zelmora
