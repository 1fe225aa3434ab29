#pragma once

// One extra fee as a card 100 high: a checkbox, "Extra fee" with the fee's value, and the
// fee's name. A required fee is grey, ticked and takes no taps; otherwise a tap anywhere on the
// card (the checkbox included) or Return on it runs the callback. The card shows what its
// caller sets; the cart's entry and the payment screen's sheet decide the flags.

#include <QtGui/QColor>

#include <functional>

#include "app/data/models/extra_fee.h"
#include "app/presentation/widgets/order/row_pieces.h"

namespace zelmora {

class CheckBoxWidget;

class ExtraFeeItemWidget : public FocusTapTarget {
 public:
  static constexpr double kHeight = 100;

  ExtraFeeItemWidget(ExtraFee fee, bool selected, bool required, std::function<void()> onTap,
                     QColor background, QWidget* parent = nullptr);

  void setState(ExtraFee fee, bool selected, bool required, QColor background);

  bool selected() const { return selected_; }
  bool required() const { return required_; }
  CheckBoxWidget* checkBox() const { return checkBox_; }
  RowLabel* valueLabel() const { return value_; }
  RowLabel* nameLabel() const { return name_; }
  // "Extra fee  10.0%".
  QString titleText() const;

  // The percent with "%" ("10.0%") when the fee is a percentage, else its amount as money.
  static QString valueText(const ExtraFee& fee);

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void render();

  ExtraFee fee_;
  bool selected_;
  bool required_;
  QColor background_;
  CheckBoxWidget* checkBox_ = nullptr;
  bool checkRequired_ = false;
  RowLabel* title_;
  RowLabel* value_;
  RowLabel* name_;
};

}  // namespace zelmora
