// The order-detail holder over a fake interactor: load, confirm and reject with the net-café
// steps, deduct, cancel, quick pay and the change of payment method, the guard against stale
// orders, results kept to their order, and the deducted payment that must be recorded.

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>

#include "app/common/di/service_locator.h"
#include "app/common/utils/logger.h"
#include "app/data/datasources/local/data_manager.h"
#include "app/data/datasources/local/safe_shared_preferences.h"
#include "app/data/datasources/local/shared_preferences.h"
#include "app/data/repositories/order_repository_impl.h"
#include "app/data/repositories/payment_repository_impl.h"
#include "app/data/repositories/shift_repository_impl.h"
#include "app/presentation/common/printer/void_order_tickets.h"
#include "app/presentation/features/pos_order/bloc/pos_order_detail_bloc.h"
#include "app/presentation/features/pos_order/bloc/pos_order_error_type.h"
#include "app/presentation/features/pos_order/bloc/pos_order_interactor.h"
#include "app/presentation/features/pos_order/pos_order_module.h"
#include "tests/app/presentation/features/payment/payment_fakes.h"
#include "tests/app/presentation/features/pos_order/unexpected_pos_order_interactor.h"
#include "tests/support/manual_timer_scheduler.h"
#include "tests/support/task_runner.h"

namespace zelmora {
namespace {

using payment_test::CoroGate;
using payment_test::FakeOperation;
using payment_test::FakePaymentInteractor;
using payment_test::qs;
using payment_test::serverRefusal;

// Drives PosOrderDetailBloc with events and checks what comes out: the requests that reach the
// fakes, the state it holds and the answer given to the event's callback. DetailRig wires the
// holder to the fakes and to a hand-driven timer, and hold() puts the same order on the screen and
// on the fake server. An event has run to its end when add() returns, unless a CoroGate or a retry
// delay holds it, so expectations can follow directly. Staleness is made by changing the server's
// copy after hold(). DeductRecordTest adds real preferences in a temporary directory, so a
// reopened store stands for a restart. Two further tests cover the locator registration and the
// error texts.
struct ApprovedCall {
  std::optional<QString> approvedById;
  QString orderId;
};
// FakeOperation records one argument per call, so the three parameters of changePaymentMethod are
// bundled here. The approver is a plain string, unlike in ApprovedCall, because this request has
// no form without one.
struct ChangeCall {
  QString approvedById;
  QString orderId;
  std::vector<TransactionPaymentMethodChange> changes;
};

// The envelope's success flag and the data are set apart from each other: answered(false) is a
// successful answer whose content is "no", while answered(false, false) is an unsuccessful one.
// Tests rely on both forms.
template <class T>
BaseResponse<T> answered(T data, bool success = true) {
  return BaseResponse<T>{.data = std::move(data), .isSuccess = success};
}

// Each override forwards its arguments to a FakeOperation, which records the call and produces the
// answer. A test replaces .answer to change a result or to throw, and sets .gates to keep a call
// pending.
class FakePosOrderInteractor final : public UnexpectedPosOrderInteractor {
 public:
  // The server's orders by id; getPosOrderDetail answers from here, without data for others.
  std::map<QString, PosOrder> orders;

  // The lambda captures this, so the fake has to stay at the address where it was built; the rig
  // keeps it behind a shared_ptr. The map is read at call time, so a change to orders affects the
  // next read.
  FakeOperation<QString, BaseResponse<PosOrder>> detail{.answer = [this](const QString& id) {
    const auto found = orders.find(id);
    // An unknown id gives a successful answer without data, not a failure. Clearing orders is
    // therefore the way to test an empty reply.
    return found == orders.end() ? BaseResponse<PosOrder>{.isSuccess = true}
                                 : answered(found->second);
  }};
  FakeOperation<ApprovedCall, BaseResponse<ConfirmOrderRes>> confirmed{
      .answer = [](const ApprovedCall&) {
        return answered(ConfirmOrderRes{.orderStatus = OrderStatusEnum::confirm});
      }};
  FakeOperation<ApprovedCall, BaseResponse<bool>> rejected{
      .answer = [](const ApprovedCall&) { return answered(true); }};
  FakeOperation<CancelOrderRequest, BaseResponse<bool>> cancelled{
      .answer = [](const CancelOrderRequest&) { return answered(true); }};
  // Records payments sent through this interactor, which is where the payment after a deduct goes.
  // Quick pay goes through the separate payment fake of the rig, so a test that wants "no payment
  // at all" has to look at both.
  FakeOperation<PaymentRequest, BaseResponse<PlaceOrderRes>> paid{
      .answer = [](const PaymentRequest&) { return answered(PlaceOrderRes{.result = true}); }};
  // Receives the balance check as well as the real deduct; the field m of the request tells them
  // apart. One confirmation of a deduct order thus adds two calls here.
  FakeOperation<DeductRequest, BaseResponse<ZuzuDeductRes>> deducted{
      .answer = [](const DeductRequest&) { return answered(ZuzuDeductRes{.status = qs("1")}); }};
  FakeOperation<ZuzuMessRequest, BaseResponse<ZuzuDeductRes>> messages{
      .answer = [](const ZuzuMessRequest&) { return answered(ZuzuDeductRes{.status = qs("1")}); }};
  FakeOperation<ChangeCall, BaseResponse<bool>> changed{
      .answer = [](const ChangeCall&) { return answered(true); }};

