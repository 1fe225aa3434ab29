// Paying the sample shop's seeded orders over the real client pipeline: a manager signs in, the
// terminal holder settles the shop's only reader, and the payment holder pays by cash, by card
// on the terminal (waiting, checked, cancelled) and by a method the shop does not offer.
#include <gtest/gtest.h>

#include <QtTest/QTest>

#include "app/data/datasources/remote/order_api.h"
#include "app/data/datasources/remote/payment_api.h"
#include "app/data/repositories/order_repository_impl.h"
#include "app/data/repositories/payment_repository_impl.h"
#include "app/presentation/common/payment/payment_error_type.h"
#include "app/presentation/common/payment/payment_interactor.h"
#include "app/presentation/common/payment/payment_terminal_cubit.h"
#include "app/presentation/common/setting/setting_cubit.h"
#include "app/presentation/features/payment/bloc/split_payment_bloc.h"
#include "app/presentation/features/payment/sheets/payment_modal.h"
#include "app/presentation/features/payment/widgets/split_input_sheets.h"
#include "app/presentation/features/payment/widgets/split_payment_list_widget.h"
#include "app/presentation/features/payment/widgets/split_payment_widget.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/routes/route_names.h"
#include "payment_fakes.h"
#include "tests/app/presentation/common/session_test_support.h"
#include "tests/app/presentation/features/sample_shop_process.h"
#include "tests/app/presentation/kit/kit_test_support.h"
#include "tests/support/png_image.h"
#include "tests/support/task_runner.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

using payment_test::RecordingAnalytics;

// GoogleTest builds a new fixture object for every test, so the shop, the store and the sign-in
// are made afresh and nothing held here carries over. What a test changes on the way is read back
// through `check` or the interactor.
class PaymentEndToEndTest : public testing::Test {
 protected:
  // The steps depend on each other: the client needs the shop's address, the sign-in needs the
  // client, and the payment calls need a signed-in user with a shop chosen. A failed ASSERT here
  // makes GoogleTest skip the test body, so the tests may take these members as set.
  void SetUp() override {
    baseUrl = shop.waitReady();
    ASSERT_FALSE(baseUrl.isEmpty()) << "the sample shop did not start";
    std::shared_ptr<DataManagerTokenStorage> tokens;
    auto client = zelmora_test::clientOfSampleShop(baseUrl, store.data, &tokens);
    user = zelmora_test::userOfSampleShop(client, store.data, tokens);
    // Starts as a text no callback sends, because nullopt means success. If the callback never
    // runs, the assertion below fails instead of passing on an untouched value.
    std::optional<QString> error = u"no answer"_s;
    zelmora_test::runTask(user->login(u"ZELCAFE"_s, u"0901000001"_s, u"111111"_s,
                                      [&](std::optional<QString> e) { error = e; }));
    ASSERT_EQ(error, std::nullopt);
    for (const Shop& s : *user->state().shops)
      if (s.shopId == u"shop-sf"_s) zelmora_test::runTask(user->selectShop(s));
    ASSERT_TRUE(user->state().user);

    PaymentInteractorDeps deps;
    deps.payments = std::make_shared<PaymentRepositoryImpl>(
        std::make_shared<PaymentApiImpl>(client), store.data);
    // Built from the same client, store and token storage as the user cubit, so the payment side
    // works within the sign-in made above rather than one of its own.
    deps.auth = std::make_shared<AuthRepositoryImpl>(std::make_shared<AuthApiImpl>(client),
                                                     store.data, tokens);
    deps.orders =
        std::make_shared<OrderRepositoryImpl>(std::make_shared<OrderApiImpl>(client), nullptr);
    deps.data = store.data;
    interactor = std::make_shared<PaymentInteractorImpl>(deps);
    // Shares the interactor with the payment holders built in `loaded`. No test picks a terminal
    // itself, so this fetch has to leave SIM-0001 selected before the first holder exists.
    terminals = std::make_shared<PaymentTerminalCubit>(interactor);
    zelmora_test::runTask(terminals->getPaymentTerminals());
    ASSERT_EQ(terminals->state().selectedTerminalId, u"SIM-0001"_s);
  }

