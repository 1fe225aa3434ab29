/*
 * Shows the wait for a payment: an hourglass, a title, and a pair of cancel and check buttons. The
 * countdown object is made first, because it supplies the check button's label and receives its
 * taps; it is given the finished button at the end through drive(). Cancel just forwards to the
 * caller's callback and leaves the view open. The dialog function builds the view and stays
 * suspended until the popup's task completes.
 */
#include "app/presentation/features/payment/sheets/wait_for_payment_dialog.h"

#include <QtWidgets/QVBoxLayout>

#include "app/presentation/features/payment/sheets/payment_dialog_frame.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/confirm_dialogs.h"
#include "app/presentation/kit/loaders.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/theme/scale.h"

namespace zelmora {

namespace {
constexpr double kIndicatorSize = 50;
constexpr int kIndicatorCycleMs = 2400;
}  // namespace

WaitingPaymentWidget::WaitingPaymentWidget(std::function<void()> onCancel, PaymentCheck onCheck,
                                           std::shared_ptr<TimerScheduler> timers, QWidget* parent)
    : QWidget(parent) {
  countdown_ = new CheckCountdown(std::move(onCheck), std::move(timers), this);
  auto* column = paymentDialogColumn(this, QStringLiteral("waitingPayment"));
  column->addSpacing(Scale::px(Scale::w(40)));
  indicator_ = new HourglassIndicator(color(AppColors::primary), kIndicatorSize, kIndicatorCycleMs);
  indicator_->setObjectName(QStringLiteral("hourglass"));
  column->addWidget(indicator_, 0, Qt::AlignHCenter);
  column->addSpacing(Scale::px(Scale::w(40)));
  auto* title = new ThemedLabel(kitText("payment.waitForPayment"), TextRole::displayLarge);
  title->setObjectName(QStringLiteral("title"));
  title->setAlignment(Qt::AlignCenter);
  title->setWordWrap(true);
  column->addWidget(title);
  column->addSpacing(Scale::px(Scale::w(40)));

  ConfirmationButtonGroupOptions buttons;
  // Zero margins on all sides, so the group adds no inset of its own to the column.
  buttons.padding = QMargins();
  buttons.onCancel = [onCancel = std::move(onCancel)] {
    if (onCancel) onCancel();
  };
  buttons.confirmLabel = countdown_->label();
  // Disabled from the start, as in the QR view; enabling it is left to the countdown.
  buttons.confirmDisabled = true;
  auto* group = new ConfirmationButtonGroupWidget([this] { countdown_->press(); }, buttons);
  // The group creates both buttons itself, so they are fetched from it here, and check_ must be
  // set before drive() below.
  check_ = group->confirmButton();
  check_->setObjectName(QStringLiteral("checkButton"));
  cancel_ = group->cancelButton();
  cancel_->setProperty("backControl", true);
  column->addWidget(group);
  countdown_->drive(check_);
}

QCoro::Task<> waitForPaymentDialog(QWidget* context, std::function<void()> onCancel,
                                   PaymentCheck onCheck, std::shared_ptr<TimerScheduler> timers) {
  auto* view = new WaitingPaymentWidget(std::move(onCancel), std::move(onCheck), std::move(timers));
  co_await showPaymentPopup(context, view, view->checkButton());
}

}  // namespace zelmora
