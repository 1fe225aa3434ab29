/*
 * Holds back a payment check until a countdown from kSeconds has run out, then runs the caller's
 * check on a press. The first Show event of the view, or a direct call, enters start(); schedule()
 * and tick() then take turns until the count is zero. tick(), press() and runCheck() announce
 * their changes through changed(), which redraws the buttons given to drive().
 */
#include "app/presentation/features/payment/sheets/check_countdown.h"

#include <QtCore/QEvent>
#include <QtWidgets/QWidget>

#include "app/common/utils/error_routing.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/kit_text.h"

namespace zelmora {

CheckCountdown::CheckCountdown(PaymentCheck onCheck, std::shared_ptr<TimerScheduler> timers,
                               QWidget* view)
    : QObject(view),
      onCheck_(std::move(onCheck)),
      timers_(timers ? std::move(timers) : qtTimerScheduler()),
      view_(view) {
  if (view) view->installEventFilter(this);
}

bool CheckCountdown::eventFilter(QObject* watched, QEvent* event) {
  // Hiding and showing the view again does not restart the count, since start() ignores later
  // calls.
  if (watched == view_ && event->type() == QEvent::Show) start();
  return QObject::eventFilter(watched, event);
}

void CheckCountdown::drive(ButtonContainer* button) {
  QPointer<ButtonContainer> target(button);
  const auto render = [this, target] {
    if (!target) return;
    const QString text = label();
    target->setText(text);
    if (target->label()) target->label()->setText(text);
    target->setInactive(counting());
    target->setLoading(checking_);
  };
  // Drawn once by hand, because changed() first comes with a tick or a press.
  render();
  connect(this, &CheckCountdown::changed, button, render);
}

CheckCountdown::~CheckCountdown() {
  // The timer callback holds a plain `this`, so it must not outlive the object.
  pending_.cancel();
}

void CheckCountdown::start() {
  if (started_) return;
  started_ = true;
  schedule();
}

void CheckCountdown::schedule() {
  ticking_ = true;
  pending_ = timers_->callAfter(std::chrono::seconds(1), [this] { tick(); });
}

void CheckCountdown::tick() {
  ticking_ = false;
  --remaining_;
  // From 2 the count falls to 1 and another second is scheduled; from 1 it falls to 0, nothing is
  // scheduled, and the signal enables the button.
  if (remaining_ > 0) schedule();
  emit changed();
}

QString CheckCountdown::label() const {
  const QString text = kitText("payment.transactionRecheck");
  if (remaining_ <= 0) return text;
  return text + QStringLiteral(" (") + QString::number(remaining_) + QStringLiteral("s)");
}

void CheckCountdown::press() {
  if (counting() || checking_ || !view_ || !view_->isVisible()) return;
  // Set before the check starts, so a second press during it is refused above.
  checking_ = true;
  emit changed();
  unawaited(runCheck());
}

QCoro::Task<> CheckCountdown::runCheck() {
  // The object can be destroyed while the check is awaited, so members are touched afterwards only
  // if it still exists.
  QPointer<CheckCountdown> self(this);
  // The check's outcome is the caller's to report; the control only waits for its end.
  std::exception_ptr failure;
  try {
    if (onCheck_) {
      auto check = onCheck_();
      co_await std::move(check);
    }
  } catch (...) {
    // Kept until the loading state is cleared; rethrowing here would leave the button loading.
    failure = std::current_exception();
  }
  if (self) {
    self->checking_ = false;
    emit self->changed();
  }
  if (failure) std::rethrow_exception(failure);
}

}  // namespace zelmora
