// The confirm and reject flows of the order actions over the real order-detail holder and a
// fake server: what is sent, what prints, what the user is told, what opens instead.

#include <gtest/gtest.h>

#include "app/presentation/features/pos_order/detail/pos_order_error_type.h"
#include "app/presentation/kit/confirm_dialogs.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/widgets/sheets/reason_cancel_widget.h"
#include "tests/app/presentation/features/pos_order/pos_order_print_fakes.h"
#include "tests/app/presentation/features/pos_order/refund_sheet_rig.h"
#include "tests/support/coro_gate.h"

namespace zelmora {
namespace {

using namespace refund_test;
using namespace Qt::Literals::StringLiterals;

PosOrder waitingOrder(bool paid) {
  PosOrder o = refundableOrder("o-7");
  o.incrementId = 42;
  o.status = OrderStatusEnum::waiting;
  if (paid) {
    OrderTransaction tx;
    tx.id = qs("tx-1");
    tx.status = OrderTransactionStatus::succeeded;
    tx.amount = 800;
    tx.paymentMethod = PaymentMethodTypeEnum::cash;
    o.orderTransactions = {tx};
  }
  return o;
}

struct FlowRig : RefundSheetRig {
  std::shared_ptr<print_test::RecordingPrinter> printer =
      std::make_shared<print_test::RecordingPrinter>();

  PosOrderActions* panel(const PosOrder& order) {
    refund.hold(order);
    PosOrderActionsDeps deps;
    deps.detail = refund.bloc;
    deps.user = user;
    deps.pinPrompt = prompt;
    deps.setting = setting;
    deps.printer = printer;
    deps.isDetail = true;
    if (!reasonSheet)
      deps.askCancelReason = [this](QWidget*) -> QCoro::Task<std::optional<QString>> {
        ++reasonsAsked;
        co_return reasonAnswer;
      };
    deps.refreshOrders = [this](bool refresh) { refreshes.push_back(refresh); };
    return new PosOrderActions(host, std::move(deps));
  }
  std::optional<QString> reasonAnswer = qs("Guest left");
  int reasonsAsked = 0;
  bool reasonSheet = false;  // the real "Reason" sheet instead of reasonAnswer
  bool promptOpen() const { return root->depth() == 2 && dialog() != nullptr; }
  // The toasts shown now as "title: message", newest first.
  std::vector<QString> titledToasts() const {
    std::vector<QString> shown;
    for (ToastWidget* t : ToastHost::of(root)->toasts())
      shown.push_back((t->titleLabel() ? t->titleLabel()->fullText() : QString()) + u": "_s +
                      t->messageLabel()->fullText());
    return shown;
  }
  ReasonCancelWidget* reasonBody() const {
    BaseBottomSheet* shown = sheet();
    return shown ? shown->findChild<ReasonCancelWidget*>() : nullptr;
  }
};

PosOrder openOrder() {
  PosOrder open = waitingOrder(false);
  open.status = OrderStatusEnum::confirm;
  return open;
}

TEST(PosOrderActionsFlows, ConfirmSendsNoApprovalPrintsTheConfirmationAndRefreshes) {
  FlowRig rig;
  rig.signInWithBypass();
  rig.refund.interactor->confirm.answer = [](const auto&) {
    return answeredWith(ConfirmOrderRes{.orderStatus = OrderStatusEnum::confirm});
  };
  zelmora_test::CoroGate gate;
  rig.refund.interactor->confirm.gates = {&gate};
  PosOrderActions* actions = rig.panel(waitingOrder(false));
  actions->onConfirm();
  ASSERT_TRUE(QTest::qWaitFor([&] { return gate.hasWaiters(); }, 3000));
  EXPECT_TRUE(rig.host->loaderVisible()) << "while the server answers";
  gate.open();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !rig.refreshes.empty(); }, 3000));
  EXPECT_FALSE(rig.host->loaderVisible());
  ASSERT_EQ(rig.refund.interactor->confirm.calls.size(), 1u);
  EXPECT_EQ(rig.refund.interactor->confirm.calls[0].first, std::nullopt);
  EXPECT_EQ(rig.refund.interactor->confirm.calls[0].second, qs("o-7"));
  ASSERT_EQ(rig.printer->receipts.size(), 1u);
  const StartPrintCustomerReceiptEvent& receipt = rig.printer->receipts[0];
  EXPECT_EQ(receipt.orderId, qs("o-7"));
  EXPECT_FALSE(receipt.reprint) << "the kitchen gets its tickets too";
  EXPECT_EQ(receipt.actionType, PrintActionTypeEnum::confirm);
  EXPECT_FALSE(receipt.autoPrint);
  EXPECT_EQ(receipt.orderStatus, OrderStatusEnum::confirm) << "the status the server gave";
  EXPECT_EQ(receipt.orderTag, qs("#42"));
  EXPECT_FALSE(receipt.callback);
  EXPECT_EQ(rig.refreshes, std::vector<bool>{true});
  EXPECT_EQ(rig.toasts(), std::vector<QString>{qs("Order confirmation successfully")});
}

