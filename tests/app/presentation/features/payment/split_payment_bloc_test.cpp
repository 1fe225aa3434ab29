/*
 * Exercises the split payment bloc without widgets: events go in, and the tests check its state,
 * the callback outcomes, the requests the fake interactor recorded and the analytics events. A row
 * is filled by id, paid with SplitPayEvent and then settled with SplitPaySuccessEvent; until it is
 * settled, or the attempt is reset or rebuilt away, no other row can be paid. Cash stops at the
 * succeeded step, while the card payments here wait for an online result. Callbacks get an empty
 * optional for success and an error key or a text to show otherwise. The fakes answer at once
 * unless a gate holds them, so state is read right after an event is added.
 */
#include <gtest/gtest.h>

#include <vector>

#include "app/common/di/service_locator.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/common/payment/payment_terminal_cubit.h"
#include "app/presentation/common/setting/setting_cubit.h"
#include "app/presentation/features/payment/bloc/split_payment_bloc.h"
#include "app/presentation/features/payment/bloc/split_payment_module.h"
#include "payment_fakes.h"
#include "tests/app/presentation/common/payment/terminal_fakes.h"
#include "tests/support/task_runner.h"

namespace zelmora {
namespace {

using namespace payment_test;
using Type = PaymentMethodTypeEnum;
using Step = SplitPaymentStep;

// Builds an answer flagged as successful. Passing an empty optional leaves out the transaction id,
// which the bloc treats as a decline despite the flag. The default tx-1 is the id that the check,
// sign and cancel tests look for.
BaseResponse<SplitPaymentRes> accepted(std::optional<const char*> transactionId = "tx-1") {
  SplitPaymentRes res;
  if (transactionId) res.orderTransactionId = qs(*transactionId);
  return {.data = res, .isSuccess = true};
}

// The amount includes the tip: 3300 with a tip of 300 stands for 3000 paid on the order. Without a
// provider the payment field stays unset, as for the cash transactions below.
OrderTransaction paidWith(double amount, double tip, Type type,
                          std::optional<const char*> provider = std::nullopt,
                          TransactionTypeEnum kind = TransactionTypeEnum::payment) {
  OrderTransaction t = transaction(OrderTransactionStatus::succeeded, amount, tip);
  t.paymentMethod = type;
  t.transactionType = kind;
  if (provider) {
    PaymentProvider p;
    p.method = qs(*provider);
    t.payment = p;
  }
  return t;
}

// A holder over the fake interactor and a shop with cash, a finix card and an inactive card on
// another provider; rows are paid successfully unless a test says otherwise.
struct SplitPaymentRig {
  SplitPaymentRig() {
    // The default answer accepts every request; tests replace it before paying when they need
    // another outcome.
    interactor->split.answer = [](const SplitPaymentRequest&) { return accepted(); };
    PaymentSetting payment;
    PaymentMethodModel finix = method(Type::credit, "finix");
    finix.name = qs("Finix");
    PaymentMethodModel smart = method(Type::credit, "smart_pay");
    smart.name = qs("SmartPay");
    // Inactive on purpose: a past transaction must still find its method by provider after the
    // shop has switched that method off.
    smart.isActive = false;
    payment.methods = {named(Type::cash, "Cash"), finix, smart};
    settings =
        std::make_shared<SettingCubit>(SettingCubitDeps{}, SettingState{.paymentSetting = payment});
    // Built last, since it takes the settings made above. No terminal cubit is passed, so card
    // rows can be paid here without choosing a terminal first.
    bloc = std::make_shared<SplitPaymentBloc>(interactor, analytics, settings);
  }

  // The order is stored as well as sent, because GetPaymentOrderEvent and the settling of the last
  // row load it again by id. The order must carry an id.
  void set(const Order& o) {
    interactor->orders[*o.id] = o;
    bloc->add(SetPaymentOrderEvent{o});
  }
  const SplitPayment& row(size_t n) const { return bloc->state().splitPayments.at(n); }
  // Fills row `n` with `amount` and `m`.
  void fill(size_t n, double amount, const PaymentMethodModel& m) {
    // Copied rather than referenced: row() points into the bloc's current state, and the first
    // event below may replace that state before the second one needs the id.
    const QString id = row(n).id;
    bloc->add(SplitUpdateAmountEvent{.amount = amount, .id = id});
    bloc->add(SplitUpdatePaymentMethodEvent{.paymentMethod = m, .id = id});
  }
  // Pays row `n`; the callback's outcome.
  std::optional<QString> pay(size_t n) {
    // An empty optional means success, so the variable starts at a value that no callback sends.
    // Without it, a callback that never ran would look like a successful payment.
    std::optional<QString> outcome = qs("unanswered");
    bloc->add(SplitPayEvent{.id = row(n).id, .callback = [&](auto o) { outcome = o; }});
    return outcome;
  }
  // Names in the order they were recorded, so one comparison checks the content, the order and the
  // absence of extra events.
  std::vector<QString> eventNames() const {
    std::vector<QString> names;
    for (const AnalyticsEvent& e : analytics->events) names.push_back(e.name());
    return names;
  }

