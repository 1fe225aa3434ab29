/*
 * Runs delayed calls on Qt's event loop, with a single-shot QTimer for each call and a handle that
 * can stop it before it fires.
 */
#include "app/common/bloc/timer_scheduler.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtCore/QThread>
#include <QtCore/QTimer>

namespace zelmora {
namespace {

class QtTimerScheduler final : public TimerScheduler {
 public:
  TimerHandle callAfter(std::chrono::milliseconds delay, std::function<void()> call) override {
    // A timer still pending when the application object goes is freed with it, call and all.
    QCoreApplication* app = QCoreApplication::instance();
    // A QObject and its parent must live in the same thread, so a timer made on another thread
    // gets no parent.
    auto* timer = new QTimer(app && app->thread() == QThread::currentThread() ? app : nullptr);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, call = std::move(call)] {
      timer->deleteLater();
      call();
    });
    timer->start(delay);
    QPointer<QTimer> guard(timer);
    return TimerHandle([guard] {
      // Null once the timer is deleted, so cancelling after the call has run is harmless.
      if (guard) {
        guard->stop();
        guard->deleteLater();
      }
    });
  }
};

}  // namespace

std::shared_ptr<TimerScheduler> qtTimerScheduler() {
  static const auto scheduler = std::make_shared<QtTimerScheduler>();
  return scheduler;
}

}  // namespace zelmora
