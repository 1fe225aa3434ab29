// The confirm and reject flows of the order actions over the real order-detail holder and a
// fake server: what is sent, what prints, what the user is told, what opens instead.

#include <gtest/gtest.h>

#include "app/presentation/common/order/order_edit_type_error.h"
#include "app/presentation/common/payment/payment_error_type.h"
#include "app/presentation/features/pos_order/bloc/pos_order_error_type.h"
#include "app/presentation/kit/confirm_dialogs.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/loading_overlay.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/routes/app_navigate.h"
#include "app/presentation/routes/routes.h"
#include "app/presentation/widgets/sheets/reason_cancel_widget.h"
#include "tests/app/presentation/common/order/order_fakes.h"
#include "tests/app/presentation/features/pos_order/pos_order_print_fakes.h"
#include "tests/app/presentation/features/pos_order/refund_sheet_rig.h"
#include "tests/app/presentation/kit/window_shots.h"
#include "tests/support/coro_gate.h"

namespace zelmora {
namespace {

using namespace refund_test;
using namespace Qt::Literals::StringLiterals;

// Drives the order action panel through whole user flows and checks what reaches the fake server,
// the printer, the toasts and the navigator. A test sets the user's rights and the fakes' answers,
// builds the panel with panel(), starts one flow and waits on the event loop for an effect it can
// see, because the flows are coroutines that finish later. FlowRig carries the shared state: the
// held order, the recorded refreshes, payments and splits, and the edit holder. Tests that follow
// a named route call routeNamed() before they start the flow. Table tests build a new rig for each
// row, so the call counts start afresh.
PosOrder waitingOrder(bool paid) {
  PosOrder o = refundableOrder("o-7");
  // Shows up again as the order tag "#42" on the printed receipts.
  o.incrementId = 42;
  o.status = OrderStatusEnum::waiting;
  // One succeeded transaction is what makes the order count as paid here: reject then opens the
  // refund prompt instead of calling the server, and cancel sends nothing.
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

// Extends the refund rig with what the other flows touch. panel() copies printer, orderEdit,
// isDetail and reasonSheet's choice into the panel's deps, so a change to those afterwards does
// not reach a panel already built. reasonAnswer is different: it is read through the rig each time
// the reason is asked.
struct FlowRig : RefundSheetRig {
  std::shared_ptr<print_test::RecordingPrinter> printer =
      std::make_shared<print_test::RecordingPrinter>();

  // Puts the order in the detail holder first, so the panel starts from it, then builds the panel
  // on the rig's host. It may be called again on the same rig, which holds the new order and adds
  // another panel.
  PosOrderActions* panel(const PosOrder& order) {
    refund.hold(order);
    PosOrderActionsDeps deps = actionsDeps();
    deps.printer = printer;
    // With reasonSheet set, the deps keep the asker that actionsDeps() gave them. Otherwise the
    // canned reason is returned at once and no sheet opens. The lambda captures the rig, so the
    // rig must outlive a flow that may still ask.
    if (!reasonSheet)
      deps.askCancelReason = [this](QWidget*) -> QCoro::Task<std::optional<QString>> {
        ++reasonsAsked;
        co_return reasonAnswer;
      };
    deps.orderEdit = orderEdit;
    deps.isDetail = isDetail;
    return new PosOrderActions(host, std::move(deps));
  }
  // The navigator was given raw pointers to this rig's root and route table, which go away with
  // the rig. Clearing them here keeps the next rig or test from navigating through dangling
  // pointers.
  ~FlowRig() {
    AppNavigate::setRoot(nullptr, nullptr);
    orderEdit->close();
  }

  // Named routes open on the root navigator from now on: "/payment" and "/splitOrder" record
  // their arguments (the split page only with `recordSplit`; else the table's own page).
  void routeNamed(bool recordSplit = true) {
    pages.setPage(RouteName::payment, [this](const RouteSettings& s) -> QWidget* {
      // Arguments of another type are skipped but the page still opens, so a test that checks
      // topRoute() must also check the recorded list.
      if (const auto* args = routeArgument<PaymentArgs>(s)) payments.push_back(*args);
      return new QWidget;
    });
    if (recordSplit)
      pages.setPage(RouteName::splitOrder, [this](const RouteSettings& s) -> QWidget* {
        if (const auto* args = routeArgument<SplitOrderArgs>(s))
          splits.push_back(args->order.id.value_or(QString()));
        return new QWidget;
      });
    // The table is passed by address, so a page added to it after this call is found as well; the
    // phone edit test relies on that.
    AppNavigate::setRoot(root, &pages);
  }
  // A page over the one the panel's host is on, standing for the detail sheet; its result.
  std::shared_ptr<zelmora_test::TaskOutcome<std::optional<bool>>> openDetailStandIn() {
    return zelmora_test::start(root->push<bool>(
        std::make_unique<Route>(RouteSettings{qs("detailStandIn")}, [] { return new QWidget; })));
  }
  QString topRoute() const { return root->top() ? root->top()->settings().name : QString(); }

  // Must stay declared above orderEdit, whose initializer copies this pointer; members are
  // initialized in declaration order.
  std::shared_ptr<order_test::FakeOrderEditInteractor> edits =
      std::make_shared<order_test::FakeOrderEditInteractor>();
  std::shared_ptr<OrderBloc> orderEdit = std::make_shared<OrderBloc>(
      nullptr, std::make_shared<order_test::FakeOrderEditSettings>(), nullptr, edits);
  RouteTable pages;
  std::vector<PaymentArgs> payments;
  std::vector<QString> splits;
  // Whether the panel sits in the order detail or in a history row. It decides where Pay leads in
  // a cash-only shop and how the page refreshes afterwards.
  bool isDetail = true;
  // An empty optional stands for a user who closes the reason question without answering.
  std::optional<QString> reasonAnswer = qs("Guest left");
  int reasonsAsked = 0;
  bool reasonSheet = false;  // the real "Reason" sheet instead of reasonAnswer
  // The shop takes cash only.
  void offerCashOnly() {
    setting->close();
    SettingState shop;
    PaymentSetting payment;
    PaymentMethodModel cash;
    cash.type = PaymentMethodTypeEnum::cash;
    cash.isActive = true;
    payment.methods = {cash};
    shop.paymentSetting = payment;
    setting = std::make_shared<SettingCubit>(SettingCubitDeps{}, shop);
  }
  // The net-café service is on.
  void turnNetCafeOn() {
    setting->close();
    setting = std::make_shared<SettingCubit>(SettingCubitDeps{}, SettingState{.isZuzu = true});
  }
  bool promptOpen() const { return root->depth() == 2 && dialog() != nullptr; }
  // The toasts shown now as "title: message", newest first.
  std::vector<QString> titledToasts() const {
    std::vector<QString> shown;
    for (ToastWidget* t : ToastHost::of(root)->toasts())
      shown.push_back((t->titleLabel() ? t->titleLabel()->fullText() : QString()) + u": "_s +
                      t->messageLabel()->fullText());
    return shown;
  }
  // Null while no sheet is open or when the open sheet is a different one, so it can be polled
  // until the reason sheet appears.
  ReasonCancelWidget* reasonBody() const {
    BaseBottomSheet* shown = sheet();
    return shown ? shown->findChild<ReasonCancelWidget*>() : nullptr;
  }
};

// An unpaid order that is past confirmation, the starting point for the pay, split and edit tests.
PosOrder openOrder() {
  PosOrder open = waitingOrder(false);
  open.status = OrderStatusEnum::confirm;
  return open;
}

// Follows one confirmation from the tap to the refresh, stopping it halfway at the server to look
// at the overlay.
TEST(PosOrderActionsFlows, ConfirmSendsNoApprovalPrintsTheConfirmationAndRefreshes) {
  FlowRig rig;
  rig.signInWithBypass();
  rig.refund.interactor->confirm.answer = [](const auto&) {
    return answeredWith(ConfirmOrderRes{.orderStatus = OrderStatusEnum::confirm});
  };
  // Holds back the server's answer. Without the gate the call could finish before the test looks,
  // and the overlay could not be seen while it is up.
  zelmora_test::CoroGate gate;
  rig.refund.interactor->confirm.gates = {&gate};
  PosOrderActions* actions = rig.panel(waitingOrder(false));
  actions->onConfirm();
  // A waiter on the gate proves that the request has reached the server and is pending, so the
  // overlay check below does not race the flow.
  ASSERT_TRUE(QTest::qWaitFor([&] { return gate.hasWaiters(); }, 3000));
  EXPECT_TRUE(rig.host->loaderVisible()) << "while the server answers";
  gate.open();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !rig.refreshes.empty(); }, 3000));
  EXPECT_FALSE(rig.host->loaderVisible());
  ASSERT_EQ(rig.refund.interactor->confirm.calls.size(), 1u);
  // The first part of the recorded call is the approver. The user may skip the PIN, so none is
  // sent; the second part is the order id.
  EXPECT_EQ(rig.refund.interactor->confirm.calls[0].first, std::nullopt);
  EXPECT_EQ(rig.refund.interactor->confirm.calls[0].second, qs("o-7"));
  ASSERT_EQ(rig.printer->receipts.size(), 1u);
  const StartPrintCustomerReceiptEvent& receipt = rig.printer->receipts[0];
  EXPECT_EQ(receipt.orderId, qs("o-7"));
  EXPECT_FALSE(receipt.reprint) << "the kitchen gets its tickets too";
  EXPECT_EQ(receipt.actionType, PrintActionTypeEnum::confirm);
  EXPECT_FALSE(receipt.autoPrint);
  // The held order is still "waiting" when the flow starts, so "confirm" on the receipt can only
  // come from the server's answer.
  EXPECT_EQ(receipt.orderStatus, OrderStatusEnum::confirm) << "the status the server gave";
  EXPECT_EQ(receipt.orderTag, qs("#42"));
  EXPECT_FALSE(receipt.callback);
  EXPECT_EQ(rig.refreshes, std::vector<bool>{true});
  EXPECT_EQ(rig.toasts(), std::vector<QString>{qs("Order confirmation successfully")});
}

