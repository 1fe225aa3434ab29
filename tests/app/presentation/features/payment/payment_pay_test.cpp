/*
 * Checks how PaymentBloc pays an order, without any widgets: the request it sends, the state it
 * ends in, and the analytics and log it leaves. PayRig joins the bloc to a fake payment
 * interactor, a terminal cubit over its own fake, and a recording analytics sink. A test loads an
 * order, chooses a method and adds PayEvent; the fake's answer then decides between success,
 * waiting for an online payment, and failure. Check, cancel and sign events work on the
 * transaction which that payment left in the state and report through callbacks. The fakes answer
 * at once unless a gate holds them, so the state can be read straight after add().
 */
#include <gtest/gtest.h>

#include <QtCore/QFile>

#include <stdexcept>
#include <vector>

#include "app/common/json/json_codec.h"
#include "app/common/utils/logger.h"
#include "app/presentation/common/payment/payment_terminal_cubit.h"
#include "payment_fakes.h"
#include "tests/app/presentation/common/payment/terminal_fakes.h"
#include "tests/support/task_runner.h"

namespace zelmora {
namespace {

using namespace payment_test;
using terminal_test::FakeTerminalInteractor;
using terminal_test::listed;
using terminal_test::terminal;
using Type = PaymentMethodTypeEnum;

// The response itself is marked successful in both cases; a refused payment is told by `result`
// alone. A client secret makes an online payment wait for the customer instead of finishing at
// once.
BaseResponse<PlaceOrderRes> answered(bool result, const char* transactionId = "tx-1",
                                     std::optional<const char*> clientSecret = std::nullopt) {
  PlaceOrderRes res;
  res.result = result;
  res.orderTransactionId = qs(transactionId);
  if (clientSecret) res.clientSecret = qs(*clientSecret);
  return {.data = res, .isSuccess = true};
}

// An error without a server response, as when the connection fails. Two calls with the same kind
// give the same text, which the error mapping test uses to build its expected message.
HttpError transportError(HttpErrorKind kind) {
  HttpRequest request;
  request.method = "PUT";
  request.path = qs("/api/v1/kiosk/orders/payment");
  return HttpError(kind, qs("Connection refused"), request, std::nullopt);
}

// An order of grand total 10000 still owing `unpaid`.
// A holder over the fake interactor and a terminal holder over its own fake; payments succeed
// unless a test says otherwise.
struct PayRig {
  // Both operations get the same successful answer, so a test that checks where a payment went
  // cannot fail merely because the other operation had no answer.
  PayRig() {
    interactor->paid.answer = [](const PaymentRequest&) { return answered(true); };
    interactor->paidGiftCard.answer = interactor->paid.answer;
  }

  // The order must have an id, as it is stored under it and loaded by it. A failed ASSERT leaves
  // this function but not the caller, so the test goes on and reports its later checks too.
  void load(const Order& o) {
    interactor->orders[*o.id] = o;
    bloc->add(InitialValue{*o.id});
    ASSERT_EQ(bloc->state().status, PaymentStatus::loadSuccess);
  }
  // Loads `o`, chooses `m` and confirms.
  void pay(const Order& o, const PaymentMethodModel& m) {
    // The order of the steps matters: the method is set on a loaded order, and PayEvent sends
    // nothing while no method is chosen.
    load(o);
    bloc->add(SetPaymentMethodEvent{m});
    bloc->add(PayEvent{});
  }
  // The terminal holder after a load that lists `serials`, with `stored` kept on the station.
  void terminals(std::vector<const char*> serials, std::optional<const char*> stored) {
    // The stored serial and the answer must be in place before the cubit loads, because it settles
    // its choice of terminal from both.
    terminalsInteractor->stored = stored ? std::optional(qs(*stored)) : std::nullopt;
    std::vector<PaymentTerminalDevice> list;
    for (const char* s : serials) list.push_back(terminal(s));
    // The list is captured by value since the lambda is kept by the fake and outlives this call.
    terminalsInteractor->answer = [list](int) { return listed(list); };
    // Runs the coroutine to its end, so the choice of terminal is settled before the test pays.
    zelmora_test::runTask(terminalCubit->getPaymentTerminals());
  }
  // Serialises the recorded request with its own toJson(), so the tests compare the body's text.
  // at() throws when fewer than n + 1 payments were sent, which fails the test instead of reading
  // past the end.
  QString sentBody(size_t n = 0) const {
    return QString::fromStdString(dumpJson(interactor->paid.calls.at(n).toJson()));
  }
  std::string sentText(size_t n = 0) const { return sentBody(n).toStdString(); }
  // Names in the order they were recorded, so the comparisons also catch a missing, repeated or
  // misplaced event.
  std::vector<QString> eventNames() const {
    std::vector<QString> names;
    for (const AnalyticsEvent& e : analytics->events) names.push_back(e.name());
    return names;
  }

