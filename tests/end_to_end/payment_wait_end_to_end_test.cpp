// Payments whose result comes later, walked in the built application against the sample shop:
// a card the terminal declines and then cash, a terminal that never answers and a cancel, a card
// above the signature minimum signed with a drawn stroke and a tip, and a wallet payment that a
// forged result does not settle. Each walk starts a shop of its own (the terminal's outcome is a
// start option) and runs its step as a program of its own against it.

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>

#include "app/common/di/service_locator.h"
#include "app/presentation/common/payment/payment_terminal_cubit.h"
#include "app/presentation/features/payment/payment_result_watch.h"
#include "app/presentation/features/payment/screens/payment_screen.h"
#include "app/presentation/features/payment/sheets/payment_qr_code_dialog.h"
#include "app/presentation/features/payment/sheets/wait_for_payment_dialog.h"
#include "app/presentation/features/payment/widgets/adjust_tip_widget.h"
#include "app/presentation/features/payment/widgets/payment_action_container_widget.h"
#include "app/presentation/features/payment/widgets/payment_summary_widget.h"
#include "app/presentation/features/payment/widgets/qrcode_payment_widget.h"
#include "app/presentation/features/payment/widgets/signature_bottom_sheet.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/confirm_dialogs.h"
#include "app/presentation/kit/signature_pad.h"
#include "app/presentation/routes/app_navigate.h"
#include "app/presentation/routes/route_args.h"
#include "app/presentation/routes/route_names.h"
#include "tests/end_to_end/program_rig.h"
#include "tests/support/task_runner.h"

namespace {

namespace e2e = zelmora_e2e;
using e2e::Json;

const QString kDollarShop = QStringLiteral("Zel Café Mission Street");

class PaymentWaitWalk : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (e2e::programHome.isStep) program = new e2e::ProgramWindow;
  }
  static void TearDownTestSuite() {
    delete program;
    program = nullptr;
  }

  // The parent: a sample shop started with `shopOptions`, and the step against it.
  static void walk(const char* step, const QStringList& shopOptions = {}) {
    e2e::ShopProgram shop(shopOptions);
    ASSERT_TRUE(shop.waitReady()) << "the sample shop did not start (port taken?):\n"
                                  << shop.output().toStdString();
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    EXPECT_TRUE(e2e::runStep(home.path(), "PaymentWaitWalk", step,
                             {{QStringLiteral("ZELMORA_E2E_SHOP_STATE"), shop.statePath()}}))
        << shop.output().toStdString();
  }

  // The step: signed in to `shopName`, "/payment" opened for `orderId`; the screen, null on
  // failure, and the route's result in `result`.
  zelmora::PaymentScreen* openPayment(const QString& shopName, const QString& orderId) {
    EXPECT_TRUE(program && program->started());
    if (!program) return nullptr;
    e2e::signInCashier(*program, throttle, shopName);
    if (HasFatalFailure()) return nullptr;
    result = zelmora_test::start(zelmora::AppNavigate::pushNamed<bool>(
        zelmora::RouteName::payment, zelmora::PaymentArgs{orderId}));
    auto* screen = program->waitFor<zelmora::PaymentScreen>(10000);
    EXPECT_TRUE(screen);
    return screen;
  }
  // The method `name` chosen in the method dialog, then Confirm.
  void payWith(zelmora::PaymentScreen* screen, const QString& name) {
    zelmora::PaymentMethodItemWidget* item = e2e::dialogMethod(name);
    ASSERT_TRUE(item) << "the method dialog offers " << name.toStdString();
    e2e::tap(throttle, item);
    confirm(screen);
  }
  void confirm(zelmora::PaymentScreen* screen) {
    zelmora::ButtonContainer* button = screen->summary()->confirmButton();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !button->options().disabled; }, 5000));
    e2e::tap(throttle, button);
  }
  template <class W>
  static W* shown() {
    W* found = nullptr;
    (void)QTest::qWaitFor(
        [&] {
          found = nullptr;
          for (W* w : program->window().findChildren<W*>())
            if (w->isVisible()) found = w;
          return found != nullptr;
        },
        10000);
    return found;
  }
  // The id of the order's transaction in `status`; empty when there is none.
  static QString transactionIn(const char* shopId, const QString& orderId, const char* status) {
    for (const Json& t : e2e::transactionsOf(shopId, orderId))
      if (t.value("status", std::string()) == status)
        return QString::fromStdString(t.value("id", std::string()));
    return {};
  }
  static int shopControl(const QStringList& arguments) {
    return e2e::shopControl(qEnvironmentVariable("ZELMORA_E2E_SHOP_STATE"), arguments);
  }
  static void waitForTerminals() {
    auto terminals = zelmora::ServiceLocator::instance().get<zelmora::PaymentTerminalCubit>();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return terminals->state().selectedTerminalId.has_value(); }, 20000));
  }

  zelmora_test::ScopedThrottleClock throttle;
  std::shared_ptr<zelmora_test::TaskOutcome<std::optional<bool>>> result;
  static inline e2e::ProgramWindow* program = nullptr;
};