TEST(PosOrderActionsFlows, ConfirmRefusedShowsTheErrorAndPrintsNothing) {
  FlowRig rig;
  rig.signInWithBypass();
  // The fake refuses by throwing, which is how a server error reaches the flow. The overlay must
  // come down on this path too.
  rig.refund.interactor->confirm.answer = [](const auto&) -> BaseResponse<ConfirmOrderRes> {
    throw payment_test::serverRefusal(R"({"error":"order_not_found","message":"Order gone"})");
  };
  PosOrderActions* actions = rig.panel(waitingOrder(false));
  actions->onConfirm();
  // Waits for the toast because a refused confirmation makes no refresh to wait for.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !rig.toasts().empty(); }, 3000));
  EXPECT_FALSE(rig.host->loaderVisible());
  EXPECT_TRUE(rig.printer->receipts.empty());
  EXPECT_TRUE(rig.refreshes.empty());
}

// Two routes lead to the refund prompt. A paid order is stopped before any request, so sent is
// false. An order that looks unpaid here is sent, and the server's "you_need_refund_before_reject"
// opens the same prompt with no error toast. Only a real rejection refreshes the page.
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
    // The rows end in different ways, so the wait accepts whichever comes first: a prompt, a toast
    // or a refresh. The checks below then say which one it had to be.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return rig.promptOpen() || !rig.toasts().empty() || !rig.refreshes.empty(); }, 3000));
    EXPECT_FALSE(rig.host->loaderVisible());
    EXPECT_EQ(rig.refund.interactor->reject.calls.size(), c.sent ? 1u : 0u);
    if (c.sent) EXPECT_EQ(rig.refund.interactor->reject.calls[0].first, std::nullopt);
    EXPECT_EQ(rig.promptOpen(), c.prompt);
    EXPECT_EQ(rig.toasts(), c.toasts);
    EXPECT_EQ(rig.refreshes, c.refreshed ? std::vector<bool>{true} : std::vector<bool>{});
    // Closes the prompt so that the flow is not left waiting on it when the rig is torn down.
    if (c.prompt) rig.tapInDialog("cancelButton");
  }
}

