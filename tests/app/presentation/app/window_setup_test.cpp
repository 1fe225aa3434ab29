#include <gtest/gtest.h>

#include <QtGui/QScreen>
#include <QtTest/QTest>

#include <QtWidgets/QApplication>
#include <QtWidgets/QLayout>
#include <QtWidgets/QMainWindow>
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

// The frame, not just the window, fits the free area: a short screen's title bar takes from the
// window's height, and the minimum gives way where 960 x 640 plus the frame does not fit.
TEST(WindowSetupTest, TheFrameFitsTheFreeArea) {
  struct Case {
    const char* name;
    QRect area;
    QMargins frame;
    zelmora::WindowPlacement expected;
  };
  const QMargins titleBar(1, 44, 1, 1);
  const Case cases[] = {
      {"laptop, title bar", {0, 0, 1366, 768}, titleBar, {{1280, 723}, {42, 0}, {960, 640}}},
      {"laptop, no frame", {0, 0, 1366, 768}, {}, {{1280, 768}, {43, 0}, {960, 640}}},
      {"small screen, title bar", {0, 0, 960, 640}, titleBar, {{958, 595}, {0, 0}, {958, 595}}},
      {"large screen under a panel",
       {0, 30, 1920, 1050},
       titleBar,
       {{1280, 900}, {319, 82}, {960, 640}}},
      {"second display", {1920, 0, 1024, 728}, {2, 2, 2, 2}, {{1020, 724}, {1920, 0}, {960, 640}}},
  };
  for (const Case& c : cases) {
    const QSize wanted = zelmora::desktopWindowSize(c.area.size());
    const zelmora::WindowPlacement placed = zelmora::placeInArea(c.area, c.frame, wanted);
    EXPECT_EQ(placed.size, c.expected.size) << c.name;
    EXPECT_EQ(placed.frameOrigin, c.expected.frameOrigin) << c.name;
    EXPECT_EQ(placed.minimum, c.expected.minimum) << c.name;
    const QRect frame(placed.frameOrigin, placed.size.grownBy(c.frame));
    EXPECT_TRUE(c.area.contains(frame)) << c.name;
  }
}

TEST(WindowSetupTest, BootstrapRestoresAndShowsTheWindowWithItsMinimum) {
  QWidget window;
  window.setWindowState(Qt::WindowMaximized);
  zelmora::bootstrapWindow(&window);
  EXPECT_TRUE(window.isVisible());
  EXPECT_FALSE(window.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen));
  // The offscreen platform's 800 x 800 screen is smaller than the usual minimum, and it draws
  // a frame once the window shows: the frame fits, and the minimum gives way to it.
  const QRect area = window.screen()->availableGeometry();
  const QMargins frame(window.geometry().left() - window.frameGeometry().left(),
                       window.geometry().top() - window.frameGeometry().top(),
                       window.frameGeometry().right() - window.geometry().right(),
                       window.frameGeometry().bottom() - window.geometry().bottom());
  EXPECT_EQ(window.minimumSize(),
            zelmora::kMinimumWindowSize.boundedTo(area.size().shrunkBy(frame)));
  EXPECT_LE(window.width(), zelmora::kDesktopWindowSize.width());
  EXPECT_TRUE(window.screen()->availableGeometry().contains(window.frameGeometry()))
      << window.frameGeometry().x() << "," << window.frameGeometry().y() << " "
      << window.frameGeometry().width() << "x" << window.frameGeometry().height();
  zelmora::bootstrapWindow(nullptr);  // no window: nothing happens
}

// A window manager may add the frame without moving or resizing the window (its title bar then
// lies above the screen): the window is fitted again once the frame is known all the same.
TEST(WindowSetupTest, AFrameThatComesWithoutAMoveIsFittedOnceKnown) {
  // Swallows what the window hears while it is placed and shown, as under such a manager,
  // where the frame is still unknown when the window shows.
  struct Silent : QObject {
    QWidget* window = nullptr;
    bool eventFilter(QObject* watched, QEvent* event) override {
      return watched == window &&
             (event->type() == QEvent::Move || event->type() == QEvent::Resize ||
              event->type() == QEvent::Show);
    }
  } silent;
  QWidget window;
  silent.window = &window;
  qApp->installEventFilter(&silent);
  zelmora::bootstrapWindow(&window);
  qApp->removeEventFilter(&silent);
  const QRect area = window.screen()->availableGeometry();
  ASSERT_NE(window.frameGeometry(), window.geometry()) << "the platform draws a frame";
  EXPECT_TRUE(QTest::qWaitFor([&] { return area.contains(window.frameGeometry()); }, 5000))
      << window.frameGeometry().x() << "," << window.frameGeometry().y() << " "
      << window.frameGeometry().width() << "x" << window.frameGeometry().height();
}

// Qt makes the window's native window anew when the first web page shown in it needs an OpenGL
// surface, and the window manager takes the new one in the plain state: its first word of that
// is answered with the maximised or full-screen state the window had. A change of the user's,
// with no new native window or after that first word, stays.
TEST(WindowSetupTest, AWindowMadeAnewKeepsItsMaximisedOrFullScreenState) {
  struct Window : QWidget {
    void makeAnew() {
      destroy();
      create();
    }
  };
  const auto settled = [] {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
  };
  for (const Qt::WindowState kept : {Qt::WindowMaximized, Qt::WindowFullScreen}) {
    Window window;
    zelmora::bootstrapWindow(&window);
    window.setWindowState(kept);
    window.setWindowState(Qt::WindowNoState);
    settled();
    EXPECT_FALSE(window.windowState() & kept) << kept << ": the user's own change";

    window.setWindowState(kept);
    window.makeAnew();
    ASSERT_TRUE(window.isVisible()) << kept;
    window.setWindowState(Qt::WindowNoState);  // the manager's word on the new window
    EXPECT_TRUE(QTest::qWaitFor([&] { return bool(window.windowState() & kept); }, 2000))
        << kept << ": taken back";

    window.setWindowState(Qt::WindowNoState);
    settled();
    EXPECT_FALSE(window.windowState() & kept) << kept << ": the user's change after it";
  }
}

// Bootstrapping again replaces only its own frame watcher: the window's layout and children stay.
TEST(WindowSetupTest, BootstrapTwiceKeepsTheWindowsChildren) {
  QMainWindow window;
  auto* child = new QObject(&window);
  QLayout* layout = window.layout();
  ASSERT_NE(layout, nullptr);
  zelmora::bootstrapWindow(&window);
  zelmora::bootstrapWindow(&window);
  EXPECT_EQ(window.layout(), layout);
  EXPECT_TRUE(window.children().contains(child));
  EXPECT_TRUE(window.children().contains(layout));
  EXPECT_EQ(window.findChildren<QObject*>(QStringLiteral("frameFitter")).size(), 1);
  EXPECT_EQ(window.findChildren<QObject*>(QStringLiteral("stateKeeper")).size(), 1);
  window.grab();  // paints through its layout
}

}  // namespace
}  // namespace zelmora_test
