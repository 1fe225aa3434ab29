// The side menu scaffold on its own: the menu pulled out from the left edge by a drag (far
// enough it opens, short it goes back, never from further in or when not enabled, and the
// control under the press never takes it as a tap), and the second drawer on the right.
#include <gtest/gtest.h>

#include <QtGui/QMouseEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include "app/presentation/features/home/widgets/home_drawer_widget.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora_test {
namespace {

using namespace zelmora;

class SideMenuScaffoldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    button = new QPushButton(u"Under the edge"_s);
    QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
    layout->addWidget(button);
    layout->addStretch(1);
    auto* drawer = new QWidget;
    drawerButton = new QPushButton(u"In the menu"_s, drawer);
    scaffold = std::make_unique<SideMenuScaffold>(body, drawer);
    scaffold->resize(1280, 800);
    scaffold->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(scaffold.get()));
  }

  // A press at `from` on the body's button, moves to each x along its row, then the release.
  void drag(int from, std::initializer_list<int> xs) {
    const int y = button->height() / 2;
    const auto send = [&](QEvent::Type type, int x) {
      const QPoint local(x, y);
      const Qt::MouseButtons held =
          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
      QMouseEvent event(type, QPointF(local), QPointF(button->mapToGlobal(local)), Qt::LeftButton,
                        held, Qt::NoModifier);
      QApplication::sendEvent(button, &event);
    };
    send(QEvent::MouseButtonPress, from);
    int last = from;
    for (int x : xs) send(QEvent::MouseMove, last = x);
    send(QEvent::MouseButtonRelease, last);
  }

  std::unique_ptr<SideMenuScaffold> scaffold;
  QPushButton* button = nullptr;
  QPushButton* drawerButton = nullptr;
  int clicks = 0;
};

TEST_F(SideMenuScaffoldTest, ADragFromTheLeftEdgePullsTheMenuOut) {
  const int width = scaffold->drawerWidth();
  // Not enabled: an edge drag is the button's own.
  drag(4, {60, width});
  EXPECT_FALSE(scaffold->isDrawerOpen());

  scaffold->setEdgeDragEnabled(true);
  struct Case {
    const char* what;
    int from;
    std::vector<int> path;
    bool opens;
  } cases[] = {
      {"past a third of the menu it opens", 4, {30, 4 + width / 2}, true},
      {"a short pull goes back", 4, {30, 4 + width / 4}, false},
      {"a press further in is no edge drag",
       SideMenuScaffold::kEdgeDragWidth + 10,
       {80, width},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int before = clicks;
    const QPoint at(c.from, button->height() / 2);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), QPointF(button->mapToGlobal(at)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(button, &press);
    int last = c.from;
    for (std::size_t i = 0; i < c.path.size(); ++i) {
      last = c.path[i];
      const QPoint to(last, button->height() / 2);
      QMouseEvent move(QEvent::MouseMove, QPointF(to), QPointF(button->mapToGlobal(to)),
                       Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(button, &move);
      if (i + 1 == c.path.size() && c.from < SideMenuScaffold::kEdgeDragWidth) {
        // The menu follows the pointer before it is let go.
        EXPECT_TRUE(scaffold->drawer()->isVisible());
        EXPECT_EQ(scaffold->drawer()->x(), last - c.from - width);
      }
    }
    const QPoint end(last, button->height() / 2);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(end), QPointF(button->mapToGlobal(end)),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(button, &release);
    EXPECT_EQ(scaffold->isDrawerOpen(), c.opens);
    EXPECT_EQ(scaffold->drawer()->isVisible(), c.opens);
    if (c.opens) {
      EXPECT_EQ(clicks, before);  // the drag was no tap of the button under it
      EXPECT_TRUE(QTest::qWaitFor([&] { return scaffold->drawer()->x() == 0; }, 2000));
      QTest::keyClick(drawerButton, Qt::Key_Escape);
      EXPECT_FALSE(scaffold->isDrawerOpen());
    }
  }
  // A plain tap at the edge is still the button's.
  const int taps = clicks;
  drag(4, {});
  EXPECT_FALSE(scaffold->isDrawerOpen());
  EXPECT_EQ(clicks, taps + 1);
}

TEST_F(SideMenuScaffoldTest, TheRightDrawerSlidesInAndClosesByEscapeOrTheBarrier) {
  auto* end = new QWidget;
  auto* inEnd = new QPushButton(u"Action"_s, end);
  scaffold->setEndDrawer(end, [](int w) { return std::max(400, w * 36 / 100); });
  int closed = 0;
  QObject::connect(scaffold.get(), &SideMenuScaffold::endDrawerClosed, [&] { ++closed; });
  scaffold->openDrawer();
  scaffold->openEndDrawer();
  EXPECT_FALSE(scaffold->isDrawerOpen());  // one drawer at a time
  ASSERT_TRUE(scaffold->isEndDrawerOpen());
  EXPECT_EQ(scaffold->endDrawerWidth(), 460);
  EXPECT_TRUE(QTest::qWaitFor([&] { return end->geometry() == QRect(820, 0, 460, 800); }, 2000))
      << end->geometry().x();
  EXPECT_TRUE(inEnd->hasFocus());
  QTest::keyClick(inEnd, Qt::Key_Escape);
  EXPECT_FALSE(scaffold->isEndDrawerOpen());
  EXPECT_EQ(closed, 1);

  scaffold->openEndDrawer();
  auto* barrier = scaffold->findChild<QWidget*>(u"endDrawerBarrier"_s);
  ASSERT_NE(barrier, nullptr);
  QTest::mouseClick(barrier, Qt::LeftButton, {}, QPoint(100, 400));
  EXPECT_FALSE(scaffold->isEndDrawerOpen());
  EXPECT_EQ(closed, 2);
  scaffold->closeEndDrawer();  // already closed: no second signal
  EXPECT_EQ(closed, 2);
}

}  // namespace
}  // namespace zelmora_test