#define PAYMENT_WAIT_STEP_ONLY() \
  if (!e2e::programHome.isStep) GTEST_SKIP() << "run by its walk as a program of its own"
#define PAYMENT_WAIT_PARENT_ONLY() \
  if (e2e::programHome.isStep) GTEST_SKIP() << "the parent of a step"

// The terminal declines the card: "Card declined", and the same order is then paid in cash from
// the screen's method list.
TEST_F(PaymentWaitWalk, ACardDeclinedOnTheTerminalIsThenPaidInCash) {
  PAYMENT_WAIT_PARENT_ONLY();
  walk("DeclineThenCashStep", {QStringLiteral("--terminal"), QStringLiteral("decline")});
}

TEST_F(PaymentWaitWalk, DeclineThenCashStep) {
  PAYMENT_WAIT_STEP_ONLY();
  const QString orderId = QStringLiteral("sf-order-togo");
  zelmora::PaymentScreen* screen = openPayment(kDollarShop, orderId);
  if (!screen) return;
  waitForTerminals();
  if (HasFatalFailure()) return;
  payWith(screen, QStringLiteral("Card"));
  if (HasFatalFailure()) return;

  QWidget* fail = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return (fail = e2e::shownWidget(QStringLiteral("paymentFailDialog"))) != nullptr; },
      20000));
  auto* message = fail->findChild<QLabel*>(QStringLiteral("message"));
  ASSERT_TRUE(message);
  EXPECT_EQ(message->text(), QStringLiteral("Card declined"));
  EXPECT_FALSE(transactionIn("shop-sf", orderId, "failed").isEmpty());
  e2e::tap(throttle, fail->findChild<QWidget*>(QStringLiteral("cancelButton")));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return !e2e::shownWidget(QStringLiteral("paymentFailDialog")); }, 5000));
  EXPECT_FALSE(result->done) << "the screen stays for another method";

  zelmora::PaymentMethodItemWidget* cash =
      e2e::shownMethodIn(screen->actions()->methodList(), QStringLiteral("Cash"));
  ASSERT_TRUE(cash) << "the screen's method list";
  e2e::tap(throttle, cash);
  confirm(screen);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(QTest::qWaitFor([&] { return result->done; }, 20000));
  EXPECT_EQ(result->get(), std::optional<bool>(true));
  const Json transactions = e2e::transactionsOf("shop-sf", orderId);
  ASSERT_EQ(transactions.size(), 2u) << transactions.dump();
  EXPECT_EQ(transactions[0].value("status", std::string()), "failed");
  EXPECT_EQ(transactions[1].value("status", std::string()), "succeeded");
  EXPECT_EQ(transactions[1].value("paymentMethod", std::string()), "cash");
}

// The terminal never answers: the cashier cancels after the confirmation; the shop's transaction
// is canceled, the waiting dialog closes and the screen stays.
TEST_F(PaymentWaitWalk, ATerminalThatNeverAnswersIsCancelled) {
  PAYMENT_WAIT_PARENT_ONLY();
  walk("TimeoutThenCancelStep", {QStringLiteral("--terminal"), QStringLiteral("timeout")});
}

TEST_F(PaymentWaitWalk, TimeoutThenCancelStep) {
  PAYMENT_WAIT_STEP_ONLY();
  const QString orderId = QStringLiteral("sf-order-togo");
  zelmora::PaymentScreen* screen = openPayment(kDollarShop, orderId);
  if (!screen) return;
  waitForTerminals();
  if (HasFatalFailure()) return;
  payWith(screen, QStringLiteral("Card"));
  if (HasFatalFailure()) return;

  auto* waiting = shown<zelmora::WaitingPaymentWidget>();
  ASSERT_TRUE(waiting) << "the waiting dialog";
  const QString id = transactionIn("shop-sf", orderId, "draft");
  ASSERT_FALSE(id.isEmpty());
  e2e::tap(throttle, waiting->cancelButton());
  QWidget* asked = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return (asked = e2e::shownWidget(QStringLiteral("navigateBackDialog"))) != nullptr; },
      10000))
      << "Want to cancel a payment?";
  auto* answers = asked->findChild<zelmora::ConfirmationButtonGroupWidget*>();
  ASSERT_TRUE(answers);
  e2e::tap(throttle, answers->confirmButton());
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return program->window().findChildren<zelmora::WaitingPaymentWidget*>().isEmpty(); },
      10000))
      << "the waiting dialog closes";
  EXPECT_EQ(transactionIn("shop-sf", orderId, "canceled"), id);
  ASSERT_TRUE(screen->resultWatch());
  EXPECT_TRUE(screen->resultWatch()->isStopped());
  EXPECT_EQ(program->topRoute(), zelmora::RouteName::payment);
  EXPECT_FALSE(result->done);
}

// $29.40 ($28.00 and the service charge dine-in requires) is above the card's signature
// minimum: the approved payment opens the signature sheet,
// the customer draws a stroke and adds 15 %, and the shop keeps the signature and the tip.
TEST_F(PaymentWaitWalk, ACardAboveTheMinimumIsSignedWithATip) {
  PAYMENT_WAIT_PARENT_ONLY();
  walk("SignatureStep", {QStringLiteral("--terminal-delay"), QStringLiteral("300")});
}

