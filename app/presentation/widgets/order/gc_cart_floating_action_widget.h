#pragma once

// The phone gift-card list's floating cart bar: "Ordered" over the number of cards in the
// gift-card cart, and its total; a tap opens the gift-card cart.

#include <QtWidgets/QWidget>

#include <functional>
#include <memory>

namespace zelmora {

class FloatingBarButton;
class GCCartBloc;

class GCCartFloatingActionWidget : public QWidget {
  Q_OBJECT

 public:
  GCCartFloatingActionWidget(std::shared_ptr<GCCartBloc> cart, std::function<void()> onTap,
                             QWidget* parent = nullptr);

  FloatingBarButton* button() const { return button_; }

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void render();

  std::shared_ptr<GCCartBloc> cart_;
  FloatingBarButton* button_;
};

}  // namespace zelmora