  // A payment holder with `orderId` loaded.
  std::shared_ptr<PaymentBloc> loaded(const char* orderId) {
    // A new holder per call, so loading the same order twice reads it from the shop again instead
    // of reusing earlier state. The wait runs the event loop for up to ten seconds. It is an
    // EXPECT because ASSERT cannot be used in a function that returns a value; on a timeout the
    // holder still comes back and the test goes on.
    auto bloc = std::make_shared<PaymentBloc>(analytics, interactor, terminals);
    bloc->add(InitialValue{QString::fromLatin1(orderId)});
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return bloc->state().status == PaymentStatus::loadSuccess; }, 10000));
    return bloc;
  }
  // True as soon as the status is anything but loading, failure included, so callers must check
  // which status they got. The condition is tested before any waiting: `PayEvent` has to have
  // moved the holder to loading by the time `add` returns, or the old status counts as settled.
  static bool settles(PaymentBloc& bloc) {
    return QTest::qWaitFor([&] { return bloc.state().status != PaymentStatus::loading; }, 10000);
  }
  std::optional<OrderTransaction> check(PaymentBloc& bloc) {
    std::optional<OrderTransaction> found;
    // A separate flag, since an answer without a transaction is possible and would look the same
    // as no answer yet.
    bool answered = false;
    bloc.add(
        CheckTransactionEvent{[&](std::optional<QString> e, std::optional<OrderTransaction> t) {
          EXPECT_EQ(e, std::nullopt);
          found = std::move(t);
          answered = true;
        }});
    EXPECT_TRUE(QTest::qWaitFor([&] { return answered; }, 10000));
    return found;
  }
  static PaymentMethodModel configured(PaymentMethodTypeEnum type,
                                       std::optional<const char*> provider = std::nullopt) {
    return payment_test::method(type, provider);
  }

  // Declared first and so destroyed last: the store, the cubits and the interactor that talk to
  // the shop are released before its process object.
  zelmora_test::SampleShopProcess shop;
  zelmora_test::TempDataManager store;
  QString baseUrl;
  std::shared_ptr<UserCubit> user;
  std::shared_ptr<PaymentInteractor> interactor;
  std::shared_ptr<PaymentTerminalCubit> terminals;
  std::shared_ptr<RecordingAnalytics> analytics = std::make_shared<RecordingAnalytics>();
};

TEST_F(PaymentEndToEndTest, CashSettlesAndTheSignatureIsTaken) {
  // Events take dollars while the transaction read back is in cents: 2.30 due plus 0.50 tip is an
  // amount of 280, of which 50 is tip. Proceeds stay at the full 300 handed over, not reduced by
  // the 20 of change.
  auto bloc = loaded("sf-order-togo");  // $2.30 due
  bloc->add(SetPaymentMethodEvent{configured(PaymentMethodTypeEnum::cash)});
  bloc->add(UpdateTipEvent{0.5});
  bloc->add(SetCashAdvance{3});
  bloc->add(PayEvent{});
  ASSERT_TRUE(settles(*bloc));
  ASSERT_EQ(bloc->state().status, PaymentStatus::success) << bloc->state().error.toStdString();

  const auto paid = check(*bloc);
  ASSERT_TRUE(paid);
  EXPECT_EQ(paid->status, OrderTransactionStatus::succeeded);
  EXPECT_EQ(paid->amount, 280.0);
  EXPECT_EQ(paid->tip, 50.0);
  EXPECT_EQ(paid->proceeds, 300.0);

  std::optional<QString> signed_ = u"no answer"_s;
  bloc->add(SignTransactionEvent{[&](std::optional<QString> e) { signed_ = e; },
                                 zelmora_test::pngBase64(), 0});
  ASSERT_TRUE(QTest::qWaitFor([&] { return signed_ != u"no answer"_s; }, 10000));
  EXPECT_EQ(signed_, std::nullopt);

  // The order is paid now: the holder has nothing left to send.
  auto again = loaded("sf-order-togo");
  again->add(SetPaymentMethodEvent{configured(PaymentMethodTypeEnum::traditional_terminal)});
  again->add(PayEvent{});
  // Read at once, without `settles`: a holder that started a payment would already show loading
  // here.
  EXPECT_EQ(again->state().status, PaymentStatus::loadSuccess) << "nothing left to charge";
}

TEST_F(PaymentEndToEndTest, ACardWaitsOnTheTerminalAndIsCancelled) {
  auto bloc = loaded("sf-order-table");
  bloc->add(SetPaymentMethodEvent{configured(PaymentMethodTypeEnum::credit, "finix")});
  bloc->add(PayEvent{});
  ASSERT_TRUE(settles(*bloc));
  // A card payment does not end in success by itself; it stops in this state with a draft
  // transaction until the terminal answers or the payment is cancelled.
  ASSERT_EQ(bloc->state().status, PaymentStatus::waitOnlineResponse)
      << bloc->state().error.toStdString();
  EXPECT_EQ(check(*bloc)->status, OrderTransactionStatus::draft);

  std::optional<QString> cancelled = u"no answer"_s;
  bloc->add(CancelPaymentEvent{[&](std::optional<QString> e) { cancelled = e; }});
  ASSERT_TRUE(QTest::qWaitFor([&] { return cancelled != u"no answer"_s; }, 10000));
  EXPECT_EQ(cancelled, std::nullopt);
  EXPECT_EQ(bloc->state().status, PaymentStatus::initial);
  // The holder is back at initial but can still look up its transaction, which shows that the
  // cancel reached the shop and did not only reset the screen.
  EXPECT_EQ(check(*bloc)->status, OrderTransactionStatus::canceled);
}

