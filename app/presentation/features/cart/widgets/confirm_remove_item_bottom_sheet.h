#pragma once

// Voiding some units of a placed order's line: how many, how many of them go back to stock
// (per linked product for a tracked combo), and why. Confirm marks the void in the order holder;
// nothing reaches the server until the edit is saved. Closes with true once the void is taken.

#include <QtWidgets/QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "app/data/models/order_item.h"
#include "app/data/models/refund_item.h"
#include "app/presentation/kit/screen_base.h"
#include "app/presentation/widgets/order/row_pieces.h"

class QCheckBox;
class QPlainTextEdit;

namespace zelmora {

class ButtonContainer;
class OrderBloc;
class QuantityGroupWidget;
class RefundIngredientLinkedGroupWidget;
class ThemedLabel;

// The label the server gets for a fixed reason: always the English one, so one reason never
// reaches it in two spellings.
QString voidReasonSent(VoidItemReasonEnum reason);
// A stored reason as shown: a fixed reason's label in either language reads in the current one.
QString voidReasonShown(const QString& stored);

// One reason row: an orange checkbox and the label; a tap (or Return, Space) picks it.
class CheckboxFieldWidget : public FocusTapTarget {
  Q_OBJECT

 public:
  CheckboxFieldWidget(VoidItemReasonEnum reason, bool checked,
                      std::function<void(VoidItemReasonEnum)> onTap, QWidget* parent = nullptr);
  void setChecked(bool checked);
  bool isChecked() const;
  VoidItemReasonEnum reason() const { return reason_; }

 private:
  VoidItemReasonEnum reason_;
  QCheckBox* box_;
};

class ConfirmRemoveItemBottomSheet : public ScreenBase {
  Q_OBJECT

 public:
  static constexpr int kMaxReasonLength = 200;

  ConfirmRemoveItemBottomSheet(OrderItem line, std::shared_ptr<OrderBloc> order,
                               QWidget* parent = nullptr);

  // Taken when 0 < v <= the units not yet voided; lowers the stock returns to fit.
  void onChangeQty(int value);
  // Taken on a tracked line when 0 <= v <= the quantity.
  void onChangeQtyIngredient(int value);
  void onRemove();

  std::int64_t quantity() const { return qty_; }
  std::int64_t returnQuantity() const { return qtyRefund_; }
  const std::vector<OrderLinkedProductGroup>& linkedGroups() const { return groups_; }
  VoidItemReasonEnum reason() const { return reason_; }
  QuantityGroupWidget* quantityGroup() const { return quantityGroup_; }
  // None unless the line is tracked and not a bundle.
  QuantityGroupWidget* returnGroup() const { return returnGroup_; }
  // None unless the line is a tracked combo.
  RefundIngredientLinkedGroupWidget* ingredients() const { return ingredients_; }
  QPlainTextEdit* otherField() const { return other_; }
  ButtonContainer* confirmButton() const { return confirm_; }

 private:
  void pick(VoidItemReasonEnum reason);

  OrderItem line_;
  std::shared_ptr<OrderBloc> order_;
  VoidItemReasonEnum reason_ = VoidItemReasonEnum::no_response_from_customer;
  std::int64_t qty_ = 1;
  std::int64_t qtyRefund_ = 0;
  std::vector<OrderLinkedProductGroup> groups_;
  QuantityGroupWidget* quantityGroup_;
  QuantityGroupWidget* returnGroup_ = nullptr;
  RefundIngredientLinkedGroupWidget* ingredients_ = nullptr;
  std::vector<CheckboxFieldWidget*> reasons_;
  QPlainTextEdit* other_;
  ButtonContainer* confirm_;
};

}  // namespace zelmora
