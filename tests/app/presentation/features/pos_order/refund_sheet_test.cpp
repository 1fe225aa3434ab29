// The refund sheet over the real order-detail holder with a fake interactor: step 1 and its
// Confirm, step 2 with its reason and Refund, the outcomes of a submission, the retry, and how
// the sheet closes; by pointer and by keyboard, with readable texts.

#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QStackedWidget>

#include "app/presentation/features/pos_order/bloc/pos_order_error_type.h"
#include "app/presentation/features/pos_order/sheets/pos_order_modal.h"
#include "app/presentation/features/pos_order/widgets/reason_refund_widget.h"
#include "app/presentation/features/pos_order/widgets/refund_tab_amount_widget.h"
#include "app/presentation/features/pos_order/widgets/refund_tab_item_widget.h"
#include "app/presentation/features/pos_order/widgets/refund_tab_widget.h"
#include "tests/app/presentation/features/pos_order/refund_sheet_rig.h"
#include "tests/app/presentation/kit/window_shots.h"

namespace zelmora {
namespace {

using namespace refund_test;
using payment_test::serverRefusal;

// A null button counts as not enabled, so callers may pass the result of a lookup directly.
bool enabled(ButtonContainer* button) {
  return button && !button->options().disabled;
}

// Picks reason row `index` (one past the presets: "Other").
void pickReason(RefundSheetRig& rig, size_t index) {
  // Step 2 must be on top, since step2() gives null on any other page. With the rig's two presets,
  // 0 is "Returned Goods", 1 is "Accidental Charge" and 2 is "Other".
  rig.click(rig.step2()->reasons()->row(index));
}

// A detail stand-in on the host, for the pictures.
void detailStandIn(RefundSheetRig& rig) {
  // The host owns the label through the parent pointer. The explicit show() is needed because Qt
  // does not show a child by itself when it is added to a parent that is already visible.
  auto* title = new ThemedLabel(qs("Order #1001 - Completed - $8.00"), TextRole::titleLarge,
                                color(AppColors::text), rig.host);
  title->move(24, 24);
  title->show();
}

// Walks step 1 through a chain of choices, then moves to step 2 with Return and back out with
// Escape. Every part starts from the state the previous one left.
TEST(RefundSheet, StepOneConfirmFollowsTheChoice) {
  RefundSheetRig rig;
  rig.signInWithBypass();
  detailStandIn(rig);
  rig.open(true);
  RefundBottomSheet* step = rig.step1();
  ASSERT_NE(step, nullptr);
  EXPECT_EQ(RefundView::shownOver(rig.root)->navigator()->depth(), 2)
      << "the empty page lies beneath";
  EXPECT_EQ(step->closeButton()->icon(), qs("assets/icons/ic_close.svg"));
  ButtonContainer* confirm = step->confirmButton();
  EXPECT_EQ(confirm->label()->text(), qs("Confirm"));

  const struct {
    const char* name;
    std::function<void()> act;
    RefundTypeEnum shown;
    bool enabled;
  } steps[] = {
      {"no line selected", [] {}, RefundTypeEnum::item, false},
      {"a line selected", [&] { rig.refund.select({0}); }, RefundTypeEnum::item, true},
      {"amount tab, nothing typed",
       [&] { rig.click(step->tabs()->button(RefundTypeEnum::amount)); }, RefundTypeEnum::amount,
       false},
      {"amount above what is left", [&] { rig.refund.bloc->add(UpdateRefundAmountEvent{801}); },
       RefundTypeEnum::amount, false},
      {"amount within", [&] { rig.refund.bloc->add(UpdateRefundAmountEvent{800}); },
       RefundTypeEnum::amount, true},
      {"amount of 0", [&] { rig.refund.bloc->add(UpdateRefundAmountEvent{0}); },
       RefundTypeEnum::amount, false},
      {"back on the lines, the choice kept",
       [&] { rig.click(step->tabs()->button(RefundTypeEnum::item)); }, RefundTypeEnum::item, true},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.name);
    s.act();
    // The two editors have different types, so both branches are cast to QWidget* to give the
    // conditional one common type.
    EXPECT_EQ(step->editors()->currentWidget(), s.shown == RefundTypeEnum::item
                                                    ? static_cast<QWidget*>(step->itemEditor())
                                                    : static_cast<QWidget*>(step->amountEditor()));
    EXPECT_EQ(enabled(confirm), s.enabled);
  }
  // A fade still running would lower the contrast of the texts and spoil both the check and the
  // picture.
  rig.waitStill();
  EXPECT_EQ(payment_test::lowContrastTexts(rig.sheet()), QStringList());
  rig.screenshot(qs("refund_step1.png"));

