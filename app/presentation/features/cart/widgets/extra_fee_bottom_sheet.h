#pragma once

// The extra-fee sheet: the shop's extra fees as tiles the cashier switches on and off for the
// active cart. A sheet opened for an edited order passes that order's to-go flag and context.

#include <QtWidgets/QWidget>

#include <memory>
#include <optional>

#include "app/common/condition_engine/order_context.h"
#include "app/presentation/features/cart/widgets/cart_view_deps.h"
#include "app/presentation/kit/screen_base.h"

namespace zelmora {

class SheetContent;

class ExtraFeeBottomSheet : public ScreenBase {
  Q_OBJECT

 public:
  ExtraFeeBottomSheet(CartViewDeps deps, std::optional<bool> toGo = std::nullopt,
                      std::optional<OrderContext> orderContext = std::nullopt,
                      QWidget* parent = nullptr);
  ~ExtraFeeBottomSheet() override;

 private:
  void render();

  CartViewDeps deps_;
  std::optional<bool> toGo_;
  std::optional<OrderContext> orderContext_;
  std::unique_ptr<SheetContent> content_;
};

}  // namespace zelmora
