/*
 * Opens confirmation dialogs from a page in a nested navigator, taps their buttons and checks
 * which navigator holds the dialog and whether it closes before the action runs. Each dialog runs
 * as a started task whose done flag is set only after its route has closed, which can take some
 * turns of the event loop, hence the waits. The last test checks the button row on its own, first
 * its layout and then its loading state inside a route.
 */
#include "app/presentation/kit/confirm_dialogs.h"

#include <gtest/gtest.h>

#include <QtTest/QTest>

#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/modal_frames.h"
#include "tests/app/presentation/kit/kit_test_support.h"
#include "tests/support/task_runner.h"

namespace zelmora {
namespace {

using namespace std::chrono_literals;

class ConfirmDialogsTest : public testing::Test {
 protected:
  ConfirmDialogsTest() {
    root = new Navigator;
    root->resize(Scale::kDesignSize);
    root->open(std::make_unique<Route>(RouteSettings{QStringLiteral("orders")}, [this] {
      auto* page = new QWidget;
      inner = new Navigator(page);
      inner->resize(600, 600);
      return page;
    }));
    // Needs inner, which the "orders" builder above assigns while the root opens that page.
    inner->open(std::make_unique<Route>(RouteSettings{QStringLiteral("detail")},
                                        [this] { return innerPage = new QWidget; }));
    root->show();
  }
  ~ConfirmDialogsTest() override { delete root; }

  // Returns null for an empty navigator and also when the top widget is not a popup, so a result
  // that is not null proves that a dialog lies on top.
  BasePopup* popupOn(Navigator* navigator) {
    return navigator->top() ? dynamic_cast<BasePopup*>(navigator->top()->widget()) : nullptr;
  }
  void tap(QWidget* popup, const char* name) {
    auto* button = popup->findChild<ButtonContainer*>(QString::fromLatin1(name));
    ASSERT_NE(button, nullptr) << name;
    QTest::mouseClick(button, Qt::LeftButton);
    // Lets the throttle's block run out, so that the next tap in a test is not dropped. Callers
    // need no clock steps of their own.
    throttle.clock->advance(300ms);
  }