  std::shared_ptr<FakePaymentInteractor> interactor = std::make_shared<FakePaymentInteractor>();
  std::shared_ptr<RecordingAnalytics> analytics = std::make_shared<RecordingAnalytics>();
  std::shared_ptr<SettingCubit> settings;
  std::shared_ptr<SplitPaymentBloc> bloc;
};

// ---- money and bodies -------------------------------------------------------------------------

TEST(SplitPaymentMoney, RequestBodies) {
  SplitPaymentRig r;
  r.set(order("o-1", 5000));
  r.fill(0, 1250, method(Type::cash));
  // Cash is given in currency units and amounts in cents, so 20 here must leave as proceeds of
  // 2000 next to a price of 1250.
  r.bloc->add(SplitUpdateCashAdvanceEvent{.cashAdvance = 20, .id = r.row(0).id});
  r.interactor->selectedTerminal = qs("T-9");
  EXPECT_EQ(r.pay(0), std::nullopt);
  // Settles the first row. Without this step the second pay would be refused with "error" and no
  // second request would be recorded.
  r.bloc->add(SplitPaySuccessEvent{});
  // A custom method is sent with its name attached, so the shop's own methods can be told apart in
  // the request.
  r.fill(1, 1000, named(Type::custom, "Voucher"));
  EXPECT_EQ(r.pay(1), std::nullopt);

  ASSERT_EQ(r.interactor->split.calls.size(), 2u);
  const SplitPaymentRequest& cash = r.interactor->split.calls[0];
  EXPECT_EQ(cash.orderId, qs("o-1"));
  EXPECT_EQ(cash.paymentMethod, qs("cash"));
  EXPECT_EQ(cash.price, 1250);
  EXPECT_EQ(cash.proceeds, 2000);
  EXPECT_EQ(cash.terminalId, qs("T-9"));
  EXPECT_EQ(r.interactor->split.calls[1].paymentMethod, qs("custom-Voucher"));
}

TEST(SplitPaymentMoney, CashAdvanceRoundsByCurrency) {
  // 1000040 cents is 10000.40. In dong the 0.40 does not count, so 10000 is enough; in dollars the
  // same cash is 40 cents short. The last case is one cent short of 12.50.
  const struct {
    double amount, cash;
    Currency currency;
    bool enough;
  } cases[] = {
      {1000040, 10000, Currency::vnd, true},
      {1000040, 10000, Currency::usd, false},
      {1000040, 10000.40, Currency::usd, true},
      {1250, 12.49, Currency::usd, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.amount << " " << c.cash);
    // The check needs only a state, so one is put together by hand with a single row and no bloc.
    SplitPaymentState s;
    SplitPayment row = SplitPayment::create();
    row.amount = c.amount;
    row.cashAdvance = c.cash;
    s.splitPayments = {row};
    EXPECT_EQ(SplitPaymentStateExt::validateCashAdvance(s, row.id, c.currency), c.enough);
    // An unknown row id must come back as not covered, even for the amounts of cash that pass
    // above.
    EXPECT_FALSE(s.validateCashAdvance(qs("no-such-row"), c.currency));
  }
}

// ---- rows from an order -----------------------------------------------------------------------

TEST(SplitPaymentRows, BuiltFromTheOrder) {
  // An order without transactions starts with two empty rows, the fewest a split can have.
  SplitPaymentRig none;
  none.set(order("o-1", 10000));
  ASSERT_EQ(none.bloc->state().splitPayments.size(), 2u);
  EXPECT_EQ(none.bloc->state().orderPaymentStatus, OrderPaymentStatus::success);
  for (const SplitPayment& row : none.bloc->state().splitPayments) {
    EXPECT_EQ(row.isPaid, false);
    EXPECT_EQ(row.amount, 0);
  }
  EXPECT_FALSE(none.bloc->isUpdate());

  SplitPaymentRig some;
  Order o = order("o-2", 10000);
  // Four transactions give two paid rows. The first counts 3300 - 300 = 3000, the tip-only one and
  // the failed one give no row, and the last counts 2000. That leaves 10000 - 5000 = 5000 unpaid,
  // so one empty row follows.
  o.orderTransactions = {
      paidWith(3300, 300, Type::credit, "finix"),
      paidWith(500, 500, Type::credit, "finix", TransactionTypeEnum::tip),
      transaction(OrderTransactionStatus::failed, 2000, 0),
      paidWith(2000, 0, Type::credit, "smart_pay"),
  };
  some.set(o);
  const auto& rows = some.bloc->state().splitPayments;
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].amount, 3000);
  EXPECT_EQ(rows[0].isPaid, true);
  ASSERT_TRUE(rows[0].paymentMethod);
  EXPECT_EQ(rows[0].paymentMethod->name, qs("Finix"));
  EXPECT_EQ(rows[1].amount, 2000);
  ASSERT_TRUE(rows[1].paymentMethod);
  EXPECT_EQ(rows[1].paymentMethod->name, qs("SmartPay"));  // inactive, still found
  // Compares against a default row with the same id, which shows that every other compared field
  // is still at its default.
  EXPECT_EQ(rows[2], (SplitPayment{.id = rows[2].id}));
  EXPECT_EQ(some.bloc->unpaidAmount(), 5000);
  // Both paid rows came from the held order itself, so there is nothing it lacks.
  EXPECT_FALSE(some.bloc->isUpdate());
}

