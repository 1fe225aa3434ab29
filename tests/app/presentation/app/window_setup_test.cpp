#include <gtest/gtest.h>

#include <QtWidgets/QWidget>

#include "app/presentation/app/window_setup.h"

namespace zelmora_test {
namespace {

using zelmora::DisplayFacts;

DisplayFacts display(QSize full, std::optional<QPoint> at, std::optional<QSize> visible) {
  return {full, at, visible};
}

TEST(WindowSetupTest, WindowSizeFollowsTheFreeAreaOfTheDisplay) {
  struct Case {
    const char* name;
    DisplayFacts display;
    QSize expected;
  };
  const Case cases[] = {
      {"short laptop screen", display({1366, 768}, QPoint(0, 0), QSize(1366, 728)), {1280, 728}},
      {"full HD with a task bar",
       display({1920, 1080}, QPoint(0, 0), QSize(1920, 1040)),
       {1280, 900}},
      {"visible size unknown: full size",
       display({1024, 600}, std::nullopt, std::nullopt),
       {1024, 600}},
      {"empty visible size: full size",
       display({1600, 900}, QPoint(0, 0), QSize(0, 900)),
       {1280, 900}},
      {"nothing known", display({0, 0}, std::nullopt, std::nullopt), {0, 0}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(zelmora::desktopWindowSize(zelmora::availableSize(c.display)), c.expected) << c.name;
}

TEST(WindowSetupTest, TheDisplayUnderTheCursorIsChosenElseThePrimary) {
  const std::vector<DisplayFacts> displays = {
      display({1920, 1080}, QPoint(0, 0), QSize(1920, 1040)),
      display({1024, 768}, QPoint(1920, 0), QSize(1024, 728)),
      display({2560, 1440}, std::nullopt, std::nullopt),  // visible area unknown
  };
  struct Case {
    const char* name;
    int primary;
    QPoint cursor;
    int expected;
  };
  const Case cases[] = {
      {"on the first", 0, {100, 100}, 0},
      {"on the second", 0, {2000, 300}, 1},
      {"left and top edges are inside", 0, {1920, 0}, 1},
      {"right edge is outside", 2, {2944, 300}, 2},
      {"bottom edge is outside", 2, {2000, 728}, 2},
      {"unknown area never chosen by the cursor", 0, {3500, 100}, 0},
      {"off every display: primary", 1, {-50, -50}, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(zelmora::displayUnderCursor(displays, c.primary, c.cursor), c.expected) << c.name;
  EXPECT_EQ(zelmora::displayUnderCursor({}, 0, {0, 0}), -1);

  // The second display's free area gives the window.
  const int chosen = zelmora::displayUnderCursor(displays, 0, {2000, 300});
  EXPECT_EQ(zelmora::desktopWindowSize(zelmora::availableSize(displays[size_t(chosen)])),
            QSize(1024, 728));
}

TEST(WindowSetupTest, BootstrapRestoresAndShowsTheWindowWithItsMinimum) {
  QWidget window;
  window.setWindowState(Qt::WindowMaximized);
  zelmora::bootstrapWindow(&window);
  EXPECT_TRUE(window.isVisible());
  EXPECT_FALSE(window.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen));
  EXPECT_EQ(window.minimumSize(), zelmora::kMinimumWindowSize);
  EXPECT_GE(window.width(), zelmora::kMinimumWindowSize.width());
  EXPECT_LE(window.width(), zelmora::kDesktopWindowSize.width());
  zelmora::bootstrapWindow(nullptr);  // no window: nothing happens
}

}  // namespace
}  // namespace zelmora_test