// Both passes pay an order of 800 with one line of quantity 1. With a plain line, one cash request
// with proceeds 800 goes out and a receipt prints. With a billable line nothing is paid here, yet
// the page still refreshes.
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
    // Quick pay decides from the full order read through the payment fake, not from the panel's
    // copy. The line type and the total are therefore set on this one.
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
    // The proceeds are the full order's grand total, 800, so the cash taken matches the amount
    // due.
    EXPECT_EQ(rig.refund.payment->paid.calls[0].proceeds, 800);
    ASSERT_EQ(rig.printer->receipts.size(), 1u);
    const StartPrintCustomerReceiptEvent& receipt = rig.printer->receipts[0];
    EXPECT_EQ(receipt.orderId, qs("o-7"));
    EXPECT_EQ(receipt.actionType, PrintActionTypeEnum::pay);
    // A payment receipt prints as an automatic one, unlike the confirmation receipt, whose
    // autoPrint is false.
    EXPECT_TRUE(receipt.autoPrint);
    EXPECT_FALSE(receipt.reprint);
    EXPECT_EQ(receipt.orderStatus, OrderStatusEnum::draft);
    EXPECT_EQ(receipt.orderTag, qs("#42"));
    EXPECT_EQ(rig.toasts(), std::vector<QString>{qs("Payment successful")});
  }
}

