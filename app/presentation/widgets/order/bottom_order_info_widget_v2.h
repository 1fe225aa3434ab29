#pragma once

// The footer of the order column on the desktop and tablet layout (cart, order edit, gift-card
// cart): the customer, note and information chips, the extra-fee and discount strip, and the two
// buttons; the main one carries the item count and the total. It reads no state holder: the
// screen passes everything and calls setParams again when its state changes.

#include <QtWidgets/QWidget>

#include <functional>

#include "app/presentation/widgets/order/bottom_order_info_records.h"

namespace zelmora {

class ButtonContainer;
class ChipWidget;
class ElidedLabel;
class FitLabel;
class InkwellWidget;
class MoneyRow;
class ThemedLabel;

class BottomOrderInfoWidgetV2 : public QWidget {
  Q_OBJECT

 public:
  struct Params {
    OrderInfo orderInfo;
    CustomerInfo customerInfo;
    ButtonConfig mainButton;
    ButtonConfig secondButton;
    BottomOrderInfoConfig config;
    std::function<void()> onExtraFee;
    std::function<void()> onDiscount;
    std::function<void()> onNote;
    std::function<void()> onInfo;
  };

  explicit BottomOrderInfoWidgetV2(Params params, QWidget* parent = nullptr);

  // Shows new figures and actions (the screen's rebuild).
  void setParams(Params params);

  // The parts, for the screens' tests; none when not shown.
  QWidget* chipRow() const { return chipRow_; }
  ChipWidget* customerChip() const { return customerChip_; }
  InkwellWidget* customerClose() const { return customerClose_; }
  ChipWidget* noteChip() const { return noteChip_; }
  ChipWidget* infoChip() const { return infoChip_; }
  QWidget* strip() const { return strip_; }
  MoneyRow* extraFeeCell() const { return extraFeeCell_; }
  MoneyRow* discountCell() const { return discountCell_; }
  ButtonContainer* mainButton() const { return main_; }
  ButtonContainer* secondButton() const { return second_; }
  QString customerText() const;
  QString countText() const;
  QString totalText() const;
  QString mainTitle() const;
  QString secondTitle() const;

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void rebuild();

  Params params_;
  QWidget* content_ = nullptr;
  QWidget* chipRow_ = nullptr;
  ChipWidget* customerChip_ = nullptr;
  ElidedLabel* customerName_ = nullptr;
  InkwellWidget* customerClose_ = nullptr;
  ChipWidget* noteChip_ = nullptr;
  ChipWidget* infoChip_ = nullptr;
  QWidget* strip_ = nullptr;
  MoneyRow* extraFeeCell_ = nullptr;
  MoneyRow* discountCell_ = nullptr;
  ButtonContainer* main_ = nullptr;
  ButtonContainer* second_ = nullptr;
  FitLabel* count_ = nullptr;
  FitLabel* total_ = nullptr;
  FitLabel* mainTitle_ = nullptr;
  FitLabel* secondLabel_ = nullptr;
};

}  // namespace zelmora
