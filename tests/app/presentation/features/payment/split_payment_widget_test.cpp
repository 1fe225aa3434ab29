/*
 * Drives the split payment sheet with real widgets and blocs over a fake interactor, and checks
 * what the cashier sees, what is printed and what the holders keep. SplitSheetFlowRig sets up a
 * navigator with the payment route, opens the sheet over it and offers helpers to fill, pay and
 * click rows; clicks and events go into the blocs, and results come back through the interactor's
 * answers. Timers and the click throttle run on manual clocks, while animations and the broker are
 * waited for in real time. The realtime suite wraps the same rig with a result wait on a private
 * MQTT broker, where a message prompts a check against the server's copy of the transaction.
 * Answers and the online wait have to be set before the step that uses them.
 */
#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QComboBox>

#include "app/presentation/common/printer/printer_error_type.h"
#include "app/presentation/features/payment/bloc/payment_bloc.h"
#include "app/presentation/features/payment/bloc/split_payment_bloc.h"
#include "app/presentation/features/payment/payment_result_watch.h"
#include "app/presentation/features/payment/sheets/payment_modal.h"
#include "app/presentation/features/payment/sheets/payment_qr_code_dialog.h"
#include "app/presentation/features/payment/sheets/wait_for_payment_dialog.h"
#include "app/presentation/features/payment/split_payment_online_wait.h"
#include "app/presentation/features/payment/widgets/adjust_tip_widget.h"
#include "app/presentation/features/payment/widgets/signature_bottom_sheet.h"
#include "app/presentation/features/payment/widgets/split_input_sheets.h"
#include "app/presentation/features/payment/widgets/split_payment_list_widget.h"
#include "app/presentation/features/payment/widgets/split_payment_shimmer.h"
#include "app/presentation/features/payment/widgets/split_payment_widget.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/confirm_dialogs.h"
#include "app/presentation/kit/loading_overlay.h"
#include "app/presentation/kit/signature_pad.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/routes/route_names.h"
#include "app/presentation/theme/scale.h"
#include "payment_broker_suite.h"
#include "payment_screen_rig.h"
#include "payment_widget_rig.h"
#include "tests/app/presentation/kit/window_shots.h"
#include "tests/support/coro_gate.h"
#include "tests/support/mqtt_peers.h"
#include "tests/support/png_file.h"
#include "tests/support/test_paths.h"

namespace zelmora {
namespace {

using namespace payment_test;
using Type = PaymentMethodTypeEnum;
using Step = SplitPaymentStep;

// Amounts are in cents, so 2000 is shown as "$20.00". The increment id of 7 is what the receipt
// test later reads back as the order tag "#7".
Order splitOrder(double grandTotal) {
  Order o = order("o-1", grandTotal);
  o.incrementId = 7;
  return o;
}

// "/payment" with the split sheet over it, on a shop with cash and a card method.
struct SplitSheetFlowRig {
  // The settings come before the split bloc, which takes them in its constructor. Home is opened
  // under the payment route, so when payment returns, one route is left and `result` holds the
  // value it was popped with.
  SplitSheetFlowRig() {
    // Numbers the transactions in order of payment: the first request gets "tx-1", the second
    // "tx-2". `clientSecret` is read when the request is answered, so a test may set it after
    // building the rig.
    interactor->split.answer = [this](const SplitPaymentRequest&) {
      return BaseResponse<SplitPaymentRes>{
          .data = SplitPaymentRes{.orderTransactionId = qs("tx-%1").arg(++sent),
                                  .clientSecret = clientSecret},
          .isSuccess = true};
    };
    PaymentSetting payment;
    payment.methods = {namedMethod(Type::cash, "Cash"), namedMethod(Type::credit, "Card")};
    setting = std::make_shared<SettingCubit>(
        SettingCubitDeps{}, SettingState{.currency = Currency::usd, .paymentSetting = payment});
    split = std::make_shared<SplitPaymentBloc>(interactor, analytics, setting);
    ToastHost::setScheduler(timers);
    root = new Navigator;
    root->setStyleSheet(Theme::styleSheet());
    root->resize(1280, 800);
    root->open(std::make_unique<Route>(RouteSettings{RouteName::home}, [] { return new QWidget; }));
    root->show();
    // EXPECT rather than ASSERT, because a fatal assertion in GoogleTest returns from the
    // function, which does not compile in a constructor.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(root));
    root->activateWindow();
    result = zelmora_test::start(root->push<bool>(std::make_unique<Route>(
        RouteSettings{RouteName::payment}, [this] { return page = new QWidget; })));
    QCoreApplication::processEvents();
  }
  // The widgets go first, while the blocs they were built on are still open. The toast scheduler
  // is set through a static call and would outlast the rig, so it is taken back before `timers` is
  // released.
  ~SplitSheetFlowRig() {
    delete root;
    ToastHost::setScheduler(nullptr);
    payment->close();
    split->close();
    setting->close();
  }

