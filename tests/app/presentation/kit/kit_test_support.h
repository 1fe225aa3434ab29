#pragma once

// Shared pieces of the kit tests: a virtual clock for the tap throttle, a scale reset, and a
// catcher for failures of screen coroutines.

#include <QtCore/QStringList>
#include <memory>

#include "app/presentation/kit/screen_base.h"
#include "app/presentation/kit/tap_throttle.h"
#include "app/presentation/theme/scale.h"
#include "tests/support/manual_timer_scheduler.h"

namespace zelmora_test {

// The throttle runs on virtual time for the test's length.
struct ScopedThrottleClock {
  std::shared_ptr<ManualTimerScheduler> clock = std::make_shared<ManualTimerScheduler>();
  ScopedThrottleClock() { zelmora::TapThrottle::instance().setScheduler(clock); }
  ~ScopedThrottleClock() { zelmora::TapThrottle::instance().setScheduler(nullptr); }
};

// The design size, so that sizes in design units equal logical pixels.
struct ScopedDesignScale {
  ScopedDesignScale() { zelmora::Scale::instance().setWindowSize(zelmora::Scale::kDesignSize); }
  ~ScopedDesignScale() { zelmora::Scale::instance().setWindowSize(zelmora::Scale::kDesignSize); }
};

struct CaughtUiFailures {
  QStringList lines;
  zelmora::UiFailureSink previous;
  CaughtUiFailures() {
    previous = zelmora::setUiFailureSink(
        [this](const QString& where, const QString& error) { lines << where + " | " + error; });
  }
  ~CaughtUiFailures() { zelmora::setUiFailureSink(previous); }
};

}  // namespace zelmora_test
