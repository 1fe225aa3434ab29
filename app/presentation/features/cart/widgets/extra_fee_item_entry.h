#pragma once

// One extra fee in the cart's extra-fee sheet: its card, ticked and locked from the active
// cart, and the toggle a tap sends. It always reads and changes the active cart of CartBloc,
// also when the sheet was opened for an edited order with that order's to-go flag and context.

#include <QtWidgets/QWidget>

#include <optional>

#include "app/common/condition_engine/order_context.h"
#include "app/data/models/extra_fee.h"
#include "app/presentation/features/cart/widgets/cart_view_deps.h"

namespace zelmora {

class ExtraFeeItemWidget;

class ExtraFeeItemEntry : public QWidget {
 public:
  // Without a to-go flag the context's channel decides; without a context the active cart's.
  ExtraFeeItemEntry(CartViewDeps deps, ExtraFee fee, std::optional<bool> toGo = std::nullopt,
                    std::optional<OrderContext> orderContext = std::nullopt,
                    QWidget* parent = nullptr);

  ExtraFeeItemWidget* card() const { return card_; }

 private:
  void onTap();

  CartViewDeps deps_;
  ExtraFee fee_;
  std::optional<bool> toGo_;
  std::optional<OrderContext> givenContext_;
  OrderContext context_;  // as last shown
  bool required_ = false;
  ExtraFeeItemWidget* card_;
};

}  // namespace zelmora
