#pragma once

// The countdown before a payment can be checked, held by each waiting view on its own: 15
// seconds from the first show, one tick a second, then "Check payment" is enabled. A press
// runs the caller's check and shows it as loading until the check's task ends; the countdown
// does not restart. The timer stops with the holder.

#include <QCoro/QCoroTask>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <functional>
#include <memory>

#include "app/common/bloc/timer_scheduler.h"

class QWidget;

namespace zelmora {

class ButtonContainer;

using PaymentCheck = std::function<QCoro::Task<>()>;

class CheckCountdown : public QObject {
  Q_OBJECT

 public:
  static constexpr int kSeconds = 15;

  // Presses count only while `view` is shown; the count starts when it is first shown.
  // `timers` none: Qt timers.
  CheckCountdown(PaymentCheck onCheck, std::shared_ptr<TimerScheduler> timers, QWidget* view);

  // Makes `button` the check control: its label, disabled while counting, loading while a
  // check runs, and a tap presses.
  void drive(ButtonContainer* button);
  ~CheckCountdown() override;

  // Starts the count once; later calls do nothing.
  void start();
  void press();

  int remaining() const { return remaining_; }
  bool checking() const { return checking_; }
  bool counting() const { return remaining_ > 0; }
  bool ticking() const { return ticking_; }
  // "Check payment (15s)" while counting, then "Check payment".
  QString label() const;

 signals:
  void changed();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void schedule();
  void tick();
  QCoro::Task<> runCheck();

  PaymentCheck onCheck_;
  std::shared_ptr<TimerScheduler> timers_;
  QPointer<QWidget> view_;
  TimerHandle pending_;
  int remaining_ = kSeconds;
  bool checking_ = false;
  bool started_ = false;
  bool ticking_ = false;
};

}  // namespace zelmora
