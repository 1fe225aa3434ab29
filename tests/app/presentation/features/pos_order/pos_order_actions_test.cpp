// The refund start of the order actions: who is asked for approval, what is set up, which step
// opens, what an error shows; and the refund prompt's "Refund" as a full refund.

#include <gtest/gtest.h>

#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/modal_frames.h"
#include "tests/app/presentation/features/pos_order/refund_sheet_rig.h"

namespace zelmora {
namespace {

using namespace refund_test;

// What the opener was handed for one sheet. The refresh is kept so that a test can call it as the
// sheet would.
struct Opened {
  bool isFullRefundOrder = false;
  std::function<void(bool)> refresh;
};

// Takes the place of the real sheet: it notes its arguments and finishes at once, so the refund
// start can run to its end with nothing on screen. `opened` is held by reference and must outlive
// the actions.
RefundSheetOpener recordingOpener(std::vector<Opened>& opened) {
  return [&opened](QWidget*, std::function<void(bool)> refresh, bool full) -> QCoro::Task<> {
    opened.push_back({full, std::move(refresh)});
    co_return;
  };
}

TEST(PosOrderActionsRefund, ApprovalThenTheStepTheOrderAllows) {
  // This right allows the refund itself; the bypass right only drops the PIN. A user with the
  // bypass alone still needs a manager, as the third case shows.
  const UserPermissionEnum refundRight = UserPermissionEnum::kiosk_refund_order;
  const UserPermissionEnum bypass = UserPermissionEnum::kiosk_by_pass_verify_pin;
  const struct {
    const char* name;
    std::vector<UserPermissionEnum> rights;
    const char* managerAnswer;  // "" dismisses the check
    bool partial;
    int asked;
    // Set only when somebody was asked and answered; a refund without a PIN check records no
    // approver.
    std::optional<QString> approvedById;
    bool opens;
  } cases[] = {
      {"own right without PIN", {refundRight, bypass}, "", true, 0, std::nullopt, true},
      {"own right, PIN required", {refundRight}, "mgr-9", true, 1, qs("mgr-9"), true},
      {"no right: manager", {bypass}, "mgr-7", false, 1, qs("mgr-7"), true},
      {"check dismissed", {}, "", true, 1, std::nullopt, false},
      {"full refund without PIN", {refundRight, bypass}, "", false, 0, std::nullopt, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RefundSheetRig rig;
    rig.signIn(c.rights);
    rig.prompt->answer = qs(c.managerAnswer);
    std::vector<Opened> opened;
    PosOrderActions* actions = rig.actions(recordingOpener(opened));
    rig.runToEnd(actions->handleRefund(c.partial));
    // For a dismissed check the condition holds at once, so only the cases that open a sheet wait
    // here.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !c.opens || !opened.empty(); }, 2000));
    EXPECT_EQ(rig.prompt->asked, c.asked);
    EXPECT_FALSE(rig.host->loaderVisible());
    if (!c.opens) {
      EXPECT_TRUE(opened.empty());
      // Approval comes before set up, so a dismissed check must not even have read the
      // transactions.
      EXPECT_TRUE(rig.refund.interactor->transactions.calls.empty()) << "nothing set up";
      EXPECT_TRUE(rig.toasts().empty());
      continue;
    }
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].isFullRefundOrder, !c.partial) << "step 2 first for a full refund";
    // Only a partial refund needs the order's lines to choose from, so a full refund must not load
    // them.
    EXPECT_EQ(rig.refund.interactor->items.calls.size(), c.partial ? 1u : 0u);
    EXPECT_EQ(rig.refund.state().approvedById, c.approvedById);
    if (!c.partial) {
      EXPECT_EQ(rig.refund.state().refundAmount, 800) << "everything paid";
    }
    // The sheet's refresh reaches the panel's.
    opened[0].refresh(true);
    // The flag has to arrive unchanged and exactly once.
    EXPECT_EQ(rig.refreshes, std::vector<bool>{true});
  }
}

TEST(PosOrderActionsRefund, ASetUpErrorShowsTheGenericToastAndOpensNothing) {
  for (const bool partial : {true, false}) {
    SCOPED_TRACE(partial ? "partial" : "full");
    RefundSheetRig rig;
    // With the bypass no PIN prompt comes between, so the error can only stem from the set up.
    rig.signInWithBypass();
    rig.refund.interactor->payments = {};  // nothing to refund to
    std::vector<Opened> opened;
    PosOrderActions* actions = rig.actions(recordingOpener(opened));
    rig.runToEnd(actions->handleRefund(partial));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !rig.toasts().empty(); }, 2000));
    EXPECT_EQ(rig.toasts(), std::vector<QString>{qs("Something went wrong, please try again!")});
    // The check above found exactly one toast, so the front one is it.
    ToastWidget* toast = ToastHost::of(rig.root)->toasts().front();
    EXPECT_EQ(toast->titleLabel()->fullText(), qs("Notification"));
    EXPECT_TRUE(opened.empty());
    EXPECT_FALSE(rig.host->loaderVisible());
  }
}

TEST(PosOrderActionsRefund, ThePromptsRefundStartsAFullRefundAndBackNothing) {
  for (const bool refund : {false, true}) {
    SCOPED_TRACE(refund ? "Refund" : "Back");
    RefundSheetRig rig;
    rig.signInWithBypass();
    std::vector<Opened> opened;
    PosOrderActions* actions = rig.actions(recordingOpener(opened));
    // Only started, not run to its end: the call stays pending until the prompt is answered, which
    // happens further down.
    auto done = zelmora_test::start(actions->onConfirmRefund());
    ASSERT_EQ(rig.root->depth(), 2) << "the prompt is open";
    auto* popup = dynamic_cast<BasePopup*>(rig.root->top()->widget());
    ASSERT_NE(popup, nullptr);
    auto* button =
        popup->findChild<ButtonContainer*>(refund ? qs("confirmButton") : qs("cancelButton"));
    ASSERT_NE(button, nullptr);
    rig.click(button);
    // Both buttons must let the pending call finish; "Back" ends it without a sheet.
    ASSERT_TRUE(QTest::qWaitFor([&] { return done->done; }, 2000));
    // The sheet is waited for on its own, since the end of the call is not taken as proof that the
    // opener has run.
    if (refund) ASSERT_TRUE(QTest::qWaitFor([&] { return !opened.empty(); }, 2000));
    EXPECT_EQ(rig.root->depth(), 1);
    EXPECT_EQ(opened.size(), refund ? 1u : 0u);
    if (refund) {
      EXPECT_TRUE(opened[0].isFullRefundOrder);
      EXPECT_TRUE(rig.refund.interactor->items.calls.empty()) << "no line list for a full refund";
    }
  }
}

}  // namespace
}  // namespace zelmora
