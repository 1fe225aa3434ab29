#pragma once

// Pictures of a screen in the smallest and the largest window it must fit, each built at that
// window's scale (a screen built at the design scale and then resized shows what the program
// never does), and what such a window would cut off of it.

#include <gtest/gtest.h>

#include <QtCore/QEvent>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <optional>
#include <string>
#include <vector>

#include "app/common/di/app_handler.h"

namespace zelmora_test {

inline constexpr QSize kEdgeWindowSizes[] = {{960, 640}, {1920, 1080}};
// The phone layout's: a common phone and the smallest one it must fit.
inline constexpr QSize kPhoneWindowSizes[] = {{390, 844}, {360, 640}};

// The phone layout for one test (the small-device flag on, with the phone design size): make it
// before the screen and the window scale, it puts the desktop back when it goes.
class ScopedCompactLayout {
 public:
  ScopedCompactLayout();
  ~ScopedCompactLayout();
  ScopedCompactLayout(const ScopedCompactLayout&) = delete;
  ScopedCompactLayout& operator=(const ScopedCompactLayout&) = delete;

 private:
  std::optional<zelmora::AppHandler::ScopedSmallDevice> flag_;
};

// The scale follows a window of `size` and `window` takes that size: call it before the screen
// is built. The rig's ScopedDesignScale, or a ScopedWindowScale, puts the design scale back.
void useWindowSize(QWidget* window, QSize size);

// For a fixture without a rig of its own: the window's scale while it lives, the design's after.
struct ScopedWindowScale {
  explicit ScopedWindowScale(QSize size);
  ~ScopedWindowScale();
  ScopedWindowScale(const ScopedWindowScale&) = delete;
  ScopedWindowScale& operator=(const ScopedWindowScale&) = delete;
};

// "960x640": the name of a test of INSTANTIATE_TEST_SUITE_P over kEdgeWindowSizes (or
// kPhoneWindowSizes).
std::string edgeSizeName(const testing::TestParamInfo<QSize>& info);

// "<stem>_<w>x<h>.png".
QString sizedShotName(const QString& stem, QSize size);

// What the window of `within` cuts off of it, one line each: an input showing part of its text,
// a label cut with an ellipsis or narrower than its text, a control or text outside the window.
QStringList cutTexts(QWidget* within);

// A picture of `window` under the build's screenshots folder, once the queued calls and layouts
// it runs before painting have run.
void saveShot(QWidget* window, const QString& fileName);

// The picture of `window` as "<stem>_<w>x<h>.png", expecting nothing of it cut (at a phone size
// as at a desktop one).
void edgeShot(QWidget* window, const QString& stem);

// The parts that showed as windows of their own while it lives and were placed in a window only
// after, as "class:objectName": a part shown before it is placed opens as a window (a flash on
// the desktop, and the program's window loses the keyboard).
class StrayWindows : public QObject {
 public:
  StrayWindows() { qApp->installEventFilter(this); }
  ~StrayWindows() override { qApp->removeEventFilter(this); }
  QStringList shown() const {
    QStringList out;
    for (const QPointer<QWidget>& w : shown_)
      if (w && !w->isWindow())
        out << QString::fromLatin1(w->metaObject()->className()) + u':' + w->objectName();
    return out;
  }
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Show && o->isWidgetType() && static_cast<QWidget*>(o)->isWindow())
      shown_.push_back(static_cast<QWidget*>(o));
    return false;
  }

 private:
  std::vector<QPointer<QWidget>> shown_;
};

}  // namespace zelmora_test