// asked counts manager checks: 1 without the bypass right and 0 with it. In the bypass row the
// prompt would answer "mgr-3" if asked, so the missing approver shows that it was not consulted.
// Where sent is false the approver column is not read, as the loop moves on first.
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
    // Only a sent cancel ends in a refresh. Waiting for one in the other rows would run into the
    // timeout and fail.
    if (c.sent) ASSERT_TRUE(QTest::qWaitFor([&] { return !rig.refreshes.empty(); }, 3000));
    EXPECT_EQ(rig.prompt->asked, c.asked);
    EXPECT_FALSE(rig.host->loaderVisible());
    // An assert rather than an expect, because the lines below index the first call.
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

// One panel cancels twice under different rights. The first try carries "mgr-3" and is refused,
// the second goes through the bypass. An approval kept from the failed try would show up in the
// second request, and the fake would refuse it again.
TEST(PosOrderActionsFlows, ABypassCancelAfterAnApprovedOneSendsNoApprover) {
  FlowRig rig;
  rig.signIn({});
  rig.prompt->answer = qs("mgr-3");
  rig.refund.interactor->cancel.answer = [](const CancelOrderRequest& request) {
    // Refuses exactly the requests that name an approver, so the second cancel can succeed only if
    // it carries none.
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
  // The rights change while the same panel stays open, so the flow has to look them up when it
  // runs and not when the panel is built.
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
  // Started without waiting for its end, because the flow stops at the open sheet until the test
  // answers it.
  auto done = zelmora_test::start(rig.panel(openOrder())->handlePermissionCancel());
  ASSERT_TRUE(QTest::qWaitFor([&] { return rig.reasonBody() != nullptr; }, 3000));
  EXPECT_EQ(rig.prompt->asked, 1) << "the manager first";
  ReasonCancelWidget* body = rig.reasonBody();
  // The typed keys must go to the reason field, and Return there submits the sheet.
  body->field()->setFocus();
  QTest::keyClicks(body->field(), qs("Guest changed their mind"));
  QTest::keyClick(body->field(), Qt::Key_Return);
  // Both conditions are needed: the flow has ended and its refresh has been recorded.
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
  // The throttle runs on a clock the test moves by hand, so waiting in real time would not let the
  // next tap through.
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
    // Confirm and reject apply to a waiting order, cancel and quick pay to a confirmed one. Each
    // flow gets an order it could act on, so the changed total is the one thing that stops it.
    PosOrder shown = name == "confirm" || name == "reject" ? waitingOrder(false) : openOrder();
    PosOrderActions* actions = rig.panel(shown);
    PosOrder fresh = shown;
    fresh.grandTotal = 1200;  // a line was added elsewhere
    // Set after panel() so that the held order and the server's copy differ. Only the grand total
    // changes, to 1200, and that alone has to be noticed.
    rig.refund.interactor->orders[qs("o-7")] = fresh;
    if (name == "confirm") actions->onConfirm();
    if (name == "reject") actions->onReject();
    // Called directly with a reason and no approver, which skips the manager check and the reason
    // question that handlePermissionCancel() goes through.
    if (name == "cancel") actions->onCancel(qs("Guest left"), std::nullopt);
    if (name == "quick pay") actions->onQuickPay(qs("o-7"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !rig.toasts().empty(); }, 3000));
    EXPECT_EQ(rig.titledToasts(), std::vector<QString>{u"Notification: "_s + changed});
    EXPECT_FALSE(rig.host->loaderVisible());
    EXPECT_TRUE(rig.refund.interactor->confirm.calls.empty());
    EXPECT_TRUE(rig.refund.interactor->reject.calls.empty());
    EXPECT_TRUE(rig.refund.interactor->cancel.calls.empty());
    EXPECT_TRUE(rig.refund.payment->paid.calls.empty());
    // The holder takes over the server's copy even though the action was dropped, so a second try
    // starts from the current order.
    EXPECT_EQ(rig.refund.state().order->grandTotal, 1200) << "the panel redraws from it";
    EXPECT_TRUE(rig.printer->receipts.empty());
  }
}

// The placed order as the edit holder reads it.
BaseResponse<Order> placed(const QString& id) {
  Order order = order_test::placedOrder();
  // Gives the reply the requested id, so that it matches the order the panel asked for.
  order.id = id;
  return BaseResponse<Order>{.data = order, .isSuccess = true};
}

// The edit holder's read of an order: the placed order, or none when not `found`.
auto readsPlaced(bool found) {
  return [found](const QString& id) {
    // "Not found" here is a successful response with no data, not a thrown refusal. The flow has
    // to check for the missing order itself.
    return found ? placed(id) : BaseResponse<Order>{.isSuccess = true};
  };
}