  // The members are initialised in the order they are declared: the terminal cubit needs its
  // interactor, and the bloc needs the analytics, the interactor and the cubit. Moving the bloc up
  // would hand it empty pointers.
  std::shared_ptr<FakePaymentInteractor> interactor = std::make_shared<FakePaymentInteractor>();
  std::shared_ptr<FakeTerminalInteractor> terminalsInteractor =
      std::make_shared<FakeTerminalInteractor>();
  std::shared_ptr<PaymentTerminalCubit> terminalCubit =
      std::make_shared<PaymentTerminalCubit>(terminalsInteractor);
  std::shared_ptr<RecordingAnalytics> analytics = std::make_shared<RecordingAnalytics>();
  std::shared_ptr<PaymentBloc> bloc =
      std::make_shared<PaymentBloc>(analytics, interactor, terminalCubit);
};

// ---- the request ---------------------------------------------------------------------------

TEST(PaymentPayRequest, BodiesAsSent) {
  // Typed amounts are sent in hundredths: the tip 2.5 becomes 250.0 and the 80 received becomes
  // 8000.0. The 80 covers the 70.00 owed plus the tip; less would send nothing.
  PayRig cash;
  cash.load(owing("o-1", 7000));
  cash.bloc->add(SetPaymentMethodEvent{method(Type::cash)});
  cash.bloc->add(UpdateTipEvent{2.5});
  cash.bloc->add(SetCashAdvance{80});
  cash.bloc->add(PayEvent{});
  EXPECT_EQ(cash.sentText(),
            std::string(R"({"orderId":"o-1","paymentMethod":"cash","tip":250.0,"proceeds":8000.0,)"
                        R"("giftCardAmount":0.0,"giftCardGroups":[],"customerName":null,)"
                        R"("customerPhone":null,"customerId":null,"guestEmail":null,)"
                        R"("paymentProvider":null,"terminalId":null,"coupon":null})"));

  // Only cash carries `proceeds`; a card payment sends null there.
  PayRig card;
  card.load(owing("o-2", 7000));
  card.bloc->add(SetPaymentMethodEvent{method(Type::traditional_terminal)});
  card.bloc->add(UpdateTipEvent{1.25});
  card.bloc->add(PayEvent{});
  // Leaves the finished state so that the same bloc can pay a second time.
  card.bloc->add(ResetPaymentStatusEvent{});
  // A tip of zero is sent as null and not as 0.0, which the second body shows.
  card.bloc->add(UpdateTipEvent{0});
  card.bloc->add(PayEvent{});
  ASSERT_EQ(card.interactor->paid.calls.size(), 2u);
  EXPECT_EQ(
      card.sentText(0),
      std::string(R"({"orderId":"o-2","paymentMethod":"traditional_terminal","tip":125.0,)"
                  R"("proceeds":null,"giftCardAmount":0.0,"giftCardGroups":[],"customerName":null,)"
                  R"("customerPhone":null,"customerId":null,"guestEmail":null,)"
                  R"("paymentProvider":null,"terminalId":null,"coupon":null})"));
  EXPECT_TRUE(card.sentBody(1).contains(qs(R"("tip":null,"proceeds":null)")));

  PayRig voucher;
  // A custom method is sent as its type and its name joined by a hyphen, so that different custom
  // methods can be told apart.
  voucher.pay(owing("o-3", 7000), named(Type::custom, "Voucher"));
  EXPECT_TRUE(voucher.sentBody().contains(qs(R"("paymentMethod":"custom-Voucher")")));
}

TEST(PaymentPayRequest, GiftCardsAsSent) {
  // A gift-card sale goes to its own operation without the gift-card keys.
  PayRig sale;
  // The kind of item on the order decides the operation, so it has to be set before the order is
  // loaded.
  Order giftSale = owing("o-gc", 5000);
  giftSale.orderItemType = OrderItemTypeEnum::gift_card;
  sale.load(giftSale);
  // The cards go to the buyer, who must be named.
  sale.bloc->add(UpdateCustomerEvent{customerWith("0912345678", "mai@example.test", "Mai")});
  // A card is added on purpose. It must not reach the request, where both gift-card fields are
  // expected as null.
  sale.bloc->add(EditGiftCardCodeEvent{card("gc-1", 1000)});
  sale.bloc->add(SetPaymentMethodEvent{method(Type::traditional_terminal)});
  sale.bloc->add(PayEvent{});
  // Checking both call lists shows that the sale went to the gift-card operation and not to both.
  EXPECT_TRUE(sale.interactor->paid.calls.empty());
  ASSERT_EQ(sale.interactor->paidGiftCard.calls.size(), 1u);
  const QString saleBody =
      QString::fromStdString(dumpJson(sale.interactor->paidGiftCard.calls[0].toJson()));
  EXPECT_TRUE(saleBody.contains(qs(R"("giftCardAmount":null,"giftCardGroups":null)")));

  // A card edited down to nothing is not sent.
  PayRig order;
  order.load(owing("o-4", 7000));
  order.bloc->add(EditGiftCardCodeEvent{card("gc-1", 1500)});
  order.bloc->add(EditGiftCardCodeEvent{card("gc-2", 500)});
  // A second edit with the same id replaces the first, so gc-2 goes from 500 to 0 and drops out.
  // The sum sent is 1500.0, not 2000.0.
  order.bloc->add(EditGiftCardCodeEvent{card("gc-2", 0)});
  order.bloc->add(SetPaymentMethodEvent{method(Type::traditional_terminal)});
  order.bloc->add(PayEvent{});
  EXPECT_TRUE(order.sentBody().contains(qs(
      R"("giftCardAmount":1500.0,"giftCardGroups":[{"balance":1500.0,"giftCardCodeId":"gc-1"}])")));
}

TEST(PaymentPayRequest, DongAreTypedWhole) {
  PayRig r;
  // The currency belongs to what the interactor reports and is set before the order is loaded.
  r.interactor->currency = Currency::vnd;
  r.load(order("o-vnd", 4250000));  // 42,500 dong due
  r.bloc->add(SetPaymentMethodEvent{method(Type::cash)});
  r.bloc->add(UpdateTipEvent{10000});
  // Exactly the amount due with the tip, 42,500 + 10,000 dong, which is enough to pay. In the body
  // the amounts are a hundred times larger: 1000000.0 and 5250000.0.
  r.bloc->add(SetCashAdvance{52500});
  r.bloc->add(PayEvent{});
  ASSERT_EQ(r.interactor->paid.calls.size(), 1u);
  EXPECT_TRUE(r.sentBody().contains(qs(R"("tip":1000000.0,"proceeds":5250000.0)")));
}

// ---- outcomes ------------------------------------------------------------------------------

TEST(PaymentPayOutcome, RefusedOnlineAndDoubleTap) {
  PayRig refused;
  // The server answered but said no. This is a failure with an empty error text, in contrast to a
  // thrown error, which brings its own message.
  refused.interactor->paid.answer = [](const PaymentRequest&) { return answered(false); };
  refused.pay(owing("o-1", 7000), method(Type::traditional_terminal));
  EXPECT_EQ(refused.bloc->state().status, PaymentStatus::failure);
  EXPECT_EQ(refused.bloc->state().error, QString());
  ASSERT_EQ(refused.analytics->events.size(), 2u);  // begin_checkout, payment_failed
  EXPECT_EQ(refused.analytics->events[1].parameter(qs("failure_code")),
            AnalyticsValue(qs("declined")));

  // The client secret of the answer ends up in urlPayment, and the transaction id is kept for
  // later checks. The purchase is not counted yet because the customer has still to pay.
  PayRig online;
  online.interactor->paid.answer = [](const PaymentRequest&) {
    return answered(true, "tx-online", "https://pay.example.test/qr/1");
  };
  online.pay(owing("o-2", 7000), method(Type::credit, "gpay"));
  EXPECT_EQ(online.bloc->state().status, PaymentStatus::waitOnlineResponse);
  EXPECT_EQ(online.bloc->state().urlPayment, qs("https://pay.example.test/qr/1"));
  EXPECT_EQ(online.bloc->state().transactionId, qs("tx-online"));
  EXPECT_EQ(online.eventNames(), std::vector<QString>{qs("begin_checkout")});  // no purchase yet

  PayRig settled;
  // The same kind of answer without a client secret finishes the payment directly.
  settled.pay(owing("o-3", 7000), method(Type::traditional_terminal));
  EXPECT_EQ(settled.bloc->state().status, PaymentStatus::success);
  EXPECT_EQ(settled.bloc->state().transactionId, qs("tx-1"));

  PayRig tapped;
  CoroGate gate;
  // Holds the first payment open so that the second PayEvent meets the loading state. That event
  // is dropped and not queued, as the single recorded call shows after the gate opens.
  tapped.interactor->paid.gates = {&gate};
  tapped.pay(owing("o-4", 7000), method(Type::traditional_terminal));
  EXPECT_EQ(tapped.bloc->state().status, PaymentStatus::loading);
  tapped.bloc->add(PayEvent{});
  gate.open();
  // The held coroutine may finish later than open() returns, so the test waits for the state to
  // leave loading before it counts the calls.
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return tapped.bloc->state().status != PaymentStatus::loading; }));
  EXPECT_EQ(tapped.interactor->paid.calls.size(), 1u);
  EXPECT_EQ(tapped.bloc->state().status, PaymentStatus::success);
}

