#pragma once

// The bar of "/addNewOrderItem": "Added" over the units of the lines added to the edited order
// (the sum of their quantities) and what they come to, each line's price as the cart prices it
// times its quantity. It follows OrderBloc's new lines only; a tap returns to the editor.

#include <QtWidgets/QWidget>

#include <functional>
#include <memory>

namespace zelmora {

class FloatingBarButton;
class OrderBloc;

class OrderEditFloatingActionWidget : public QWidget {
  Q_OBJECT

 public:
  OrderEditFloatingActionWidget(std::shared_ptr<OrderBloc> order, std::function<void()> onTap,
                                QWidget* parent = nullptr);

  FloatingBarButton* button() const { return button_; }

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void render();

  std::shared_ptr<OrderBloc> order_;
  FloatingBarButton* button_;
};

}  // namespace zelmora