  // Keyboard: the close control is a Tab stop; Return in the page presses Confirm.
  step->closeButton()->tapTarget()->setFocus(Qt::TabFocusReason);
  EXPECT_TRUE(step->closeButton()->tapTarget()->hasFocus());
  QTest::keyClick(step->closeButton()->tapTarget(), Qt::Key_Tab);
  EXPECT_TRUE(step->isAncestorOf(QApplication::focusWidget())) << "the focus stays in the step";
  QTest::keyClick(step, Qt::Key_Return);
  ASSERT_NE(rig.step2(), nullptr);
  // Step 2 was reached from step 1, so it is not the first page and its corner control shows the
  // back icon instead of the close icon.
  EXPECT_FALSE(rig.step2()->isFirstPage());
  EXPECT_EQ(rig.step2()->closeButton()->icon(), RefundTransactionBottomSheet::kBackIcon);
  EXPECT_EQ(rig.step2()->title()->text(), qs("Refund order $5.00"));

  // Escape on step 2 goes back to step 1; Escape on step 1 closes the sheet without a refresh.
  rig.waitStill();
  // The focus is put inside the step first, so that Escape starts from a widget of this page and
  // travels up from there.
  rig.step2()->refundButton()->setFocus();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  // step1() looks only at the top page of the navigator, so it stays null until step 2 has gone.
  ASSERT_TRUE(QTest::qWaitFor([&] { return rig.step1() != nullptr; }, 2000));
  rig.waitStill();
  rig.step1()->confirmButton()->setFocus();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  ASSERT_TRUE(QTest::qWaitFor([&] { return RefundView::shownOver(rig.root) == nullptr; }, 2000));
  EXPECT_EQ(rig.root->depth(), 1);
  // Leaving by Escape refunds nothing, so the order list has no reason to reload.
  EXPECT_TRUE(rig.refreshes.empty());
}

// Both steps built in the smallest and the largest window, at that window's scale: nothing cut.
TEST(RefundSheet, BothStepsAtTheEdgeSizes) {
  for (const QSize size : zelmora_test::kEdgeWindowSizes) {
    SCOPED_TRACE(size.width());
    RefundSheetRig rig;
    // The window gets its size before the sheet opens, so both steps are laid out at that scale
    // from the start.
    zelmora_test::useWindowSize(rig.root, size);
    rig.signInWithBypass();
    detailStandIn(rig);
    rig.open(true);
    RefundBottomSheet* step = rig.step1();
    ASSERT_NE(step, nullptr);
    // Without a selected line Confirm is disabled, and the Return below would not lead to step 2.
    rig.refund.select({0});
    rig.waitStill();
    zelmora_test::edgeShot(rig.root, qs("refund_step1"));
    QTest::keyClick(step, Qt::Key_Return);
    ASSERT_NE(rig.step2(), nullptr);
    rig.waitStill();
    zelmora_test::edgeShot(rig.root, qs("refund_step2"));
  }
}

// On a phone the sheet is as tall as the step it shows: each step's button lies where a tap
// finds it (before, the steps' navigator took no room and the sheet showed blank).
TEST(RefundSheet, OnAPhoneEachStepHasItsRoomAndItsButtonTakesTheTap) {
  for (const QSize size : zelmora_test::kPhoneWindowSizes) {
    SCOPED_TRACE(size.width());
    // Declared before the rig, so the compact layout is in force while the widgets are built and
    // ends only after the rig is destroyed.
    zelmora_test::ScopedCompactLayout compact;
    RefundSheetRig rig;
    zelmora_test::useWindowSize(rig.root, size);
    rig.signInWithBypass();
    rig.open(true);
    // Finds the widget that really lies at the button's centre in window coordinates. A hit on a
    // child of the button, such as its label, counts too. A button that is covered by another
    // widget or lies outside the window fails.
    const auto tappable = [&](QWidget* button) {
      const QPoint centre = button->mapTo(rig.root, button->rect().center());
      QWidget* hit = rig.root->childAt(centre);
      return hit && (hit == button || button->isAncestorOf(hit));
    };
    RefundBottomSheet* step = rig.step1();
    ASSERT_NE(step, nullptr);
    // A height below the size hint would mean the sheet squeezes the step.
    EXPECT_GE(step->height(), step->sizeHint().height()) << "the step's own room";
    rig.refund.select({0});
    rig.waitStill();
    EXPECT_TRUE(tappable(step->confirmButton()));
    zelmora_test::edgeShot(rig.root, qs("refund_step1_phone"));
    rig.click(step->confirmButton());
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.step2() != nullptr; }, 2000)) << "step 2";
    rig.waitStill();
    EXPECT_GT(rig.step2()->height(), 0);
    EXPECT_TRUE(tappable(rig.step2()->refundButton()));
    zelmora_test::edgeShot(rig.root, qs("refund_step2_phone"));
  }
}