  // Both holders hold `o`; the sheet opens over the page.
  void open(const Order& o, bool splitHolds = true) {
    // The order has to be in the interactor before InitialValue names it by id. With the same
    // order in both holders the sheet opens without a reload.
    interactor->orders[*o.id] = o;
    payment->add(InitialValue{*o.id});
    if (splitHolds) split->add(SetPaymentOrderEvent{o});
    openSheet();
  }
  // Opens the sheet with whatever the holders contain at that moment; tests that want them to
  // differ call this directly instead of open(). `sheetTask` is done once the sheet has closed,
  // apart from `result`, which belongs to the payment route below it.
  void openSheet() {
    sheetTask = zelmora_test::start(PaymentModal::showSplitPaymentModal(
        page,
        SplitPaymentDeps{
            .payment = payment,
            .split = split,
            .setting = setting,
            .print = [this](StartPrintCustomerReceiptEvent e) { printed.push_back(std::move(e)); },
            .openDrawer = [this] { ++drawer; },
            .awaitOnlineResult = awaitOnline,
            .timers = timers}));
    QCoreApplication::processEvents();
    sheet = root->findChild<SplitPaymentWidget*>();
    ASSERT_NE(sheet, nullptr);
    // Qt posts layout requests instead of running them at once. Delivering them here gives the
    // rows their final geometry before a click aims at the centre of a widget.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  }
  // Looks the row's widget up by position at the time of the call; at() throws for a row that does
  // not exist instead of reading past the end.
  SplitPaymentMethodItem* item(size_t n) const { return sheet->list()->items().at(n); }
  const SplitPayment& row(size_t n) const { return split->state().splitPayments.at(n); }
  // Sends the same two events a cashier's input leads to, the amount in cents and then the method.
  // The row is addressed by its id, which is read from the state by position.
  void fill(size_t n, double cents, Type type) {
    split->add(SplitUpdateAmountEvent{.amount = cents, .id = row(n).id});
    split->add(SplitUpdatePaymentMethodEvent{
        .paymentMethod = namedMethod(type, type == Type::cash ? "Cash" : "Card"), .id = row(n).id});
  }
  // Clicks the middle of the widget and then moves the throttle clock on by 300 ms, so that the
  // next click of a test counts as a new one and not as a quick repeat.
  void click(QWidget* w) {
    ASSERT_NE(w, nullptr);
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    throttle.clock->advance(std::chrono::milliseconds(300));
  }
  // Moves the manual timers on by a second without waiting in real time, then delivers the layout
  // changes that the timers may have caused.
  void settle() {
    timers->advance(std::chrono::milliseconds(1000));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  }
  // Pays row `n` through its Pay button (and the cash sheet's Confirm for cash).
  void pay(size_t n) {
    // A card row goes out on this click alone. A cash row opens the sheet for the received amount
    // first, so the lookup below finds it for cash and gives null for a card.
    click(item(n)->payButton());
    settle();
    if (auto* cash = root->findChild<SplitCashReceivedInputBottomSheet*>()) {
      click(cash->confirmButton());
      // The payment goes out once the sheet has closed with its confirmation.
      EXPECT_TRUE(QTest::qWaitFor(
          [&] { return !root->findChild<SplitCashReceivedInputBottomSheet*>(); }, 2000));
      QCoreApplication::processEvents();
      settle();
    }
  }
  std::vector<QString> toastTexts() { return toastTextsOf(root); }

  // Members are built from top to bottom and destroyed from bottom to top, so these scoped
  // replacements are in force before the blocs and widgets exist and end after them.
  FakeUtilsContext utils;
  zelmora_test::ScopedDesignScale scale;
  zelmora_test::ScopedThrottleClock throttle;
  std::shared_ptr<zelmora_test::ManualTimerScheduler> timers =
      std::make_shared<zelmora_test::ManualTimerScheduler>();
  std::shared_ptr<FakePaymentInteractor> interactor = std::make_shared<FakePaymentInteractor>();
  std::shared_ptr<RecordingAnalytics> analytics = std::make_shared<RecordingAnalytics>();
  std::shared_ptr<SettingCubit> setting;
  // Its initializer uses `analytics` and `interactor`, so both must stay declared above it.
  std::shared_ptr<PaymentBloc> payment = std::make_shared<PaymentBloc>(analytics, interactor);
  std::shared_ptr<SplitPaymentBloc> split;
  Navigator* root = nullptr;
  QWidget* page = nullptr;
  SplitPaymentWidget* sheet = nullptr;
  // Completes when the payment route returns. It stays open while an amount is still owed and
  // yields true after the last row is paid.
  std::shared_ptr<zelmora_test::TaskOutcome<std::optional<bool>>> result;
  std::shared_ptr<zelmora_test::TaskOutcome<void>> sheetTask;
  std::vector<StartPrintCustomerReceiptEvent> printed;
  int drawer = 0;
  int sent = 0;
  std::optional<QString> clientSecret;
  // Copied into the sheet's dependencies by openSheet(), so it has to be set before the sheet
  // opens.
  std::function<void(SplitPaymentWidget&)> awaitOnline;  // none: the wait dialog alone
};

// ---- rows -----------------------------------------------------------------------------------

TEST(SplitPaymentRows, ANewRowWaitsForAMethodAndAnAmount) {
  SplitSheetFlowRig r;
  r.open(splitOrder(2000));
  // An untouched split starts with two rows. Until a method is chosen, a row shows "..." with the
  // cash icon, and its Pay button is disabled.
  ASSERT_EQ(r.sheet->list()->items().size(), 2u);
  SplitPaymentMethodItem* item = r.item(0);
  EXPECT_EQ(item->label()->name()->text(), qs("..."));
  EXPECT_EQ(item->label()->icon()->asset(), qs("assets/icons/ic_cash.svg"));
  EXPECT_EQ(item->amount()->text(), qs("$0.00"));
  EXPECT_TRUE(item->payButton()->options().disabled);
  EXPECT_TRUE(item->removeButton()->isInactive()) << "two rows stay";

  // The drop-down offers the active methods; choosing one sets the row.
  ASSERT_EQ(item->methods()->count(), 2);
  // QComboBox emits activated for a user's choice but not for setCurrentIndex, so the signal is
  // sent by hand to stand for the cashier's pick.
  item->methods()->setCurrentIndex(1);
  emit item->methods()->activated(1);
  EXPECT_EQ(r.row(0).paymentMethod->type, Type::credit);
  // The method alone is not enough to pay. The row is looked up again after the change, so the
  // check does not depend on the list keeping its widgets.
  EXPECT_TRUE(r.item(0)->payButton()->options().disabled) << "still no amount";
  r.split->add(SplitUpdateAmountEvent{.amount = 1200, .id = r.row(0).id});
  EXPECT_FALSE(r.item(0)->payButton()->options().disabled);
  EXPECT_EQ(r.item(0)->amount()->text(), qs("$12.00"));
  EXPECT_EQ(r.item(0)->label()->name()->text(), qs("Card"));

  // A third row makes removal possible; the overview counts rows.
  r.click(r.sheet->info()->plus()->tap());
  EXPECT_EQ(r.sheet->info()->count()->text(), qs("3"));
  EXPECT_FALSE(r.item(2)->removeButton()->isInactive());
  r.click(r.item(2)->removeButton());
  EXPECT_EQ(r.split->state().splitPayments.size(), 2u);
  // Removing the third row went from three to two; the minus button now meets the lower limit and
  // must change nothing.
  r.click(r.sheet->info()->minus()->tap());
  EXPECT_EQ(r.split->state().splitPayments.size(), 2u) << "the holder keeps two rows";
  // Row 0 holds an amount of 1200 but is not paid. The unpaid figure goes down with paid rows, not
  // with entered amounts, so it is still the full 2000.
  EXPECT_EQ(r.sheet->info()->unpaid()->text(), qs("$20.00"));
}

TEST(SplitPaymentRows, APaidRowIsGreyAndTakesNoInput) {
  SplitSheetFlowRig r;
  r.open(splitOrder(2000));
  // The plain "Card" method settles at once, with no received-amount sheet and no online wait,
  // which makes it the short way to a paid row.
  r.fill(0, 800, Type::credit);
  r.pay(0);
  ASSERT_TRUE(r.row(0).isPaid.value_or(false));
  SplitPaymentMethodItem* paid = r.item(0);
  EXPECT_TRUE(paid->paidMark()->isVisible());
  EXPECT_FALSE(paid->editButton()->isVisible());
  EXPECT_EQ(paid->amount()->palette().color(QPalette::WindowText), color(AppColors::secondaryText));
  // A paid row is closed in two ways: the mouse passes through it, and its controls are disabled,
  // so the keyboard cannot change it either.
  EXPECT_TRUE(paid->testAttribute(Qt::WA_TransparentForMouseEvents));
  EXPECT_FALSE(paid->methods()->isEnabled());
  EXPECT_TRUE(paid->payButton()->options().disabled);
  EXPECT_TRUE(paid->removeButton()->isInactive());
  EXPECT_EQ(r.sheet->info()->count()->text(), qs("2")) << "paid rows count";
  // 2000 owed less the 800 just paid leaves 1200, shown as "$12.00".
  EXPECT_EQ(r.sheet->info()->unpaid()->text(), qs("$12.00"));
  EXPECT_EQ(lowContrastTexts(r.root), QStringList());
  r.fill(1, 1000, Type::cash);
  // The picture once the sheet has faded in.
  QWidget* frame = r.root->top()->widget();
  // The fade is a graphics effect on the route's widget that is gone when the fade ends. It is
  // waited for in real time; grabbing earlier would give a half transparent picture.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !frame->graphicsEffect(); }, 2000));
  r.settle();
  const QPixmap shot = r.root->grab();
  const QString folder = zelmora_test::binPath(u"screenshots");
  QDir().mkpath(folder);
  EXPECT_TRUE(zelmora_test::writePng(shot, folder + QStringLiteral("/split_payment_sheet.png")));
}

// The sheet of the picture above in a small and a large window, scaled as the program scales
// it with its main window: every text whole, every button inside the window.
TEST(SplitPaymentRows, TheSheetAtTheSmallAndTheLargeWindow) {
  for (const QSize size : {QSize(960, 640), QSize(1920, 1080)}) {
    SCOPED_TRACE(size.width());
    SplitSheetFlowRig r;
    // Comes after the rig, whose own design scale is set up on construction, and before the sheet
    // opens, so that the sheet is built at the scale of this window size.
    Scale::instance().setWindowSize(size);
    r.root->resize(size);
    r.open(splitOrder(2000));
    r.fill(0, 800, Type::credit);
    r.pay(0);
    r.fill(1, 1000, Type::cash);
    QWidget* frame = r.root->top()->widget();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !frame->graphicsEffect(); }, 2000));
    r.settle();
    const QString folder = zelmora_test::binPath(u"screenshots");
    QDir().mkpath(folder);
    EXPECT_TRUE(zelmora_test::writePng(
        r.root->grab(),
        folder + qs("/split_payment_sheet_%1x%2.png").arg(size.width()).arg(size.height())));
    // An empty list means that no text was found cut off. The sheet holds a paid and an unpaid row
    // by now, so both looks are covered at this size.
    EXPECT_EQ(zelmora_test::cutTexts(r.sheet), QStringList());
  }
}

