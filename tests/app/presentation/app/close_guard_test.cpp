/*
 * Shows a real window with a guard on it, calls close() and checks whether the window goes or a
 * question comes up first. The `lines` flag decides which: the guard reads it through a callback
 * at the moment of closing. The dialog is looked up by object name among the window's children,
 * and its coming and going are awaited by polling rather than expected as soon as close() or a
 * click returns.
 */
#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>

#include "app/presentation/app/close_guard.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/theme/theme.h"
#include "tests/app/presentation/kit/kit_test_support.h"
#include "tests/support/qt_text.h"

namespace zelmora {
namespace {

using zelmora_test::qs;

// A main window whose content is a navigator, as the program's, and a cart that holds lines
// while `lines` says so.
struct GuardRig {
  GuardRig() {
    window.resize(1280, 800);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    root = new Navigator;
    root->setStyleSheet(Theme::styleSheet());
    root->open(std::make_unique<Route>(RouteSettings{qs("home")}, [] { return new QWidget; }));
    layout->addWidget(root);
    // The lambda captures the rig and not the flag's value, so a test can change `lines` after the
    // rig is built and the next close sees it.
    new CloseGuard(&window, [this] { return lines; });
    window.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
  }
  QWidget* question() const { return window.findChild<QWidget*>(qs("confirmDialog")); }
  void answer(const char* button) {
    QWidget* asked = nullptr;
    // The assignment inside the condition keeps the very dialog that ended the wait. A failed
    // ASSERT here leaves only this helper, and the calling test goes on.
    ASSERT_TRUE(QTest::qWaitFor([&] { return (asked = question()) != nullptr; }, 2000));
    auto* b = asked->findChild<ButtonContainer*>(qs(button));
    ASSERT_NE(b, nullptr);
    b->click();
    throttle.clock->advance(std::chrono::milliseconds(300));
  }

  // Declared before `window`, so it is destroyed after the window and the buttons in it.
  zelmora_test::ScopedThrottleClock throttle;
  QWidget window;
  Navigator* root = nullptr;
  bool lines = true;
};

TEST(CloseGuard, ClosingWithACartThatHoldsLinesAsksFirst) {
  GuardRig r;
  EXPECT_FALSE(r.window.close());
  EXPECT_TRUE(r.window.isVisible());
  ASSERT_TRUE(QTest::qWaitFor([&] { return r.question() != nullptr; }, 2000));
  EXPECT_EQ(r.question()->findChild<ButtonContainer*>(qs("confirmButton"))->text(), qs("Close"));
  EXPECT_EQ(r.question()->findChild<ButtonContainer*>(qs("cancelButton"))->text(), qs("Cancel"));
  // A second close while asking asks nothing more.
  EXPECT_FALSE(r.window.close());
  r.answer("cancelButton");
  ASSERT_TRUE(QTest::qWaitFor([&] { return r.question() == nullptr; }, 2000));
  EXPECT_TRUE(r.window.isVisible()) << "Cancel keeps the program and its carts";

  EXPECT_FALSE(r.window.close());
  r.answer("confirmButton");
  EXPECT_TRUE(QTest::qWaitFor([&] { return !r.window.isVisible(); }, 2000));
}

TEST(CloseGuard, EmptyCartsCloseAtOnce) {
  GuardRig r;
  r.lines = false;
  EXPECT_TRUE(r.window.close());
  EXPECT_EQ(r.question(), nullptr);
}

}  // namespace
}  // namespace zelmora
