#pragma once

// The phone payment page's amounts: a row each for the cash received and the tip showing the
// holder's value (currency units), and the sheet either row opens to type one amount with its
// keypad and quick amounts. The sheet only reports the amount; its host sets it on the holder.

#include <QtWidgets/QWidget>

#include <functional>
#include <memory>

#include "app/common/utils/currency.h"

namespace zelmora {

class ButtonContainer;
class InkwellWidget;
class NumericKeyboardController;
class PaymentBloc;
class PaymentTextFieldWidget;
class SettingCubit;
class SuggestButtonWidget;
class TextController;
class ThemedLabel;
struct PaymentState;

// One row: icon, "Received" or "Tip", the value and an arrow; red while the cash is not valid.
class PaymentInputButtonWidget : public QWidget {
  Q_OBJECT

 public:
  static constexpr QRgb kInvalid = 0xFFC2410C;  // the design's #EE6227, deepened for 4.5:1
  static constexpr QRgb kBorder = 0xFFD3D6D9;

  PaymentInputButtonWidget(bool isTip, std::function<void()> onTap, QWidget* parent = nullptr);

  void setValue(const QString& text, bool valid);
  bool isValid() const { return valid_; }
  ThemedLabel* valueLabel() const { return value_; }
  InkwellWidget* tap() const { return tap_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool isTip_;
  bool valid_ = true;
  InkwellWidget* tap_;
  ThemedLabel* value_;
};

class PaymentInputGroupMobileWidget : public QWidget {
  Q_OBJECT

 public:
  // `withTip` false: the cash row alone (a gift-card order). `open` opens the sheet (tip true).
  PaymentInputGroupMobileWidget(std::shared_ptr<PaymentBloc> bloc, bool withTip,
                                std::function<void(bool isTip)> open, QWidget* parent = nullptr);

  PaymentInputButtonWidget* cashRow() const { return cash_; }
  PaymentInputButtonWidget* tipRow() const { return tip_; }

 private:
  void render(const PaymentState& state);

  PaymentInputButtonWidget* cash_;
  PaymentInputButtonWidget* tip_ = nullptr;
};

class PaymentInputBottomSheet : public QWidget {
  Q_OBJECT

 public:
  using OnConfirm = std::function<void(double units)>;

  // `startAmount` in currency units; the field stays empty at 0.
  PaymentInputBottomSheet(bool isTip, double startAmount, OnConfirm onConfirm,
                          std::shared_ptr<PaymentBloc> bloc, std::shared_ptr<SettingCubit> setting,
                          QWidget* parent = nullptr);
  ~PaymentInputBottomSheet() override;

  PaymentTextFieldWidget* field() const { return field_; }
  TextController* controller() const { return text_; }
  NumericKeyboardController* keypad() const { return keypad_; }
  QWidget* quickAmounts() const { return quick_; }
  ButtonContainer* doneButton() const { return done_; }
  // The field's amount in currency units, 0 when empty.
  double amount() const;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void render();

  bool isTip_;
  OnConfirm onConfirm_;
  std::shared_ptr<PaymentBloc> bloc_;
  Currency currency_;
  TextController* text_;
  PaymentTextFieldWidget* field_;
  QWidget* quick_;
  NumericKeyboardController* keypad_;
  ButtonContainer* done_;
};

}  // namespace zelmora