// A full refund skips step 1, so step 2 is the first page: it has the close icon, and its title
// shows the whole 500 + 300 = 800 as "$8.00".
TEST(RefundSheet, StepTwoFirstForAFullRefundWantsAReason) {
  RefundSheetRig rig;
  rig.signInWithBypass();
  detailStandIn(rig);
  rig.open(false);
  RefundTransactionBottomSheet* step = rig.step2();
  ASSERT_NE(step, nullptr);
  EXPECT_TRUE(step->isFirstPage());
  EXPECT_EQ(step->closeButton()->icon(), qs("assets/icons/ic_close.svg"));
  EXPECT_EQ(step->title()->text(), qs("Refund order $8.00"));
  ButtonContainer* refund = step->refundButton();
  EXPECT_EQ(refund->label()->text(), qs("Refund"));
  // A full refund goes back to each payment whole: nothing to spread.
  ASSERT_TRUE(PosOrderDetailStateExt::validateTransactions(rig.refund.state()));
  // The payments already validate without any spreading, so the missing reason is what keeps the
  // button disabled here.
  EXPECT_FALSE(enabled(refund)) << "no reason yet";

  // The row after the last preset is "Other". With two presets its index is 2.
  const size_t other = step->reasons()->reasons().size();
  pickReason(rig, other);
  EXPECT_FALSE(enabled(refund)) << "\"Other\" with nothing typed";
  step->reasons()->otherField()->setFocus();
  // For "Other" the reason is the typed text, so the button becomes enabled only once something
  // has been typed.
  QTest::keyClicks(step->reasons()->otherField(), qs("Wrong table"));
  EXPECT_EQ(step->reason(), qs("Wrong table"));
  EXPECT_TRUE(enabled(refund));
  // Picking a preset takes precedence over the text typed before: reason() now gives the preset's
  // words.
  pickReason(rig, 0);
  EXPECT_EQ(step->reason(), qs("Returned Goods"));
  EXPECT_TRUE(enabled(refund));

  rig.waitStill();
  EXPECT_EQ(payment_test::lowContrastTexts(rig.sheet()), QStringList());
  rig.screenshot(qs("refund_step2.png"));

  // The close icon closes the whole sheet, without a value.
  rig.click(step->closeButton()->tapTarget());
  ASSERT_TRUE(QTest::qWaitFor([&] { return RefundView::shownOver(rig.root) == nullptr; }, 2000));
  EXPECT_EQ(rig.root->depth(), 1);
  EXPECT_TRUE(rig.refreshes.empty());
  EXPECT_EQ(rig.refund.interactor->refunds(), 0u);
}

