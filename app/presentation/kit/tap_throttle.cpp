#include "app/presentation/kit/tap_throttle.h"

#include <chrono>

#include "app/common/bloc/timer_scheduler.h"

namespace zelmora {

TapThrottle& TapThrottle::instance() {
  static TapThrottle throttle;
  return throttle;
}

TapThrottle::TapThrottle() : timers_(qtTimerScheduler()) {}

bool TapThrottle::tap(const QString& tag, const std::function<void()>& action) {
  if (isBlocked(tag)) return false;
  blocked_.insert(tag);
  const auto generation = generation_;
  timers_->callAfter(std::chrono::milliseconds(kWindowMs), [this, tag, generation] {
    if (generation == generation_) blocked_.erase(tag);
  });
  // The tag is blocked before the action runs: a tap the action causes is dropped too.
  if (action) action();
  return true;
}

void TapThrottle::setScheduler(std::shared_ptr<TimerScheduler> timers) {
  timers_ = timers ? std::move(timers) : qtTimerScheduler();
  blocked_.clear();
  ++generation_;
}

}  // namespace zelmora
