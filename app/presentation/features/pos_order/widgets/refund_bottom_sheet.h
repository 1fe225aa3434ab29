#pragma once

// Step 1 of a refund: the close control and "Refund order", the type tabs, the editor of the
// selected type (both editors stay alive and keep their input while hidden) and "Confirm",
// enabled while the choice is valid, which goes on to step 2.

#include "app/presentation/features/pos_order/widgets/refund_view.h"
#include "app/presentation/kit/screen_base.h"

class QStackedWidget;

namespace zelmora {

class ButtonContainer;
class CloseModalButton;
class RefundTabAmountWidget;
class RefundTabItemWidget;
class RefundTabWidget;
class ThemedLabel;
struct PosOrderDetailState;

class RefundBottomSheet : public ScreenBase {
  Q_OBJECT

 public:
  explicit RefundBottomSheet(RefundViewDeps deps, QWidget* parent = nullptr);

  CloseModalButton* closeButton() const { return close_; }
  RefundTabWidget* tabs() const { return tabs_; }
  QStackedWidget* editors() const { return editors_; }
  RefundTabItemWidget* itemEditor() const { return items_; }
  RefundTabAmountWidget* amountEditor() const { return amount_; }
  ButtonContainer* confirmButton() const { return confirm_; }

 protected:
  void retranslate() override;

 private:
  void render(const PosOrderDetailState& state);
  void onConfirmRefund();

  RefundViewDeps deps_;
  CloseModalButton* close_;
  ThemedLabel* title_;
  RefundTabWidget* tabs_ = nullptr;
  QStackedWidget* editors_;
  RefundTabItemWidget* items_;
  RefundTabAmountWidget* amount_;
  ButtonContainer* confirm_;
};

}  // namespace zelmora