// Only both rights together skip the manager: each right alone gives asked = 1. An approval is
// stored in the edit holder with the loaded order, while a dismissed check leaves the holder
// untouched.
TEST(PosOrderActionsFlows, EditNeedsTheManagerUnlessTheUserHasBothRights) {
  const UserPermissionEnum voids = UserPermissionEnum::kiosk_void_order;
  const UserPermissionEnum bypass = UserPermissionEnum::kiosk_by_pass_verify_pin;
  const struct {
    const char* name;
    std::vector<UserPermissionEnum> rights;
    const char* manager;  // "" dismisses the check
    bool found;           // the edit holder reads the order
    int asked;
    bool loaded;
    std::optional<QString> approvedById;
    std::vector<QString> toasts;
  } cases[] = {
      {"both rights: no check", {voids, bypass}, "", true, 0, true, std::nullopt, {}},
      {"the right without the PIN skip", {voids}, "mgr-3", true, 1, true, qs("mgr-3"), {}},
      {"the PIN skip without the right", {bypass}, "mgr-3", true, 1, true, qs("mgr-3"), {}},
      {"check dismissed: nothing changes", {voids}, "", true, 1, false, std::nullopt, {}},
      {"the order cannot be read",
       {voids, bypass},
       "",
       false,
       0,
       false,
       std::nullopt,
       {u"Notification: "_s + msg(OrderEditTypeError::order_not_found)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FlowRig rig;
    rig.signIn(c.rights);
    rig.prompt->answer = qs(c.manager);
    rig.edits->orderAnswer = readsPlaced(c.found);
    rig.routeNamed();
    PosOrderActions* actions = rig.panel(openOrder());
    auto detail = rig.openDetailStandIn();
    rig.runToEnd(actions->handleVoidOrder());
    // True for the row with found = true and loaded = false. The unreadable order also has loaded
    // = false, but there the read was made and a toast is due.
    const bool dismissed = !c.loaded && c.found;
    // A dismissed check closes nothing and shows nothing, so there is no effect to wait for.
    if (!dismissed)
      ASSERT_TRUE(QTest::qWaitFor([&] { return detail->done || !rig.toasts().empty(); }, 3000));
    EXPECT_FALSE(rig.host->loaderVisible());
    EXPECT_EQ(rig.prompt->asked, c.asked);
    // The order is read only after the check has passed, so a dismissed check makes no read at
    // all.
    EXPECT_EQ(rig.edits->orderCalls.size(), dismissed ? 0u : 1u);
    EXPECT_EQ(rig.orderEdit->isEditOrder(), c.loaded);
    EXPECT_EQ(rig.orderEdit->approvedById(), c.approvedById);
    EXPECT_EQ(detail->done, c.loaded) << "back to the sale screen only once loaded";
    EXPECT_EQ(rig.titledToasts(), c.toasts);
    EXPECT_TRUE(rig.refreshes.empty());
  }
}

// On a phone the loaded order opens in "/editOrder" over the history; a save there refreshes
// the history as an action does, a plain back does not.
TEST(PosOrderActionsFlows, OnAPhoneEditOpensTheEditorOverTheHistoryAndASaveRefreshesIt) {
  // Declared outside the loop so that the compact layout covers both passes and ends with the
  // test.
  zelmora_test::ScopedCompactLayout compact;
  for (const bool saved : {false, true}) {
    SCOPED_TRACE(saved ? "saved" : "back");
    FlowRig rig;
    rig.signIn(
        {UserPermissionEnum::kiosk_void_order, UserPermissionEnum::kiosk_by_pass_verify_pin});
    rig.edits->orderAnswer = readsPlaced(true);
    rig.routeNamed();
    rig.pages.setPage(RouteName::editOrder,
                      [](const RouteSettings&) -> QWidget* { return new QWidget; });
    PosOrderActions* actions = rig.panel(openOrder());
    auto detail = rig.openDetailStandIn();
    rig.runToEnd(actions->handleVoidOrder());
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.topRoute() == RouteName::editOrder; }, 3000));
    EXPECT_FALSE(detail->done) << "the history stays under the editor";
    EXPECT_TRUE(rig.orderEdit->isEditOrder());
    // A pop with true reports a save, while a plain pop gives an empty result, like the back
    // button.
    if (saved)
      rig.root->pop(true);
    else
      rig.root->pop();
    // Lets the flow take in the editor's result. In the back case no refresh is expected, so there
    // is no condition to wait on.
    QCoreApplication::processEvents();
    EXPECT_EQ(rig.refreshes, saved ? std::vector<bool>{true} : std::vector<bool>{});
  }
}