// Goes through a row without the mouse. The tab order must be method, edit, pay, and Return on the
// Pay button must pay the card row directly.
TEST(SplitPaymentRows, KeyboardWalksARowPaysWithReturnAndEscapeClosesTheSheet) {
  SplitSheetFlowRig r;
  r.open(splitOrder(2000));
  r.fill(0, 800, Type::credit);
  QWidget* methods = r.item(0)->methods();
  methods->setFocus(Qt::TabFocusReason);
  QStringList names{QApplication::focusWidget()->objectName()};
  for (int i = 0; i < 2; ++i) {
    // The key goes to whatever holds the focus, so the loop follows the real tab order. The
    // starting widget and two tabs give the three names compared below.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    names << QApplication::focusWidget()->objectName();
  }
  EXPECT_EQ(names, (QStringList{qs("methods"), qs("edit"), qs("pay")}));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  EXPECT_TRUE(r.row(0).isPaid.value_or(false));
  EXPECT_EQ(lowContrastTexts(r.root), QStringList());
  // Sent to the second row, because the first is paid by now and its drop-down is disabled.
  QTest::keyClick(r.item(1)->methods(), Qt::Key_Escape);
  EXPECT_TRUE(QTest::qWaitFor([&] { return r.sheetTask->done; }, 2000));
  EXPECT_FALSE(r.result->done) << "only the sheet closes";
}

