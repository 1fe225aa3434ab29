/*
 * Runs a countdown and publishes the idle state when it runs out. Each start takes a new
 * generation number, and a callback acts only while its number is still the current one. Pausing,
 * resuming and changing the time-out work by cancelling and restarting that countdown.
 * Construction starts no timer, so nothing is counted until resume() is called.
 */
#include "app/presentation/common/idle_detector/idle_detector_cubit.h"

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {
qint64 wholeSeconds(std::chrono::milliseconds d) {
  return std::chrono::duration_cast<std::chrono::seconds>(d).count();
}
}  // namespace

IdleDetectorCubit::IdleDetectorCubit(std::shared_ptr<TimerScheduler> timers, LogFn log)
    : Cubit(IdleDetectorState::active()),
      timers_(timers ? std::move(timers) : qtTimerScheduler()),
      log_(std::move(log)) {}

IdleDetectorCubit::~IdleDetectorCubit() {
  *alive_ = false;
  cancelTimer();
}

void IdleDetectorCubit::info(const QString& message) {
  if (log_)
    log_(LogLevel::info, message);
  else
    logger().i(message);
}

void IdleDetectorCubit::startTimer() {
  const auto generation = ++generation_;
  std::weak_ptr<bool> alive = alive_;
  // The old handle is dropped without cancelling it: a pending old timer fires with its own
  // generation and is ignored.
  timerPending_ = true;
  timer_ = timers_->callAfter(timeout_, [this, alive, generation] {
    // Tested before any member is touched: once the cubit is destroyed `this` dangles, and only
    // the captured weak pointer may still be used.
    if (alive.expired()) return;
    onTimeout(generation);
  });
}

void IdleDetectorCubit::cancelTimer() {
  if (timer_) timer_->cancel();
  timer_.reset();
  timerPending_ = false;
}

void IdleDetectorCubit::onTimeout(std::uint64_t generation) {
  if (generation != generation_) {
    info(u"Stale timer callback ignored (generation: %1, current: %2)"_s.arg(generation)
             .arg(generation_));
    return;
  }
  timerPending_ = false;
  info(u"User has been idle for %1 seconds"_s.arg(wholeSeconds(timeout_)));
  if (state().kind == IdleDetectorKind::active) emitState(IdleDetectorState::idle());
}

void IdleDetectorCubit::pause() {
  info(u"Idle detector paused"_s);
  paused_ = true;
  cancelTimer();
}

// Does nothing once idle, while the dialog is open or after closing, so a plain resume() cannot
// end a pause taken by pauseForDialog().
void IdleDetectorCubit::resume() {
  if (state().kind != IdleDetectorKind::active || dialog_ || isClosed()) return;
  info(u"Idle detector resumed"_s);
  paused_ = false;
  startTimer();
}

void IdleDetectorCubit::pauseForDialog() {
  dialog_ = true;
  pause();
  info(u"Idle detector paused: switch account dialog opened manually"_s);
}

void IdleDetectorCubit::resumeFromDialog() {
  // Cleared first, because resume() refuses while the flag is set.
  dialog_ = false;
  resume();
  info(u"Idle detector resumed: switch account dialog closed"_s);
}

void IdleDetectorCubit::updateTimeout(std::chrono::milliseconds timeout) {
  if (timeout == timeout_) return;
  info(u"Updating idle timeout from %1s to %2s"_s.arg(wholeSeconds(timeout_))
           .arg(wholeSeconds(timeout)));
  timeout_ = timeout;
  // A running countdown starts over with the full new span; without one the value waits for the
  // next startTimer().
  if (hasPendingTimer()) {
    cancelTimer();
    startTimer();
  }
}

void IdleDetectorCubit::close() {
  cancelTimer();
  Cubit::close();
}

std::optional<std::chrono::seconds> idleTimeoutFromSetting(std::optional<double> seconds) {
  if (!seconds || !std::isfinite(*seconds) || *seconds <= 0) return std::nullopt;
  const auto whole = static_cast<long long>(std::trunc(*seconds));
  // Fractions are cut: 90.7 gives 90 s, while 0.5 becomes 0 and counts as no setting.
  if (whole <= 0) return std::nullopt;
  return std::chrono::seconds(whole);
}

void IdleTimeoutFollower::apply(std::optional<double> accountSwitchTimeout) {
  const auto timeout = idleTimeoutFromSetting(accountSwitchTimeout);
  // A missing setting keeps `applied_`, so the same value coming back later is not applied again.
  if (!timeout || timeout == applied_) return;
  applied_ = timeout;
  detector_->updateTimeout(*timeout);
}

}  // namespace zelmora
