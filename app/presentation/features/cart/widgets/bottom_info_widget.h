#pragma once

// The footer of the tablet and desktop cart panel: the active cart's total, item count, extra
// fee and discount, the customer, note and information chips, "Clear order" and the place
// button. It follows CartBloc and keeps nothing: taps become cart events, sheets of the dialog
// hub, or the host's place-order callback.

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>

#include "app/presentation/features/cart/widgets/cart_view_deps.h"
#include "app/presentation/widgets/order/bottom_order_info_records.h"

namespace zelmora {

class BottomOrderInfoWidgetV2;

class BottomInfoWidget : public QWidget {
 public:
  BottomInfoWidget(CartViewDeps deps, std::function<void()> onPlaceOrder,
                   QWidget* parent = nullptr);

  BottomOrderInfoWidgetV2* panel() const { return panel_; }

 protected:
  void changeEvent(QEvent* event) override;

 private:
  // What the panel shows; an unchanged cart state leaves the panel (and the focus) alone.
  struct Shown {
    OrderInfo info;
    QString customer;
    bool dineIn = false;
    bool canPlace = false;
    bool hasLines = false;
    bool operator==(const Shown&) const = default;
  };
  void render();
  void onShowInfo();
  static QCoro::Task<> onAddNote(QPointer<BottomInfoWidget> self);
  static QCoro::Task<> onAddCustomer(QPointer<BottomInfoWidget> self);

  CartViewDeps deps_;
  std::function<void()> onPlaceOrder_;
  BottomOrderInfoWidgetV2* panel_;
  std::optional<Shown> shown_;
};

}  // namespace zelmora