  QCoro::Task<BaseResponse<PosOrder>> getPosOrderDetail(QString orderId) override {
    return detail.run(std::move(orderId));
  }
  QCoro::Task<BaseResponse<ConfirmOrderRes>> confirmOrder(std::optional<QString> approvedById,
                                                          QString orderId) override {
    // The optional is passed on untouched, so a test can tell "no approver" from an empty one.
    return confirmed.run({std::move(approvedById), std::move(orderId)});
  }
  QCoro::Task<BaseResponse<bool>> rejectOrder(std::optional<QString> approvedById,
                                              QString orderId) override {
    return rejected.run({std::move(approvedById), std::move(orderId)});
  }
  QCoro::Task<BaseResponse<bool>> cancelOrder(CancelOrderRequest request) override {
    return cancelled.run(std::move(request));
  }
  QCoro::Task<BaseResponse<PlaceOrderRes>> paymentOrder(PaymentRequest request) override {
    return paid.run(std::move(request));
  }
  QCoro::Task<BaseResponse<ZuzuDeductRes>> deduct(DeductRequest request) override {
    return deducted.run(std::move(request));
  }
  QCoro::Task<BaseResponse<ZuzuDeductRes>> zuzuMess(ZuzuMessRequest request) override {
    return messages.run(std::move(request));
  }
  QCoro::Task<BaseResponse<bool>> changePaymentMethod(
      QString approvedById, QString orderId,
      std::vector<TransactionPaymentMethodChange> changes) override {
    return changed.run({std::move(approvedById), std::move(orderId), std::move(changes)});
  }

  // Requests that act on an order (the reads excepted).
  std::size_t actions() const {
    // Messages to the customer are not counted, nor are payments made through the rig's payment
    // fake. The stale-order test adds those two counts itself.
    return confirmed.calls.size() + rejected.calls.size() + cancelled.calls.size() +
           paid.calls.size() + deducted.calls.size() + changed.calls.size();
  }
};

// Stands in for the kitchen printer and keeps the order ids in the order they were printed,
// repeats included.
class RecordingVoidTickets final : public VoidOrderTickets {
 public:
  void printVoidTickets(const QString& orderId) override { printed.push_back(orderId); }
  std::vector<QString> printed;
};

// A succeeded payment without tip. The id, method and amount are what the tests vary, and the
// amount is in the same unit as grandTotal.
OrderTransaction paidBy(const char* id, PaymentMethodTypeEnum method, double amount) {
  OrderTransaction t;
  t.id = qs(id);
  t.status = OrderTransactionStatus::succeeded;
  t.amount = amount;
  t.tip = 0;
  t.paymentMethod = method;
  return t;
}

// The increment id is 1001 whatever the id is. It is the number shown to people and sent to the
// net-café service, so the tests expect "1001" and "#1001" there and not "o1".
PosOrder posOrder(const char* id, OrderStatusEnum status, double total = 5000) {
  PosOrder o;
  o.id = qs(id);
  o.incrementId = 1001;
  o.status = status;
  o.grandTotal = total;
  return o;
}

// An order that passes the conditions for a deduct: its method is deduct and it carries the
// external data. The total of 12345 has a fractional part once converted, so a wrong scale shows
// up as something other than 123.45.
PosOrder netCafeOrder(const char* id, OrderStatusEnum status = OrderStatusEnum::waiting) {
  PosOrder o = posOrder(id, status, 12345);
  o.paymentMethod = PaymentMethodTypeEnum::deduct;
  // The PC name ends up in the deduct request; the address and the user name are used to send the
  // message.
  o.externalData = ZelmoraExternalOrderData{
      .ipPC = qs("10.0.0.7"), .pcName = qs("PC-07"), .username = qs("gamer"), .tenantId = qs("t1")};
  return o;
}

using Answers = std::vector<std::optional<QString>>;

// Holds the bloc, its fakes and all it produced. The fakes outlive a rebuild(), so their call
// counts cover the whole test and not just the current bloc.
struct DetailRig {
  std::shared_ptr<FakePosOrderInteractor> interactor = std::make_shared<FakePosOrderInteractor>();
  // Serves quick pay: it supplies the full order and takes the cash payment. Its paid operation is
  // a different one from interactor->paid.
  std::shared_ptr<FakePaymentInteractor> payment = std::make_shared<FakePaymentInteractor>();
  std::shared_ptr<RecordingVoidTickets> tickets = std::make_shared<RecordingVoidTickets>();
  std::shared_ptr<zelmora_test::ManualTimerScheduler> timers =
      std::make_shared<zelmora_test::ManualTimerScheduler>();
  // Null unless a store is passed in; only the DeductRecordTest cases pass one.
  std::shared_ptr<DataManager> data;
  Logger* log = nullptr;
  std::shared_ptr<PosOrderDetailBloc> bloc;
  std::vector<PosOrderDetailState> states;
  Subscription subscription;
  // One entry for each time a callback ran. An empty list means no answer was given, which differs
  // from one entry without a value, the mark of success.
  Answers answers;