  zelmora_test::ScopedDesignScale scale;
  zelmora_test::ScopedThrottleClock throttle;
  Navigator* root;
  Navigator* inner = nullptr;
  QWidget* innerPage = nullptr;
};

TEST_F(ConfirmDialogsTest, ConfirmRunsTheActionAfterClosingBackOnlyCloses) {
  struct Case {
    const char* button;
    bool confirmed;
  } cases[] = {{"confirmButton", true}, {"cancelButton", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    // Stays at -1 if the action never runs. Otherwise it holds the root's depth at that moment: 1
    // if the dialog had already closed, 2 if it was still open.
    int depthAtConfirm = -1;
    auto done = zelmora_test::start(handleConfirmDialog(
        innerPage, QStringLiteral("Void this order?"), [&] { depthAtConfirm = root->depth(); }));
    auto* popup = popupOn(root);
    ASSERT_NE(popup, nullptr) << "on the root navigator outside small devices";
    EXPECT_EQ(popup->closeButton(), nullptr) << "not dismissible";
    EXPECT_EQ(popup->findChild<ButtonContainer*>(QStringLiteral("cancelButton"))->text(), "Back");
    // A barrier tap does nothing.
    QTest::mouseClick(popup, Qt::LeftButton, {}, QPoint(5, 5));
    // The page and the dialog: the click at the edge of the popup has closed nothing.
    EXPECT_EQ(root->depth(), 2);

    tap(popup, c.button);
    EXPECT_EQ(root->depth(), 1);
    EXPECT_EQ(depthAtConfirm, c.confirmed ? 1 : -1);
    // Closing the route does not finish the task on the spot, so the test waits before the next
    // round opens a new dialog.
    ASSERT_TRUE(QTest::qWaitFor([&] { return done->done; }, 2000));
  }
}

TEST_F(ConfirmDialogsTest, OverriddenConfirmLeavesClosingToTheAction) {
  bool confirmed = false;
  ConfirmDialogOptions options;
  // Confirm then runs only the action; the route stays open and the task stays pending until
  // someone pops it, here the test itself.
  options.isOverrideConfirm = true;
  options.title = QStringLiteral("Recall payment");
  auto done = zelmora_test::start(handleConfirmDialog(
      innerPage, QStringLiteral("Recall?"), [&] { confirmed = true; }, options));
  tap(popupOn(root), "confirmButton");
  EXPECT_TRUE(confirmed);
  EXPECT_EQ(root->depth(), 2) << "still open";
  EXPECT_FALSE(done->done);
  root->pop();
  ASSERT_TRUE(QTest::qWaitFor([&] { return done->done; }, 2000));
}

TEST_F(ConfirmDialogsTest, ResponseDialogOpensOnTheNearestNavigator) {
  // Read inside the action: inner has depth 2 while the dialog is open, so 1 means that it was
  // closed first.
  int innerDepthAtConfirm = -1;
  auto done = zelmora_test::start(showConfirmResponseDialog(
      innerPage, [&] { innerDepthAtConfirm = inner->depth(); }, QStringLiteral("Table booked")));
  // The root keeps only its page, as this dialog goes on the navigator that holds innerPage.
  EXPECT_EQ(root->depth(), 1);
  auto* popup = popupOn(inner);
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->closeButton(), nullptr);
  tap(popup, "confirmButton");
  EXPECT_EQ(innerDepthAtConfirm, 1) << "closed before the action runs";
  ASSERT_TRUE(QTest::qWaitFor([&] { return done->done; }, 2000));
}

TEST_F(ConfirmDialogsTest, ButtonGroupLayoutAndStates) {
  int confirms = 0;
  {
    // Horizontal without cancel: one Confirm across the full width.
    ConfirmationButtonGroupOptions options;
    options.showCancel = false;
    options.axis = Qt::Horizontal;
    // Empty margins replace the default padding, so the button can fill the whole 500 pixels.
    options.padding = QMargins();
    ConfirmationButtonGroupWidget group([&] { ++confirms; }, options);
    group.resize(500, 100);
    group.show();
    EXPECT_EQ(group.cancelButton(), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return group.confirmButton()->width() == 500; }, 2000));
    EXPECT_EQ(group.confirmButton()->text(), "Confirm");
  }
  {
    // Default axis is horizontal here: Cancel left, Confirm right, equal halves and a 16 gap.
    ConfirmationButtonGroupWidget group([&] { ++confirms; });
    // 548 wide: 16 of padding on each side leaves 516, the gap of 16 leaves 500, and each button
    // gets 250. Confirm therefore starts at 16 + 250 + 16 = 282.
    group.resize(516 + 32, 100);
    group.show();
    // Widths are final only after the layout has run; the checks below rely on this wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return group.confirmButton()->width() == 250; }, 2000));
    EXPECT_EQ(group.cancelButton()->width(), 250);
    EXPECT_EQ(group.cancelButton()->x(), 16);
    EXPECT_EQ(group.confirmButton()->x(), 16 + 250 + 16);
    EXPECT_EQ(group.confirmButton()->height(), 48);
  }
  // Loading: the spinner shows and taps are ignored; Cancel still closes the route.
  auto* content = new QWidget;
  ConfirmationButtonGroupOptions loading;
  loading.confirmLoading = true;
  // A child of content, which becomes the route's widget, so that Cancel has a route to close.
  auto* group = new ConfirmationButtonGroupWidget([&] { ++confirms; }, loading, content);
  auto result = zelmora_test::start(root->push<int>(std::make_unique<Route>(
      RouteSettings{QStringLiteral("sheet")}, [content] { return content; },
      Route::Kind::overlay)));
  group->resize(500, 100);
  group->show();
  EXPECT_TRUE(group->confirmButton()->isLoading());
  QTest::mouseClick(group->confirmButton(), Qt::LeftButton);
  // confirms is shared by all the groups above, none of which was clicked, so 0 holds for the
  // whole test.
  EXPECT_EQ(confirms, 0);
  QTest::mouseClick(group->cancelButton(), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return result->done; }, 2000));
  // Cancel closes the route without a result, so the int that push() waits for comes back empty.
  EXPECT_EQ(result->get(), std::nullopt);
}

}  // namespace
}  // namespace zelmora