// The split screen's result decides the ending. With true the detail closes with true and a toast
// appears; with false the detail stays and nothing is said. An order that cannot be read never
// opens the screen, so its split column is empty.
TEST(PosOrderActionsFlows, SplitOpensTheSplitScreenWithTheFullOrderAndClosesTheDetailOnceSplit) {
  const struct {
    const char* name;
    bool found;
    std::optional<bool> split;  // what the split screen closes with
    std::vector<QString> toasts;
  } cases[] = {
      {"split", true, true, {qs("Notification: Split order successfully")}},
      {"closed without a split", true, false, {}},
      {"the order cannot be read", false, std::nullopt, {qs(": Order not found!")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FlowRig rig;
    rig.signInWithBypass();
    rig.edits->orderAnswer = readsPlaced(c.found);
    rig.routeNamed();
    PosOrderActions* actions = rig.panel(openOrder());
    auto detail = rig.openDetailStandIn();
    auto done = zelmora_test::start(actions->onSplitOrder());
    if (c.found) {
      ASSERT_TRUE(QTest::qWaitFor([&] { return rig.topRoute() == RouteName::splitOrder; }, 3000));
      EXPECT_FALSE(rig.host->loaderVisible()) << "the overlay goes once the order is read";
      EXPECT_EQ(rig.splits, std::vector<QString>{qs("o-7")});
      // Safe to dereference because both rows with found = true carry a value.
      rig.root->pop(*c.split);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return done->done; }, 3000));
    EXPECT_EQ(rig.edits->orderCalls, std::vector<QString>{qs("o-7")});
    EXPECT_FALSE(rig.host->loaderVisible());
    EXPECT_EQ(rig.titledToasts(), c.toasts);
    // Comparing the optional with true makes both false and empty take the else branch, where the
    // detail must still be on top.
    if (c.split == true) {
      ASSERT_TRUE(QTest::qWaitFor([&] { return detail->done; }, 3000));
      EXPECT_EQ(detail->get(), std::optional<bool>(true)) << "the detail closes to reload";
    } else {
      EXPECT_FALSE(detail->done);
      EXPECT_EQ(rig.topRoute(), qs("detailStandIn"));
    }
  }
}

TEST(PosOrderActionsFlows, SplitRunsToTheSplitRouteWhichIsNotAvailableYet) {
  FlowRig rig;
  rig.signInWithBypass();
  rig.edits->orderAnswer = [](const QString& id) { return placed(id); };
  // Leaves "/splitOrder" out of the table, so the page that opens is the table's own one for a
  // route without a page.
  rig.routeNamed(false);
  auto done = zelmora_test::start(rig.panel(openOrder())->onSplitOrder());
  ASSERT_TRUE(QTest::qWaitFor([&] { return rig.topRoute() == RouteName::splitOrder; }, 3000));
  auto* page = dynamic_cast<NotAvailableScreen*>(rig.root->top()->widget());
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->routeName(), RouteName::splitOrder);
  rig.root->pop();
  ASSERT_TRUE(QTest::qWaitFor([&] { return done->done; }, 3000));
  EXPECT_TRUE(rig.toasts().empty());
}

// In the detail the refresh passes on the screen's result: true gives true, while false or no
// result gives false. From a history row it is true even when the screen closes without a result,
// as the last row shows.
TEST(PosOrderActionsFlows, PayOpensThePaymentScreenAndRefreshesByItsResult) {
  const struct {
    const char* name;
    bool isDetail;
    bool giftCard;
    bool timed;
    std::optional<bool> result;  // what "/payment" closes with
    std::vector<bool> refreshes;
  } cases[] = {
      {"detail, paid", true, false, false, true, {true}},
      {"detail in a cash-only shop, closed unpaid", true, false, false, std::nullopt, {false}},
      {"a gift-card sale", true, true, false, false, {false}},
      {"row with a time-billed line", false, false, true, std::nullopt, {true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FlowRig rig;
    rig.signInWithBypass();
    // Applies to every row, which shows that a cash-only shop alone does not cause a quick
    // payment: the detail still opens the payment screen, and so does a row order with a
    // time-billed line.
    rig.offerCashOnly();
    rig.isDetail = c.isDetail;
    PosOrder order = openOrder();
    if (c.giftCard) order.orderItemType = OrderItemTypeEnum::gift_card;
    if (c.timed) {
      // The time-billed line is put only on the full order served by the payment fake, so the row
      // flow must read that order before it can choose the payment screen.
      Order full;
      full.id = qs("o-7");
      full.grandTotal = 800;
      OrderItem line;
      line.qty = 1;
      line.productType = ProductType::billable;
      full.orderItems = {line};
      rig.refund.payment->orders[qs("o-7")] = full;
    }
    rig.routeNamed();
    PosOrderActions* actions = rig.panel(order);
    auto done = zelmora_test::start(actions->onPayment(!c.isDetail));
    // The flow now waits on the open payment screen, which is why the arguments and the missing
    // refresh can be checked before it is popped.
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.topRoute() == RouteName::payment; }, 3000));
    ASSERT_EQ(rig.payments.size(), 1u);
    EXPECT_EQ(rig.payments[0], (PaymentArgs{qs("o-7"), c.giftCard}));
    EXPECT_TRUE(rig.refund.payment->paid.calls.empty()) << "no quick payment";
    EXPECT_TRUE(rig.refreshes.empty()) << "not before the payment screen closes";
    if (c.result)
      rig.root->pop(*c.result);
    else
      rig.root->pop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return done->done && !rig.refreshes.empty(); }, 3000));
    EXPECT_EQ(rig.refreshes, c.refreshes);
  }
}