// The second request asks for a full refund on purpose. Had it opened or replaced anything, step 2
// would be on top, so finding step 1 shows that the first sheet was left alone.
TEST(RefundSheet, NoSecondSheetOpensWhileOneIsShown) {
  RefundSheetRig rig;
  rig.signInWithBypass();
  rig.open(true);
  RefundView* first = RefundView::shownOver(rig.root);
  ASSERT_NE(first, nullptr);
  bool refreshed = false;
  // The call has to finish by itself within the time limit of runToEnd, even though the first
  // sheet stays open.
  rig.runToEnd(PosOrderModal::showRefundViewModal(
      rig.host, RefundViewDeps{.bloc = rig.refund.bloc, .setting = rig.setting},
      [&](bool) { refreshed = true; }, /*isFullRefundOrder=*/true));
  EXPECT_EQ(rig.root->findChildren<RefundView*>().size(), 1);
  EXPECT_EQ(RefundView::shownOver(rig.root), first);
  EXPECT_NE(rig.step1(), nullptr) << "still on the first sheet's step 1, not a full refund's";
  EXPECT_FALSE(refreshed);
}

// The observer of the scope asked for hears the steps that come to the top.
class StepAnalytics final : public AnalyticsService {
 public:
  // Keeps the page names in the order in which they were shown.
  struct Heard final : AnalyticsRouteObserver {
    QStringList names;
    void didShow(const QString& name) override { names << name; }
  };
  QStringList scopes;
  std::shared_ptr<Heard> heard = std::make_shared<Heard>();
  void logEvent(const AnalyticsEvent&) override {}
  // Every scope gets the same observer, and each request is noted in scopes. The test can
  // therefore check both how often an observer was asked for and what it heard.
  std::shared_ptr<AnalyticsRouteObserver> observer(const QString& scope) override {
    scopes << scope;
    return heard;
  }
};

TEST(RefundSheet, TheStepsAreSeenUnderTheRefundScopeAndATapOutsideRefreshesNothing) {
  RefundSheetRig rig;
  auto analytics = std::make_shared<StepAnalytics>();
  // Must be set before open(), because the panel takes its analytics service from the rig when it
  // is created there.
  rig.analytics = analytics;
  rig.signInWithBypass();
  rig.open(true);
  // Selecting the second line enables Confirm, which is the way to step 2.
  rig.refund.select({1});
  rig.click(rig.step1()->confirmButton());
  ASSERT_NE(rig.step2(), nullptr);
  EXPECT_EQ(analytics->scopes, QStringList{qs("refund")});
  ASSERT_GE(analytics->heard->names.size(), 2);
  // Only the last two names are compared, so whatever the navigator reported before step 1, such
  // as its empty first page, does not matter.
  EXPECT_EQ(analytics->heard->names.mid(analytics->heard->names.size() - 2),
            (QStringList{qs("/refundItem"), qs("/refundTransaction")}));
  ASSERT_NE(rig.sheet(), nullptr);
  // The click goes to the sheet widget itself, near its top left corner, which lies outside the
  // panel holding the steps.
  QTest::mouseClick(rig.sheet(), Qt::LeftButton, {}, QPoint(5, 5));
  ASSERT_TRUE(QTest::qWaitFor([&] { return RefundView::shownOver(rig.root) == nullptr; }, 2000));
  EXPECT_TRUE(rig.refreshes.empty());
}

using FullAnswer = std::function<BaseResponse<RefundRes>(const RefundOrderRequest&)>;

