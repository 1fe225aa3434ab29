#pragma once

// The shift screen's cash sheets over the screen's ShiftCubit: the pay out (a reason and an
// amount by keypad or quick amount; the caller prints and confirms) and the cash count (the
// counted amount against the shift's net cash, with a reason). Typed amounts reach the holder as
// cents only through toCent.

#include <QCoro/QCoroTask>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <vector>

#include "app/common/utils/currency.h"

namespace zelmora {

class ButtonContainer;
class CustomTextFormField;
class NumericKeyboardController;
class PaymentTextFieldWidget;
class ShiftCubit;
class SuggestButtonWidget;
class TextController;
class ThemedLabel;
struct UserState;
struct WithdrawResult;

struct CashSheetDeps {
  std::shared_ptr<ShiftCubit> holder;  // the screen's; the sheet makes none
  Currency currency = Currency::usd;
  std::function<UserState()> user;  // the signed-in user (shop, name); none: none
};

// The reason field both sheets share: "Reason", its hint, "Reason is required!" once emptied.
class CashReasonField : public QWidget {
  Q_OBJECT

 public:
  explicit CashReasonField(std::function<void()> changed, QWidget* parent = nullptr);
  CustomTextFormField* field() const { return field_; }
  ThemedLabel* error() const { return error_; }
  const QString& text() const { return text_; }

 private:
  CustomTextFormField* field_;
  ThemedLabel* error_;
  QString text_;
};

class CashOutBottomSheet : public QWidget {
  Q_OBJECT

 public:
  // `onSuccess` gets the cents, the reason and the user's display name once the sheet closed.
  CashOutBottomSheet(CashSheetDeps deps, std::function<void(WithdrawResult)> onSuccess,
                     QWidget* parent = nullptr);
  ~CashOutBottomSheet() override;

  CashReasonField* reason() const { return reason_; }
  PaymentTextFieldWidget* amountField() const { return field_; }
  TextController* amount() const { return amount_; }
  std::vector<SuggestButtonWidget*> quickAmounts() const;
  NumericKeyboardController* keypad() const { return keypad_; }
  ButtonContainer* confirmButton() const { return confirm_; }
  // The typed amount in cents; 0 when it does not read.
  double cents() const;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void render();
  QCoro::Task<> handleWithdrawal();

  CashSheetDeps deps_;
  std::function<void(WithdrawResult)> onSuccess_;
  CashReasonField* reason_;
  TextController* amount_;
  PaymentTextFieldWidget* field_;
  QWidget* quick_ = nullptr;
  NumericKeyboardController* keypad_;
  ButtonContainer* confirm_;
  QString lastAmount_;
  bool amountValid_ = true;
  bool busy_ = false;
};

class CashCountBottomSheet : public QWidget {
  Q_OBJECT

 public:
  explicit CashCountBottomSheet(CashSheetDeps deps, QWidget* parent = nullptr);
  ~CashCountBottomSheet() override;

  PaymentTextFieldWidget* amountField() const { return field_; }
  TextController* amount() const { return amount_; }
  ThemedLabel* netCashValue() const { return netCash_; }
  ThemedLabel* overShortLabel() const { return overShortLabel_; }
  ThemedLabel* overShortValue() const { return overShortValue_; }
  CashReasonField* reason() const { return reason_; }
  NumericKeyboardController* keypad() const { return keypad_; }
  ButtonContainer* confirmButton() const { return confirm_; }
  // The counted cents less the net cash taken when the sheet opened.
  double overAndShortAmount() const { return overAndShort_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void render();
  QCoro::Task<> updateCashCount();

  CashSheetDeps deps_;
  double expected_ = 0;
  double overAndShort_ = 0;
  TextController* amount_;
  PaymentTextFieldWidget* field_;
  ThemedLabel* netCash_;
  ThemedLabel* overShortLabel_;
  ThemedLabel* overShortValue_;
  CashReasonField* reason_;
  NumericKeyboardController* keypad_;
  ButtonContainer* confirm_;
  bool busy_ = false;
};

}  // namespace zelmora