// A known error key is turned into its message, while a text the app does not know as a key is
// shown as the server sent it.
TEST(SplitPaymentRows, PayErrorsShowTheirMessageOrTheServerText) {
  const struct {
    const char* error;
    const char* shown;
  } cases[] = {{"invalid_amount", "Amount invalid!"}, {"Card reader busy", "Card reader busy"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    SplitSheetFlowRig r;
    // Replaces the rig's successful answer before the row is paid. Throwing stands for a refused
    // request, so no transaction comes back.
    r.interactor->split.answer = [&c](const SplitPaymentRequest&) -> BaseResponse<SplitPaymentRes> {
      // Builds a body such as {"message":"invalid_amount"}. The text is put in without escaping,
      // so a case must not contain quotes or backslashes.
      throw serverRefusal(
          QStringLiteral(R"({"message":"%1"})").arg(qs(c.error)).toUtf8().constData());
    };
    r.open(splitOrder(2000));
    r.fill(0, 800, Type::credit);
    r.pay(0);
    EXPECT_EQ(r.toastTexts(), std::vector<QString>{qs(c.shown)});
    // The refusal has to take the loading overlay down as well and leave the row unpaid.
    EXPECT_FALSE(LoadingOverlay::instance().visible());
    EXPECT_FALSE(r.row(0).isPaid.value_or(false));
  }
}

// ---- flow -----------------------------------------------------------------------------------

TEST(SplitPaymentFlow, EachRowPrintsItsReceiptAndTheLastReturnsFromPayment) {
  SplitSheetFlowRig r;
  r.open(splitOrder(2000));
  // The rows split 2000 into 1200 cash and 800 card. After the first payment 800 is still owed, so
  // its receipt is for that one transaction and the payment route stays open.
  r.fill(0, 1200, Type::cash);
  r.pay(0);
  ASSERT_TRUE(r.row(0).isPaid.value_or(false));
  ASSERT_EQ(r.printed.size(), 1u);
  const StartPrintCustomerReceiptEvent& cash = r.printed[0];
  EXPECT_EQ(cash.orderId, qs("o-1"));
  EXPECT_EQ(cash.orderTransactionId, std::optional<QString>(qs("tx-1")));
  // The receipt of a part payment is sent as a reprint with the action "other". The final one
  // further down differs in both, which is how the two are told apart.
  EXPECT_TRUE(cash.reprint);
  EXPECT_EQ(cash.actionType, PrintActionTypeEnum::other);
  EXPECT_EQ(cash.creditTransactionId, std::nullopt);
  EXPECT_TRUE(cash.autoPrint);
  EXPECT_EQ(cash.orderTag, std::optional<QString>(qs("#7")));
  ASSERT_TRUE(cash.analyticsContext);
  EXPECT_EQ(cash.analyticsContext->invocation, PrintInvocation::automatic);
  EXPECT_EQ(cash.analyticsContext->intent, PrintIntent::payment);
  EXPECT_EQ(r.drawer, 1);
  EXPECT_EQ(r.toastTexts(), std::vector<QString>{qs("Payment successful")});
  EXPECT_FALSE(r.result->done);

  // The card row settles the order: one receipt for it, the final one (every row, and the
  // kitchen prints of the payment), naming the card transaction.
  Order settled = splitOrder(2000);
  // In place before the last row is paid, so that an order fetched after that payment carries both
  // transactions, and 1200 + 800 covers the total of 2000.
  settled.orderTransactions = {transaction(OrderTransactionStatus::succeeded, 1200, 0),
                               transaction(OrderTransactionStatus::succeeded, 800, 0)};
  r.interactor->orders[qs("o-1")] = settled;
  r.fill(1, 800, Type::credit);
  r.pay(1);
  // Waits for two or more and then asserts exactly two, so a receipt too many fails with its count
  // instead of passing unnoticed.
  ASSERT_TRUE(QTest::qWaitFor([&] { return r.printed.size() >= 2; }, 2000));
  ASSERT_EQ(r.printed.size(), 2u) << "one receipt per payment";
  EXPECT_EQ(r.printed[1].orderTransactionId, std::nullopt);
  EXPECT_EQ(r.printed[1].creditTransactionId, std::optional<QString>(qs("tx-2")));
  EXPECT_FALSE(r.printed[1].reprint);
  EXPECT_EQ(r.printed[1].actionType, PrintActionTypeEnum::split_payment);
  EXPECT_EQ(r.drawer, 1) << "no drawer for a card";
  EXPECT_TRUE(QTest::qWaitFor([&] { return r.result->done; }, 2000));
  EXPECT_EQ(r.result->get(), std::optional<bool>(true));
  // The sheet and the payment route are both gone, and the home route is the one left.
  EXPECT_EQ(r.root->depth(), 1);

  // Reaching done again does nothing more.
  EXPECT_EQ(r.split->state().paymentStep, Step::done);
  r.split->add(SplitResetStatusEvent{});
  EXPECT_EQ(r.printed.size(), 2u);
}

// A card method with the "finix" provider does not settle on the answer to the payment request.
// The row enters the online wait, and a later check decides between paid and failed.
TEST(SplitPaymentFlow, AnOnlineRowWaitsAndIsSettledByItsCheck) {
  const struct {
    const char* name;
    OrderTransactionStatus status;
    bool paid;
  } cases[] = {{"approved", OrderTransactionStatus::succeeded, true},
               {"declined", OrderTransactionStatus::failed, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SplitSheetFlowRig r;
    r.open(splitOrder(2000));
    r.sheet->checkPaying();
    EXPECT_EQ(r.toastTexts(), std::vector<QString>{qs("Transaction not found!")})
        << "nothing in flight";
    // Gives back the id it was asked for, so the checked transaction is the one the row is waiting
    // on, while the status comes from the case.
    r.interactor->checked.answer = [&c](const QString& id) {
      OrderTransaction t = transaction(c.status, 800, 0);
      t.id = id;
      return BaseResponse<OrderTransaction>{.data = t, .isSuccess = true};
    };
    const QString id = r.row(0).id;
    r.split->add(SplitUpdateAmountEvent{.amount = 800, .id = id});
    r.split->add(
        SplitUpdatePaymentMethodEvent{.paymentMethod = method(Type::credit, "finix"), .id = id});
    r.pay(0);
    ASSERT_EQ(r.split->state().paymentStep, Step::waitOnlineResponse);
    QCoreApplication::processEvents();
    EXPECT_NE(r.root->findChild<WaitingPaymentWidget*>(), nullptr);
    EXPECT_FALSE(r.row(0).isPaid.value_or(false)) << "paid only once confirmed";
    r.sheet->checkPaying();
    EXPECT_EQ(r.row(0).isPaid.value_or(false), c.paid);
    // Both outcomes end the wait and free the sheet for the next payment. Even when approved, 800
    // of 2000 does not finish the order, so the step is initial and not done.
    EXPECT_EQ(r.split->state().paymentStep, Step::initial);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !r.root->findChild<WaitingPaymentWidget*>(); }, 2000));
    if (c.paid) {
      ASSERT_EQ(r.printed.size(), 1u);
      EXPECT_EQ(r.printed[0].creditTransactionId, std::optional<QString>(qs("tx-1")));
    } else {
      EXPECT_EQ(r.printed.size(), 0u);
      // The first check of this test already raised "Transaction not found!", so the front entry
      // is compared and not the whole list.
      EXPECT_EQ(r.toastTexts().front(), qs("Payment failed!"));
    }
  }
}