TEST_F(PaymentEndToEndTest, AMethodTheShopDoesNotOfferIsRefused) {
  auto bloc = loaded("sf-order-table");
  bloc->add(SetPaymentMethodEvent{configured(PaymentMethodTypeEnum::pay_later)});
  bloc->add(PayEvent{});
  ASSERT_TRUE(settles(*bloc));
  EXPECT_EQ(bloc->state().status, PaymentStatus::failure);
  // The state keeps the raw error code; the wording for the user is made from it separately by
  // `paymentErrorMessage`.
  EXPECT_EQ(bloc->state().error, u"invalid_payment_method"_s);
  EXPECT_EQ(paymentErrorMessage(bloc->state().error, QString()), u"Payment method invalid!"_s);
}

TEST_F(PaymentEndToEndTest, ASplitOrderIsPaidRowByRowThroughTheSheet) {
  zelmora_test::ScopedDesignScale scale;
  zelmora_test::ScopedThrottleClock throttle;
  // $29.40 due: $28.00 and the service charge dine-in requires.
  auto payment = loaded("sf-order-table");
  PaymentSetting methods;
  methods.methods = {configured(PaymentMethodTypeEnum::cash)};
  auto setting =
      std::make_shared<SettingCubit>(SettingCubitDeps{}, SettingState{.paymentSetting = methods});
  // Works beside the payment holder over the same interactor and terminals, and starts from the
  // order that holder has already loaded.
  auto split = std::make_shared<SplitPaymentBloc>(interactor, analytics, setting, terminals);
  split->add(SetPaymentOrderEvent{*payment->state().order});

  Navigator root;
  root.resize(1280, 800);
  root.open(std::make_unique<Route>(RouteSettings{RouteName::home}, [] { return new QWidget; }));
  root.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&root));
  QWidget* page = nullptr;
  // Completes when the payment route is popped, with the value it was popped with, so `left` tells
  // both that the page closed and whether it was paid. The home route stays beneath it.
  auto left = zelmora_test::start(root.push<bool>(std::make_unique<Route>(
      RouteSettings{RouteName::payment}, [&] { return page = new QWidget; })));
  // `page` is null until the route's builder has run, and the modal below needs it as its parent.
  QCoreApplication::processEvents();
  int printed = 0;
  // Started but not awaited, as the sheet stays open while the test clicks through it. The task is
  // kept in a variable for the rest of the test.
  auto sheetTask = zelmora_test::start(PaymentModal::showSplitPaymentModal(
      page, SplitPaymentDeps{.payment = payment,
                             .split = split,
                             .setting = setting,
                             .print = [&](StartPrintCustomerReceiptEvent) { ++printed; }}));
  QCoreApplication::processEvents();
  auto* sheet = root.findChild<SplitPaymentWidget*>();
  ASSERT_NE(sheet, nullptr);

  // Pays row `n` in cash as a user would. The id is read first because the updates address a row
  // by id, not by position. An ASSERT inside leaves only this lambda, and the waits after each
  // call then fail in turn.
  const auto payRow = [&](size_t n, double cents) {
    const QString id = split->state().splitPayments.at(n).id;
    split->add(SplitUpdateAmountEvent{.amount = cents, .id = id});
    split->add(SplitUpdatePaymentMethodEvent{
        .paymentMethod = configured(PaymentMethodTypeEnum::cash), .id = id});
    // Applies pending layout work so that the button has its final size before the click is aimed
    // at its centre.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    ButtonContainer* pay = sheet->list()->items().at(n)->payButton();
    QTest::mouseClick(pay, Qt::LeftButton, {}, pay->rect().center());
    // The throttle's clock is moved by hand instead of sleeping, so that the next click is not
    // taken for a repeat of this one.
    throttle.clock->advance(std::chrono::milliseconds(300));
    // Looked up without waiting, so the click on the row has to open the cash sheet before it
    // returns.
    auto* cash = root.findChild<SplitCashReceivedInputBottomSheet*>();
    ASSERT_NE(cash, nullptr);
    QTest::mouseClick(cash->confirmButton(), Qt::LeftButton, {},
                      cash->confirmButton()->rect().center());
    throttle.clock->advance(std::chrono::milliseconds(300));
  };
  // The two rows add up to the bill: 1000 + 1940 = 2940 cents. The first must be marked paid
  // before the second is started.
  payRow(0, 1000);
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return split->state().splitPayments.at(0).isPaid == true; }, 10000));
  payRow(1, 1940);
  // The last payment is awaited through the page closing, not through its row, because a fully
  // paid order ends the sheet and the route with true.
  ASSERT_TRUE(QTest::qWaitFor([&] { return left->done; }, 10000));
  EXPECT_EQ(left->get(), std::optional<bool>(true));
  EXPECT_EQ(printed, 2) << "one receipt per payment: the first row's, then the final one";

  // Fetched again from the shop, so the two payments are proved by its own record and not by what
  // the blocs hold.
  const auto order = zelmora_test::runTask(interactor->getOrder(u"sf-order-table"_s));
  ASSERT_TRUE(order.data);
  int succeeded = 0;
  for (const OrderTransaction& t : order.data->orderTransactions)
    if (t.status == OrderTransactionStatus::succeeded) ++succeeded;
  EXPECT_EQ(succeeded, 2);
  EXPECT_EQ(order.data->unpaidAmount(), 0);
  split->close();
  setting->close();
}

}  // namespace
}  // namespace zelmora
