/*
 * Holds the process-wide clock behind one function-local pointer, which starts as the system clock
 * until setInstance swaps it.
 */
#include "app/common/utils/clock.h"

#include <chrono>

namespace zelmora {

namespace {

std::shared_ptr<const Clock>& current() {
  static std::shared_ptr<const Clock> clock = std::make_shared<SystemClock>();
  return clock;
}

}  // namespace

qint64 SystemClock::nowMicroseconds() const {
  using namespace std::chrono;
  return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

// The reference must not be kept across setInstance, which may free the clock behind it.
const Clock& Clock::instance() {
  return *current();
}

void Clock::setInstance(std::shared_ptr<const Clock> clock) {
  current() = clock ? std::move(clock) : std::make_shared<SystemClock>();
}

}  // namespace zelmora
