#pragma once

// Shared pieces of the kit tests: a virtual clock for the tap throttle, a scale reset, a
// catcher for failures of screen coroutines, mounting a widget on an active window, and waiting
// until a navigator's routes have settled.

#include <gtest/gtest.h>

#include <QtCore/QPropertyAnimation>
#include <QtCore/QStringList>
#include <QtTest/QTest>
#include <QtWidgets/QLayout>
#include <memory>

#include "app/presentation/kit/navigator.h"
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

// Whether no route of `navigator` is coming or leaving: a route's widget fades with an opacity
// effect while it comes and goes (removed once it has come), a modal one that leaves stops
// taking the mouse, and a sheet slides its box in and out. Widgets of routes that have left are
// deleted first, so they no longer count.
inline bool routesSettledNow(QWidget* navigator) {
  for (QWidget* route : navigator->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (route->graphicsEffect() || route->testAttribute(Qt::WA_TransparentForMouseEvents))
      return false;
  }
  for (const QPropertyAnimation* slide : navigator->findChildren<QPropertyAnimation*>())
    if (slide->propertyName() == "pos" && slide->state() == QAbstractAnimation::Running)
      return false;
  return true;
}
inline bool routesSettled(QWidget* navigator) {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return routesSettledNow(navigator);
}

// Waits until `navigator`'s routes have settled (see routesSettled); false after `ms`.
inline bool waitUntilSettled(QWidget* navigator, int ms = 5000) {
  const bool settled = QTest::qWaitFor([&] { return routesSettled(navigator); }, ms);
  QCoreApplication::processEvents();  // what the last motion's end scheduled
  return settled;
}

// Waits until the routes of every navigator in `window` (nested flows' own too) have settled;
// false after `ms`.
inline bool waitUntilWindowSettled(QWidget* window, int ms = 5000) {
  const auto settled = [window] {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (auto* own = qobject_cast<zelmora::Navigator*>(window); own && !routesSettledNow(own))
      return false;
    for (zelmora::Navigator* navigator : window->findChildren<zelmora::Navigator*>())
      if (!routesSettledNow(navigator)) return false;
    return true;
  };
  const bool done = QTest::qWaitFor(settled, ms);
  QCoreApplication::processEvents();
  return done;
}

}  // namespace zelmora_test