TEST(SplitPaymentRows, RebuildingEndsTheRowBeingPaid) {
  SplitPaymentRig r;
  r.set(order("o-1", 10000));
  r.fill(0, 1000, method(Type::cash));
  // Paid but not settled: the row is still the one being paid when the order is loaded again.
  ASSERT_EQ(r.pay(0), std::nullopt);
  ASSERT_EQ(r.bloc->state().paymentStep, Step::succeeded);
  // The stored order has no transactions, so this rebuild yields fresh unpaid rows and drops the
  // attempt.
  r.bloc->add(GetPaymentOrderEvent{qs("o-1")});
  EXPECT_EQ(r.bloc->state().paymentStep, Step::initial);
  EXPECT_FALSE(r.bloc->state().splitPaying);
  // Nothing is being paid any more, so a late success changes nothing.
  const SplitPaymentState before = r.bloc->state();
  r.bloc->add(SplitPaySuccessEvent{});
  EXPECT_EQ(r.bloc->state(), before);

  // Makes the next load fail by throwing. A failed load may change the order status but must keep
  // the rows already on screen.
  r.interactor->order.answer = [](const QString&) -> BaseResponse<Order> {
    throw std::runtime_error("offline");
  };
  r.bloc->add(GetPaymentOrderEvent{qs("o-1")});
  EXPECT_EQ(r.bloc->state().orderPaymentStatus, OrderPaymentStatus::failure);
  EXPECT_EQ(r.bloc->state().splitPayments, before.splitPayments);
}

