/*
 * Drives a staggered entrance with one repeating timer: start() sets the end, tick() adds a frame
 * and asks for a repaint, and painters read progress() per tile until stop().
 */
#include "app/presentation/features/catalogue/widgets/menu/entrance_clock.h"

#include <algorithm>

namespace zelmora {

EntranceClock::EntranceClock(std::function<void()> onFrame, std::shared_ptr<TimerScheduler> timers)
    : onFrame_(std::move(onFrame)), timers_(timers ? std::move(timers) : qtTimerScheduler()) {}

EntranceClock::~EntranceClock() {
  frame_.cancel();
}

void EntranceClock::start(int count, std::chrono::milliseconds span) {
  frame_.cancel();
  elapsed_ = std::chrono::milliseconds(0);
  // Ten tiles with a 400 ms span end at 450 + 400 = 850 ms; a hundred are capped at 3000 + 400.
  end_ = std::min(kStagger * std::max(0, count - 1), kLongest) + span;
  running_ = count > 0;
  if (running_) frame_ = timers_->callAfter(kFrame, [this] { tick(); });
}

void EntranceClock::stop() {
  frame_.cancel();
  const bool was = running_;
  running_ = false;
  if (was && onFrame_) onFrame_();
}

void EntranceClock::tick() {
  elapsed_ += kFrame;
  if (elapsed_ >= end_) {
    // stop() clears running_ before the last repaint, so progress() gives 1 for every tile in it.
    stop();
    return;
  }
  frame_ = timers_->callAfter(kFrame, [this] { tick(); });
  if (onFrame_) onFrame_();
}

std::chrono::milliseconds EntranceClock::sinceTurn(int index) const {
  return elapsed_ - kStagger * std::max(0, index);
}

double EntranceClock::progress(int index, std::chrono::milliseconds duration,
                               QEasingCurve::Type curve, std::chrono::milliseconds after) const {
  if (!running_) return 1;
  const auto since = sinceTurn(index) - after;
  if (since.count() <= 0) return 0;
  if (since >= duration) return 1;
  return QEasingCurve(curve).valueForProgress(double(since.count()) / double(duration.count()));
}

}  // namespace zelmora