// Leaving the signature sheet by its close button still keeps the payment, since the server has
// confirmed it. What is dropped is the automatic receipt, which a signed row does print.
TEST(SplitPaymentFlow, ClosingTheSignatureMarksTheRowPaidWithoutAReceipt) {
  SplitSheetFlowRig r;
  r.open(splitOrder(2000));
  r.interactor->checked.answer = [](const QString& id) {
    OrderTransaction t = transaction(OrderTransactionStatus::succeeded, 800, 0);
    t.id = id;
    return BaseResponse<OrderTransaction>{.data = t, .isSuccess = true};
  };
  PaymentMethodModel signing = method(Type::credit, "finix");
  signing.isESignature = true;
  // The row's 800 is above this minimum of 500, so the signature is asked for.
  signing.minimumAmount = 500;
  const QString id = r.row(0).id;
  r.split->add(SplitUpdateAmountEvent{.amount = 800, .id = id});
  r.split->add(SplitUpdatePaymentMethodEvent{.paymentMethod = signing, .id = id});
  r.pay(0);
  ASSERT_EQ(r.split->state().paymentStep, Step::waitOnlineResponse);
  r.sheet->checkPaying();
  QCoreApplication::processEvents();
  auto* signature = r.root->findChild<SignatureBottomSheet*>();
  ASSERT_NE(signature, nullptr);
  EXPECT_FALSE(r.row(0).isPaid.value_or(false)) << "not before the signature";
  // The object name marks the close control as a whole; the part that takes the click is the
  // InkwellWidget inside it.
  r.click(r.root->findChild<QWidget*>(qs("signatureClose"))->findChild<InkwellWidget*>());
  EXPECT_TRUE(r.row(0).isPaid.value_or(false));
  EXPECT_EQ(r.printed.size(), 0u);
  EXPECT_EQ(r.toastTexts(), std::vector<QString>{qs("Payment successful")});
  EXPECT_EQ(r.drawer, 0);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !r.root->findChild<SignatureBottomSheet*>(); }, 2000));
  EXPECT_FALSE(r.result->done);
}

// The wait's check and cancel: a payment still under way says so; cancel asks first, and only a
// cancel the server accepted closes the wait (refused, the row keeps waiting for its result:
// closing the wait then would leave the row stuck in it).
TEST(SplitPaymentFlow, TheWaitsCheckAndCancel) {
  for (bool accepted : {true, false}) {
    SCOPED_TRACE(accepted ? "cancelled" : "refused");
    SplitSheetFlowRig r;
    r.open(splitOrder(2000));
    // A draft is neither a success nor a failure, so the check may only tell the cashier to wait
    // and must leave the step as it is.
    r.interactor->checked.answer = [](const QString& id) {
      OrderTransaction t = transaction(OrderTransactionStatus::draft, 800, 0);
      t.id = id;
      return BaseResponse<OrderTransaction>{.data = t, .isSuccess = true};
    };
    // The request itself succeeds in both cases; the answer's data says whether the payment was
    // cancelled. A refusal therefore arrives as a normal answer with false, not as an error.
    r.interactor->cancelled.answer = [accepted](const CancelPaymentRequest&) {
      return BaseResponse<bool>{.data = accepted, .isSuccess = true};
    };
    const QString id = r.row(0).id;
    r.split->add(SplitUpdateAmountEvent{.amount = 800, .id = id});
    r.split->add(
        SplitUpdatePaymentMethodEvent{.paymentMethod = method(Type::credit, "finix"), .id = id});
    r.pay(0);
    ASSERT_EQ(r.split->state().paymentStep, Step::waitOnlineResponse);
    r.sheet->checkPaying();
    EXPECT_EQ(r.toastTexts(),
              std::vector<QString>{qs("Please waiting for the transaction to be completed!")});
    EXPECT_EQ(r.split->state().paymentStep, Step::waitOnlineResponse);

    QCoreApplication::processEvents();
    auto* waiting = r.root->findChild<WaitingPaymentWidget*>();
    ASSERT_NE(waiting, nullptr);
    r.click(waiting->cancelButton());
    r.settle();
    EXPECT_TRUE(r.interactor->cancelled.calls.empty()) << "not before the cashier confirms";
    ConfirmationButtonGroupWidget* confirm = nullptr;
    // Button groups inside the wait dialog are skipped, so that the click goes to the confirmation
    // opened over it and not back to the dialog's own buttons.
    for (auto* group : r.root->findChildren<ConfirmationButtonGroupWidget*>())
      if (group->isVisible() && !waiting->isAncestorOf(group)) confirm = group;
    ASSERT_NE(confirm, nullptr) << "the cancel confirmation";
    r.click(confirm->confirmButton());
    ASSERT_TRUE(QTest::qWaitFor([&] { return r.interactor->cancelled.calls.size() == 1u; }, 2000));
    EXPECT_EQ(r.interactor->cancelled.calls[0].orderTransactionId, qs("tx-1"));
    EXPECT_FALSE(LoadingOverlay::instance().visible());
    EXPECT_FALSE(r.row(0).isPaid.value_or(false));
    if (accepted) {
      EXPECT_EQ(r.split->state().paymentStep, Step::initial);
      EXPECT_TRUE(
          QTest::qWaitFor([&] { return !r.root->findChild<WaitingPaymentWidget*>(); }, 2000));
    } else {
      EXPECT_EQ(r.split->state().paymentStep, Step::waitOnlineResponse);
      QCoreApplication::processEvents();
      EXPECT_NE(r.root->findChild<WaitingPaymentWidget*>(), nullptr) << "the wait goes on";
    }
  }
}

// The sheet compares the two holders when it is first laid out. An equal order costs no request; a
// different unpaid amount, 1500 against 2000, or no order in the split holder costs exactly one.
TEST(SplitPaymentFlow, FirstLayoutReloadsOnlyWhenTheHoldersDiffer) {
  const struct {
    const char* name;
    bool splitHolds;
    double splitUnpaid;  // what the split holder's copy owes
    bool reloads;
  } cases[] = {
      {"same order", true, 2000, false},
      {"paid elsewhere meanwhile", true, 1500, true},
      {"split holder without order", false, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SplitSheetFlowRig r;
    const Order o = splitOrder(2000);
    r.interactor->orders[*o.id] = o;
    r.payment->add(InitialValue{*o.id});
    if (c.splitHolds) r.split->add(SetPaymentOrderEvent{splitOrder(c.splitUnpaid)});
    // Counted after the payment holder has been given its order, so that its own load is not taken
    // for a reload by the sheet.
    const size_t before = r.interactor->order.calls.size();
    r.openSheet();
    EXPECT_EQ(r.interactor->order.calls.size() - before, c.reloads ? 1u : 0u);
    if (c.reloads) EXPECT_EQ(r.interactor->order.calls.back(), qs("o-1"));
  }
}

TEST(SplitPaymentFlow, ThePlaceholderShowsWhileTheOrderLoads) {
  // Declared before the rig so that it is destroyed after it; the interactor keeps a pointer to
  // the gate.
  zelmora_test::CoroGate reload;
  SplitSheetFlowRig r;
  const Order o = splitOrder(2000);
  r.interactor->orders[*o.id] = o;
  r.payment->add(InitialValue{*o.id});
  // The empty first slot stands for the load made by InitialValue; the sheet's reload is the
  // second and is held at the gate. The split holder was given no order, which is what makes the
  // sheet reload.
  r.interactor->order.gates = {nullptr, &reload};
  r.openSheet();
  EXPECT_TRUE(r.sheet->shimmer()->isVisible());
  reload.open();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !r.sheet->shimmer()->isVisible(); }, 2000));
  EXPECT_EQ(r.sheet->list()->items().size(), 2u);
}

