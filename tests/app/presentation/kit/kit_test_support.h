#pragma once

// Shared pieces of the kit tests: a virtual clock for the tap throttle, a scale reset, a
// catcher for failures of screen coroutines, and mounting a widget on an active window.

#include <gtest/gtest.h>

#include <QtCore/QStringList>
#include <QtTest/QTest>
#include <QtWidgets/QLayout>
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

// Shows `widget` in `column` of the window `root` and makes that window active: keyboard
// focus and Tab walks need an active window.
template <class W>
W* mountOnActiveWindow(QLayout* column, QWidget* root, W* widget) {
  column->addWidget(widget);
  widget->show();  // a child added to a shown page would show only on the next pass
  root->show();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(root));
  root->activateWindow();
  EXPECT_TRUE(QTest::qWaitForWindowActive(root));
  return widget;
}

}  // namespace zelmora_test