// Submits a full refund and checks where the outcome is shown. An answer from the server, even an
// empty one, leads to the result dialog. A refusal or a changed amount leads to a toast and leaves
// step 2 open.
TEST(RefundSheet, SubmissionOutcomes) {
  const RefundPaymentRes cashPaid{.amount = 500,
                                  .paymentMethod = PaymentMethodTypeEnum::cash,
                                  .orderTransactionId = qs("t-cash")};
  const RefundPaymentRes cardPaid{.amount = 300,
                                  .paymentMethod = PaymentMethodTypeEnum::credit,
                                  .orderTransactionId = qs("t-card")};
  // Makes an answer that throws a server error with the key as both error and message, for example
  // {"error":"till_on_fire","message":"till_on_fire"}. The body is captured by value because the
  // lambda runs long after this call has returned.
  const auto refusal = [](const char* key) -> FullAnswer {
    const std::string body =
        std::string(R"({"error":")") + key + R"(","message":")" + key + R"("})";
    return [body](const RefundOrderRequest&) -> BaseResponse<RefundRes> {
      throw serverRefusal(body.c_str());
    };
  };
  // A null title selects the toast branch below. A known key is shown as the app's own message,
  // while an unknown one appears just as the server sent it.
  const struct {
    const char* name;
    FullAnswer answer;
    bool stale;         // another station refunds the card part meanwhile
    const char* title;  // the result dialog's; none: a toast
    QString toast;
  } cases[] = {
      {"success",
       [&](const RefundOrderRequest&) {
         return answeredWith(RefundRes{.result = true, .paid = {cashPaid, cardPaid}});
       },
       false,
       "Successful refunded",
       {}},
      {"empty answer",
       [](const RefundOrderRequest&) { return answeredWith(RefundRes{}); },
       false,
       "Refund failed!",
       {}},
      {"a known key", refusal("refund_amount_invalid"), false, nullptr,
       msg(PosOrderErrorType::refund_amount_invalid)},
      {"an unknown key", refusal("till_on_fire"), false, nullptr, qs("till_on_fire")},
      {"what is left changed", {}, true, nullptr, msg(PosOrderErrorType::amount_has_changed)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RefundSheetRig rig;
    rig.signInWithBypass();
    // Rows without an answer keep the fake's default. In the stale row it is never used, since
    // nothing is sent.
    if (c.answer) rig.refund.interactor->full.answer = c.answer;
    rig.open(false);
    RefundTransactionBottomSheet* step = rig.step2();
    ASSERT_NE(step, nullptr);
    pickReason(rig, 1);
    // Changed only after the sheet has loaded its payments. The card part drops from 300 to 100,
    // so 500 + 100 = 600 is left while the sheet still works with 800. The submission has to
    // notice the difference before it sends anything.
    if (c.stale) {
      rig.refund.interactor->payments.data[1].amount = 100;
      rig.refund.interactor->payments.remainAmount = 600;
    }
    rig.click(step->refundButton());
    EXPECT_FALSE(rig.host->loaderVisible());
    if (c.title) {
      ASSERT_TRUE(QTest::qWaitFor([&] { return rig.dialog() != nullptr; }, 2000));
      EXPECT_EQ(rig.dialogTitle(), qs(c.title));
      // Confirm closes the result dialog and the refund sheet together, which brings the depth
      // back to 1.
      rig.tapInDialog("confirmButton");
      ASSERT_TRUE(
          QTest::qWaitFor([&] { return RefundView::shownOver(rig.root) == nullptr; }, 2000));
      EXPECT_EQ(rig.root->depth(), 1);
      // Comparing the whole vector checks two things at once: a single refresh was requested, and
      // its value was true.
      EXPECT_EQ(rig.refreshes, std::vector<bool>{true}) << "the history refreshes once";
      continue;
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return !rig.toasts().empty(); }, 2000));
    EXPECT_EQ(rig.toasts().front(), c.toast);
    EXPECT_EQ(ToastHost::of(rig.root)->toasts().front()->titleLabel()->fullText(),
              qs("Notification"));
    // The pointer is compared, so the page must be the same object and not a rebuilt one. That is
    // why the reason picked earlier is still there.
    EXPECT_EQ(rig.step2(), step) << "the page stays";
    EXPECT_EQ(step->reason(), qs("Accidental Charge"));
    EXPECT_EQ(step->reasons()->selectedReason()->id, qs("r2"));
    EXPECT_TRUE(rig.refreshes.empty());
    if (c.stale) {
      EXPECT_EQ(rig.refund.interactor->refunds(), 0u) << "nothing sent";
      // The sheet takes over the fresh amount as its limit, and the title follows from "$8.00" to
      // "$6.00", so the user can submit again with correct figures.
      EXPECT_EQ(rig.refund.state().maxRefundAmount, 600) << "the new limit";
      EXPECT_EQ(step->title()->text(), qs("Refund order $6.00"));
    }
  }
}