TEST(SplitPaymentRows, Limits) {
  SplitPaymentRig r;
  r.set(order("o-1", 10000));
  // Returns a copy, since the lambda's return type is deduced by value. Thus two and left are
  // snapshots that later events cannot change.
  const auto rows = [&] { return r.bloc->state().splitPayments; };
  const auto two = rows();
  EXPECT_TRUE(r.bloc->disableRemove());
  // At two rows, neither taking off the last row nor removing one by id has any effect.
  r.bloc->add(SplitUpdateEvent{SplitUpdateType::sub});
  r.bloc->add(SplitRemoveEvent{two[0].id});
  EXPECT_EQ(rows(), two);

  r.bloc->add(SplitUpdateEvent{SplitUpdateType::add});
  ASSERT_EQ(rows().size(), 3u);
  const QString third = rows()[2].id;
  // With three rows the last one goes, which gives back exactly the two rows from the start, ids
  // included.
  r.bloc->add(SplitUpdateEvent{SplitUpdateType::sub});
  EXPECT_EQ(rows(), two);

  // One paid row and one unpaid among three: the paid one stays, and so does the unpaid one.
  r.bloc->add(SplitUpdateEvent{SplitUpdateType::add});
  // Pays and settles one of three rows, so that the removal below goes down to one paid and one
  // unpaid.
  r.fill(0, 4000, method(Type::cash));
  ASSERT_EQ(r.pay(0), std::nullopt);
  r.bloc->add(SplitPaySuccessEvent{});
  r.bloc->add(SplitRemoveEvent{rows()[1].id});
  ASSERT_EQ(rows().size(), 2u);
  const auto left = rows();
  EXPECT_TRUE(r.bloc->disableRemove());
  // Back to three rows first. With only two, the lower limit alone would refuse the removal and
  // the rule about paid rows would go untested.
  r.bloc->add(SplitUpdateEvent{SplitUpdateType::add});
  r.bloc->add(SplitRemoveEvent{left[0].id});  // paid
  EXPECT_EQ(rows().size(), 3u);

  // A paid row is never edited.
  std::optional<QString> outcome;
  r.bloc->add(SplitUpdateAmountEvent{
      .amount = 100, .id = left[0].id, .callback = [&](auto o) { outcome = o; }});
  EXPECT_EQ(outcome, qs("error"));
  r.bloc->add(SplitUpdateCashAdvanceEvent{.cashAdvance = 5, .id = left[0].id});
  r.bloc->add(
      SplitUpdatePaymentMethodEvent{.paymentMethod = method(Type::credit), .id = QString()});
  // The whole row is compared with its snapshot, so a change to its amount, cash or method would
  // show.
  EXPECT_EQ(rows()[0], left[0]);
}

TEST(SplitPaymentRows, AmountUpdates) {
  SplitPaymentRig r;
  r.set(order("o-1", 10000));
  const QString id = r.row(0).id;
  const auto update = [&](double amount) {
    std::optional<QString> outcome = qs("unanswered");
    r.bloc->add(SplitUpdateAmountEvent{
        .amount = amount, .id = id, .callback = [&](auto o) { outcome = o; }});
    return outcome;
  };
  // One cent more than the order owes. The refusal must leave the amount at 0 instead of capping
  // it at 10000.
  EXPECT_EQ(update(10001), qs("invalid_amount"));
  EXPECT_EQ(r.row(0).amount, 0);
  EXPECT_EQ(update(6000), std::nullopt);
  EXPECT_EQ(r.row(0).amount, 6000);

  int emitted = 0;
  // Listening starts after the row holds 6000, and setting the same value again must report
  // success without emitting a state. The count also shows that listen does not replay the current
  // state.
  auto subscription = r.bloc->listen([&](const SplitPaymentState&) { ++emitted; });
  EXPECT_EQ(update(6000), std::nullopt);
  EXPECT_EQ(emitted, 0);
}

// ---- paying -------------------------------------------------------------------------------------

TEST(SplitPaymentPay, Refusals) {
  SplitPaymentRig r;
  Order o = order("o-1", 10000);
  // 2000 is already paid, so row 0 is a paid row and row 1 is the empty one that follows it.
  o.orderTransactions = {paidWith(2000, 0, Type::cash)};
  r.set(o);
  // Has a method but no money, so the amount is what gets refused.
  r.fill(1, 0, method(Type::cash));
  EXPECT_EQ(r.pay(1), qs("invalid_amount"));
  r.bloc->add(SplitUpdateEvent{SplitUpdateType::add});
  r.fill(2, 3000, method(Type::cash));
  r.bloc->add(SplitUpdateEvent{SplitUpdateType::add});
  // Has money but no method, the reverse of the case above. The amounts fit: 3000 + 3000 is within
  // the 8000 still owed.
  r.bloc->add(SplitUpdateAmountEvent{.amount = 3000, .id = r.row(3).id});
  EXPECT_EQ(r.pay(3), qs("invalid_payment_method"));
  EXPECT_EQ(r.pay(0), qs("error"));  // already paid
  std::optional<QString> missing;
  r.bloc->add(SplitPayEvent{.id = qs("nope"), .callback = [&](auto e) { missing = e; }});
  EXPECT_EQ(missing, qs("error"));
  // All of these are refused inside the bloc: no request goes out, and no failed payment is
  // reported to analytics.
  EXPECT_TRUE(r.interactor->split.calls.empty());
  EXPECT_TRUE(r.analytics->events.empty());
}