// ---- from the payment screen ----------------------------------------------------------------

TEST(SplitPaymentAction, ClosingTheSheetReloadsBothHoldersOnlyAfterAPaidRow) {
  // A sheet closed without a payment leaves the orders as they were, so no request is due. After a
  // paid row both holders are out of date, and one load for each makes two.
  for (bool paidOne : {false, true}) {
    SCOPED_TRACE(paidOne ? "one row paid" : "none paid");
    PaymentScreenRig r({namedMethod(Type::cash, "Cash")});
    r.hold(splitOrder(2000));
    r.interactor->split.answer = [](const SplitPaymentRequest&) {
      return BaseResponse<SplitPaymentRes>{
          .data = SplitPaymentRes{.orderTransactionId = qs("tx-s")}, .isSuccess = true};
    };
    r.open("o-1");
    ActionButtonWidget* action =
        r.screen->findChild<PaymentActionListWidget*>()->row(qs("splitPayment"));
    ASSERT_NE(action, nullptr);
    r.click(action);
    auto* sheet = r.root->findChild<SplitPaymentWidget*>();
    ASSERT_NE(sheet, nullptr);
    if (paidOne) {
      const QString id = r.split->state().splitPayments.at(0).id;
      r.split->add(SplitUpdateAmountEvent{.amount = 500, .id = id});
      r.split->add(SplitUpdatePaymentMethodEvent{.paymentMethod = namedMethod(Type::cash, "Cash"),
                                                 .id = id});
      // Pays through the bloc, which skips the sheet for the received cash. 500 of 2000 leaves the
      // order open, so the split sheet stays up until it is closed below.
      r.split->add(SplitPayEvent{.id = id, .callback = [](auto) {}});
      ASSERT_TRUE(r.split->state().splitPayments.at(0).isPaid.value_or(false));
    }
    // Taken after the payment, so the difference counts just the loads that follow the closing of
    // the sheet.
    const size_t before = r.interactor->order.calls.size();
    r.root->pop();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !r.root->findChild<SplitPaymentWidget*>(); }, 2000));
    QCoreApplication::processEvents();
    EXPECT_EQ(r.interactor->order.calls.size() - before, paidOne ? 2u : 0u);
  }
}

// ---- the realtime wait ----------------------------------------------------------------------

// The sheet over "/payment" for order "o-1" in shop "s1", its wait on a private broker; the
// server's copy of the paying row's transaction as set.
class SplitPaymentRealtimeWait : public payment_test::PaymentBrokerSuite {
 protected:
  // A fresh sheet (and its rig) with the realtime wait.
  SplitSheetFlowRig& open() {
    rig_ = std::make_unique<SplitSheetFlowRig>();
    // Emptied after the assignment above has destroyed a previous rig, whose wait may still log or
    // report while it closes.
    clientLog.clear();
    announced.clear();
    declines.clear();
    server = transaction(OrderTransactionStatus::draft, 800, 0);
    SplitSheetFlowRig& r = *rig_;
    // Must be set before the sheet opens further down, because openSheet() copies it into the
    // sheet's dependencies.
    r.awaitOnline = splitOnlineResultWait(
        {.realtimeClient =
             [this] {
               // Keeps the production settings but points them at the test's broker, with a
               // connect timeout of two seconds. The log sink fills `clientLog`, from which
               // payRow() learns that the subscription stands.
               MqttClientOptions options = productionMqttOptions(broker_->wsUrl());
               options.brokerUrl = QUrl(broker_->wsUrl());
               options.connectTimeout = std::chrono::milliseconds(2000);
               options.logSink = [this](LogLevel, const QString& line) { clientLog << line; };
               return std::make_unique<MQTTClientManager>(options);
             },
         .shopId = qs("s1"),
         .announcePaid = [this](double amount) { announced.push_back(amount); },
         .printDecline =
             [this](StartPrintCreditBillDeclineEvent e) { declines.push_back(std::move(e)); },
         .printQR = [this](StartPrintQRCodePaymentEvent e) { qrPrints.push_back(std::move(e)); }});
    // Reads `server` at the moment of the check, so a test can change the transaction in the
    // middle of a wait. With no value the check is answered as unsuccessful.
    r.interactor->checked.answer = [this](const QString& id) {
      if (!server) return BaseResponse<OrderTransaction>{.isSuccess = false};
      OrderTransaction t = *server;
      t.id = id;
      return BaseResponse<OrderTransaction>{.data = t, .isSuccess = true};
    };
    r.open(splitOrder(2000));
    return r;
  }
  // Pays row 0 for $8.00 with `m` and waits until the watch has subscribed and the check made
  // on subscribing was answered; that check is not counted in `checked.calls`.
  void payRow(PaymentMethodModel m) {
    SplitSheetFlowRig& r = *rig_;
    const QString id = r.row(0).id;
    r.split->add(SplitUpdateAmountEvent{.amount = 800, .id = id});
    r.split->add(SplitUpdatePaymentMethodEvent{.paymentMethod = std::move(m), .id = id});
    r.pay(0);
    ASSERT_EQ(r.split->state().paymentStep, Step::waitOnlineResponse);
    // A message published before the subscription stands would not reach the client, so tests
    // publish after this point.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return clientLog.filter(qs("onSubscribed")).size() >= 1; }, 5000));
    // Waits for the answer as well as the call. If the check were still running, a test's change
    // to `server` or its first message could overlap with it.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          return r.interactor->checked.calls.size() == 1 && watch() && !watch()->isChecking();
        },
        5000));
    r.interactor->checked.calls.clear();
  }
  // Publishes on the topic of shop "s1". `extra` is raw JSON put before the closing brace and must
  // start with a comma: ,"amount":999 gives
  // {"orderId":"o-1","orderTransactionId":"tx-1","status":"succeeded","amount":999}.
  void publish(const char* orderId, const char* transactionId, const char* status,
               const char* extra = "") {
    ASSERT_TRUE(broker_->publish(qs("payment_shop_s1"), QByteArray(R"({"orderId":")") + orderId +
                                                            R"(","orderTransactionId":")" +
                                                            transactionId + R"(","status":")" +
                                                            status + "\"" + extra + "}"));
  }
  // The watch is a direct child of the sheet for as long as a wait runs, so null means that the
  // wait has ended and its watch was deleted.
  PaymentResultWatch* watch() const {
    return rig_->sheet->findChild<PaymentResultWatch*>(QString(), Qt::FindDirectChildrenOnly);
  }
  // Waits up to five seconds, since the toast follows a trip through the broker and a check. The
  // text may stand anywhere among the current toasts.
  bool toasted(const QString& text) {
    return QTest::qWaitFor(
        [&] {
          const auto t = rig_->toastTexts();
          return std::find(t.begin(), t.end(), text) != t.end();
        },
        5000);
  }

  std::optional<OrderTransaction> server = transaction(OrderTransactionStatus::draft, 800, 0);
  QStringList clientLog;
  std::vector<double> announced;
  std::vector<StartPrintCreditBillDeclineEvent> declines;
  std::vector<StartPrintQRCodePaymentEvent> qrPrints;
  // Last, so it goes first: a wait still open at the end logs and reports into the members above.
  std::unique_ptr<SplitSheetFlowRig> rig_;
};