TEST_F(PaymentWaitWalk, SignatureStep) {
  PAYMENT_WAIT_STEP_ONLY();
  const QString orderId = QStringLiteral("sf-order-table");
  zelmora::PaymentScreen* screen = openPayment(kDollarShop, orderId);
  if (!screen) return;
  waitForTerminals();
  if (HasFatalFailure()) return;
  payWith(screen, QStringLiteral("Card"));
  if (HasFatalFailure()) return;

  auto* sheet = shown<zelmora::SignatureBottomSheet>();
  ASSERT_TRUE(sheet) << "the signature sheet";
  EXPECT_FALSE(sheet->confirmButton()->isEnabled()) << "nothing signed yet";
  zelmora::SignaturePad* pad = sheet->pad();
  const QPoint start(pad->width() / 4, pad->height() / 2);
  QTest::mousePress(pad, Qt::LeftButton, {}, start);
  for (int step = 1; step <= 8; ++step)
    QTest::mouseMove(pad, start + QPoint(step * pad->width() / 16, (step % 2 ? -1 : 1) * 20));
  QTest::mouseRelease(pad, Qt::LeftButton, {}, start + QPoint(pad->width() / 2, 0));
  ASSERT_TRUE(sheet->isSigned());
  const auto& percents = sheet->tips()->percentButtons();
  ASSERT_EQ(percents.size(), 3u) << "10, 15 and 20 %";
  e2e::tap(throttle, percents[1]);
  EXPECT_EQ(sheet->tip(), 441);
  ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->confirmButton()->isEnabled(); }, 5000));
  e2e::tap(throttle, sheet->confirmButton());

  ASSERT_TRUE(QTest::qWaitFor([&] { return result->done; }, 20000));
  EXPECT_EQ(result->get(), std::optional<bool>(true));
  const Json transactions = e2e::transactionsOf("shop-sf", orderId);
  ASSERT_EQ(transactions.size(), 1u) << transactions.dump();
  const Json& t = transactions[0];
  EXPECT_EQ(t.value("status", std::string()), "succeeded");
  EXPECT_GT(t.value("signatureBytes", 0), 0) << t.dump();
  EXPECT_EQ(t.value("tip", 0.0), 441) << t.dump();
  EXPECT_EQ(t.value("amount", 0.0), 2940 + 441) << t.dump();
  EXPECT_FALSE(e2e::containsWord(e2e::programLog(), QStringLiteral("4242")));
}

// The wallet shows the code image the shop drew; a forged success on the payment topic is not
// confirmed by the shop and leaves the wait, the real result then pays. Neither the link nor the
// image reaches the log.
TEST_F(PaymentWaitWalk, AForgedResultDoesNotPayTheWallet) {
  PAYMENT_WAIT_PARENT_ONLY();
  walk("ForgedResultStep");
}

TEST_F(PaymentWaitWalk, ForgedResultStep) {
  PAYMENT_WAIT_STEP_ONLY();
  const QString orderId = QStringLiteral("hcm-order-table");
  zelmora::PaymentScreen* screen = openPayment(e2e::kDongShop, orderId);
  if (!screen) return;
  payWith(screen, QStringLiteral("Ví MoMo"));
  if (HasFatalFailure()) return;

  auto* dialog = shown<zelmora::PaymentQRCodeWidget>();
  ASSERT_TRUE(dialog) << "the QR dialog";
  auto* code = dialog->findChild<zelmora::QRCodePaymentWidget*>();
  ASSERT_TRUE(code);
  EXPECT_EQ(code->content(), zelmora::QRCodePaymentWidget::Content::memoryImage);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return screen->resultWatch() && screen->resultWatch()->isSubscribed(); }, 10000));
  const QString id = transactionIn("shop-hcm", orderId, "draft");
  ASSERT_FALSE(id.isEmpty());

  const QStringList publish = {QStringLiteral("--publish"), QStringLiteral("payment-result"), id,
                               QStringLiteral("succeeded")};
  ASSERT_EQ(shopControl(publish + QStringList{QStringLiteral("--forge")}), 0);
  // The shop answers the check with its draft: the wait goes on.
  QTest::qWait(3000);
  EXPECT_FALSE(result->done);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_FALSE(screen->resultWatch()->isStopped());
  EXPECT_EQ(transactionIn("shop-hcm", orderId, "draft"), id);

  ASSERT_EQ(shopControl(publish), 0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return result->done; }, 20000));
  EXPECT_EQ(result->get(), std::optional<bool>(true));
  EXPECT_EQ(transactionIn("shop-hcm", orderId, "succeeded"), id);
  const QString logged = e2e::programLog();
  EXPECT_FALSE(logged.contains(QStringLiteral("/_sample/pay/")));
  EXPECT_FALSE(logged.contains(QStringLiteral("data:image")));
}

}  // namespace
