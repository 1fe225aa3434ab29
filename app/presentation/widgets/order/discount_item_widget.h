#pragma once

// One order discount as a ticket-shaped card: a checkbox, the title ("Discount" for a manual
// discount, else its name) with the value, and "+ " with the description. A disabled card is
// light grey, never ticked and takes no input; otherwise a tap anywhere on it (the checkbox
// included) or Return on it runs the callback.

#include <functional>

#include "app/data/models/discount.h"
#include "app/presentation/widgets/order/row_pieces.h"

namespace zelmora {

class CheckBoxWidget;

class DiscountItemWidget : public FocusTapTarget {
 public:
  static constexpr double kMinHeight = 100;

  DiscountItemWidget(Discount discount, bool disabled, bool selected, std::function<void()> onTap,
                     QWidget* parent = nullptr);

  void setState(Discount discount, bool disabled, bool selected);

  bool disabled() const { return disabled_; }
  bool selected() const { return selected_; }
  CheckBoxWidget* checkBox() const { return checkBox_; }
  RowLabel* valueLabel() const { return value_; }
  RowLabel* descriptionLabel() const { return description_; }
  // The title as read: "Happy hour  10.0%", the value alone without a name.
  QString titleText() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void render();

  Discount discount_;
  bool disabled_;
  bool selected_;
  CheckBoxWidget* checkBox_ = nullptr;
  bool checkEnabled_ = true;
  RowLabel* name_;
  RowLabel* value_;
  RowLabel* description_;
};

}  // namespace zelmora
