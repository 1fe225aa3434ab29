#pragma once

// The blocks an edited order's line is made of on the tablet and desktop (the rows of the
// order-edit panel put them together), and the titled quantity stepper of the void-item sheet.
// They keep nothing: each shows what its host hands it and reports taps to the host's handlers.

#include <QtWidgets/QWidget>

#include <cstdint>
#include <functional>
#include <optional>

#include "app/common/json/date_time.h"
#include "app/data/models/order_item.h"
#include "app/presentation/features/cart/widgets/cart_view_deps.h"
#include "app/presentation/features/cart/widgets/edit_billable_time_widget.h"
#include "app/presentation/widgets/order/row_pieces.h"

namespace zelmora {

class RefundQuantityInput;
class ThemedLabel;

// The line's name (struck when voided), the orange pencil of the price edit (active lines
// only), then the red trash of an active line or the grey undo of a voided one. Both void
// icons call `onVoid`: the host tells a void from an undo.
class HeaderOrderItemWidget : public QWidget {
 public:
  HeaderOrderItemWidget(const QString& productName, bool isVoided, std::function<void()> onVoid,
                        std::function<void()> onEditPrice, QWidget* parent = nullptr);

  RowLabel* nameLabel() const { return name_; }
  // None on a voided line.
  FocusTapTarget* pencil() const { return pencil_; }
  FocusTapTarget* voidButton() const { return void_; }
  bool showsUndo() const { return isVoided_; }

 private:
  bool isVoided_;
  RowLabel* name_;
  FocusTapTarget* pencil_ = nullptr;
  FocusTapTarget* void_;
};

// "Duplicate" with its icon on a light grey pill.
class DuplicateButtonWidget : public FocusTapTarget {
 public:
  explicit DuplicateButtonWidget(std::function<void()> onTap, QWidget* parent = nullptr);
};

// The bottom of an active line: "x" and the units left, then what they come to; "Duplicate"
// on the right, or for a time-billed line the start and end time editor underneath (the
// order's creation time is its default start).
class BottomOrderItemWidget : public QWidget {
 public:
  BottomOrderItemWidget(CartViewDeps deps, const OrderItem& line, std::function<void()> onDuplicate,
                        EditBillableTimeWidget::OnChange onUpdateMetadata,
                        std::optional<DateTime> orderCreatedAt, BillableTimePickers pickers = {},
                        QWidget* parent = nullptr);

  // "x2  "
  QString quantityText() const;
  QString totalText() const;
  // None for a time-billed line.
  DuplicateButtonWidget* duplicateButton() const { return duplicate_; }
  // None unless the line is time-billed.
  EditBillableTimeWidget* editor() const { return editor_; }

  // Units left after this edit's voids: never below 0, whatever the server sent.
  static std::int64_t remaining(const OrderItem& line);

 private:
  ThemedLabel* quantity_;
  ThemedLabel* total_;
  DuplicateButtonWidget* duplicate_ = nullptr;
  EditBillableTimeWidget* editor_ = nullptr;
};

// The bottom of a voided line: "x" and the voided units, then "Reason" and the reason.
class BottomDeleteItem : public QWidget {
 public:
  BottomDeleteItem(std::int64_t voidedQty, const QString& reason, QWidget* parent = nullptr);

  QString quantityText() const;
  // "Reason  " and the reason.
  QString reasonText() const;

 private:
  ThemedLabel* quantity_;
  ThemedLabel* reasonTitle_;
  ThemedLabel* reason_;
};

// A title, a gap and the full-width stepper. Minus and plus report the value less or plus one;
// the sheet judges it and hands back what to show (setValue).
class QuantityGroupWidget : public QWidget {
 public:
  QuantityGroupWidget(const QString& title, int value, std::function<void(int)> onChanged,
                      QWidget* parent = nullptr);

  void setValue(int value);
  RefundQuantityInput* input() const { return input_; }
  ThemedLabel* titleLabel() const { return title_; }

 private:
  ThemedLabel* title_;
  RefundQuantityInput* input_;
};

}  // namespace zelmora
