/*
 * Drives a real Navigator and checks what awaiting callers, observers and widgets see as routes
 * open, pop and are replaced, alone or nested. The fixture shows a 400 by 300 navigator whose home
 * route is already open, so the tests work on top of a stack that starts at depth one. Awaited
 * results and fades finish from the event loop, so those checks spin it for up to 2000 ms instead
 * of looking at once.
 */
#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QGraphicsOpacityEffect>
#include <QtWidgets/QVBoxLayout>

#include "app/presentation/kit/navigator.h"
#include "tests/support/task_runner.h"

namespace zelmora {
namespace {

// The builder writes the widget to *built only when it runs, so the caller's variable has to live
// until then.
std::unique_ptr<Route> page(const QString& name, QWidget** built = nullptr) {
  return std::make_unique<Route>(RouteSettings{name}, [built] {
    auto* w = new QWidget;
    if (built) *built = w;
    return w;
  });
}

// Writes each change as a line of route names, with "-" where there is no other route, so one list
// comparison checks both the events and their order. The names are copied during the callback, so
// no route pointer is kept after it.
struct Recorder : RouteObserver {
  QStringList lines;
  void didPush(const Route& r, const Route* p) override {
    lines << "push " + r.settings().name + " over " + (p ? p->settings().name : "-");
  }
  void didPop(const Route& r, const Route* p) override {
    lines << "pop " + r.settings().name + " to " + (p ? p->settings().name : "-");
  }
  void didReplace(const Route& r, const Route* o) override {
    lines << "replace " + (o ? o->settings().name : "-") + " by " + r.settings().name;
  }
};

class NavigatorTest : public testing::Test {
 protected:
  NavigatorTest() {
    navigator = new Navigator;
    navigator->resize(400, 300);
    // Added before home opens, which is why the log starts with "push home over -".
    navigator->addObserver(&recorder);
    navigator->open(page("home"));
    navigator->show();
  }
  // Deleting null does nothing, so a test may delete the navigator early if it then clears the
  // pointer. The body runs before the members are destroyed, so the recorder outlives the
  // navigator that calls it.
  ~NavigatorTest() override { delete navigator; }
  Recorder recorder;
  Navigator* navigator;
};

TEST_F(NavigatorTest, AwaitedResults) {
  // A value, no value, and a value of another type all reach the awaiting code after the pop.
  auto picked = zelmora_test::start(navigator->push<QString>(page("pick")));
  EXPECT_FALSE(picked->done);
  navigator->pop(QString("Table 4"));
  EXPECT_FALSE(picked->done) << "the awaiting code resumes from the loop, not inside pop()";
  ASSERT_TRUE(QTest::qWaitFor([&] { return picked->done; }, 2000));
  EXPECT_EQ(picked->get(), std::optional<QString>("Table 4"));

  // Neither an empty any nor an int holds a QString, so both arrive as nullopt.
  for (std::any result : {std::any(), std::any(42)}) {
    auto none = zelmora_test::start(navigator->push<QString>(page("pick")));
    navigator->pop(result);
    ASSERT_TRUE(QTest::qWaitFor([&] { return none->done; }, 2000));
    EXPECT_EQ(none->get(), std::nullopt);
  }
  // The three pushes above were all popped, so only home is left.
  EXPECT_FALSE(navigator->pop()) << "the first route stays";
}

TEST_F(NavigatorTest, RoutesAnswerNoneWhenTheirNavigatorGoes) {
  auto pending = zelmora_test::start(navigator->push<int>(page("sheet")));
  // Nothing is popped here: destroying the navigator alone has to complete the await.
  delete navigator;
  navigator = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] { return pending->done; }, 2000));
  EXPECT_EQ(pending->get(), std::nullopt);
}