// Each row gets a partly refunded answer, 500 paid and 300 left, and taps Retry. The retry needs a
// new manager approval first. If it is given, the payments are loaded again and the sheet goes on;
// if it is dismissed, the result dialog stays.
TEST(RefundSheet, RetryAsksAgainAndStaysWhereItShould) {
  const RefundPaymentRes cashPaid{.amount = 500,
                                  .paymentMethod = PaymentMethodTypeEnum::cash,
                                  .orderTransactionId = qs("t-cash")};
  const RefundPaymentRes cardLeft{.amount = 300,
                                  .paymentMethod = PaymentMethodTypeEnum::credit,
                                  .orderTransactionId = qs("t-card")};
  const RefundRes partly{.result = true, .paid = {cashPaid}, .remain = {cardLeft}};
  // Where the retry lands depends on how the sheet was opened and on the order's status. Opened on
  // step 1 it returns there, unless the order is waiting, in which case step 2 stays. A full
  // refund has no step 1 to return to.
  const struct {
    const char* name;
    bool partial;       // opened on step 1
    bool waiting;       // the order waits for confirmation
    bool dismissRetry;  // the manager check of the retry is dismissed
    const char* after;  // the step shown after the retry
  } cases[] = {
      {"step 2 first", false, false, false, "step2"},
      {"from step 1", true, false, false, "step1"},
      {"a waiting order", true, true, false, "step2"},
      {"retry dismissed", false, false, true, "dialog"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RefundSheetRig rig;
    // The bypass right is left out, so the scripted PIN prompt is really asked and its count can
    // be checked.
    rig.signIn({UserPermissionEnum::kiosk_refund_order});  // PIN required
    if (c.waiting) {
      // Replaces the order the rig's constructor put in place. This has to happen before open(),
      // so the sheet works with the waiting order from the start.
      PosOrder order = refundableOrder("o-1");
      order.status = OrderStatusEnum::waiting;
      rig.refund.hold(order);
    }
    rig.refund.interactor->result = partly;
    rig.prompt->answer = qs("mgr-1");
    rig.open(c.partial);
    if (c.partial) {
      // Both lines together make 500 + 300 = 800, the same amount a full refund has.
      rig.refund.select({0, 1});
      rig.click(rig.step1()->confirmButton());
      rig.waitStill();
    }
    RefundTransactionBottomSheet* step = rig.step2();
    ASSERT_NE(step, nullptr);
    // The whole 800 is spread, 500 to cash and 300 to the card, so the parts add up to the refund
    // in every row.
    rig.refund.spread("t-cash", 500);
    rig.refund.spread("t-card", 300);
    pickReason(rig, 0);
    rig.click(step->refundButton());
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.dialog() != nullptr; }, 2000));
    ASSERT_EQ(rig.refund.interactor->refunds(), 1u);
    // Taken after the first submission and before the retry, so any further load can only come
    // from the retry.
    const size_t loads = rig.refund.interactor->transactions.calls.size();

    // An empty answer stands for a dismissed prompt. Otherwise a different manager answers, so the
    // state can show which of the two approvals is in use.
    rig.prompt->answer = c.dismissRetry ? QString() : qs("mgr-2");
    rig.tapInDialog("retryButton");
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.prompt->asked == 2; }, 2000))
        << "the approval is asked again";
    if (c.dismissRetry) {
      EXPECT_NE(rig.dialog(), nullptr) << "the result dialog stays";
      // A dismissed check stops the retry before anything is loaded.
      EXPECT_EQ(rig.refund.interactor->transactions.calls.size(), loads);
      continue;
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.dialog() == nullptr; }, 2000));
    rig.waitStill();
    EXPECT_EQ(rig.refund.state().approvedById, qs("mgr-2"));
    EXPECT_EQ(rig.refund.interactor->transactions.calls.size(), loads + 1) << "loaded again";
    // The retry works by amount, even in the rows where the first attempt was made by selecting
    // lines.
    EXPECT_EQ(rig.refund.state().refundTypes, std::vector{RefundTypeEnum::amount});
    EXPECT_FALSE(rig.host->loaderVisible());
    if (c.after == std::string("step1")) {
      ASSERT_NE(rig.step1(), nullptr);
      // Back on step 1 the amount editor is in front, matching the switch to a refund by amount.
      EXPECT_EQ(rig.step1()->editors()->currentWidget(),
                static_cast<QWidget*>(rig.step1()->amountEditor()));
    } else {
      EXPECT_EQ(rig.step2(), step) << "the same step 2 stays";
    }
    // The order list reloads when the result is confirmed. A retry keeps the sheet in use, so no
    // refresh is due yet.
    EXPECT_TRUE(rig.refreshes.empty());
  }
}

}  // namespace
}  // namespace zelmora
