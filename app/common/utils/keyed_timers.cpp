/*
 * Keeps one timer handle per key in a map, where the entry itself is the state: blocked for the
 * throttle, pending for the debouncer. A timer that fires erases its entry, while a cancel removes
 * the entry and then stops the timer. The callbacks capture this, so both destructors cancel what
 * is left.
 */
#include "app/common/utils/keyed_timers.h"

namespace zelmora {

KeyedThrottle::KeyedThrottle(std::shared_ptr<TimerScheduler> timers)
    : timers_(timers ? std::move(timers) : qtTimerScheduler()) {}

KeyedThrottle::~KeyedThrottle() {
  cancelAll();
}

KeyedThrottle& KeyedThrottle::shared() {
  static KeyedThrottle throttle;
  return throttle;
}

void KeyedThrottle::setScheduler(std::shared_ptr<TimerScheduler> timers) {
  cancelAll();
  timers_ = timers ? std::move(timers) : qtTimerScheduler();
}

bool KeyedThrottle::run(const QString& key, std::chrono::milliseconds window,
                        const std::function<void()>& action) {
  // A dropped call does not extend the block: with a 500 ms window begun at 0, a call at 300 is
  // dropped and the key still comes free at 500.
  if (isBlocked(key)) return false;
  // Block before running: an action that taps again (or closes its screen) sees the key taken.
  blocked_[key] = timers_->callAfter(window, [this, key] { blocked_.erase(key); });
  if (action) action();
  return true;
}

void KeyedThrottle::cancel(const QString& key) {
  const auto found = blocked_.find(key);
  if (found == blocked_.end()) return;
  TimerHandle timer = std::move(found->second);
  blocked_.erase(found);
  timer.cancel();
}

void KeyedThrottle::cancelAll() {
  auto blocked = std::move(blocked_);
  // A moved-from map has no specified content, so it is emptied explicitly.
  blocked_.clear();
  for (auto& [key, timer] : blocked) timer.cancel();
}

KeyedDebouncer::KeyedDebouncer(std::shared_ptr<TimerScheduler> timers)
    : timers_(timers ? std::move(timers) : qtTimerScheduler()) {}

KeyedDebouncer::~KeyedDebouncer() {
  cancelAll();
}

void KeyedDebouncer::debounce(const QString& key, std::chrono::milliseconds delay,
                              std::function<void()> action) {
  cancel(key);
  const std::uint64_t id = ++nextId_;
  Pending& slot = pending_[key];
  slot.id = id;
  slot.timer = timers_->callAfter(delay, [this, key, id, action = std::move(action)] {
    const auto found = pending_.find(key);
    // Each call takes a new id, so a callback left from a replaced call finds a mismatch and does
    // nothing.
    if (found == pending_.end() || found->second.id != id) return;
    // Erased before the action runs, so the action can debounce the same key again.
    pending_.erase(found);
    if (action) action();
  });
}

void KeyedDebouncer::cancel(const QString& key) {
  const auto found = pending_.find(key);
  if (found == pending_.end()) return;
  TimerHandle timer = std::move(found->second.timer);
  pending_.erase(found);
  timer.cancel();
}

void KeyedDebouncer::cancelAll() {
  auto pending = std::move(pending_);
  pending_.clear();
  for (auto& [key, slot] : pending) slot.timer.cancel();
}

}  // namespace zelmora