TEST(PosOrderActionsFlows, ConfirmRefusedShowsTheErrorAndPrintsNothing) {
  FlowRig rig;
  rig.signInWithBypass();
  rig.refund.interactor->confirm.answer = [](const auto&) -> BaseResponse<ConfirmOrderRes> {
    throw payment_test::serverRefusal(R"({"error":"order_not_found","message":"Order gone"})");
  };
  PosOrderActions* actions = rig.panel(waitingOrder(false));
  actions->onConfirm();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !rig.toasts().empty(); }, 3000));
  EXPECT_FALSE(rig.host->loaderVisible());
  EXPECT_TRUE(rig.printer->receipts.empty());
  EXPECT_TRUE(rig.refreshes.empty());
}

TEST(PosOrderActionsFlows, RejectRejectsOrOpensTheRefundPrompt) {
  const struct {
    const char* name;
    bool paid;
    const char* refusal;  // nullptr: the server rejects
    bool sent;
    bool prompt;
    bool refreshed;
    std::vector<QString> toasts;
  } cases[] = {
      {"unpaid", false, nullptr, true, false, true, {qs("Order reject successfully")}},
      {"paid: prompt, nothing sent", true, nullptr, false, true, false, {}},
      {"server asks for a refund first",
       false,
       R"({"error":"you_need_refund_before_reject","message":"you_need_refund_before_reject"})",
       true,
       true,
       false,
       {}},
      {"other refusal",
       false,
       R"({"error":"order_not_found","message":"Order gone"})",
       true,
       false,
       false,
       {qs("Something went wrong, please try again!")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FlowRig rig;
    rig.signInWithBypass();
    const char* refusal = c.refusal;
    rig.refund.interactor->reject.answer = [refusal](const auto&) -> BaseResponse<bool> {
      if (refusal) throw payment_test::serverRefusal(refusal);
      return answeredWith(true);
    };
    PosOrderActions* actions = rig.panel(waitingOrder(c.paid));
    actions->onReject();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return rig.promptOpen() || !rig.toasts().empty() || !rig.refreshes.empty(); }, 3000));
    EXPECT_FALSE(rig.host->loaderVisible());
    EXPECT_EQ(rig.refund.interactor->reject.calls.size(), c.sent ? 1u : 0u);
    if (c.sent) EXPECT_EQ(rig.refund.interactor->reject.calls[0].first, std::nullopt);
    EXPECT_EQ(rig.promptOpen(), c.prompt);
    EXPECT_EQ(rig.toasts(), c.toasts);
    EXPECT_EQ(rig.refreshes, c.refreshed ? std::vector<bool>{true} : std::vector<bool>{});
    if (c.prompt) rig.tapInDialog("cancelButton");
  }
}

TEST(PosOrderActionsFlows, QuickPayPaysInCashPrintsAndReloadsOrMovesToThePaymentScreen) {
  for (const bool timed : {false, true}) {
    SCOPED_TRACE(timed ? "a time-billed line" : "plain lines");
    FlowRig rig;
    rig.signInWithBypass();
    PosOrder open = waitingOrder(false);
    open.status = OrderStatusEnum::confirm;
    Order full;
    full.id = qs("o-7");
    full.grandTotal = 800;
    OrderItem line;
    line.qty = 1;
    if (timed) line.productType = ProductType::billable;
    full.orderItems = {line};
    rig.refund.payment->orders[qs("o-7")] = full;
    rig.refund.payment->paid.answer = [](const PaymentRequest&) {
      return BaseResponse<PlaceOrderRes>{.data = PlaceOrderRes{.result = true}, .isSuccess = true};
    };
    PosOrderActions* actions = rig.panel(open);
    actions->onQuickPay(qs("o-7"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !rig.refreshes.empty(); }, 3000));
    EXPECT_FALSE(rig.host->loaderVisible()) << "no overlay while paying";
    EXPECT_EQ(rig.refreshes, std::vector<bool>{true});
    if (timed) {
      EXPECT_TRUE(rig.refund.payment->paid.calls.empty()) << "the payment screen takes it";
      EXPECT_TRUE(rig.printer->receipts.empty());
      EXPECT_TRUE(rig.toasts().empty());
      continue;
    }
    ASSERT_EQ(rig.refund.payment->paid.calls.size(), 1u);
    EXPECT_EQ(rig.refund.payment->paid.calls[0].paymentMethod, qs("cash"));
    EXPECT_EQ(rig.refund.payment->paid.calls[0].proceeds, 800);
    ASSERT_EQ(rig.printer->receipts.size(), 1u);
    const StartPrintCustomerReceiptEvent& receipt = rig.printer->receipts[0];
    EXPECT_EQ(receipt.orderId, qs("o-7"));
    EXPECT_EQ(receipt.actionType, PrintActionTypeEnum::pay);
    EXPECT_TRUE(receipt.autoPrint);
    EXPECT_FALSE(receipt.reprint);
    EXPECT_EQ(receipt.orderStatus, OrderStatusEnum::draft);
    EXPECT_EQ(receipt.orderTag, qs("#42"));
    EXPECT_EQ(rig.toasts(), std::vector<QString>{qs("Payment successful")});
  }
}