TEST(SplitPaymentPay, AnswerWithoutTransactionIsDeclined) {
  SplitPaymentRig r;
  r.set(order("o-1", 10000));
  r.interactor->split.answer = [](const SplitPaymentRequest&) { return accepted(std::nullopt); };
  r.fill(0, 1000, method(Type::cash));
  EXPECT_EQ(r.pay(0), qs("error"));
  // Back at the initial step with no row being paid, so the cashier can try again.
  EXPECT_EQ(r.bloc->state().paymentStep, Step::initial);
  EXPECT_FALSE(r.bloc->state().splitPaying);
  ASSERT_EQ(r.eventNames(), std::vector<QString>{qs("payment_failed")});
  EXPECT_EQ(r.analytics->events[0].parameter(qs("failure_code")), AnalyticsValue(qs("declined")));
}

TEST(SplitPaymentPay, ServerErrorsReachTheCallback) {
  // The three ways an error body is read. An out-of-stock answer is turned into a sentence with
  // the product's name, a plain error key is passed on as it stands, and a body with neither falls
  // back to "error".
  const struct {
    const char* name;
    const char* body;
    QString shown;
  } cases[] = {
      {"product error",
       R"({"message":"out_of_stock","response":{"key":"out_of_stock","items":)"
       R"([{"productName":"Trà sữa"}]}})",
       qs("Trà sữa out of stock")},
      {"key", R"({"error":"invalid_amount"})", qs("invalid_amount")},
      {"neither", R"({"code":400})", qs("error")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new rig for each case, so that the event list holds just the one failure of that case.
    SplitPaymentRig r;
    r.set(order("o-1", 10000));
    const HttpError error = serverRefusal(c.body);
    r.interactor->split.answer =
        [error](const SplitPaymentRequest&) -> BaseResponse<SplitPaymentRes> { throw error; };
    r.fill(0, 1000, method(Type::cash));
    EXPECT_EQ(r.pay(0), c.shown);
    EXPECT_EQ(r.bloc->state().paymentStep, Step::initial);
    EXPECT_EQ(r.eventNames(), std::vector<QString>{qs("payment_failed")});
  }
}

TEST(SplitPaymentPay, OneRowAtATime) {
  SplitPaymentRig r;
  r.set(order("o-1", 10000));
  CoroGate gate;
  // One gate holds the first request only; the later request for row 1 is answered at once.
  r.interactor->split.gates = {&gate};
  r.fill(0, 1000, method(Type::cash));
  r.fill(1, 2000, method(Type::cash));
  const std::optional<QString> first = r.pay(0);  // still in flight: unanswered
  // Both attempts are refused while the request is out: the same row again, which would charge
  // twice, and another row.
  EXPECT_EQ(r.pay(0), qs("error"));
  EXPECT_EQ(r.pay(1), qs("error"));
  EXPECT_EQ(r.interactor->split.calls.size(), 1u);
  gate.open();
  EXPECT_EQ(r.bloc->state().paymentStep, Step::succeeded);
  // Being settled: still one row at a time.
  EXPECT_EQ(r.pay(1), qs("error"));
  EXPECT_EQ(r.interactor->split.calls.size(), 1u);
  // Settling frees the holder: the very pay(1) refused above now goes through and becomes the
  // second request.
  r.bloc->add(SplitPaySuccessEvent{});
  EXPECT_EQ(r.pay(1), std::nullopt);
  EXPECT_EQ(r.interactor->split.calls.size(), 2u);
}

TEST(SplitPaymentPay, OnlineRowAwaitsItsResult) {
  SplitPaymentRig r;
  r.set(order("o-1", 10000));
  r.interactor->split.answer = [](const SplitPaymentRequest&) {
    BaseResponse<SplitPaymentRes> a = accepted("tx-7");
    // The client secret carries the link that the customer scans. The bloc hands it out through
    // qrPaymentLink, and its presence is why includedQR is true here.
    a.data->clientSecret = qs("https://pay.example/qr/7");
    return a;
  };
  PaymentMethodModel finix = method(Type::credit, "finix");
  finix.isESignature = true;
  // The row's 1000 is exactly this minimum, and the signature is still included at that amount.
  finix.minimumAmount = 1000;
  r.fill(0, 1000, finix);
  EXPECT_EQ(r.pay(0), std::nullopt);
  const SplitPaymentState& s = r.bloc->state();
  EXPECT_EQ(s.paymentStep, Step::waitOnlineResponse);
  ASSERT_TRUE(s.splitPaying);
  // The row being paid is held apart from the list. Its transaction id appears there first, while
  // the list keeps the row as it was before paying.
  EXPECT_EQ(s.splitPaying->transactionId, qs("tx-7"));
  EXPECT_EQ(s.splitPayments[0].transactionId, std::nullopt);  // the list row is not touched yet
  EXPECT_EQ(r.bloc->creditTransactionId(), qs("tx-7"));
  EXPECT_EQ(r.bloc->qrPaymentLink(), qs("https://pay.example/qr/7"));
  EXPECT_TRUE(r.bloc->includedQR());
  EXPECT_TRUE(r.bloc->includedSignature());

  // A reset gives up the attempt, and the link and the transaction id go with it.
  r.bloc->add(SplitResetStatusEvent{});
  EXPECT_EQ(r.bloc->state().paymentStep, Step::initial);
  EXPECT_FALSE(r.bloc->includedQR());
  EXPECT_FALSE(r.bloc->creditTransactionId());
}

TEST(SplitPaymentPay, IntegratedTerminalNeedsTheStationsChoice) {
  SplitPaymentRig r;
  auto terminalsInteractor = std::make_shared<terminal_test::FakeTerminalInteractor>();
  // Two terminals are listed and none has been chosen, which is the situation where the station
  // has to pick one.
  terminalsInteractor->answer = [](int) {
    return terminal_test::listed(
        {terminal_test::terminal("SIM-1"), terminal_test::terminal("SIM-2")});
  };
  auto terminals = std::make_shared<PaymentTerminalCubit>(terminalsInteractor);
  // Run to the end before the bloc is built, because the choice is needed only once the list has
  // been loaded.
  zelmora_test::runTask(terminals->getPaymentTerminals());
  ASSERT_TRUE(paymentTerminalNeedsChoice(terminals->state()));
  // Replaces the rig's bloc with one that knows the terminals. It has to come before set(), as the
  // new bloc holds no order yet.
  r.bloc = std::make_shared<SplitPaymentBloc>(r.interactor, r.analytics, r.settings, terminals);
  r.set(order("o-1", 10000));
  r.fill(0, 1000, method(Type::credit, "finix"));
  // The outcome is a text ready to show, not an error key, and nothing has been sent.
  EXPECT_EQ(r.pay(0), t().setting().paymentTerminalChoose());
  EXPECT_TRUE(r.interactor->split.calls.empty());
  // Cash needs no terminal, so the same missing choice does not stop this row.
  r.fill(1, 1000, method(Type::cash));
  EXPECT_EQ(r.pay(1), std::nullopt);
  EXPECT_EQ(r.interactor->split.calls.size(), 1u);
}

TEST(SplitPaymentLocator, EachLookupGetsAFreshHolder) {
  // A separate locator with the interactor, settings and terminal cubit registered before the
  // split payment module is added to it.
  ServiceLocator locator;
  auto interactor = std::make_shared<FakePaymentInteractor>();
  locator.registerSingleton<PaymentInteractor>(interactor);
  locator.registerSingleton<SettingCubit>(
      std::make_shared<SettingCubit>(SettingCubitDeps{}, SettingState{}));
  locator.registerSingleton<PaymentTerminalCubit>(
      std::make_shared<PaymentTerminalCubit>(interactor));
  provideSplitPayment(locator);
  const auto first = locator.get<SplitPaymentBloc>();
  // The first holder is still alive here, so two different pointers really mean two objects and
  // not one reused address.
  const auto second = locator.get<SplitPaymentBloc>();
  ASSERT_TRUE(first && second);
  EXPECT_NE(first, second);
}

// ---- success ------------------------------------------------------------------------------------

TEST(SplitPaymentSuccess, LastRowCompletesTheOrder) {
  SplitPaymentRig r;
  r.set(order("o-1", 10000));
  r.fill(0, 3000, method(Type::cash));
  r.fill(1, 7000, method(Type::cash));
  ASSERT_EQ(r.pay(0), std::nullopt);
  // The other row is still unpaid and already there to take the remaining 7000, so no row is added
  // and the order is not loaded again.
  r.bloc->add(SplitPaySuccessEvent{});
  EXPECT_TRUE(r.bloc->state().hasPaidSplit);
  EXPECT_EQ(r.bloc->state().paymentStep, Step::initial);
  EXPECT_TRUE(r.bloc->isUpdate());  // the held order lacks the paid row
  EXPECT_EQ(r.bloc->state().splitPayments.size(), 2u);

  Order reloaded = order("o-1", 10000);
  reloaded.orderTransactions = {paidWith(3000, 0, Type::cash), paidWith(7000, 0, Type::cash)};
  // The stored order must hold both payments before the last row is settled, since that step loads
  // the order and takes the result as the final one.
  r.interactor->orders[qs("o-1")] = reloaded;
  ASSERT_EQ(r.pay(1), std::nullopt);
  std::vector<SplitPaymentState> states;
  // Listening starts after the payment, so the list holds only the states of the settling itself:
  // loading, loaded, then done.
  auto subscription = r.bloc->listen([&](const SplitPaymentState& s) { states.push_back(s); });
  r.bloc->add(SplitPaySuccessEvent{});

  ASSERT_EQ(states.size(), 3u);
  EXPECT_EQ(states[0].orderPaymentStatus, OrderPaymentStatus::loading);
  EXPECT_EQ(states[1].orderPaymentStatus, OrderPaymentStatus::success);
  EXPECT_EQ(states[2].paymentStep, Step::done);
  EXPECT_EQ(states[2].order, reloaded);
  EXPECT_FALSE(states[2].splitPaying);
  EXPECT_EQ(r.bloc->unpaidAmount(), 0);
  EXPECT_FALSE(r.bloc->isUpdate());
  EXPECT_TRUE(r.bloc->state().hasPaidSplit);
  // One purchase for the whole order, recorded when it is complete; the first row on its own
  // recorded none.
  EXPECT_EQ(r.eventNames(), std::vector<QString>{qs("purchase")});
}

TEST(SplitPaymentSuccess, ShortRowAppendsARowForTheRest) {
  SplitPaymentRig r;
  Order o = order("o-1", 10000);
  o.orderTransactions = {paidWith(6000, 0, Type::cash)};
  r.set(o);
  r.bloc->add(SplitRemoveEvent{r.row(1).id});  // two rows: kept
  ASSERT_EQ(r.bloc->state().splitPayments.size(), 2u);
  // 1500 does not cover what is left: 10000 - 6000 - 1500 = 2500. No unpaid row remains to take
  // it, so settling must append one.
  r.fill(1, 1500, method(Type::cash));
  ASSERT_EQ(r.pay(1), std::nullopt);
  r.bloc->add(SplitPaySuccessEvent{});
  const auto& rows = r.bloc->state().splitPayments;
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[1].isPaid, true);
  EXPECT_EQ(rows[2].isPaid, false);
  EXPECT_EQ(r.bloc->unpaidAmount(), 2500);
  EXPECT_EQ(r.bloc->state().paymentStep, Step::initial);
  EXPECT_TRUE(r.bloc->state().hasPaidSplit);
  EXPECT_TRUE(r.analytics->events.empty());

  // Rebuilding from the order keeps the flag.
  r.bloc->add(SetPaymentOrderEvent{o});
  EXPECT_TRUE(r.bloc->state().hasPaidSplit);
}