// A PayEvent that cannot be carried out is ignored: the status stays loadSuccess and no failure is
// shown.
TEST(PaymentPayOutcome, NothingSentWhenInvalidOrWithoutMethod) {
  PayRig r;
  r.load(owing("o-1", 7000));
  r.bloc->add(PayEvent{});  // no method
  r.bloc->add(SetPaymentMethodEvent{method(Type::cash)});
  // One cent short of the 70.00 owed, which is the closest amount that must still be rejected.
  r.bloc->add(SetCashAdvance{69.99});  // below what is due
  r.bloc->add(PayEvent{});
  EXPECT_TRUE(r.interactor->paid.calls.empty());
  EXPECT_EQ(r.bloc->state().status, PaymentStatus::loadSuccess);
}

// The text shown is taken from the first source that is there: the products named in the response,
// then `message`, then `error`, then the plain word "error". An error without a server response
// shows its own toString().
TEST(PaymentPayOutcome, ErrorMapping) {
  const struct {
    const char* name;
    // A function and not a finished error, so that each case builds its error when it runs.
    std::function<HttpError()> error;
    PaymentStatus status;
    QString shown;
  } cases[] = {
      {"product error",
       [] {
         return serverRefusal(
             R"({"message":"out_of_stock","response":{"key":"out_of_stock","items":)"
             R"([{"productName":"Trà sữa"},{"productName":"Bạc xỉu"}]}})");
       },
       PaymentStatus::failure, qs("Trà sữa, Bạc xỉu out of stock")},
      {"message", [] { return serverRefusal(R"({"message":"amount_has_changed","error":"x"})"); },
       PaymentStatus::failure, qs("amount_has_changed")},
      {"error", [] { return serverRefusal(R"({"error":"order_is_done"})"); },
       PaymentStatus::failure, qs("order_is_done")},
      {"neither", [] { return serverRefusal(R"({"code":400})"); }, PaymentStatus::failure,
       qs("error")},
      {"shift closed", [] { return serverRefusal(R"({"message":"not_in_shift"})"); },
       PaymentStatus::loading, QString()},
      {"socket", [] { return transportError(HttpErrorKind::connectionError); },
       PaymentStatus::failure, transportError(HttpErrorKind::connectionError).toString()},
  };
  // A closed shift is the exception among the cases: the status stays at loading and no error text
  // is set, so this payment is not reported as a failure here.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PayRig r;
    const HttpError error = c.error();
    // The error is copied into the lambda, which throws a copy of it each time the fake is asked
    // to pay.
    r.interactor->paid.answer = [error](const PaymentRequest&) -> BaseResponse<PlaceOrderRes> {
      throw error;
    };
    r.pay(owing("o-1", 7000), method(Type::traditional_terminal));
    EXPECT_EQ(r.bloc->state().status, c.status);
    EXPECT_EQ(r.bloc->state().error, c.shown);
  }
}