TEST(PosOrderActionsFlows, CancelAsksTheManagerUnlessThePinMayBeSkippedAndSendsOnlyItsOwnApproval) {
  const UserPermissionEnum bypass = UserPermissionEnum::kiosk_by_pass_verify_pin;
  const struct {
    const char* name;
    std::vector<UserPermissionEnum> rights;
    const char* manager;  // "" dismisses the check
    bool paid;
    bool reasonGiven;
    int asked;
    bool sent;
    std::optional<QString> approvedById;
  } cases[] = {
      {"manager approves", {}, "mgr-3", false, true, 1, true, qs("mgr-3")},
      {"bypass: no check, no approver", {bypass}, "mgr-3", false, true, 0, true, std::nullopt},
      {"check dismissed", {}, "", false, true, 1, false, std::nullopt},
      {"reason dismissed", {bypass}, "", false, false, 0, false, std::nullopt},
      {"paid order: nothing", {bypass}, "", true, true, 0, false, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FlowRig rig;
    rig.signIn(c.rights);
    rig.prompt->answer = qs(c.manager);
    if (!c.reasonGiven) rig.reasonAnswer.reset();
    rig.refund.interactor->cancel.answer = [](const CancelOrderRequest&) {
      return answeredWith(true);
    };
    PosOrder open = waitingOrder(c.paid);
    open.status = OrderStatusEnum::confirm;
    rig.runToEnd(rig.panel(open)->handlePermissionCancel());
    if (c.sent) ASSERT_TRUE(QTest::qWaitFor([&] { return !rig.refreshes.empty(); }, 3000));
    EXPECT_EQ(rig.prompt->asked, c.asked);
    EXPECT_FALSE(rig.host->loaderVisible());
    ASSERT_EQ(rig.refund.interactor->cancel.calls.size(), c.sent ? 1u : 0u);
    if (!c.sent) {
      EXPECT_TRUE(rig.toasts().empty());
      continue;
    }
    EXPECT_EQ(rig.refund.interactor->cancel.calls[0].reason, qs("Guest left"));
    EXPECT_EQ(rig.refund.interactor->cancel.calls[0].approvedById, c.approvedById);
    EXPECT_EQ(rig.toasts(), std::vector<QString>{qs("Cancel order successful!")});
  }
}

TEST(PosOrderActionsFlows, ABypassCancelAfterAnApprovedOneSendsNoApprover) {
  FlowRig rig;
  rig.signIn({});
  rig.prompt->answer = qs("mgr-3");
  rig.refund.interactor->cancel.answer = [](const CancelOrderRequest& request) {
    if (request.approvedById) throw payment_test::serverRefusal(R"({"error":"order_is_serving"})");
    return answeredWith(true);
  };
  PosOrder open = waitingOrder(false);
  open.status = OrderStatusEnum::confirm;
  PosOrderActions* actions = rig.panel(open);
  rig.runToEnd(actions->handlePermissionCancel());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !rig.toasts().empty(); }, 3000));
  EXPECT_EQ(rig.toasts(), std::vector<QString>{msg(PosOrderErrorType::order_is_serving)});
  EXPECT_TRUE(rig.refreshes.empty());
  rig.signIn({UserPermissionEnum::kiosk_by_pass_verify_pin});
  rig.runToEnd(actions->handlePermissionCancel());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !rig.refreshes.empty(); }, 3000));
  ASSERT_EQ(rig.refund.interactor->cancel.calls.size(), 2u);
  EXPECT_EQ(rig.refund.interactor->cancel.calls[0].approvedById, qs("mgr-3"));
  EXPECT_EQ(rig.refund.interactor->cancel.calls[1].approvedById, std::nullopt);
}

