#pragma once

// The cash-received and tip entry of the desktop payment screen: the "Received" and "Tip"
// fields, the quick amounts of the active field (cash denominations, or the shop's tip
// percentages on the order) and the keypad that types into the active field. Every change goes
// to PaymentBloc at once; the panel judges nothing and shows the holder's verdict on the cash.
// Amounts in the fields are currency units.

#include <QtWidgets/QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/common/bloc/timer_scheduler.h"
#include "app/common/utils/currency.h"
#include "app/data/models/payment_setting.h"

class QBoxLayout;
class QHBoxLayout;
class QLineEdit;
class QVBoxLayout;

namespace zelmora {

class InkwellWidget;
class NumericKeyboardController;
class PaymentBloc;
struct PaymentState;
class SettingCubit;
class SuggestButtonWidget;
class TextController;
class ThemedLabel;

// A labelled read-only amount with a clear button. Its text comes from a keypad, quick amounts
// and the clear button; digits and Backspace typed while it has the focus go to `onKey` and
// `onRemove`. Focus, a click and Ctrl+A select the whole amount, so the next key types over it;
// the clear button hands the focus back to the field. Highlighted: orange border 4 wide; idle:
// grey 2 wide; with an error red.
class PaymentTextFieldWidget : public QWidget {
  Q_OBJECT

 public:
  // `controller` is not owned.
  PaymentTextFieldWidget(TextController* controller, QWidget* parent = nullptr);

  void setLabel(const QString& label);
  void setHighlighted(bool highlighted);
  void setError(const std::optional<QString>& error);
  bool isHighlighted() const { return highlighted_; }
  bool hasError() const { return error_.has_value(); }
  QColor borderColor() const;
  double borderWidth() const;  // design units
  void setKeyHandlers(std::function<void(const QString&)> onKey, std::function<void()> onRemove);

  QLineEdit* input() const { return input_; }
  InkwellWidget* clearButton() const { return clear_; }
  // The width that shows the whole amount beside the clear button.
  int neededWidth() const;
  ThemedLabel* errorLine() const { return errorLine_; }

 signals:
  void focused();

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QRect box() const;

  TextController* controller_;
  ThemedLabel* label_;
  QWidget* box_;
  QLineEdit* input_;
  InkwellWidget* clear_;
  ThemedLabel* errorLine_;
  std::function<void(const QString&)> onKey_;
  std::function<void()> onRemove_;
  std::optional<QString> error_;
  bool highlighted_ = false;
};

class PaymentInputWidget : public QWidget {
  Q_OBJECT

 public:
  static constexpr std::chrono::milliseconds kQuickEntrance{300};

  // `startCash` in currency units (the order's unpaid amount through convertDollar); it is
  // sent to the holder and shown at once. `timers` drive the quick amounts' entrance.
  PaymentInputWidget(double startCash, std::shared_ptr<PaymentBloc> bloc,
                     std::shared_ptr<SettingCubit> setting,
                     std::shared_ptr<TimerScheduler> timers = {}, QWidget* parent = nullptr);
  ~PaymentInputWidget() override;

  PaymentTextFieldWidget* receivedField() const { return received_; }
  // None for a gift-card order.
  PaymentTextFieldWidget* tipField() const;
  TextController* receivedController() const { return receivedText_; }
  TextController* tipController() const { return tipText_; }
  NumericKeyboardController* keypad() const { return keypad_; }
  QWidget* quickAmounts() const { return quick_; }
  bool isTipActive() const { return tipActive_; }
  // The Tip field is under the Received field, the row being too narrow for both amounts.
  bool fieldsStacked() const;

 protected:
  void changeEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void retranslate();
  void render(const PaymentState& state);
  void setTipActive(bool active);
  void rebuildQuick(bool animate);
  void addQuickRow(const std::vector<SuggestButtonWidget*>& buttons);
  void onQuickCash(double amount);
  // False, with a message, for an amount above the cash cap.
  bool acceptsAmount(const QString& text);
  double read(const TextController* field) const;
  void write(TextController* field, double amount) const;
  void fitFields();

  std::shared_ptr<PaymentBloc> bloc_;
  std::shared_ptr<SettingCubit> setting_;
  std::shared_ptr<TimerScheduler> timers_;
  Currency currency_;
  TextController* receivedText_;
  TextController* tipText_;
  PaymentTextFieldWidget* received_;
  PaymentTextFieldWidget* tip_;
  QWidget* tipGap_;
  QBoxLayout* fields_;
  QWidget* quick_;
  QVBoxLayout* quickColumn_;
  NumericKeyboardController* keypad_;
  bool tipActive_ = false;
  bool firstQuick_ = true;
  bool giftCardOrder_ = false;
  double grandTotal_ = 0;
  // What the quick amounts show now: tips or cash; none before the first build.
  std::optional<bool> quickShowsTips_;
  double lastCash_ = 0;
  // The amount due (cents) at the last render; none before the first.
  std::optional<double> lastDue_;
  double lastTipCents_ = 0;
  std::optional<PaymentMethodModel> lastMethod_;
  QString lastReceivedText_;
  QString lastTipText_;
};

}  // namespace zelmora