  // The payment fake is set to accept before the bloc is built. Tests that need a refusal replace
  // this answer later, which works because the fake is shared with the bloc.
  explicit DetailRig(std::shared_ptr<DataManager> store = nullptr) : data(std::move(store)) {
    payment->paid.answer = [](const PaymentRequest&) {
      return answered(PlaceOrderRes{.result = true});
    };
    rebuild();
  }
  // Builds a new holder from the current members. Changing data or log has no effect on a running
  // bloc, since the dependencies are handed over here; set them first, then call this. The new
  // bloc holds no order, so hold() has to follow.
  void rebuild() {
    PosOrderDetailDeps deps;
    deps.interactor = interactor;
    deps.payment = payment;
    deps.voidTickets = tickets;
    deps.data = data;
    deps.timers = timers;
    // The same text is used below to recompute the token and to search the log, so the three
    // places have to change together.
    deps.serviceKey = [] { return qs("net-cafe-key"); };
    deps.log = log;
    // Detaches from the previous bloc before it is replaced, so that states receives the emissions
    // of the new one alone. On the first call there is nothing to detach yet.
    subscription.cancel();
    bloc = std::make_shared<PosOrderDetailBloc>(std::move(deps));
    subscription = bloc->listen([this](const PosOrderDetailState& s) { states.push_back(s); });
  }
  // The order as listed and as the server has it.
  void hold(const PosOrder& order) {
    // The server's copy is written under the order's own id, so the id must be set. With both
    // copies equal, an action that compares them first finds nothing changed and goes ahead.
    interactor->orders[*order.id] = order;
    bloc->add(AddOrderDetailEvent{order, {}});
  }
  // Each call makes a fresh callback that appends to answers. No value means success; a string is
  // an error key or a server message. It captures this, so the rig must live as long as any
  // pending event.
  Completion callback() {
    return [this](std::optional<QString> error) { answers.push_back(std::move(error)); };
  }
  // Requires that an order is held, as it dereferences the optional without a check. Where a test
  // may have lost the order, assert on state().order first.
  const PosOrder& held() const { return *bloc->state().order; }
};

// Answers{kOk} is a list with one success in it, whereas Answers{} would mean that no callback
// ran.
const std::optional<QString> kOk = std::nullopt;

// Walks one holder through its load outcomes in sequence, so each step starts from the state the
// previous one left. What is kept depends on whether the requested id is the one already held.
TEST(PosOrderDetailBloc, LoadsAndTakesListedOrders) {
  DetailRig rig;
  rig.bloc->add(PosGetOrderEvent{QString()});
  EXPECT_TRUE(rig.states.empty()) << "an empty id emits nothing";

  // An answer without data keeps what was held.
  rig.hold(posOrder("o1", OrderStatusEnum::confirm));
  // Takes o1 from the server but not from the screen, so the next read succeeds without data.
  rig.interactor->orders.clear();
  rig.bloc->add(PosGetOrderEvent{qs("o1")});
  EXPECT_EQ(rig.bloc->state().status, PosOrderDetailStatus::success);
  EXPECT_EQ(rig.held().id, qs("o1"));

  // A failed reload of the same order keeps it; a failed load of another clears it.
  rig.interactor->detail.answer = [](const QString&) -> BaseResponse<PosOrder> {
    // A thrown exception stands for a request that got no answer at all; the load turns it into
    // the failure status.
    throw std::runtime_error("offline");
  };
  rig.bloc->add(PosGetOrderEvent{qs("o1")});
  EXPECT_EQ(rig.bloc->state().status, PosOrderDetailStatus::failure);
  EXPECT_EQ(rig.held().id, qs("o1"));
  rig.bloc->add(PosGetOrderEvent{qs("o2")});
  EXPECT_EQ(rig.bloc->state().status, PosOrderDetailStatus::failure);
  EXPECT_FALSE(rig.bloc->state().order) << "no screen may show o1 as o2";

  // A listed order replaces everything, the refund under way included.
  PosOrderDetailState withRefund = rig.bloc->state();
  bool called = false;
  // The callback looks at the state itself, because a check after add() could not tell whether the
  // order was in place before or after the callback ran.
  rig.bloc->add(AddOrderDetailEvent{posOrder("o3", OrderStatusEnum::completed),
                                    [&] { called = rig.bloc->state().orderId() == qs("o3"); }});
  EXPECT_TRUE(called) << "the callback runs once the order is held";
  // The status was failure just before, so this shows that taking a listed order resets it.
  EXPECT_EQ(rig.bloc->state().status, PosOrderDetailStatus::initial);
  EXPECT_TRUE(rig.bloc->state().refundItems.empty());
}

// The server may refuse the confirmation and still report where the order stands. Here the
// envelope is unsuccessful but carries reject, and the held status has to change from waiting to
// reject although the answer is an error.
TEST(PosOrderDetailBloc, AnUnsuccessfulConfirmationShowsTheStatusThenAnswersError) {
  DetailRig rig;
  rig.hold(posOrder("o1", OrderStatusEnum::waiting));
  rig.interactor->confirmed.answer = [](const ApprovedCall&) {
    return answered(ConfirmOrderRes{.orderStatus = OrderStatusEnum::reject}, false);
  };
  std::optional<OrderStatusEnum> shownWhenAnswered;
  rig.bloc->add(ConfirmOrderEvent{[&](std::optional<QString> e) {
                                    rig.answers.push_back(e);
                                    // Samples the status inside the callback, which proves the
                                    // order of the two steps: a screen that reacts to the answer
                                    // already sees the new status.
                                    shownWhenAnswered = rig.held().status;
                                  },
                                  std::nullopt, false});
  EXPECT_EQ(rig.answers, Answers{qs("error")});
  EXPECT_EQ(shownWhenAnswered, OrderStatusEnum::reject);
  ASSERT_EQ(rig.interactor->confirmed.calls.size(), 1u);
  EXPECT_EQ(rig.interactor->confirmed.calls[0].approvedById, std::nullopt)
      << "no approval was given: none is sent";
}

// The flag alone decides whether the customer gets a message; the deduct needs the flag and the
// order's method together. The order is completed only where a payment was made, otherwise it
// stops at confirm.
TEST(PosOrderDetailBloc, TheNetCafeStepsFollowTheMethodAndTheFlag) {
  struct Case {
    const char* name;
    PosOrder order;
    bool isZuzu;
    // Expected numbers of calls. For the last case deducts is 2 because the check and the deduct
    // use the same request type, followed by one payment and one message.
    std::size_t deducts, payments, messages;
    std::optional<OrderStatusEnum> status;
  };
  const Case cases[] = {
      {"deduct order, service off", netCafeOrder("o1"), false, 0, 0, 0, OrderStatusEnum::confirm},
      {"cash order, service on", posOrder("o1", OrderStatusEnum::waiting), true, 0, 0, 1,
       OrderStatusEnum::confirm},
      {"deduct order, service on", netCafeOrder("o1"), true, 2, 1, 1, OrderStatusEnum::completed},
  };
  for (const Case& c : cases) {
    DetailRig rig;
    rig.hold(c.order);
    // The approver is given here and left out in other tests; the same id must arrive in the
    // confirm request.
    rig.bloc->add(ConfirmOrderEvent{rig.callback(), qs("m1"), c.isZuzu});
    EXPECT_EQ(rig.answers, Answers{kOk}) << c.name;
    EXPECT_EQ(rig.interactor->deducted.calls.size(), c.deducts) << c.name;
    EXPECT_EQ(rig.interactor->paid.calls.size(), c.payments) << c.name;
    EXPECT_EQ(rig.interactor->messages.calls.size(), c.messages) << c.name;
    EXPECT_EQ(rig.held().status, c.status) << c.name;
    EXPECT_EQ(rig.interactor->confirmed.calls.at(0).approvedById, qs("m1")) << c.name;
  }
  // The check, then the deduct, signed with the shop's key over the order's numbers; the key
  // itself never reaches the log.
  QTemporaryDir logDir;
  QStringList logged;
  Logger::Options logOptions;
  // Collects what the logger would print, so the log can be searched as text. Log files go to the
  // temporary directory.
  logOptions.console = [&](const QByteArray& bytes) { logged << QString::fromUtf8(bytes); };
  logOptions.file.supportDir = logDir.path();
  Logger log(logOptions);
  DetailRig rig;
  // The logger is declared before the rig and so is destroyed after it, which keeps this raw
  // pointer valid for the bloc's lifetime. The rebuild is needed because the constructor already
  // built a bloc without a log.
  rig.log = &log;
  rig.rebuild();
  rig.hold(netCafeOrder("o1"));
  rig.bloc->add(ConfirmOrderEvent{rig.callback(), std::nullopt, true});
  ASSERT_EQ(rig.interactor->deducted.calls.size(), 2u);
  const DeductRequest& check = rig.interactor->deducted.calls[0];
  EXPECT_EQ(check.m, DeductRequest::kCheck);
  EXPECT_EQ(rig.interactor->deducted.calls[1].m, DeductRequest::kDeduct);
  EXPECT_EQ(check.orderid, qs("1001"));
  // 12345 in the order's unit becomes 123.45 in the request, a hundredth of it.
  EXPECT_EQ(check.total, 123.45);
  EXPECT_EQ(check.pcn, qs("PC-07"));
  // Both optionals must be present before the next check, which dereferences the time stamp.
  ASSERT_TRUE(check.ts && check.tk);
  // The token is recomputed from the request's own time stamp. This pins which key and which time
  // were used, and not the token algorithm itself, since both sides call generateToken.
  EXPECT_EQ(check.tk, check.generateToken(qs("net-cafe-key"), *check.ts));
  EXPECT_EQ(rig.interactor->paid.calls.at(0).paymentMethod, qs("deduct"));
  const ZuzuMessRequest& message = rig.interactor->messages.calls.at(0);
  EXPECT_EQ(message.pcip, qs("10.0.0.7"));
  EXPECT_EQ(message.user, qs("gamer"));
  EXPECT_TRUE(message.content.contains(qs("#1001"))) << message.content.toStdString();
  // Each of the three requests leaves exactly one line under its own label, which lets a
  // maintainer follow a payment in the log.
  EXPECT_EQ(logged.filter(qs("CheckDeductRequest: ")).size(), 1);
  EXPECT_EQ(logged.filter(qs("ConfirmOrderDeductRequest: ")).size(), 1);
  EXPECT_EQ(logged.filter(qs("ConfirmOrderPaymentRequest: ")).size(), 1);
  EXPECT_TRUE(logged.filter(qs("net-cafe-key")).isEmpty());
}

// The balance check runs before the confirmation. When it is refused, the confirm request is not
// sent and the order stays waiting, so an order that cannot be paid for is not accepted.
TEST(PosOrderDetailBloc, ARefusedDeductCheckConfirmsNothing) {
  struct Case {
    std::optional<const char*> message;
    const char* answer;
  };
  // A missing message and an empty one both fall back to the key zuzu-deduct-error; a message with
  // text is passed on as it came.
  for (const Case& c : {Case{std::nullopt, "zuzu-deduct-error"}, Case{"", "zuzu-deduct-error"},
                        Case{"Not enough balance", "Not enough balance"}}) {
    DetailRig rig;
    rig.hold(netCafeOrder("o1"));
    rig.interactor->deducted.answer = [&](const DeductRequest&) {
      ZuzuDeductRes refused{.status = qs("0")};
      // Set only when the case has one, so that "absent" and "empty" stay two different inputs.
      if (c.message) refused.message = qs(*c.message);
      return answered(refused, false);
    };
    rig.bloc->add(ConfirmOrderEvent{rig.callback(), std::nullopt, true});
    EXPECT_EQ(rig.answers, Answers{qs(c.answer)});
    EXPECT_TRUE(rig.interactor->confirmed.calls.empty());
    EXPECT_EQ(rig.held().status, OrderStatusEnum::waiting);
  }
}

// Every event here must still answer its callback, otherwise the caller would wait for nothing.
// The answers come back in the order the events were added.
TEST(PosOrderDetailBloc, PreconditionsAnswerWithoutARequest) {
  DetailRig rig;
  // No order held.
  rig.bloc->add(ConfirmOrderEvent{rig.callback(), std::nullopt, false});
  rig.bloc->add(RejectOrderEvent{rig.callback(), std::nullopt, false});
  rig.bloc->add(CancelEvent{rig.callback(), std::nullopt, qs("x")});
  rig.bloc->add(QuickPayEvent{rig.callback(), {}});
  rig.bloc->add(ChangePaymentMethodEvent{{}, qs("m1"), rig.callback()});
  // The extra parentheses keep the commas between the braces from splitting the macro's arguments.
  // The change of payment method has its own text for a missing order; the other four answer with
  // the general key.
  EXPECT_EQ(rig.answers,
            (Answers{qs("error"), qs("error"), qs("error"), qs("error"), qs("Order ID is empty")}));
  // A deduct of an order not paid by deduct, or with the service off.
  rig.answers.clear();
  rig.hold(posOrder("o1", OrderStatusEnum::confirm));
  // The service is on, but posOrder() does not make this a deduct order. The second event below is
  // the reverse: a deduct order with the service off.
  rig.bloc->add(DeductOrderEvent{true, rig.callback()});
  rig.hold(netCafeOrder("o2", OrderStatusEnum::confirm));
  rig.bloc->add(DeductOrderEvent{false, rig.callback()});
  EXPECT_EQ(rig.answers, (Answers{qs("error"), qs("error")}));
  EXPECT_EQ(rig.interactor->actions(), 0u);
  // Not even a read was sent, so these conditions are tested before the fresh order is fetched for
  // comparison.
  EXPECT_TRUE(rig.interactor->detail.calls.empty());
}

TEST(PosOrderDetailBloc, RejectAndCancelAnswerAsTheServerDoes) {
  DetailRig rig;
  rig.hold(posOrder("o1", OrderStatusEnum::waiting));
  rig.bloc->add(RejectOrderEvent{rig.callback(), qs("m1"), true});
  EXPECT_EQ(rig.answers, Answers{kOk});
  EXPECT_EQ(rig.interactor->messages.calls.size(), 1u) << "the customer hears of it";

  // Cancelled: the kitchen prints the void tickets; answered false: nothing printed.
  rig.answers.clear();
  rig.hold(posOrder("o2", OrderStatusEnum::confirm));
  rig.bloc->add(CancelEvent{rig.callback(), qs("m1"), qs("Customer left")});
  ASSERT_EQ(rig.interactor->cancelled.calls.size(), 1u);
  EXPECT_EQ(rig.interactor->cancelled.calls[0].reason, qs("Customer left"));
  EXPECT_EQ(rig.tickets->printed, std::vector<QString>{qs("o2")});
  // The envelope is successful but its content is false. That counts as a failed cancellation, so
  // the answer is an error and the list of printed tickets stays at one.
  rig.interactor->cancelled.answer = [](const CancelOrderRequest&) { return answered(false); };
  rig.bloc->add(CancelEvent{rig.callback(), std::nullopt, qs("x")});
  EXPECT_EQ(rig.answers, (Answers{kOk, qs("error")}));
  EXPECT_EQ(rig.tickets->printed.size(), 1u);

  // A refusal reaches the callback as the server's message, unchanged.
  rig.interactor->rejected.answer = [](const ApprovedCall&) -> BaseResponse<bool> {
    throw serverRefusal(R"({"error":"you_need_refund_before_reject",)"
                        R"("message":"you_need_refund_before_reject"})");
  };
  rig.answers.clear();
  rig.bloc->add(RejectOrderEvent{rig.callback(), std::nullopt, false});
  EXPECT_EQ(rig.answers, Answers{qs("you_need_refund_before_reject")});
  // The shift closed: the HTTP layer takes over, no answer here.
  rig.interactor->rejected.answer = [](const ApprovedCall&) -> BaseResponse<bool> {
    throw serverRefusal(R"({"error":"not_in_shift","message":"not_in_shift"})");
  };
  rig.bloc->add(RejectOrderEvent{rig.callback(), std::nullopt, false});
  // The list was not cleared after the previous refusal, so the one entry is that earlier answer
  // and this event added none. A caller of reject has to cope with a callback that does not run.
  EXPECT_EQ(rig.answers.size(), 1u);
}

// Quick pay reads the full order from the payment side before paying. What it finds there leads to
// one of three ends: a cash payment of the total, a hand-over without an answer, or a refusal
// because the totals differ.
TEST(PosOrderDetailBloc, QuickPayTakesTheTotalInCashOrHandsOverToThePaymentScreen) {
  DetailRig rig;
  rig.hold(posOrder("o1", OrderStatusEnum::confirm, 4550));
  Order full = payment_test::order("o1", 4550);
  // Customer details are set on the full order alone, so the guest email in the request must have
  // come from there.
  full.customerName = qs("Anh");
  full.customerEmail = qs("anh@example.com");
  rig.payment->orders[qs("o1")] = full;
  rig.bloc->add(QuickPayEvent{rig.callback(), [] { FAIL() << "no hand-over"; }});
  EXPECT_EQ(rig.answers, Answers{kOk});
  ASSERT_EQ(rig.payment->paid.calls.size(), 1u);
  const PaymentRequest& request = rig.payment->paid.calls[0];
  EXPECT_EQ(request.paymentMethod, qs("cash"));
  // The whole total of 4550 is taken and the tip is left unset, not sent as zero.
  EXPECT_EQ(request.proceeds, 4550);
  EXPECT_EQ(request.tip, std::nullopt);
  EXPECT_EQ(request.guestEmail, qs("anh@example.com"));
  EXPECT_EQ(rig.interactor->detail.calls.size(), 2u) << "read before, reloaded after";

  // A time-billed line needs the payment screen: no answer, no payment.
  OrderItem room;
  // The total is still 4550, so it is this one line that causes the hand-over and not a difference
  // in amount.
  room.productType = ProductType::billable;
  rig.payment->orders[qs("o1")].orderItems = {room};
  rig.answers.clear();
  bool handedOver = false;
  rig.bloc->add(QuickPayEvent{rig.callback(), [&] { handedOver = true; }});
  EXPECT_TRUE(handedOver);
  EXPECT_TRUE(rig.answers.empty());
  EXPECT_EQ(rig.payment->paid.calls.size(), 1u);

  // The full order's total is not the one on screen: the cashier collected the wrong amount.
  rig.payment->orders[qs("o1")] = payment_test::order("o1", 4600);
  rig.bloc->add(QuickPayEvent{rig.callback(), {}});
  EXPECT_EQ(rig.answers, Answers{qs("order_changed")});
  EXPECT_EQ(rig.payment->paid.calls.size(), 1u);

  // A product refusal shows the product's message.
  rig.payment->orders[qs("o1")] = full;
  // The total matches again, so the request gets as far as the payment. The refusal's own message
  // is just "x"; the details sit under response, and the text shown has to be built from its key
  // and items.
  rig.payment->paid.answer = [](const PaymentRequest&) -> BaseResponse<PlaceOrderRes> {
    throw serverRefusal(R"({"error":"x","message":"x",)"
                        R"("response":{"key":"out_of_stock","items":[{"productName":"Cake"}]}})");
  };
  rig.answers.clear();
  rig.bloc->add(QuickPayEvent{rig.callback(), {}});
  ASSERT_EQ(rig.answers.size(), 1u);
  // The answer must hold a text before it is dereferenced below; a success would be an empty
  // optional.
  ASSERT_TRUE(rig.answers[0]);
  EXPECT_NE(*rig.answers[0], qs("x"));
  EXPECT_TRUE(rig.answers[0]->contains(qs("Cake"))) << rig.answers[0]->toStdString();
}

// Covers three replies: accepted, refused without a reason, which gives "Unknown error", and
// refused with an entry in errors, which becomes the answer.
TEST(PosOrderDetailBloc, AChangeOfPaymentMethodAnswersTheServersErrors) {
  struct Case {
    BaseResponse<bool> answer;
    std::optional<QString> expected;
  };
  const Case cases[] = {
      {answered(true), kOk},
      {answered(false, false), qs("Unknown error")},
      {BaseResponse<bool>{.data = false, .errors = Json::array({"payment_method_invalid"})},
       qs("payment_method_invalid")},
  };
  for (const Case& c : cases) {
    DetailRig rig;
    PosOrder paidOrder = posOrder("o1", OrderStatusEnum::completed);
    // The change names transaction t1, so the order has to hold a payment with that id.
    paidOrder.orderTransactions = {paidBy("t1", PaymentMethodTypeEnum::cash, 5000)};
    rig.hold(paidOrder);
    rig.interactor->changed.answer = [&](const ChangeCall&) { return c.answer; };
    // A custom method is passed as free text, and its capital letter must survive on the way to
    // the request.
    const std::vector<TransactionPaymentMethodChange> changes{{qs("t1"), qs("custom-Voucher")}};
    rig.bloc->add(ChangePaymentMethodEvent{changes, qs("m1"), rig.callback()});
    EXPECT_EQ(rig.answers, Answers{c.expected});
    ASSERT_EQ(rig.interactor->changed.calls.size(), 1u);
    EXPECT_EQ(rig.interactor->changed.calls[0].changes.at(0).paymentMethod, qs("custom-Voucher"));
  }
}

// Guards against a double press. The first confirmation is kept pending so that the second event
// meets it; the second is ignored and its callback does not run, so one answer and one request
// remain.
TEST(PosOrderDetailBloc, ASecondConfirmWhileOneRunsIsDroppedUnanswered) {
  DetailRig rig;
  rig.hold(posOrder("o1", OrderStatusEnum::waiting));
  CoroGate gate;
  // Holds the first confirm call until open(), which then runs the rest of the event before it
  // returns.
  rig.interactor->confirmed.gates = {&gate};
  rig.bloc->add(ConfirmOrderEvent{rig.callback(), std::nullopt, false});
  rig.bloc->add(ConfirmOrderEvent{rig.callback(), std::nullopt, false});
  gate.open();
  EXPECT_EQ(rig.answers, Answers{kOk});
  EXPECT_EQ(rig.interactor->confirmed.calls.size(), 1u);
}

// Each screen needs its own holder, as two sharing one would overwrite each other's order. The
// repositories are built with null dependencies because the test resolves objects and sends no
// request.
TEST(PosOrderLocator, EachLookupGetsAFreshInteractorAndHolder) {
  ServiceLocator locator;
  locator.registerSingleton<OrderRepository>(
      std::make_shared<OrderRepositoryImpl>(nullptr, nullptr));
  locator.registerSingleton<PaymentRepository>(
      std::make_shared<PaymentRepositoryImpl>(nullptr, nullptr));
  locator.registerSingleton<ShiftRepository>(std::make_shared<ShiftRepositoryImpl>(nullptr));
  locator.registerSingleton<PaymentInteractor>(std::make_shared<FakePaymentInteractor>());
  providePosOrder(locator);
  const auto interactor = locator.get<PosOrderInteractor>();
  ASSERT_TRUE(interactor);
  // The first interactor is still held while the second is made, so two equal addresses could only
  // mean a shared object. The same goes for the two blocs below.
  EXPECT_NE(interactor, locator.get<PosOrderInteractor>());
  const auto first = locator.get<PosOrderDetailBloc>();
  const auto second = locator.get<PosOrderDetailBloc>();
  ASSERT_TRUE(first && second);
  EXPECT_NE(first, second);
  EXPECT_EQ(first->state().status, PosOrderDetailStatus::initial);
}

// Keys are matched with their exact case: order_not_found has its own text, while Order_Not_Found
// gets the general one. Several keys share a text on purpose of the table, so a text cannot be
// traced back to its key.
TEST(PosOrderErrorType, EachKeyShowsItsText) {
  const std::pair<const char*, const char*> cases[] = {
      {"order_is_serving", "Refunds are not possible as the order has been served!"},
      {"payment_method_invalid", "Payment method invalid!"},
      {"not_paid_enough", "Payment method invalid!"},
      {"refund_items_is_required", "Please select item to refund!"},
      {"refund_amount_invalid", "Refund amount invalid!"},
      {"refund_transaction_is_required", "Please select refund transaction!"},
      {"had_payout_transaction", "Had payout transaction!"},
      {"user_not_manager", "User not manager!"},
      {"you_need_refund_before_reject", "Something went wrong, please try again!"},
      {"not_found_transaction_adjust", "Not found transaction adjust!"},
      {"amount_has_changed", "The order amount has been changed, please try again!"},
      {"not_refund_extra_fee_and_tip", "Can not refund extra fee or tip!"},
      {"order_not_found", "Order not found!"},
      {"employee_not_found", "Employee not found!"},
      {"employee_not_have_permission_to_transfer_order",
       "Employee not have permission to transfer order!"},
      {"not_refund_item_order_has_multi_payment_methods",
       "Cannot partially refund orders paid with multiple payment methods."},
      {"not_refund_order_has_multi_payment_methods_by_cash",
       "Cannot refund orders paid with multiple payment methods in cash."},
      {"error", "Something went wrong, please try again!"},
      {"zuzu-deduct-error", "Something went wrong, please try again!"},
      {"Order_Not_Found", "Something went wrong, please try again!"},
  };
  for (const auto& [key, text] : cases) EXPECT_EQ(posOrderErrorMessage(qs(key)), qs(text)) << key;
}

// ---- stale orders ------------------------------------------------------------------------------

TEST(PosOrderDetailBloc, AGuardedActionOnAStaleOrderSendsNothingAndHoldsTheFreshOne) {
  PosOrder listed = posOrder("o1", OrderStatusEnum::waiting);
  // The listed order needs one payment, or the cases that alter a transaction would have nothing
  // to alter.
  listed.orderTransactions = {paidBy("t1", PaymentMethodTypeEnum::cash, 2000)};
  struct Change {
    const char* name;
    std::function<void(PosOrder&)> apply;
  };
  const Change changes[] = {
      {"status", [](PosOrder& o) { o.status = OrderStatusEnum::confirm; }},
      {"total", [](PosOrder& o) { o.grandTotal = 5100; }},
      {"transaction amount", [](PosOrder& o) { o.orderTransactions[0].amount = 2100; }},
      {"transaction method",
       [](PosOrder& o) { o.orderTransactions[0].paymentMethod = PaymentMethodTypeEnum::credit; }},
      {"new transaction",
       [](PosOrder& o) {
         // The added payment is as small as 1, since its mere presence makes the order stale.
         o.orderTransactions.push_back(paidBy("t2", PaymentMethodTypeEnum::cash, 1));
       }},
  };
  struct Action {
    const char* name;
    std::function<void(DetailRig&)> add;
  };
  const Action actions[] = {
      {"confirm",
       [](DetailRig& r) {
         // The service flag is on, so a message sent despite the stale order would show up in the
         // counts below.
         r.bloc->add(ConfirmOrderEvent{r.callback(), std::nullopt, true});
       }},
      {"reject",
       [](DetailRig& r) {
         r.bloc->add(RejectOrderEvent{r.callback(), std::nullopt, true});
       }},
      {"cancel",
       [](DetailRig& r) {
         r.bloc->add(CancelEvent{r.callback(), std::nullopt, qs("x")});
       }},
      {"quick pay",
       [](DetailRig& r) {
         r.bloc->add(QuickPayEvent{r.callback(), {}});
       }},
      {"change of method",
       [](DetailRig& r) {
         r.bloc->add(ChangePaymentMethodEvent{{{qs("t1"), qs("cash")}}, qs("m1"), r.callback()});
       }},
  };
  for (const Action& action : actions) {
    for (const Change& change : changes) {
      DetailRig rig;
      rig.hold(listed);
      // The full order keeps the listed total of 5000. Quick pay therefore cannot be stopped by
      // its own comparison with the full order, and order_changed must come from the check against
      // the fresh order.
      rig.payment->orders[qs("o1")] = payment_test::order("o1", 5000);
      PosOrder server = listed;
      change.apply(server);
      // Overwrites the copy that hold() stored, so the screen has the listed order and the server
      // the changed one.
      rig.interactor->orders[qs("o1")] = server;
      action.add(rig);
      const std::string what = std::string(action.name) + " / " + change.name;
      EXPECT_EQ(rig.answers, Answers{qs("order_changed")}) << what;
      EXPECT_EQ(rig.interactor->actions() + rig.payment->paid.calls.size() +
                    rig.interactor->messages.calls.size(),
                0u)
          << what;
      // Compares the whole order, so the fresh copy has to replace the held one entirely and not
      // just in the field that differed.
      EXPECT_EQ(rig.held(), server) << what << ": the screens redraw from the fresh order";
    }
  }
  EXPECT_EQ(posOrderErrorMessage(qs("order_changed")),
            qs("This order was changed on another device. Check it and try again."));
}

// Requests take time, and the cashier may open another order meanwhile. A late result may be
// applied only if its order is still the one held; its callback is answered all the same.
TEST(PosOrderDetailBloc, AConfirmationThatEndsAfterAnotherOrderWasTakenLeavesThatOrderAlone) {
  DetailRig rig;
  rig.hold(posOrder("o1", OrderStatusEnum::waiting));
  CoroGate gate;
  rig.interactor->confirmed.gates = {&gate};
  rig.bloc->add(ConfirmOrderEvent{rig.callback(), std::nullopt, false});
  const PosOrder other = posOrder("o2", OrderStatusEnum::waiting);
  // Added directly and not through hold(), so the server has no o2. What is held at the end can
  // only be this listed order.
  rig.bloc->add(AddOrderDetailEvent{other, {}});
  gate.open();
  EXPECT_EQ(rig.answers, Answers{kOk});
  EXPECT_EQ(rig.held(), other);

  // A load of o1 that ends after o2 was taken does not bring o1 back either.
  CoroGate load;
  // Gates are matched to calls by position. With two reads already recorded, for example, the list
  // grows to three and the last slot belongs to the next read; the slots before it are for calls
  // that are over.
  rig.interactor->detail.gates.resize(rig.interactor->detail.calls.size() + 1);
  rig.interactor->detail.gates.back() = &load;
  rig.bloc->add(AddOrderDetailEvent{posOrder("o1", OrderStatusEnum::confirm), {}});
  // The server still has o1, so this late answer does carry an order that could wrongly replace
  // o2.
  rig.bloc->add(PosGetOrderEvent{qs("o1")});
  rig.bloc->add(AddOrderDetailEvent{other, {}});
  load.open();
  EXPECT_EQ(rig.held(), other);

  // Nor does a failed one clear it.
  CoroGate failedLoad;
  // Sized anew because the load above added a call, which moved the position of the next read.
  rig.interactor->detail.gates.resize(rig.interactor->detail.calls.size() + 1);
  rig.interactor->detail.gates.back() = &failedLoad;
  rig.interactor->detail.answer = [](const QString&) -> BaseResponse<PosOrder> {
    throw std::runtime_error("offline");
  };
  rig.bloc->add(AddOrderDetailEvent{posOrder("o1", OrderStatusEnum::confirm), {}});
  rig.bloc->add(PosGetOrderEvent{qs("o1")});
  rig.bloc->add(AddOrderDetailEvent{other, {}});
  failedLoad.open();
  // A late failure could have cleared the order, and held() needs one.
  ASSERT_TRUE(rig.bloc->state().order);
  EXPECT_EQ(rig.held(), other);
}

// ---- money taken must be recorded
// -----------------------------------------------------------------

class DeductRecordTest : public ::testing::Test {
 protected:
  // Shared by every open() of one test, so what one store saved is found by the next. Each test
  // gets its own fixture and thus an empty directory.
  QTemporaryDir dir;
  // Opens the data store on the fixture's directory. A second call in the same test acts as a
  // restart of the app.
  std::shared_ptr<DataManager> open() {
    // Drops the instances kept in memory first, so that the preferences are read from disk again.
    // Without it the restart would prove nothing about what was saved.
    SharedPreferences::releaseAll();
    auto data = zelmora_test::runTask(DataManagerImpl::create(
        PreferencesFiles{dir.path()}, dir.path() + qs("/boxes"), qs("en"), false));
    zelmora_test::runTask(data->init());
    return std::shared_ptr<DataManager>(std::move(data));
  }
  // Leaves no loaded preferences behind for the next test, and does so before the directory is
  // removed with the fixture.
  void TearDown() override { SharedPreferences::releaseAll(); }
};

// Follows one order through the worst moment: the money is taken but the payment request fails. It
// is tried three times, at 0, 1000 and 3000 ms, then the order's id is saved so that a later Pay
// skips the deduct.
TEST_F(DeductRecordTest, APaymentNotRecordedAfterADeductIsRecordedLaterWithoutASecondDeduct) {
  DetailRig rig(open());
  rig.hold(netCafeOrder("o1", OrderStatusEnum::confirm));
  int failures = 3;
  rig.interactor->paid.answer = [&](const PaymentRequest&) -> BaseResponse<PlaceOrderRes> {
    // Three tests of the counter see 3, 2 and 1 and throw; the fourth sees 0 and succeeds. The
    // first round of attempts thus fails completely and the first one after the restart works.
    if (failures-- > 0) throw std::runtime_error("offline");
    return answered(PlaceOrderRes{.result = true});
  };
  rig.bloc->add(DeductOrderEvent{true, rig.callback()});
  EXPECT_EQ(rig.interactor->paid.calls.size(), 1u);
  // One millisecond short of the first delay, to show that the retry does not come early. The next
  // step of 1 ms completes the second.
  rig.timers->advance(std::chrono::milliseconds(999));
  EXPECT_EQ(rig.interactor->paid.calls.size(), 1u);
  rig.timers->advance(std::chrono::milliseconds(1));
  EXPECT_EQ(rig.interactor->paid.calls.size(), 2u);
  rig.timers->advance(std::chrono::milliseconds(2000));
  EXPECT_EQ(rig.interactor->paid.calls.size(), 3u);
  // The single answer comes after the last attempt, not after each failed one.
  EXPECT_EQ(rig.answers, Answers{qs("deduct_not_recorded")});
  EXPECT_EQ(rig.data->preferences().getDeductedNotRecorded(), QStringList{qs("o1")});
  EXPECT_EQ(posOrderErrorMessage(qs("deduct_not_recorded")),
            qs("The amount was deducted but the payment was not recorded. Press Pay to record it; "
               "nothing will be deducted again."));

  // A new holder over the preferences read again, as after a restart: Pay records only.
  rig.data = open();
  rig.rebuild();
  rig.hold(netCafeOrder("o1", OrderStatusEnum::confirm));
  rig.answers.clear();
  rig.bloc->add(DeductOrderEvent{true, rig.callback()});
  EXPECT_EQ(rig.answers, Answers{kOk});
  // The fake lived through the rebuild, so the count includes the deduct from before the restart.
  // It also shows that this event deducts directly, without the separate check that a confirmation
  // sends.
  EXPECT_EQ(rig.interactor->deducted.calls.size(), 1u) << "the money was taken once";
  // Three failed attempts before the restart and one successful after it.
  EXPECT_EQ(rig.interactor->paid.calls.size(), 4u);
  // The id must leave the list once the payment is recorded, or a later deduct for that order
  // would be skipped.
  EXPECT_TRUE(rig.data->preferences().getDeductedNotRecorded().isEmpty());
  EXPECT_EQ(rig.held().status, OrderStatusEnum::completed);
}

// Failure to record the payment does not undo the confirmation. The order stays at confirm and not
// completed, the customer is still told, and the id is saved for a later Pay.
TEST_F(DeductRecordTest, AConfirmationWhosePaymentIsNotRecordedStillTellsTheCustomer) {
  DetailRig rig(open());
  rig.hold(netCafeOrder("o1"));
  rig.interactor->paid.answer = [](const PaymentRequest&) -> BaseResponse<PlaceOrderRes> {
    // A successful envelope with result false counts as not recorded and is retried just like a
    // thrown error.
    return answered(PlaceOrderRes{.result = false});
  };
  rig.bloc->add(ConfirmOrderEvent{rig.callback(), std::nullopt, true});
  rig.timers->advance(std::chrono::milliseconds(1000));
  rig.timers->advance(std::chrono::milliseconds(2000));
  EXPECT_EQ(rig.answers, Answers{qs("deduct_not_recorded")});
  EXPECT_EQ(rig.interactor->paid.calls.size(), 3u);
  EXPECT_EQ(rig.interactor->messages.calls.size(), 1u) << "the order is confirmed and paid for";
  EXPECT_EQ(rig.held().status, OrderStatusEnum::confirm);
  EXPECT_EQ(rig.data->preferences().getDeductedNotRecorded(), QStringList{qs("o1")});
}

// The saved id also affects a confirmation: neither the check nor the deduct is sent, since the
// money was taken earlier. One payment request records it and clears the list.
TEST_F(DeductRecordTest, AConfirmationOfADeductedOrderRecordsWithoutDeducting) {
  auto data = open();
  // Written before the rig exists, as if an earlier run of the app had left it.
  data->preferences().saveDeductedNotRecorded({qs("o1")});
  DetailRig rig(data);
  rig.hold(netCafeOrder("o1"));
  rig.bloc->add(ConfirmOrderEvent{rig.callback(), std::nullopt, true});
  EXPECT_EQ(rig.answers, Answers{kOk});
  EXPECT_TRUE(rig.interactor->deducted.calls.empty());
  EXPECT_EQ(rig.interactor->paid.calls.size(), 1u);
  EXPECT_TRUE(data->preferences().getDeductedNotRecorded().isEmpty());
}

}  // namespace
}  // namespace zelmora