TEST(PosOrderActionsFlows, CancelAsksTheReasonInItsSheetAndSendsItWithTheManagersApproval) {
  FlowRig rig;
  rig.reasonSheet = true;
  rig.signIn({});
  rig.prompt->answer = qs("mgr-3");
  rig.refund.interactor->cancel.answer = [](const CancelOrderRequest&) {
    return answeredWith(true);
  };
  auto done = zelmora_test::start(rig.panel(openOrder())->handlePermissionCancel());
  ASSERT_TRUE(QTest::qWaitFor([&] { return rig.reasonBody() != nullptr; }, 3000));
  EXPECT_EQ(rig.prompt->asked, 1) << "the manager first";
  ReasonCancelWidget* body = rig.reasonBody();
  body->field()->setFocus();
  QTest::keyClicks(body->field(), qs("Guest changed their mind"));
  QTest::keyClick(body->field(), Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitFor([&] { return done->done && !rig.refreshes.empty(); }, 3000));
  EXPECT_TRUE(QTest::qWaitFor([&] { return rig.sheet() == nullptr; }, 3000)) << "it closed";
  EXPECT_FALSE(rig.host->loaderVisible());
  ASSERT_EQ(rig.refund.interactor->cancel.calls.size(), 1u);
  EXPECT_EQ(rig.refund.interactor->cancel.calls[0].reason, qs("Guest changed their mind"));
  EXPECT_EQ(rig.refund.interactor->cancel.calls[0].approvedById, qs("mgr-3"));
  EXPECT_EQ(rig.titledToasts(), std::vector<QString>{qs(": Cancel order successful!")})
      << "without a title";

  // Closing the sheet sends nothing.
  auto closed = zelmora_test::start(rig.panel(openOrder())->handlePermissionCancel());
  ASSERT_TRUE(QTest::qWaitFor([&] { return rig.reasonBody() != nullptr; }, 3000));
  rig.throttle.clock->advance(std::chrono::milliseconds(300));  // Return pressed the last tap
  rig.click(rig.reasonBody()->buttons()->cancelButton());
  ASSERT_TRUE(QTest::qWaitFor([&] { return closed->done; }, 3000));
  EXPECT_EQ(rig.refund.interactor->cancel.calls.size(), 1u);
}

// The order changed on the server since the panel showed it: the action is not sent, the user
// reads why under "Notification", and the holder shows the fresh order.
TEST(PosOrderActionsFlows, AStaleOrderIsNotActedOnAndSaysSoUnderNotification) {
  const QString changed = msg(PosOrderErrorType::order_changed);
  for (const char* flow : {"confirm", "reject", "cancel", "quick pay"}) {
    SCOPED_TRACE(flow);
    FlowRig rig;
    rig.signInWithBypass();
    const std::string name = flow;
    PosOrder shown = name == "confirm" || name == "reject" ? waitingOrder(false) : openOrder();
    PosOrderActions* actions = rig.panel(shown);
    PosOrder fresh = shown;
    fresh.grandTotal = 1200;  // a line was added elsewhere
    rig.refund.interactor->orders[qs("o-7")] = fresh;
    if (name == "confirm") actions->onConfirm();
    if (name == "reject") actions->onReject();
    if (name == "cancel") actions->onCancel(qs("Guest left"), std::nullopt);
    if (name == "quick pay") actions->onQuickPay(qs("o-7"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !rig.toasts().empty(); }, 3000));
    EXPECT_EQ(rig.titledToasts(), std::vector<QString>{u"Notification: "_s + changed});
    EXPECT_FALSE(rig.host->loaderVisible());
    EXPECT_TRUE(rig.refund.interactor->confirm.calls.empty());
    EXPECT_TRUE(rig.refund.interactor->reject.calls.empty());
    EXPECT_TRUE(rig.refund.interactor->cancel.calls.empty());
    EXPECT_TRUE(rig.refund.payment->paid.calls.empty());
    EXPECT_EQ(rig.refund.state().order->grandTotal, 1200) << "the panel redraws from it";
    EXPECT_TRUE(rig.printer->receipts.empty());
  }
}

}  // namespace
}  // namespace zelmora