// ---- check, sign and cancel -------------------------------------------------------------------

TEST(SplitPaymentTransaction, WithoutAPayingRow) {
  SplitPaymentRig r;
  r.set(order("o-1", 10000));
  std::optional<QString> checked, signedOutcome, cancelled;
  // Nothing has been paid, so there is no transaction to act on. Checking has its own error key,
  // while signing and cancelling answer with the general one.
  r.bloc->add(SplitCheckTransactionEvent{[&](auto e, auto) { checked = e; }});
  r.bloc->add(SplitSignTransactionEvent{.callback = [&](auto e) { signedOutcome = e; }});
  r.bloc->add(SplitCancelPayEvent{[&](auto e) { cancelled = e; }});
  EXPECT_EQ(checked, qs("transaction_not_found"));
  EXPECT_EQ(signedOutcome, qs("error"));
  EXPECT_EQ(cancelled, qs("error"));
}

TEST(SplitPaymentTransaction, CheckReportsAFinalFailureOnce) {
  SplitPaymentRig r;
  r.set(order("o-1", 10000));
  r.fill(0, 1000, method(Type::credit, "finix"));
  ASSERT_EQ(r.pay(0), std::nullopt);
  // Sends back the id it was asked for, so the check on the found id also shows which transaction
  // was looked up.
  r.interactor->checked.answer = [](const QString& id) {
    OrderTransaction t = transaction(OrderTransactionStatus::failed, 1000, 0);
    t.id = id;
    return BaseResponse<OrderTransaction>{.data = t, .isSuccess = true};
  };
  // Asked twice, as when polling. Each check sends a request and passes the failed transaction on
  // without an error, since the lookup itself worked, but the failure is recorded in analytics
  // just once.
  for (int i = 0; i < 2; ++i) {
    std::optional<OrderTransaction> found;
    r.bloc->add(SplitCheckTransactionEvent{[&](auto e, auto t) {
      EXPECT_EQ(e, std::nullopt);
      found = t;
    }});
    ASSERT_TRUE(found);
    EXPECT_EQ(found->id, qs("tx-1"));
  }
  EXPECT_EQ(r.interactor->checked.calls, (std::vector<QString>{qs("tx-1"), qs("tx-1")}));
  EXPECT_EQ(r.eventNames(), std::vector<QString>{qs("payment_failed")});
}