// A message is a hint and not a proof: it leads to a check, and the row is paid only if the
// server's transaction says so.
TEST_F(SplitPaymentRealtimeWait, OnlyAConfirmedSuccessOfThisRowPaysItAndOnce) {
  SplitSheetFlowRig& r = open();
  payRow(method(Type::credit, "finix"));
  ASSERT_NE(r.root->findChild<WaitingPaymentWidget*>(), nullptr);
  // Another order's or another row's result is not looked at; this row's is, but the server
  // still has it as a draft: the wait goes on.
  publish("o-2", "tx-1", "succeeded");
  // The two foreign messages go out before the matching one. Once the matching one has caused its
  // check, a total of one shows that the others caused none.
  publish("o-1", "tx-9", "succeeded");
  publish("o-1", "tx-1", "succeeded", R"(,"amount":999)");
  ASSERT_TRUE(QTest::qWaitFor([&] { return r.interactor->checked.calls.size() == 1; }, 5000));
  QCoreApplication::processEvents();
  EXPECT_FALSE(r.row(0).isPaid.value_or(false));
  EXPECT_EQ(r.split->state().paymentStep, Step::waitOnlineResponse);
  EXPECT_NE(r.root->findChild<WaitingPaymentWidget*>(), nullptr);
  EXPECT_TRUE(r.printed.empty());

  server = transaction(OrderTransactionStatus::succeeded, 800, 0);
  // The message claims 999 while the server's transaction says 800, so the amount announced below
  // shows which of the two was used.
  publish("o-1", "tx-1", "succeeded", R"(,"amount":999)");
  ASSERT_TRUE(QTest::qWaitFor([&] { return r.row(0).isPaid.value_or(false); }, 5000));
  EXPECT_EQ(r.split->state().paymentStep, Step::initial);
  ASSERT_EQ(r.printed.size(), 1u) << "the row's receipt, once";
  EXPECT_EQ(r.printed[0].orderTransactionId, std::optional<QString>(qs("tx-1")));
  EXPECT_EQ(r.printed[0].creditTransactionId, std::optional<QString>(qs("tx-1")));
  EXPECT_EQ(announced, std::vector<double>{800}) << "the server's amount";
  EXPECT_EQ(r.interactor->checked.calls.size(), 2u) << "one check per message about the row";
  EXPECT_TRUE(QTest::qWaitFor([&] { return !r.root->findChild<WaitingPaymentWidget*>(); }, 2000));
  EXPECT_TRUE(QTest::qWaitFor([&] { return watch() == nullptr; }, 2000)) << "the wait ended";
  EXPECT_TRUE(declines.empty());
  EXPECT_FALSE(r.result->done) << "one row of two";
}

// A failure the server confirms ends the wait, frees the row and prints a decline receipt. The
// toast shows the text sent with the message, or a general one when there is none.
TEST_F(SplitPaymentRealtimeWait, AConfirmedFailureShowsItsTextAndFreesTheRow) {
  const struct {
    const char* name;
    OrderTransactionStatus status;
    const char* published;
    const char* extra;
    const char* toast;
  } cases[] = {
      {"declined with a text", OrderTransactionStatus::failed, "failed",
       R"(,"failureMessage":"Card declined")", "Card declined"},
      {"canceled without one", OrderTransactionStatus::canceled, "canceled", "", "Payment failed!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SplitSheetFlowRig& r = open();
    payRow(method(Type::credit, "finix"));
    // Changed before the message is published, because the check that follows the message has to
    // find the failed status.
    server = transaction(c.status, 800, 0);
    publish("o-1", "tx-1", c.published, c.extra);
    EXPECT_TRUE(toasted(qs(c.toast)));
    EXPECT_EQ(r.split->state().paymentStep, Step::initial);
    EXPECT_FALSE(r.split->state().splitPaying.has_value());
    EXPECT_FALSE(r.row(0).isPaid.value_or(false));
    EXPECT_TRUE(r.printed.empty());
    EXPECT_TRUE(announced.empty());
    ASSERT_EQ(declines.size(), 1u) << "the card's decline receipt";
    EXPECT_EQ(declines[0].transactionId, qs("tx-1"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !r.root->findChild<WaitingPaymentWidget*>(); }, 2000));
  }
}

