// Pull-up paging of PullToRefresh over a demo list and a fake page source, and the swipe pane of
// a painted list inside it.

#include <gtest/gtest.h>

#include <QtCore/QStringListModel>
#include <QtGui/QMouseEvent>
#include <QtGui/QPointingDevice>
#include <QtGui/QWheelEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QListView>
#include <QtWidgets/QScrollBar>

#include <memory>
#include <optional>
#include <vector>

#include "app/presentation/kit/placeholders.h"
#include "app/presentation/kit/pull_to_refresh.h"
#include "app/presentation/kit/row_action_pane.h"
#include "app/presentation/theme/kit_text.h"
#include "tests/app/presentation/kit/kit_test_support.h"
#include "tests/support/manual_timer_scheduler.h"

using namespace Qt::StringLiterals;
using zelmora::PullToRefresh;
using zelmora::RefreshController;

namespace {

// Pages of ten rows; each ask is counted and answered when the test says so.
struct FakePageSource {
  QStringListModel* model;
  int pages = 1;
  int lastPage = 3;
  int asked = 0;
  bool answerAtOnce = true;
  bool failNext = false;
  PullToRefresh* pull = nullptr;

  void fill(int page) {
    QStringList rows = model->stringList();
    for (int i = 0; i < 10; ++i) rows << u"Row %1"_s.arg((page - 1) * 10 + i + 1);
    model->setStringList(rows);
  }
  void ask() {
    ++asked;
    if (answerAtOnce) answer();
  }
  void answer() {
    RefreshController* c = pull->controller();
    if (std::exchange(failNext, false)) return c->loadFailed();
    fill(++pages);
    if (pages >= lastPage)
      c->setAllLoaded();
    else
      c->loadCompleted();
  }
};

class PullUpTest : public testing::Test {
 protected:
  void SetUp() override {
    model = new QStringListModel(&window);
    source.model = model;
    source.fill(1);
    view = new QListView;
    view->setModel(model);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    pull = new PullToRefresh(
        view, [this] { ++refreshes; }, timers, &window);
    source.pull = pull;
    pull->setOnLoad([this] { source.ask(); });
    window.resize(390, 300);
    pull->resize(390, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QApplication::processEvents();
  }

  QScrollBar* bar() const { return view->verticalScrollBar(); }
  QWidget* viewport() const { return view->viewport(); }

  void send(QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
    QMouseEvent event(type, QPointF(at), QPointF(viewport()->mapToGlobal(at)), Qt::LeftButton,
                      buttons, Qt::NoModifier);
    QApplication::sendEvent(viewport(), &event);
  }
  // A finger from `from` by `dy` in `steps` moves, released at the end.
  void drag(QPoint from, int dy, int steps = 8) {
    send(QEvent::MouseButtonPress, from, Qt::LeftButton);
    for (int i = 1; i <= steps; ++i)
      send(QEvent::MouseMove, from + QPoint(0, dy * i / steps), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, from + QPoint(0, dy), Qt::NoButton);
  }
  void wheelDown() {
    const QPointF at(100, 100);
    QWheelEvent wheel(at, viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport(), &wheel);
  }
  // A long pull upward at the end of the list.
  void pullUpAtEnd() {
    bar()->setValue(bar()->maximum());
    drag(QPoint(100, 250), -3 * PullToRefresh::kThreshold);
  }

  QWidget window;
  QStringListModel* model = nullptr;
  QListView* view = nullptr;
  PullToRefresh* pull = nullptr;
  FakePageSource source;
  int refreshes = 0;
  std::shared_ptr<zelmora_test::ManualTimerScheduler> timers =
      std::make_shared<zelmora_test::ManualTimerScheduler>();
};

TEST_F(PullUpTest, OneRequestPerGestureAndNoneWhileALoadRuns) {
  source.lastPage = 10;
  // A drag up from the top scrolls to the end, pulls on past it: one page, though the page that
  // came during the drag brought a new end within the same drag.
  drag(QPoint(100, 280), -2000, 40);
  EXPECT_EQ(source.asked, 1);
  EXPECT_EQ(model->rowCount(), 20);
  EXPECT_EQ(pull->controller()->load(), RefreshController::Load::completed);

  // While a load runs nothing more is asked, by wheel, scroll or pull.
  source.answerAtOnce = false;
  pullUpAtEnd();
  ASSERT_EQ(source.asked, 2);
  EXPECT_EQ(pull->controller()->load(), RefreshController::Load::loading);
  EXPECT_EQ(pull->loadFooter()->status(), zelmora::LoadStatus::loading);
  wheelDown();
  pullUpAtEnd();
  EXPECT_EQ(source.asked, 2);
  source.answer();
  EXPECT_EQ(pull->loadFooter()->status(), zelmora::LoadStatus::canLoading)
      << "a completed load shows nothing";

  // A short pull at the end asks nothing.
  source.answerAtOnce = true;
  bar()->setValue(bar()->maximum());
  drag(QPoint(100, 250), -PullToRefresh::kThreshold / 2);
  EXPECT_EQ(source.asked, 2);
}

TEST_F(PullUpTest, AFailedLoadEndsFailedAndKeepsTheRows) {
  source.failNext = true;
  pullUpAtEnd();
  ASSERT_EQ(source.asked, 1);
  EXPECT_EQ(pull->controller()->load(), RefreshController::Load::failed);
  EXPECT_EQ(model->rowCount(), 10);
  ASSERT_EQ(pull->loadFooter()->status(), zelmora::LoadStatus::failed);
  auto* text = pull->loadFooter()->findChild<QWidget*>(u"loadMoreText"_s);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->property("text").toString(), zelmora::kitText("common.loadFail"));
  // The next gesture tries again.
  wheelDown();
  EXPECT_EQ(source.asked, 2);
  EXPECT_EQ(model->rowCount(), 20);
}

TEST_F(PullUpTest, AllLoadedAsksNothingUntilARefreshOrTheOwnerClearsIt) {
  source.lastPage = 2;
  pullUpAtEnd();
  ASSERT_EQ(source.asked, 1);
  ASSERT_EQ(pull->controller()->load(), RefreshController::Load::allLoaded);
  EXPECT_EQ(pull->loadFooter()->status(), zelmora::LoadStatus::noMore);
  pullUpAtEnd();
  wheelDown();
  bar()->setValue(0);
  bar()->setValue(bar()->maximum());
  EXPECT_FALSE(pull->loadMore());
  EXPECT_EQ(source.asked, 1) << "all loaded asks nothing";

  // A pull down from the top refreshes and opens the end again.
  bar()->setValue(0);
  drag(QPoint(100, 10), PullToRefresh::kThreshold + 40);
  ASSERT_EQ(refreshes, 1);
  EXPECT_EQ(pull->controller()->load(), RefreshController::Load::idle);
  // No page while the refresh runs; once it ended, the end asks again.
  EXPECT_FALSE(pull->loadMore());
  pull->controller()->refreshCompleted();
  source.lastPage = 4;
  wheelDown();
  bar()->setValue(bar()->maximum());
  EXPECT_EQ(source.asked, 2);

  // The owner clears it too (a new search restarts the list).
  pull->controller()->setAllLoaded();
  EXPECT_FALSE(pull->loadMore());
  pull->controller()->clearAllLoaded();
  EXPECT_TRUE(pull->loadMore());
  EXPECT_EQ(source.asked, 3);
}

TEST_F(PullUpTest, ALateOutcomeChangesNothing) {
  RefreshController* c = pull->controller();
  c->loadCompleted();
  c->loadFailed();
  EXPECT_EQ(c->load(), RefreshController::Load::idle);
  source.answerAtOnce = false;
  ASSERT_TRUE(pull->loadMore());
  c->loadAbandoned();
  EXPECT_EQ(c->load(), RefreshController::Load::idle);
  EXPECT_EQ(pull->loadFooter()->status(), zelmora::LoadStatus::canLoading);
}

}  // namespace

