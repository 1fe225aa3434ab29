#pragma once

// The phone footer of the cart, the order edit and the gift-card cart: the extra-fee and
// discount strip (unless hideAdvanceInfo), the second button and the main button with "Total
// amount" over the total. Its customer, note and information chips are the chip group's
// (FloatButtonGroupInfoMobileWidget). It reads no state holder: the screen passes everything and
// calls setParams again when its state changes.

#include <QtWidgets/QWidget>

#include <functional>

#include "app/presentation/widgets/order/bottom_order_info_records.h"

namespace zelmora {

class ButtonContainer;
class FitLabel;
class MoneyRow;

class BottomOrderInfoMobileWidgetV2 : public QWidget {
  Q_OBJECT

 public:
  struct Params {
    OrderInfo orderInfo;
    ButtonConfig mainButton;
    ButtonConfig secondButton;
    BottomOrderInfoConfig config;  // only hideAdvanceInfo counts here
    std::function<void()> onExtraFee;
    std::function<void()> onDiscount;
  };

  explicit BottomOrderInfoMobileWidgetV2(Params params, QWidget* parent = nullptr);

  void setParams(Params params);

  // The parts, for the screens' tests; none when not shown.
  QWidget* strip() const { return strip_; }
  MoneyRow* extraFeeCell() const { return extraFeeCell_; }
  MoneyRow* discountCell() const { return discountCell_; }
  ButtonContainer* mainButton() const { return main_; }
  ButtonContainer* secondButton() const { return second_; }
  FitLabel* totalLabel() const { return total_; }
  FitLabel* totalCaption() const { return caption_; }
  FitLabel* mainTitleLabel() const { return mainTitle_; }
  FitLabel* secondTitleLabel() const { return secondLabel_; }
  QString totalText() const;
  QString mainTitle() const;
  QString secondTitle() const;

 protected:
  void changeEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void rebuild();

  Params params_;
  QWidget* content_ = nullptr;
  QWidget* strip_ = nullptr;
  MoneyRow* extraFeeCell_ = nullptr;
  MoneyRow* discountCell_ = nullptr;
  ButtonContainer* main_ = nullptr;
  ButtonContainer* second_ = nullptr;
  FitLabel* caption_ = nullptr;
  FitLabel* total_ = nullptr;
  FitLabel* mainTitle_ = nullptr;
  FitLabel* secondLabel_ = nullptr;
};

}  // namespace zelmora