// Two conditions are set up together: the net-café service is on and the order's payment method is
// deduct. Pay then sends a deduction instead of opening the payment screen.
TEST(PosOrderActionsFlows, PayOnADeductOrderWithTheNetCafeOnDeducts) {
  for (const bool refused : {false, true}) {
    SCOPED_TRACE(refused ? "refused" : "deducted");
    FlowRig rig;
    rig.signInWithBypass();
    rig.turnNetCafeOn();
    if (refused)
      rig.refund.interactor->deducted.answer = [](const DeductRequest&) {
        ZuzuDeductRes no{.status = qs("0")};
        no.message = qs("Not enough balance");
        return BaseResponse<ZuzuDeductRes>{.data = no, .isSuccess = false};
      };
    PosOrder order = openOrder();
    order.paymentMethod = PaymentMethodTypeEnum::deduct;
    rig.routeNamed();
    rig.runToEnd(rig.panel(order)->onPayment());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !rig.toasts().empty(); }, 3000));
    EXPECT_FALSE(rig.host->loaderVisible());
    EXPECT_TRUE(rig.payments.empty()) << "no payment screen";
    ASSERT_EQ(rig.refund.interactor->deducted.calls.size(), 1u);
    EXPECT_EQ(rig.refund.interactor->deducted.calls[0].m, DeductRequest::kDeduct);
    // The deduction is recorded on the order only after it went through. A refused one must leave
    // no record and no refresh.
    EXPECT_EQ(rig.refund.interactor->recorded.calls.size(), refused ? 0u : 1u);
    EXPECT_EQ(rig.refreshes, refused ? std::vector<bool>{} : std::vector<bool>{true});
    EXPECT_EQ(rig.titledToasts(),
              std::vector<QString>{refused ? qs("Notification: Not enough balance")
                                           : qs("Notification: Order deducted successfully")});
  }
}

// Pay from a history row in a cash-only shop pays at once; a refusal reads as the payment error it
// names, else as the server put it.
TEST(PosOrderActionsFlows, RowPayInACashOnlyShopPaysInCashAndTellsARefusalAsThePaymentError) {
  const struct {
    const char* name;
    const char* refusal;  // nullptr: paid
    QString toast;
  } cases[] = {
      {"paid", nullptr, qs("Notification: Payment successful")},
      {"a payment error key", R"({"error":"invalid_amount","message":"invalid_amount"})",
       u"Notification: "_s + msg(PaymentErrorType::invalid_amount)},
      {"any other text", R"({"error":"shift_closed","message":"The shift is closed"})",
       qs("Notification: The shift is closed")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FlowRig rig;
    rig.signInWithBypass();
    rig.offerCashOnly();
    rig.isDetail = false;
    Order full;
    full.id = qs("o-7");
    full.grandTotal = 800;
    rig.refund.payment->orders[qs("o-7")] = full;
    const char* refusal = c.refusal;
    rig.refund.payment->paid.answer = [refusal](const PaymentRequest&) {
      if (refusal) throw payment_test::serverRefusal(refusal);
      return BaseResponse<PlaceOrderRes>{.data = PlaceOrderRes{.result = true}, .isSuccess = true};
    };
    rig.routeNamed();
    // Passing true marks the tap as coming from a history row, in line with isDetail = false
    // above.
    rig.runToEnd(rig.panel(openOrder())->onPayment(true));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !rig.toasts().empty(); }, 3000));
    EXPECT_TRUE(rig.payments.empty()) << "no payment screen";
    ASSERT_EQ(rig.refund.payment->paid.calls.size(), 1u);
    EXPECT_EQ(rig.refund.payment->paid.calls[0].paymentMethod, qs("cash"));
    EXPECT_EQ(rig.refreshes, std::vector<bool>{true}) << "the page reloads either way";
    EXPECT_EQ(rig.titledToasts(), std::vector<QString>{c.toast});
    // A refused payment must not print a receipt, though the page still refreshes.
    EXPECT_EQ(rig.printer->receipts.size(), c.refusal ? 0u : 1u);
  }
}