TEST_F(SplitPaymentRealtimeWait, TheQRDialogPrintsTheRowsLinkAndItsCloseResetsTheRow) {
  SplitSheetFlowRig& r = open();
  // Set after the rig is open but before the row is paid, as the link is handed out with the
  // answer to the payment request. With "gpay" the wait then shows the code dialog and not the
  // plain wait.
  r.clientSecret = qs("http://127.0.0.1:1/_sample/pay/tx-1");
  payRow(method(Type::credit, "gpay"));
  PaymentQRCodeWidget* code = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return (code = r.root->findChild<PaymentQRCodeWidget*>()) != nullptr; }, 5000));
  EXPECT_EQ(r.root->findChild<WaitingPaymentWidget*>(), nullptr);
  // A QPointer turns null when its object is deleted, so the test can see the watch survive the
  // print and go away after the close without touching a dead pointer.
  QPointer<PaymentResultWatch> first(watch());
  ASSERT_NE(first, nullptr);

  // Print hands the row's link to the printer; the row keeps waiting, and a missing printer
  // setting reaches the cashier as a toast.
  r.click(code->printButton());
  ASSERT_EQ(qrPrints.size(), 1u);
  EXPECT_EQ(qrPrints[0].qrData, qs("http://127.0.0.1:1/_sample/pay/tx-1"));
  EXPECT_EQ(r.split->state().paymentStep, Step::waitOnlineResponse);
  EXPECT_FALSE(first.isNull());
  ASSERT_TRUE(qrPrints[0].callback);
  // Calls back in the printer's place with the key of a missing setting; the dialog has to turn it
  // into a text for the cashier.
  qrPrints[0].callback(errorKey(PrinterErrorType::no_equipment_setting));
  EXPECT_TRUE(toasted(qs("No equipment settings!")));

  // Closing the code dialog takes effect on this click, with no confirmation in between, unlike
  // the cancel of the plain wait.
  r.click(code->cancelButton());
  EXPECT_EQ(r.split->state().paymentStep, Step::initial);
  EXPECT_FALSE(r.split->state().splitPaying.has_value());
  EXPECT_TRUE(QTest::qWaitFor([&] { return first.isNull(); }, 2000));
  EXPECT_TRUE(QTest::qWaitFor([&] { return !r.root->findChild<PaymentQRCodeWidget*>(); }, 2000));
  EXPECT_FALSE(r.row(0).isPaid.value_or(false));
}

TEST_F(SplitPaymentRealtimeWait, ASignatureRowIsSignedAfterTheConfirmedSuccessThenPaid) {
  SplitSheetFlowRig& r = open();
  r.interactor->signed_.answer = [](const SignCall&) {
    return BaseResponse<bool>{.data = true, .isSuccess = true};
  };
  PaymentMethodModel signing = method(Type::credit, "finix");
  signing.isESignature = true;
  signing.minimumAmount = 500;
  payRow(signing);
  server = transaction(OrderTransactionStatus::succeeded, 800, 0);
  // The last four digits and the authorization id are known from the server's copy alone, as the
  // published message carries neither. The consent text checked below must quote both.
  server->cardLastFourNumber = qs("4242");
  server->data = PaymentTransaction{.authorize = Json{{"id", "AUTH-9"}}};
  publish("o-1", "tx-1", "succeeded");
  SignatureBottomSheet* sheet = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return (sheet = r.root->findChild<SignatureBottomSheet*>()) != nullptr; }, 5000))
      << "the signature sheet";
  EXPECT_TRUE(QTest::qWaitFor([&] { return !r.root->findChild<WaitingPaymentWidget*>(); }, 2000))
      << "in place of the wait dialog";
  // The row's amount, no tip carried in.
  QStringList texts;
  // The amount may stand in one of several labels, so their texts are joined and searched as one.
  // 800 cents without a tip reads "($8.00 + $0.00 tip)".
  for (auto* label : sheet->tips()->findChildren<ThemedLabel*>()) texts << label->text();
  EXPECT_TRUE(texts.join(u'|').contains(qs("($8.00 + $0.00 tip)")))
      << texts.join(u'|').toStdString();
  // The card of the server's transaction.
  EXPECT_TRUE(sheet->consent()->text().contains(qs("Card ending in 4242. Reference code AUTH-9.")))
      << sheet->consent()->text().toStdString();
  EXPECT_FALSE(r.row(0).isPaid.value_or(false)) << "not before it is signed";
  EXPECT_TRUE(r.printed.empty());
  EXPECT_EQ(announced, std::vector<double>{800});

  // A stroke, then Confirm: the signature goes to the row's transaction and the row is paid.
  SignaturePad* pad = sheet->pad();
  // The stroke starts 60 pixels left of the centre and takes six steps of 20, ending 60 to the
  // right. Odd steps lie 15 pixels lower, at (20, 15), then (40, 0), so the line is a zigzag.
  const QPoint from = pad->rect().center() - QPoint(60, 0);
  QTest::mousePress(pad, Qt::LeftButton, {}, from);
  for (int i = 1; i <= 6; ++i) QTest::mouseMove(pad, from + QPoint(i * 20, (i % 2) * 15));
  QTest::mouseRelease(pad, Qt::LeftButton, {}, from + QPoint(120, 0));
  // Stops here if the stroke was not taken as a signature, since what follows depends on a
  // confirmed one.
  ASSERT_TRUE(sheet->isSigned());
  r.click(sheet->confirmButton());
  ASSERT_TRUE(QTest::qWaitFor([&] { return r.row(0).isPaid.value_or(false); }, 5000));
  ASSERT_EQ(r.interactor->signed_.calls.size(), 1u);
  EXPECT_EQ(r.interactor->signed_.calls[0].transactionId, qs("tx-1"));
  EXPECT_FALSE(r.interactor->signed_.calls[0].request.file.isEmpty());
  EXPECT_EQ(r.interactor->signed_.calls[0].request.newTip, 0);
  ASSERT_EQ(r.printed.size(), 1u) << "the row's receipt, once signed";
  EXPECT_EQ(r.printed[0].creditTransactionId, std::optional<QString>(qs("tx-1")));
  EXPECT_TRUE(QTest::qWaitFor([&] { return !r.root->findChild<SignatureBottomSheet*>(); }, 2000));
  EXPECT_TRUE(QTest::qWaitFor([&] { return watch() == nullptr; }, 2000)) << "the wait ended";
  // payRow() cleared its own check, so this one belongs to the published message. Signing the row
  // does not ask the server for the transaction again.
  EXPECT_EQ(r.interactor->checked.calls.size(), 1u);
  EXPECT_FALSE(r.result->done) << "one row of two";
}

}  // namespace
}  // namespace zelmora
