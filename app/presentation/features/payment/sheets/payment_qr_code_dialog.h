#pragma once

// The view shown while a QR payment is awaited: the payment's QR square, "Please scan the QR
// Code to pay!", the check button with its countdown, Print QR (leaves the view open) and
// Cancel (closes the view, then runs the caller's callback, without asking).

#include <QCoro/QCoroTask>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>

#include "app/presentation/features/payment/sheets/check_countdown.h"

namespace zelmora {

class ButtonContainer;
class QRCodePaymentWidget;

// The full-width check button with its own countdown, started when it is first shown.
class CheckPaymentButton : public QWidget {
  Q_OBJECT

 public:
  CheckPaymentButton(PaymentCheck onCheck, std::shared_ptr<TimerScheduler> timers = nullptr,
                     QWidget* parent = nullptr);

  ButtonContainer* button() const { return button_; }
  const CheckCountdown& countdown() const { return *countdown_; }

 private:
  CheckCountdown* countdown_;
  ButtonContainer* button_;
};

class PaymentQRCodeWidget : public QWidget {
  Q_OBJECT

 public:
  PaymentQRCodeWidget(std::optional<QString> imageUrl, std::function<void()> onCancel,
                      PaymentCheck onCheck, std::function<void()> onPrint,
                      std::optional<QString> link, std::shared_ptr<TimerScheduler> timers = nullptr,
                      QWidget* parent = nullptr);

  QRCodePaymentWidget* code() const { return code_; }
  CheckPaymentButton* checkButton() const { return check_; }
  ButtonContainer* printButton() const { return print_; }
  ButtonContainer* cancelButton() const { return cancel_; }

 private:
  QRCodePaymentWidget* code_;
  CheckPaymentButton* check_;
  ButtonContainer* print_;
  ButtonContainer* cancel_;
};

// Opens the QR view; completes when it closes. `onCheck` completes when the check ended.
QCoro::Task<> showPaymentQRCodeDialog(QWidget* context, std::optional<QString> imageUrl,
                                      std::function<void()> onCancel, PaymentCheck onCheck,
                                      std::function<void()> onPrint, std::optional<QString> link,
                                      std::shared_ptr<TimerScheduler> timers = nullptr);

}  // namespace zelmora