TEST(SplitPaymentTransaction, Cancel) {
  const struct {
    const char* name;
    PaymentMethodModel method;
    bool refused;
    std::optional<QString> outcome;
    Step step;
  } cases[] = {
      {"finix", method(Type::credit, "finix"), false, std::nullopt, Step::initial},
      {"refused", method(Type::credit, "smart_pay"), true, qs("smartPayError"),
       Step::waitOnlineResponse},
      {"no terminal", method(Type::credit, "gpay"), false, qs("error"), Step::waitOnlineResponse},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SplitPaymentRig r;
    r.set(order("o-1", 10000));
    const bool refused = c.refused;
    r.interactor->cancelled.answer = [refused](const CancelPaymentRequest&) {
      return BaseResponse<bool>{.data = !refused, .isSuccess = true};
    };
    r.fill(0, 1000, c.method);
    ASSERT_EQ(r.pay(0), std::nullopt);
    ASSERT_EQ(r.bloc->state().paymentStep, Step::waitOnlineResponse);
    std::optional<QString> outcome = qs("unanswered");
    r.bloc->add(SplitCancelPayEvent{[&](auto e) { outcome = e; }});
    EXPECT_EQ(outcome, c.outcome);
    EXPECT_EQ(r.bloc->state().paymentStep, c.step);
    // The two providers that do send a cancel must name the transaction being paid; the other must
    // leave the call list empty.
    if (c.outcome != qs("error")) {
      ASSERT_EQ(r.interactor->cancelled.calls.size(), 1u);
      EXPECT_EQ(r.interactor->cancelled.calls[0].orderTransactionId, qs("tx-1"));
    } else {
      EXPECT_TRUE(r.interactor->cancelled.calls.empty());
    }
  }
}

