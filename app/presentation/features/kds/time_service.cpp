/*
 * Keeps one timer callback pending and renews it at each tick, until dispose cancels it and clears
 * the running flag.
 */
#include "app/presentation/features/kds/time_service.h"

#include "app/common/utils/clock.h"

namespace zelmora {

TimeService::TimeService(std::shared_ptr<const Clock> clock, std::shared_ptr<TimerScheduler> timers,
                         QObject* parent)
    : QObject(parent), clock_(std::move(clock)), timers_(std::move(timers)) {
  if (!timers_) timers_ = qtTimerScheduler();
}

TimeService::~TimeService() {
  pending_.cancel();
}

TimeService& TimeService::instance() {
  static TimeService* service = new TimeService();  // lives for the process
  return *service;
}

DateTime TimeService::now() const {
  const Clock& clock = clock_ ? *clock_ : Clock::instance();
  return DateTime::fromMicrosecondsSinceEpoch(clock.nowMicroseconds(), true);
}

void TimeService::startTimer() {
  pending_.cancel();
  running_ = true;
  last_.reset();
  schedule();
}

void TimeService::dispose() {
  pending_.cancel();
  // The old flag decides the signal, so disposing a stopped service emits nothing.
  const bool was = std::exchange(running_, false);
  last_.reset();
  if (was) emit stopped();
}

void TimeService::schedule() {
  pending_ = timers_->callAfter(kPeriod, [this] { tick(); });
}

void TimeService::tick() {
  // Guards against a callback that still arrives after the service was disposed.
  if (!running_) return;
  // Scheduled before emitting, so a listener that disposes the service stops the next tick.
  schedule();
  // Stored before the signal, so a listener that asks lastTick() gets the moment it was handed.
  last_ = now();
  emit currentTime(*last_);
}

}  // namespace zelmora
