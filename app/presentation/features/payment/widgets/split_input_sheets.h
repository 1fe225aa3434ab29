#pragma once

// The two sheets that edit one split row: how much of the order it pays (with "Equally" and
// "Remaining" shortcuts) and the cash handed over just before a cash row is paid. Both work on
// the payment route's SplitPaymentBloc. Row amounts are cents; the fields show currency units.

#include <QtWidgets/QWidget>

#include <memory>
#include <optional>
#include <vector>

#include "app/common/bloc/timer_scheduler.h"
#include "app/common/utils/currency.h"
#include "app/data/models/split_payment.h"

class QHBoxLayout;
class QVBoxLayout;

namespace zelmora {

class ButtonContainer;
class NumericKeyboardController;
class PaymentTextFieldWidget;
class SettingCubit;
class SplitPaymentBloc;
struct SplitPaymentState;
class SuggestButtonWidget;
class TextController;

// The "Equally" share in cents: the unpaid amount over the unpaid rows, rounded down to a whole
// unit of `currency` (a cent, or a whole dong, which has no minor unit). None when no row is
// unpaid or the share is the whole unpaid amount.
std::optional<double> splitEqualShare(const SplitPaymentState& state, Currency currency);

class SplitAmountInputBottomSheet : public QWidget {
  Q_OBJECT

 public:
  SplitAmountInputBottomSheet(SplitPayment row, std::shared_ptr<SplitPaymentBloc> bloc,
                              std::shared_ptr<SettingCubit> setting, QWidget* parent = nullptr);
  ~SplitAmountInputBottomSheet() override;

  PaymentTextFieldWidget* field() const { return field_; }
  TextController* controller() const { return text_; }
  NumericKeyboardController* keypad() const { return keypad_; }
  // The shortcut buttons shown now, in order.
  std::vector<SuggestButtonWidget*> shortcuts() const;
  ButtonContainer* confirmButton() const { return confirm_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void render(const SplitPaymentState& state);
  void confirm();

  SplitPayment row_;
  std::shared_ptr<SplitPaymentBloc> bloc_;
  Currency currency_;
  TextController* text_;
  PaymentTextFieldWidget* field_;
  QWidget* shortcutRow_;
  QHBoxLayout* shortcutLayout_;
  NumericKeyboardController* keypad_;
  ButtonContainer* confirm_;
  // The shortcuts last laid out: the share ("Equally") and the unpaid amount.
  std::optional<std::pair<std::optional<double>, double>> shown_;
};

class SplitCashReceivedInputBottomSheet : public QWidget {
  Q_OBJECT

 public:
  // `startCash` in currency units (the row's amount through convertDollar); it becomes the
  // row's cash at once. Closes with true on Confirm.
  SplitCashReceivedInputBottomSheet(double startCash, QString rowId,
                                    std::shared_ptr<SplitPaymentBloc> bloc,
                                    std::shared_ptr<SettingCubit> setting,
                                    std::shared_ptr<TimerScheduler> timers = {},
                                    QWidget* parent = nullptr);
  ~SplitCashReceivedInputBottomSheet() override;

  PaymentTextFieldWidget* field() const { return field_; }
  TextController* controller() const { return text_; }
  NumericKeyboardController* keypad() const { return keypad_; }
  std::vector<SuggestButtonWidget*> quickAmounts() const;
  ButtonContainer* confirmButton() const { return confirm_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void render(const SplitPaymentState& state);
  void onQuickCash(double amount);
  void confirm();
  double read() const;

  QString rowId_;
  std::shared_ptr<SplitPaymentBloc> bloc_;
  Currency currency_;
  TextController* text_;
  PaymentTextFieldWidget* field_;
  QWidget* quick_;
  NumericKeyboardController* keypad_;
  ButtonContainer* confirm_;
  bool firstQuick_ = true;
  bool asking_ = false;
  QString lastText_;
};

}  // namespace zelmora