// A manager check that answers when the test opens its gate.
class GatedPinPrompt final : public ManagerPinPrompt {
 public:
  zelmora_test::CoroGate gate;
  int asked = 0;
  QCoro::Task<QString> verifyManager(bool) override {
    // Counted before the wait, so asked == 1 tells the test that the flow has reached the check
    // and is held there.
    ++asked;
    co_await gate.wait();
    co_return qs("mgr-3");
  }
};

// The panel closes while its flow waits: the flow ends without a toast, a navigation or a
// refresh, and the overlay it raised does not stay over the window.
TEST(PosOrderActionsFlows, AFlowWhosePanelIsGoneEndsQuietlyAndDropsItsOverlay) {
  for (const char* flow : {"confirm", "quick pay", "edit after the approval"}) {
    SCOPED_TRACE(flow);
    const std::string name = flow;
    FlowRig rig;
    // The void right without the PIN bypass, so that the edit flow has to ask the manager and can
    // be caught waiting.
    rig.signIn({UserPermissionEnum::kiosk_void_order});
    auto gated = std::make_shared<GatedPinPrompt>();
    // One gate serves both the confirm and the payment call, as each pass runs just one of these
    // flows.
    zelmora_test::CoroGate server;
    rig.refund.interactor->confirm.answer = [](const auto&) {
      return answeredWith(ConfirmOrderRes{.orderStatus = OrderStatusEnum::confirm});
    };
    rig.refund.interactor->confirm.gates = {&server};
    Order full;
    full.id = qs("o-7");
    full.grandTotal = 800;
    rig.refund.payment->orders[qs("o-7")] = full;
    rig.refund.payment->paid.gates = {&server};
    rig.refund.payment->paid.answer = [](const PaymentRequest&) {
      return BaseResponse<PlaceOrderRes>{.data = PlaceOrderRes{.result = true}, .isSuccess = true};
    };
    rig.edits->orderAnswer = [](const QString& id) { return placed(id); };
    rig.routeNamed();
    auto detail = rig.openDetailStandIn();
    PosOrderActions* actions = rig.panel(name == "confirm" ? waitingOrder(false) : openOrder());
    std::shared_ptr<zelmora_test::TaskOutcome<void>> edit;
    if (name == "confirm") actions->onConfirm();
    if (name == "quick pay") actions->onQuickPay(qs("o-7"));
    if (name == "edit after the approval") {
      // The rig's prompt is swapped for one that waits.
      PosOrderActionsDeps deps = actions->deps();
      deps.pinPrompt = gated;
      actions = new PosOrderActions(rig.host, deps);
      edit = zelmora_test::start(actions->handleVoidOrder());
      ASSERT_TRUE(QTest::qWaitFor([&] { return gated->asked == 1; }, 3000));
    } else {
      // The flow must be suspended inside the server call before the host goes; otherwise the test
      // would not cover a resume without a panel.
      ASSERT_TRUE(QTest::qWaitFor([&] { return server.hasWaiters(); }, 3000));
    }
    if (name == "confirm") EXPECT_TRUE(rig.host->loaderVisible());
    // Takes the panel away while its flow is still suspended. The gates open only afterwards, so
    // the flow resumes with its panel already gone.
    delete rig.host;
    // Keeps the rig from using the deleted host during the rest of the test and its teardown.
    rig.host = nullptr;
    server.open();
    gated->gate.open();
    if (edit) ASSERT_TRUE(QTest::qWaitFor([&] { return edit->done; }, 3000));
    // Confirm and quick pay return nothing to wait on, and the expected result is that nothing
    // happens. A fixed 50 ms gives a late toast, refresh or print time to appear.
    QTest::qWait(50);
    // Asked of the shared overlay itself, since the host that could report it no longer exists.
    EXPECT_FALSE(LoadingOverlay::instance().visible());
    EXPECT_TRUE(rig.toasts().empty());
    EXPECT_TRUE(rig.refreshes.empty());
    EXPECT_TRUE(rig.printer->receipts.empty());
    EXPECT_FALSE(detail->done) << "no navigation";
    // The approval arrives after the panel is gone, so the edit flow must stop before it reads the
    // order or stores the approver.
    EXPECT_TRUE(rig.edits->orderCalls.empty());
    EXPECT_FALSE(rig.orderEdit->approvedById().has_value());
  }
}

}  // namespace
}  // namespace zelmora
