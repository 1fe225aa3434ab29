#pragma once

// The view shown while a terminal or online payment is awaited: a pouring hourglass, "Wait for
// payment", and Cancel beside the check button with its countdown. Cancel only runs the
// caller's callback (the screen asks before it cancels); the screen closes the view.

#include <QCoro/QCoroTask>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>

#include "app/presentation/features/payment/sheets/check_countdown.h"

namespace zelmora {

class ButtonContainer;
class HourglassIndicator;

class WaitingPaymentWidget : public QWidget {
  Q_OBJECT

 public:
  WaitingPaymentWidget(std::function<void()> onCancel, PaymentCheck onCheck,
                       std::shared_ptr<TimerScheduler> timers = nullptr, QWidget* parent = nullptr);

  ButtonContainer* checkButton() const { return check_; }
  ButtonContainer* cancelButton() const { return cancel_; }
  HourglassIndicator* indicator() const { return indicator_; }
  const CheckCountdown& countdown() const { return *countdown_; }

 private:
  CheckCountdown* countdown_;
  HourglassIndicator* indicator_;
  ButtonContainer* check_;
  ButtonContainer* cancel_;
};

// Opens the waiting view; completes when it closes. `onCheck` completes when the check ended.
QCoro::Task<> waitForPaymentDialog(QWidget* context, std::function<void()> onCancel,
                                   PaymentCheck onCheck,
                                   std::shared_ptr<TimerScheduler> timers = nullptr);

}  // namespace zelmora