// The swipe pane of a painted list inside the refresher: a finger's sideways drag opens a row
// (the refresher leaves it to the list), one row at a time; a scroll closes it; the menu keys
// open the current row, Return runs its action and Escape closes it; the pane is its fraction
// of the row.
namespace {

class SwipePaneTest : public PullUpTest {
 protected:
  void SetUp() override {
    PullUpTest::SetUp();
    source.fill(2);  // taller than the list: it scrolls
    pane = new zelmora::RowActionPane(
        view,
        [this](const QModelIndex& index) {
          return std::vector<zelmora::RowAction>{
              {.name = u"rowDelete"_s,
               .icon = u"assets/icons/ic_delete.svg"_s,
               .disabledIcon = u"assets/icons/ic_delete.svg"_s,
               .label = u"Delete"_s,
               .run = [this, row = index.row()] { ran.push_back(row); }}};
        },
        0.2);
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  }
  QPoint rowCentre(int row) const { return view->visualRect(model->index(row)).center(); }

  zelmora_test::ScopedThrottleClock throttle;
  zelmora::RowActionPane* pane = nullptr;
  std::vector<int> ran;  // rows whose action ran
  // Qt keeps every registered device to the end: one for the whole run.
  static QPointingDevice* touchDevice() {
    static QPointingDevice* device = QTest::createTouchDevice();
    return device;
  }
  QPointingDevice* finger = touchDevice();
};

TEST_F(SwipePaneTest, AFingerOpensOneRowAtATimeAndAScrollClosesIt) {
  const auto swipe = [this](int row) {
    const QPoint at = viewport()->mapTo(&window, rowCentre(row));
    QTest::touchEvent(&window, finger).press(0, at, &window);
    for (int step = 1; step <= 6; ++step)
      QTest::touchEvent(&window, finger).move(0, at - QPoint(step * 15, 0), &window);
    QTest::touchEvent(&window, finger).release(0, at - QPoint(90, 0), &window);
    QApplication::processEvents();
  };
  swipe(1);
  ASSERT_TRUE(pane->isOpen());
  EXPECT_EQ(pane->row().row(), 1);
  EXPECT_EQ(bar()->value(), 0) << "a sideways drag does not scroll";
  swipe(3);
  EXPECT_TRUE(pane->isOpen());
  EXPECT_EQ(pane->row().row(), 3) << "one open row";
  bar()->setValue(10);
  EXPECT_FALSE(pane->isOpen());
  EXPECT_TRUE(ran.empty());
}

TEST_F(SwipePaneTest, TheMenuKeysOpenTheCurrentRowAtItsFraction) {
  for (const int width : {390, 360}) {
    window.resize(width, 300);
    pull->resize(width, 300);
    QApplication::processEvents();
    view->setFocus(Qt::TabFocusReason);
    view->setCurrentIndex(model->index(2, 0));
    QTest::keyClick(view, Qt::Key_F10, Qt::ShiftModifier);
    ASSERT_TRUE(pane->isOpen());
    EXPECT_EQ(pane->row().row(), 2);
    EXPECT_EQ(pane->width(), qRound(view->visualRect(model->index(2)).width() * 0.2)) << width;
    ASSERT_FALSE(pane->buttons().empty());
    EXPECT_EQ(QApplication::focusWidget(), pane->buttons().front());
    // Return runs the action once and closes the pane.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(ran, std::vector<int>{2}) << width;
    EXPECT_FALSE(pane->isOpen());
    ran.clear();
    throttle.clock->advance(std::chrono::seconds(1));
    view->setFocus(Qt::TabFocusReason);
    QTest::keyClick(view, Qt::Key_F10, Qt::ShiftModifier);
    ASSERT_TRUE(pane->isOpen());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(pane->isOpen());
    QTest::keyClick(view, Qt::Key_Menu);
    EXPECT_TRUE(pane->isOpen());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(pane->isOpen());
    EXPECT_EQ(QApplication::focusWidget(), view);
  }
}

}  // namespace
