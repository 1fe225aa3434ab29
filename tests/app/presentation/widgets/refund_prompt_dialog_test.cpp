// The prompt before a refund of a paid order: Back never refunds, a tap outside does nothing,
// Refund closes and then calls back once.

#include <gtest/gtest.h>

#include <QtTest/QTest>

#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/widgets/dialogs/refund_prompt_dialog.h"
#include "tests/app/presentation/features/payment/payment_dialog_rig.h"
#include "tests/app/presentation/kit/window_shots.h"
#include "tests/support/task_runner.h"

namespace zelmora {
namespace {

using payment_test::DialogRig;
using payment_test::qs;

TEST(RefundPromptDialog, BackRefundAndATapOutside) {
  for (const char* tapped : {"cancelButton", "confirmButton"}) {
    SCOPED_TRACE(tapped);
    DialogRig rig;
    std::vector<int> refunds;  // the root navigator's depth at each call
    auto done = zelmora_test::start(
        handleRefundDialog(rig.page, [&] { refunds.push_back(rig.root->depth()); }));
    ASSERT_NE(rig.popup(), nullptr);
    EXPECT_EQ(rig.find<ThemedLabel>("confirmTitle")->text(), qs("Notification"));
    EXPECT_EQ(rig.find<ThemedLabel>("confirmMessage")->text(),
              qs("The order has been paid, do you want a refund?"));
    EXPECT_EQ(rig.button("cancelButton")->text(), qs("Back"));
    EXPECT_EQ(rig.button("confirmButton")->text(), qs("Refund"));
    rig.waitShown();
    EXPECT_EQ(payment_test::lowContrastTexts(rig.root), QStringList());
    if (tapped == std::string("confirmButton")) rig.screenshot(qs("refund_prompt.png"));
    rig.tapOutside();
    EXPECT_EQ(rig.root->depth(), 2) << "a tap outside closes nothing";
    rig.tap(tapped);
    EXPECT_EQ(rig.root->depth(), 1);
    EXPECT_EQ(refunds,
              tapped == std::string("confirmButton") ? std::vector<int>{1} : std::vector<int>{});
    EXPECT_TRUE(QTest::qWaitFor([&] { return done->done; }, 2000));
  }
}

// Built in the smallest and the largest window, at that window's scale: nothing cut.
TEST(RefundPromptDialog, AtTheEdgeSizes) {
  for (const QSize size : zelmora_test::kEdgeWindowSizes) {
    SCOPED_TRACE(size.width());
    DialogRig rig;
    zelmora_test::useWindowSize(rig.root, size);
    auto done = zelmora_test::start(handleRefundDialog(rig.page, [] {}));
    ASSERT_NE(rig.popup(), nullptr);
    rig.waitShown();
    zelmora_test::edgeShot(rig.root, qs("refund_prompt"));
    rig.tap("cancelButton");
    EXPECT_TRUE(QTest::qWaitFor([&] { return done->done; }, 2000));
  }
}

// On a phone the prompt opens on the navigator nearest to its opener (a flow's own), and its
// buttons close it there.
TEST(RefundPromptDialog, OnAPhoneItOpensOnTheNearestNavigator) {
  for (const char* tapped : {"cancelButton", "confirmButton"}) {
    SCOPED_TRACE(tapped);
    zelmora_test::ScopedCompactLayout compact;
    DialogRig rig;
    auto* inner = new Navigator(rig.page);
    inner->resize(rig.page->size());
    QWidget* opener = nullptr;
    inner->open(
        std::make_unique<Route>(RouteSettings{qs("detail")}, [&] { return opener = new QWidget; }));
    inner->show();
    ASSERT_NE(opener, nullptr);
    int refunds = 0;
    auto done = zelmora_test::start(handleRefundDialog(opener, [&] { ++refunds; }));
    ASSERT_EQ(inner->depth(), 2) << "on the flow's own navigator";
    EXPECT_EQ(rig.root->depth(), 1);
    auto* popup = dynamic_cast<BasePopup*>(inner->top()->widget());
    ASSERT_NE(popup, nullptr);
    rig.click(popup->findChild<ButtonContainer*>(qs(tapped)));
    EXPECT_EQ(inner->depth(), 1);
    EXPECT_EQ(rig.root->depth(), 1) << "nothing else closed";
    EXPECT_EQ(refunds, tapped == std::string("confirmButton") ? 1 : 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return done->done; }, 2000));
  }
}

}  // namespace
}  // namespace zelmora
