#pragma once

// The starting-cash entry of the start-of-shift screen: the amount (money mask by the shop's
// currency, typed on the keypad or the keyboard), the currency symbol, and Confirm. A
// kitchen-only employee cannot type an amount and confirms with none.

#include <QtWidgets/QWidget>

#include <functional>

#include "app/common/utils/currency.h"

class QLineEdit;

namespace zelmora {

class ButtonContainer;
class CustomNumericKeyboard;
class MoneyMaskedTextController;
class ThemedLabel;

class StartNewShiftInputWidget : public QWidget {
  Q_OBJECT

 public:
  // `onConfirm` gets the field's text.
  StartNewShiftInputWidget(Currency currency, bool kitchenOnly,
                           std::function<void(const QString& text)> onConfirm,
                           QWidget* parent = nullptr);

  QLineEdit* amountInput() const { return input_; }
  MoneyMaskedTextController* controller() const { return controller_; }
  CustomNumericKeyboard* keypad() const { return keypad_; }
  ButtonContainer* confirmButton() const { return confirm_; }

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void retranslate();

  bool kitchenOnly_;
  MoneyMaskedTextController* controller_;
  QLineEdit* input_;
  ThemedLabel* kitchenNote_ = nullptr;
  CustomNumericKeyboard* keypad_;
  ButtonContainer* confirm_;
};

}  // namespace zelmora