TEST(SplitPaymentTransaction, SignSendsTheRowsTransaction) {
  SplitPaymentRig r;
  r.set(order("o-1", 10000));
  r.fill(0, 1000, method(Type::credit, "finix"));
  ASSERT_EQ(r.pay(0), std::nullopt);
  bool answer = false;
  // Captures answer by reference, so changing the variable between the two events changes the
  // reply without a new handler.
  r.interactor->signed_.answer = [&answer](const SignCall&) {
    return BaseResponse<bool>{.data = answer, .isSuccess = true};
  };
  // The starting values differ from what is expected: refused starts empty and must become
  // "error", while taken starts filled and must become empty. Either one left untouched by its
  // callback would fail.
  std::optional<QString> refused, taken = qs("unanswered");
  r.bloc->add(SplitSignTransactionEvent{
      .callback = [&](auto e) { refused = e; }, .file = qs("iVBOR"), .newTip = 150});
  answer = true;
  r.bloc->add(SplitSignTransactionEvent{.callback = [&](auto e) { taken = e; }, .file = qs("x")});
  EXPECT_EQ(refused, qs("error"));
  EXPECT_EQ(taken, std::nullopt);
  // The refused attempt was sent too: the refusal comes from the false in the answer, not from a
  // check made beforehand.
  ASSERT_EQ(r.interactor->signed_.calls.size(), 2u);
  EXPECT_EQ(r.interactor->signed_.calls[0].transactionId, qs("tx-1"));
  EXPECT_EQ(r.interactor->signed_.calls[0].request.newTip, 150);
}

}  // namespace
}  // namespace zelmora
