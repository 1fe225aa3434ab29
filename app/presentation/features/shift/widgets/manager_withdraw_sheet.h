#pragma once

// Shift management's manager withdrawal and purchase payout: the entry sheet (the amount by
// keypad or quick amount, the reason), the cash-safe question a manager withdrawal asks while
// the shop's safe is on, and the success dialogs with their voucher print. Amounts reach the
// holder as cents of the typed units.

#include <QCoro/QCoroTask>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/common/utils/currency.h"
#include "app/data/models/cart_type.h"

namespace zelmora {

class ButtonContainer;
class CustomTextFormField;
class NumericKeyboardController;
class PaymentTextFieldWidget;
class PinVerifier;
class ShiftManagementCubit;
class SuggestButtonWidget;
class TextController;
class ThemedLabel;

// A popup no outside tap closes: the orange title, the message, "Yes" and "No"; each closes it
// and reports its answer.
class ShiftMgmConfirmDialog : public QWidget {
  Q_OBJECT

 public:
  ShiftMgmConfirmDialog(const QString& title, const QString& message, QWidget* parent = nullptr);
  ButtonContainer* yesButton() const { return yes_; }
  ButtonContainer* noButton() const { return no_; }

 private:
  ButtonContainer* yes_;
  ButtonContainer* no_;
};

// Asks about the cash safe: true for "Yes", false for "No", none when closed otherwise.
using CashSafeQuestion = std::function<QCoro::Task<std::optional<bool>>(
    QWidget* context, QString title, QString message)>;

namespace ShiftManagementDialog {
QCoro::Task<std::optional<bool>> confirmCashSafeDialog(QWidget* context, QString title,
                                                       QString message);
}  // namespace ShiftManagementDialog

// What a withdrawal made: the cents, the reason, the signed-in user's name.
struct WithdrawResult {
  double cents = 0;
  QString reason;
  QString name;
  bool operator==(const WithdrawResult&) const = default;
};

struct WithdrawSheetDeps {
  std::shared_ptr<ShiftManagementCubit> holder;
  Currency currency = Currency::usd;
  std::function<QString()> shopId;    // the current shop's, "" without one
  std::function<QString()> userName;  // the signed-in user's display name
  CashSafeQuestion ask;               // none: the dialog
};

// The quick amounts in whole units: 10, 20, 50, 100, times 1000 for dong.
std::vector<double> withdrawQuickAmounts(Currency currency);
// Their tiles in a row, 8 apart; a tap writes its amount into `amount` as typed money.
QWidget* withdrawQuickRow(Currency currency, TextController* amount, const QString& name);

class ManagerWithdrawBottomSheet : public QWidget {
  Q_OBJECT

 public:
  ManagerWithdrawBottomSheet(WithdrawSheetDeps deps, QString approverId, WithdrawalType type,
                             std::function<void(WithdrawResult)> onSuccess,
                             QWidget* parent = nullptr);
  ~ManagerWithdrawBottomSheet() override;

  PaymentTextFieldWidget* amountField() const { return field_; }
  TextController* amount() const { return amount_; }
  NumericKeyboardController* keypad() const { return keypad_; }
  std::vector<SuggestButtonWidget*> quickAmounts() const;
  CustomTextFormField* reasonField() const { return reason_; }
  ThemedLabel* reasonError() const { return reasonError_; }
  ButtonContainer* confirmButton() const { return confirm_; }

  // The typed amount in cents; 0 when it does not parse.
  double cents() const;
  // The sheet's title: "Withdraw Amount" or "Payout Amount".
  static QString titleFor(WithdrawalType type);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void render();
  QCoro::Task<> confirm();

  WithdrawSheetDeps deps_;
  QString approverId_;
  WithdrawalType type_;
  std::function<void(WithdrawResult)> onSuccess_;
  TextController* amount_;
  PaymentTextFieldWidget* field_;
  QWidget* quick_ = nullptr;  // none on a phone
  NumericKeyboardController* keypad_;
  CustomTextFormField* reason_;
  ThemedLabel* reasonError_;
  ButtonContainer* confirm_;
  QString reasonText_;
  bool amountValid_ = true;
  bool reasonValid_ = true;
  bool busy_ = false;
  QString lastAmount_;
};

// "Successfully withdrawal" or "Purchase payout successfully" with the amount in large orange;
// "Print" adds one voucher each time and leaves the dialog open, "Confirm" closes it.
class WithdrawSuccessDialog : public QWidget {
  Q_OBJECT

 public:
  WithdrawSuccessDialog(WithdrawalType type, double cents, std::function<void()> onPrint,
                        QWidget* parent = nullptr);
  ButtonContainer* printButton() const { return print_; }
  ButtonContainer* confirmButton() const { return confirm_; }
  QString amountText() const;

 private:
  ButtonContainer* print_;
  ButtonContainer* confirm_;
  ThemedLabel* amount_;
};

// The cash-safe sheet: a reason (one of three chips, or typed for "Other") and an amount; Confirm
// sends the move as a cash-count balancing, under the manager who approved it.
class CashSafeBottomSheet : public QWidget {
  Q_OBJECT

 public:
  CashSafeBottomSheet(std::shared_ptr<ShiftManagementCubit> holder, Currency currency,
                      QString approverId, bool deposit, QWidget* parent = nullptr);

  PaymentTextFieldWidget* amountField() const { return field_; }
  NumericKeyboardController* keypad() const { return keypad_; }
  QWidget* chip(int index) const { return chips_[index]; }
  CustomTextFormField* reasonField() const { return reason_; }
  ThemedLabel* reasonError() const { return reasonError_; }
  ButtonContainer* confirmButton() const { return confirm_; }
  double cents() const;

 private:
  void choose(int index);
  void render();
  QCoro::Task<> confirm();

  std::shared_ptr<ShiftManagementCubit> holder_;
  Currency currency_;
  QString approverId_;
  bool deposit_;
  int chosen_ = 0;
  QString typed_;
  std::vector<QWidget*> chips_;
  QWidget* other_;
  CustomTextFormField* reason_;
  ThemedLabel* reasonError_;
  TextController* amount_;
  PaymentTextFieldWidget* field_;
  NumericKeyboardController* keypad_;
  ButtonContainer* confirm_;
  bool busy_ = false;
};

namespace ShiftManagementModal {
// The manager's check first, then the cash-safe sheet; completes when the sheet has closed.
QCoro::Task<> showCashSafeModal(QWidget* context, std::shared_ptr<ShiftManagementCubit> holder,
                                Currency currency, std::shared_ptr<PinVerifier> verifier,
                                bool deposit);
// The manager's check first (nothing opens without a manager), then the sheet; `onSuccess` gets
// what was withdrawn once the sheet has closed.
QCoro::Task<> showManagerWithdrawModal(QWidget* context, WithdrawSheetDeps deps,
                                       std::shared_ptr<PinVerifier> verifier,
                                       std::function<void(WithdrawResult)> onSuccess,
                                       WithdrawalType type);
}  // namespace ShiftManagementModal

}  // namespace zelmora