// `result` is a string where a boolean belongs, so decoding the answer fails. It runs inside the
// fake's answer, so the bloc meets the exception while waiting for the payment, and must end in a
// failure with some text instead of staying in loading.
TEST(PaymentPayOutcome, UndecodableAnswerIsAFailure) {
  PayRig r;
  r.interactor->paid.answer = [](const PaymentRequest&) -> BaseResponse<PlaceOrderRes> {
    return BaseResponse<PlaceOrderRes>::fromJson(
        Json::parse(R"({"data":{"result":"yes"},"isSuccess":true})"));
  };
  r.pay(owing("o-1", 7000), method(Type::traditional_terminal));
  EXPECT_EQ(r.bloc->state().status, PaymentStatus::failure);
  EXPECT_FALSE(r.bloc->state().error.isEmpty());
}

// ---- analytics -----------------------------------------------------------------------------

TEST(PaymentPayAnalytics, FailureCodes) {
  // Time-outs, connection errors and status 500 count as network; 400 and 422 as validation; the
  // 404 shows another refusal by the server, reported as declined. An exception that is not an
  // HTTP error is unknown.
  const struct {
    const char* name;
    // Throws by itself and returns nothing, so that one table can hold exceptions of different
    // types.
    std::function<void()> raise;
    const char* code;
  } cases[] = {
      {"time-out", [] { throw transportError(HttpErrorKind::connectionTimeout); }, "network"},
      {"connection", [] { throw transportError(HttpErrorKind::connectionError); }, "network"},
      {"500", [] { throw serverRefusal(R"({"message":"boom"})", 500); }, "network"},
      {"400", [] { throw serverRefusal(R"({"message":"invalid_amount"})", 400); }, "validation"},
      {"422", [] { throw serverRefusal(R"({"message":"invalid"})", 422); }, "validation"},
      {"404", [] { throw serverRefusal(R"({"message":"order_not_found"})", 404); }, "declined"},
      {"not HTTP", [] { throw std::runtime_error("disk full"); }, "unknown"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PayRig r;
    r.interactor->paid.answer = [&c](const PaymentRequest&) -> BaseResponse<PlaceOrderRes> {
      c.raise();
      // Not reached, because each raise() throws; it is there to give the lambda a return value.
      return {};
    };
    // No cash is entered, yet the payment is sent: the received amount starts at what is owed, so
    // it passes the check for too little cash.
    r.pay(owing("o-1", 7000), method(Type::cash));
    ASSERT_EQ(r.eventNames(), (std::vector<QString>{qs("begin_checkout"), qs("payment_failed")}));
    EXPECT_EQ(r.analytics->events[1].parameter(qs("failure_code")), AnalyticsValue(qs(c.code)));
    EXPECT_EQ(r.analytics->events[1].parameter(qs("payment_method")), AnalyticsValue(qs("cash")));
  }
}

// The events are limited by different keys. begin_checkout and purchase are counted once for an
// order, however often it is paid, while payment_failed is counted once for a transaction id.
TEST(PaymentPayAnalytics, PurchaseOncePerOrderFailureOncePerTransaction) {
  PayRig r;
  r.pay(owing("o-1", 7000), method(Type::traditional_terminal));
  r.bloc->add(ResetPaymentStatusEvent{});
  r.bloc->add(PayEvent{});
  ASSERT_EQ(r.interactor->paid.calls.size(), 2u);
  EXPECT_EQ(r.eventNames(), (std::vector<QString>{qs("begin_checkout"), qs("purchase")}));
  // The value is the order's grand total, 10000 hundredths or 100.0, and not the 7000 still owed.
  EXPECT_EQ(r.analytics->events[1].parameter(qs("value")), AnalyticsValue(100.0));

  // A paid order without an id counts no purchase.
  PayRig unnamed;
  Order o = owing("o-2", 7000);
  // load() stores an order under its own id, which this one is about to lose, so the steps are
  // written out here. The answer below returns the changed copy for the id that was asked for.
  unnamed.interactor->orders[qs("o-2")] = o;
  o.id = QString();
  unnamed.interactor->order.answer = [o](const QString&) {
    return BaseResponse<Order>{.data = o, .isSuccess = true};
  };
  unnamed.bloc->add(InitialValue{qs("o-2")});
  unnamed.bloc->add(SetPaymentMethodEvent{method(Type::traditional_terminal)});
  unnamed.bloc->add(PayEvent{});
  EXPECT_EQ(unnamed.bloc->state().status, PaymentStatus::success);
  EXPECT_EQ(unnamed.eventNames(), std::vector<QString>{qs("begin_checkout")});

  // Checking one failed transaction twice reports it once; another transaction again.
  PayRig check;
  // With a client secret the payment waits, which leaves its transaction id in the state for the
  // checks that follow.
  check.interactor->paid.answer = [](const PaymentRequest&) {
    return answered(true, "tx-a", "link");
  };
  int checks = 0;
  check.interactor->checked.answer = [](const QString& id) {
    OrderTransaction t = transaction(OrderTransactionStatus::failed, 7000, 0);
    // Gives back the id that was asked for, so the failure is counted against the transaction
    // being checked.
    t.id = id;
    return BaseResponse<OrderTransaction>{.data = t, .isSuccess = true};
  };
  check.pay(owing("o-3", 7000), method(Type::credit, "gpay"));
  // Counts the answers that bring a transaction, which shows that the repeated check still reaches
  // its caller although it is not reported again.
  const auto count = [&](std::optional<QString>, std::optional<OrderTransaction> t) {
    if (t) ++checks;
  };
  check.bloc->add(CheckTransactionEvent{count});
  check.bloc->add(CheckTransactionEvent{count});
  // Needed before a new payment can start; the next answer then brings the id tx-b, and a failure
  // of that one is reported anew.
  check.bloc->add(ResetPaymentStatusEvent{});
  check.interactor->paid.answer = [](const PaymentRequest&) {
    return answered(true, "tx-b", "link");
  };
  check.bloc->add(PayEvent{});
  check.bloc->add(CheckTransactionEvent{count});
  // Two checks of tx-a and one of tx-b make three answers but two failure events. The second
  // payment adds no begin_checkout, as the order is the same.
  EXPECT_EQ(checks, 3);
  EXPECT_EQ(check.eventNames(), (std::vector<QString>{qs("begin_checkout"), qs("payment_failed"),
                                                      qs("payment_failed")}));
}

// ---- check, cancel, sign -------------------------------------------------------------------

TEST(PaymentTransactionEvents, AnswersWithoutARequest) {
  // The order is loaded but never paid, so there is no transaction to work on. Each event must
  // still answer its callback, or a caller waiting for it would wait without end.
  PayRig r;
  r.load(owing("o-1", 7000));
  std::vector<std::optional<QString>> answers;
  const auto record = [&](std::optional<QString> e) { answers.push_back(std::move(e)); };
  r.bloc->add(CheckTransactionEvent{[&](std::optional<QString> e, std::optional<OrderTransaction>) {
    answers.push_back(std::move(e));
  }});
  r.bloc->add(SignTransactionEvent{record, qs("iVBORw0KGgo="), 0});
  r.bloc->add(CancelPaymentEvent{record});  // not waiting
  // The answers come in the order in which the events were added, the first from the check, then
  // sign, then cancel.
  EXPECT_EQ(answers, (std::vector<std::optional<QString>>{qs("transaction_not_found"), qs("error"),
                                                          qs("error")}));

  // Waiting on a method that cannot be cancelled.
  PayRig momo;
  momo.interactor->paid.answer = [](const PaymentRequest&) {
    return answered(true, "tx-1", "link");
  };
  momo.pay(owing("o-2", 7000), method(Type::credit, "momo"));
  ASSERT_EQ(momo.bloc->state().status, PaymentStatus::waitOnlineResponse);
  // Starts with a text that the bloc does not give, so a callback that never ran cannot be
  // mistaken for an answer. The same is done in the next test, where an empty optional means
  // success.
  std::optional<QString> cancelAnswer = qs("unanswered");
  momo.bloc->add(CancelPaymentEvent{[&](std::optional<QString> e) { cancelAnswer = e; }});
  EXPECT_EQ(cancelAnswer, qs("error"));
  EXPECT_TRUE(r.interactor->checked.calls.empty());
  EXPECT_TRUE(r.interactor->signed_.calls.empty());
  EXPECT_TRUE(r.interactor->cancelled.calls.empty());
  EXPECT_TRUE(momo.interactor->cancelled.calls.empty());
}

// Runs cancel and then sign on the same waiting payment, with the same three outcomes: accepted,
// refused, and a call that throws.
TEST(PaymentTransactionEvents, CancelAndSignAnswers) {
  const struct {
    const char* name;
    // An empty optional makes the fake throw, true accepts and false refuses. An accepted cancel
    // returns the state to initial; after the other two the payment is still waiting.
    std::optional<bool> answer;  // none: the call fails
    std::optional<QString> expected;
    PaymentStatus status;
  } cases[] = {
      {"accepted", true, std::nullopt, PaymentStatus::initial},
      {"refused", false, qs("smartPayError"), PaymentStatus::waitOnlineResponse},
      {"failed", std::nullopt, qs("cancel_failed"), PaymentStatus::waitOnlineResponse},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PayRig r;
    r.interactor->paid.answer = [](const PaymentRequest&) {
      return answered(true, "tx-9", "secret");
    };
    r.interactor->cancelled.answer = [&c](const CancelPaymentRequest&) -> BaseResponse<bool> {
      if (!c.answer) throw serverRefusal(R"({"message":"cancel_failed"})");
      return {.data = *c.answer, .isSuccess = true};
    };
    // smart_pay is a method that can be cancelled while it waits, unlike momo in the test above.
    r.pay(owing("o-1", 7000), method(Type::credit, "smart_pay"));
    std::optional<QString> answer = qs("unanswered");
    r.bloc->add(CancelPaymentEvent{[&](std::optional<QString> e) { answer = e; }});
    EXPECT_EQ(answer, c.expected);
    EXPECT_EQ(r.bloc->state().status, c.status);
    ASSERT_EQ(r.interactor->cancelled.calls.size(), 1u);
    EXPECT_EQ(r.interactor->cancelled.calls[0].orderId, qs("o-1"));
    EXPECT_EQ(r.interactor->cancelled.calls[0].orderTransactionId, qs("tx-9"));

    // Signing answers the same way and never changes the state.
    r.interactor->signed_.answer = [&c](const SignCall&) -> BaseResponse<bool> {
      if (!c.answer) throw serverRefusal(R"({"message":"file_empty"})");
      return {.data = *c.answer, .isSuccess = true};
    };
    // Taken after the cancel, because that may have changed the state. Signing is compared with
    // this copy and not with the state before both calls.
    const PaymentState before = r.bloc->state();
    std::optional<QString> signAnswer = qs("unanswered");
    r.bloc->add(SignTransactionEvent{[&](std::optional<QString> e) { signAnswer = e; },
                                     qs("iVBORw0KGgo="), 150});
    // Accepted gives no error and refused gives "error"; a thrown refusal passes on the server's
    // message. For a refusal, cancel answers "smartPayError" instead.
    EXPECT_EQ(signAnswer, c.answer ? (*c.answer ? std::nullopt : std::optional(qs("error")))
                                   : qs("file_empty"));
    EXPECT_TRUE(r.bloc->state() == before);
    ASSERT_EQ(r.interactor->signed_.calls.size(), 1u);
    // The request carries tx-9 in all three cases, so the transaction id is still known after an
    // accepted cancel has put the status back to initial.
    EXPECT_EQ(r.interactor->signed_.calls[0],
              (SignCall{qs("tx-9"), SignTransactionRequest{qs("iVBORw0KGgo="), 150}}));
  }
}

// A successful check hands the transaction to the caller and reports the purchase, which was left
// out while the online payment was still waiting.
TEST(PaymentTransactionEvents, CheckHandsBackTheTransaction) {
  PayRig r;
  r.interactor->paid.answer = [](const PaymentRequest&) { return answered(true, "tx-5", "x"); };
  r.interactor->checked.answer = [](const QString& id) {
    OrderTransaction t = transaction(OrderTransactionStatus::succeeded, 7000, 0);
    t.id = id;
    return BaseResponse<OrderTransaction>{.data = t, .isSuccess = true};
  };
  r.pay(owing("o-1", 7000), method(Type::credit, "finix"));
  std::optional<OrderTransaction> found;
  r.bloc->add(
      CheckTransactionEvent{[&](std::optional<QString> e, std::optional<OrderTransaction> t) {
        // Runs inside the callback; the ASSERT on `found` afterwards catches the case where the
        // callback is never called.
        EXPECT_EQ(e, std::nullopt);
        found = std::move(t);
      }});
  ASSERT_TRUE(found);
  EXPECT_EQ(found->id, qs("tx-5"));
  EXPECT_EQ(r.interactor->checked.calls, std::vector<QString>{qs("tx-5")});
  EXPECT_EQ(r.eventNames(), (std::vector<QString>{qs("begin_checkout"), qs("purchase")}));
}

// ---- terminal ------------------------------------------------------------------------------

TEST(PaymentPayTerminal, SentOnlyWithASettledChoice) {
  PaymentMethodModel integrated = method(Type::credit, "finix");
  // The table rests on this method being the kind that needs a chosen terminal. If that changes,
  // the test stops here with a clear cause.
  ASSERT_EQ(integrated.terminalType(), PaymentTerminalType::online);
  // `listed` is what the terminal load returns and `stored` the serial already kept on the
  // station. `sent` is the part of the body to look for.
  const struct {
    const char* name;
    std::vector<const char*> listed;
    std::optional<const char*> stored;
    PaymentMethodModel method;
    std::optional<QString> sent;  // none: nothing sent
    bool refused;
  } cases[] = {
      {"chosen of two", {"T-1", "T-2"}, "T-2", integrated, qs(R"("terminalId":"T-2")"), false},
      {"the only one", {"T-1"}, std::nullopt, integrated, qs(R"("terminalId":"T-1")"), false},
      {"no choice of two", {"T-1", "T-2"}, std::nullopt, integrated, std::nullopt, true},
      {"QR method, no choice",
       {"T-1", "T-2"},
       std::nullopt,
       method(Type::credit, "gpay"),
       qs(R"("terminalId":null)"),
       false},
      {"stand-alone terminal, no choice",
       {"T-1", "T-2"},
       std::nullopt,
       method(Type::traditional_terminal),
       qs(R"("terminalId":null)"),
       false},
      {"none listed", {}, std::nullopt, integrated, qs(R"("terminalId":null)"), false},
      {"cash, no choice",
       {"T-1", "T-2"},
       std::nullopt,
       method(Type::cash),
       qs(R"("terminalId":null)"),
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PayRig r;
    // The terminals are loaded before paying, because the bloc reads the choice from the shared
    // cubit when it builds the request.
    r.terminals(c.listed, c.stored);
    r.pay(owing("o-1", 7000), c.method);
    if (c.refused) {
      // The refusal happens before any request, so the customer is not charged and the message
      // asks for the choice that is needed.
      EXPECT_TRUE(r.interactor->paid.calls.empty());
      EXPECT_EQ(r.bloc->state().status, PaymentStatus::failure);
      EXPECT_EQ(r.bloc->state().error, qs("Choose the card terminal this station uses."));
    } else {
      ASSERT_EQ(r.interactor->paid.calls.size(), 1u);
      EXPECT_TRUE(r.sentBody().contains(*c.sent)) << r.sentBody().toStdString();
    }
    EXPECT_TRUE(r.terminalsInteractor->writes.size() <= 1);  // only the single terminal is stored
  }
}

// ---- log -----------------------------------------------------------------------------------

TEST(PaymentPayLog, NoCustomerDataOrPaymentSecret) {
  // The values to look for are unusual texts, so finding one in the log file can only come from
  // this payment and not from other lines.
  PayRig r;
  r.interactor->paid.answer = [](const PaymentRequest&) {
    auto answer = answered(true, "tx-log-1", "cs_live_SECRET42");
    answer.data->paymentIntentId = Json("pi_INTENT77");
    return answer;
  };
  Order o = owing("o-log", 7000);
  o.coupon = couponFor("SPRING", "d-1");
  // A phone number different from the customer's, so the coupon's copy is looked for separately
  // and cannot hide behind the other.
  o.coupon->customerPhone = qs("0909777666");
  r.load(o);
  r.bloc->add(UpdateCustomerEvent{customerWith("0912345678", "mai@example.test", "Phạm Thị Mai")});
  r.bloc->add(SetPaymentMethodEvent{method(Type::credit, "gpay")});
  r.bloc->add(PayEvent{});
  ASSERT_EQ(r.bloc->state().status, PaymentStatus::waitOnlineResponse);
  // What was sent does carry them.
  ASSERT_TRUE(r.sentBody().contains(qs("0912345678")));
  ASSERT_TRUE(r.sentBody().contains(qs("0909777666")));

  // The logger keeps lines in a buffer; without the flush the file could lack the lines of this
  // payment when it is read.
  auto& file = logger().fileOutput();
  file.flushBuffer();
  QFile log(file.logFile());
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  // Decoded as UTF-8 so that the customer's name with its Vietnamese letters would be found if it
  // had been written.
  const QString logged = QString::fromUtf8(log.readAll());
  // These two checks come before the search for secrets, because an empty log would pass that
  // search without proving anything.
  ASSERT_TRUE(logged.contains(qs("tx-log-1")));  // the answer was logged, ids kept
  ASSERT_TRUE(logged.contains(qs(R"("orderId":"o-log")")));
  // Covers the customer's name, both phone numbers, the e-mail address and the client secret from
  // the server's answer, so the request and the response are both searched for.
  for (const char* secret :
       {"Phạm Thị Mai", "0912345678", "0909777666", "mai@example.test", "cs_live_SECRET42"})
    EXPECT_FALSE(logged.contains(qs(secret))) << secret;
}

}  // namespace
}  // namespace zelmora