// A popped route whose leave motion is still running when the navigator goes: the motion never
// ends, and the route goes with its widget instead of staying behind.
TEST_F(NavigatorTest, APoppedRouteGoesWithItsNavigatorBeforeItsMotionEnds) {
  // Drops the callback given to leave, which keeps the popped route waiting. The destructor
  // reports through a flag owned by the test, since the route cannot be asked once it is gone.
  struct Lingering : Route {
    bool* gone;
    Lingering(bool* g) : Route(RouteSettings{"sheet"}, [] { return new QWidget; }), gone(g) {}
    ~Lingering() override { *gone = true; }
    void leave(QWidget*, std::function<void()>) override {}  // a motion that has not ended
  };
  bool gone = false;
  navigator->open(std::make_unique<Lingering>(&gone));
  ASSERT_TRUE(navigator->pop());
  EXPECT_FALSE(gone) << "the route stays while its motion runs";
  delete navigator;
  navigator = nullptr;
  // Read with no turn of the event loop after the delete, so the route has to go within the
  // navigator's destruction, not later.
  EXPECT_TRUE(gone);
}

TEST_F(NavigatorTest, PagesHideBelowOverlaysDoNot) {
  QWidget* list = nullptr;
  QWidget* dialog = nullptr;
  QWidget* detail = nullptr;
  navigator->open(page("list", &list));
  navigator->open(std::make_unique<Route>(
      RouteSettings{"dialog"}, [&] { return dialog = new QWidget; }, Route::Kind::overlay));
  EXPECT_TRUE(list->isVisible());
  EXPECT_TRUE(dialog->isVisible());
  // A page hides the whole stack under it, the overlay as well as the page that the overlay had
  // left visible.
  navigator->open(page("detail", &detail));
  EXPECT_FALSE(list->isVisible());
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(detail->geometry(), navigator->rect());

  // The named route itself stays. The log shows detail and dialog popped one at a time on the way
  // down.
  navigator->popUntil("list");
  EXPECT_EQ(navigator->top()->settings().name, "list");
  EXPECT_TRUE(list->isVisible());
  // Swaps the top route, so the depth stays at two (home and orders) and the observer gets one
  // replace line, not a pop and a push.
  navigator->replace(page("orders"));
  EXPECT_EQ(navigator->depth(), 2);
  EXPECT_EQ(recorder.lines,
            (QStringList{"push home over -", "push list over home", "push dialog over list",
                         "push detail over dialog", "pop detail to dialog", "pop dialog to list",
                         "replace list by orders"}));
}

TEST_F(NavigatorTest, NestedNavigatorsPopTheirOwnRoutes) {
  Navigator* inner = nullptr;
  QWidget* innerPage = nullptr;
  navigator->open(std::make_unique<Route>(RouteSettings{"orders"}, [&] {
    auto* w = new QWidget;
    inner = new Navigator(w);
    return w;
  }));
  // The builder has already run when open returns, so inner is set here.
  inner->open(page("order list"));
  inner->open(page("order detail", &innerPage));
  EXPECT_EQ(Navigator::of(innerPage), inner);
  // The search starts above the widget it is given: a navigator finds the one around it, not
  // itself.
  EXPECT_EQ(Navigator::of(inner), navigator);
  Navigator::popOf(innerPage);
  EXPECT_EQ(inner->depth(), 1);
  EXPECT_EQ(navigator->depth(), 2);
}

TEST_F(NavigatorTest, FadeRouteFadesInOverItsDuration) {
  QWidget* faded = nullptr;
  auto route = std::make_unique<FadedTransitionRoute>(RouteSettings{"refund"},
                                                      [&] { return faded = new QWidget; });
  navigator->open(std::move(route));
  auto* effect = qobject_cast<QGraphicsOpacityEffect*>(faded->graphicsEffect());
  ASSERT_NE(effect, nullptr);
  EXPECT_LT(effect->opacity(), 0.5);
  // Done after 100 ms: the effect is removed and the page fully shown.
  ASSERT_TRUE(QTest::qWaitFor([&] { return faded->graphicsEffect() == nullptr; }, 2000));
  // Turns null when the page is deleted, so it can show both that the page outlives pop and that
  // it goes once the fade ends.
  QPointer<QWidget> guard(faded);
  navigator->pop();
  EXPECT_TRUE(guard) << "the page stays while it fades out";
  ASSERT_TRUE(QTest::qWaitFor([&] { return guard.isNull(); }, 2000));
}

}  // namespace
}  // namespace zelmora
