// What a receipt says was paid, end to end against a sample shop of the walk's own: the dong
// shop's to-go order (ticket 101) paid in cash with a tip and change from the payment screen's
// own fields and button, and a dollar order split in three rows of cash and card; the bills at
// the test printer and the receipts the program bound for them, against the orders the shop
// stored.

#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>

#include "app/basekit/text_controller.h"
#include "app/common/utils/money_utils.h"
#include "app/data/repositories/receipt_repository.h"
#include "app/presentation/common/payment/payment_terminal_cubit.h"
#include "app/presentation/features/payment/bloc/split_payment_bloc.h"
#include "app/presentation/features/payment/screens/payment_screen.h"
#include "app/presentation/features/payment/widgets/payment_action_container_widget.h"
#include "app/presentation/features/payment/widgets/payment_input_widget.h"
#include "app/presentation/features/payment/widgets/payment_method_list_widget.h"
#include "app/presentation/features/payment/widgets/payment_summary_widget.h"
#include "app/presentation/features/payment/widgets/split_input_sheets.h"
#include "app/presentation/features/payment/widgets/split_payment_list_widget.h"
#include "app/presentation/features/payment/widgets/split_payment_shimmer.h"
#include "app/presentation/features/payment/widgets/split_payment_widget.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/routes/app_navigate.h"
#include "app/presentation/routes/route_args.h"
#include "app/presentation/routes/route_names.h"
#include "tests/end_to_end/program_rig.h"
#include "tests/end_to_end/split_steps.h"
#include "tests/end_to_end/walk_steps.h"
#include "tests/support/escpos_printout.h"
#include "tests/support/fake_printer.h"
#include "tests/support/task_runner.h"

namespace receipt_money_e2e {

using namespace zelmora_e2e;

// Tests on this fixture are the parent half of a walk: they hold the sample shop and start a step
// in a program of its own, and the step is a test of ProgramEndToEndTest further down. Both halves
// look at processEnvironment.isStep and skip on opposite answers, so in a given process just one
// of the two does its work.
class ReceiptMoneyWalk : public OwnShopWalk {};

TEST_F(ReceiptMoneyWalk, ACashPaymentWithTipAndChangePrintsOneReceiptThatSaysWhatWasPaid) {
  if (processEnvironment.isStep) GTEST_SKIP() << "the parent of the cash receipt walk";
  ASSERT_TRUE(shopReady) << shopNotStarted();
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  // The home is a local of the parent, so its folder lasts until the step has returned and is
  // deleted after that. The shop's output is read when the expectation fails, by which time it
  // covers the whole step.
  EXPECT_TRUE(runInProgramOfItsOwn(home.path(), "CashReceiptStep")) << shop->output().toStdString();
}

// Types `digits` into a payment field as a person does: focus, then the keys.
void typeInto(zelmora::PaymentTextFieldWidget* field, const QString& digits) {
  // The keys go in at the cursor and nothing here empties the field, so a field that may already
  // hold an amount has to be cleared by the caller first, as the cash step does with the received
  // amount.
  QLineEdit* input = field->input();
  input->setFocus();
  QTest::keyClicks(input, digits);
}

// Drives one cash payment through the screen, then compares three records of it: the order the
// shop stored, the receipt HTML bound from the repository, and the bytes that reached the test
// printer.
TEST_F(ProgramEndToEndTest, CashReceiptStep) {
  if (!processEnvironment.isStep) GTEST_SKIP() << "run by the cash receipt walk";
  using namespace zelmora;
  zelmora_test::ScopedThrottleClock throttle;
  signInTo(throttle, {QStringLiteral("0901000002"), QStringLiteral("222222"),
                      QStringLiteral("Zel Café Nguyễn Huệ")});
  // A fatal assertion inside a helper returns from that helper alone, so the step has to look for
  // it and stop here; otherwise it would go on without a signed-in shop.
  if (HasFatalFailure()) return;
  zelmora_test::FakePrinter billPrinter;
  zelmora_test::FakePrinter kitchenPrinter;
  // Has to come before the payment, whose receipt goes to whatever stations the print holder has
  // loaded at that time.
  pointStationsAt(billPrinter, kitchenPrinter);
  if (HasFatalFailure()) return;

  // 50.000 đ due on the to-go order of ticket 101; 10.000 đ tip, 100.000 đ handed over.
  const QString orderId = QStringLiteral("hcm-order-togo");
  // The route is started and not awaited: its result comes when the payment screen is done, which
  // takes the taps below. Running it to its end here would leave nobody to make them.
  auto paid =
      zelmora_test::start(AppNavigate::pushNamed<bool>(RouteName::payment, PaymentArgs{orderId}));
  auto* payment = program->waitFor<PaymentScreen>(10000);
  ASSERT_TRUE(payment);
  PaymentMethodItemWidget* cash = shownPaymentMethod(QStringLiteral("Tiền mặt"));
  ASSERT_TRUE(cash) << "the method dialog";
  tap(throttle, cash);
  // The dialog has to be gone before the fields beneath it are typed into.
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return !shownWidget(QStringLiteral("paymentMethodDialog")); }, 5000));
  PaymentInputWidget* input = nullptr;
  // The input and its tip field may not be built yet when the dialog closes, so both are polled
  // for before either is used.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return (input = payment->actions()->input()) && input->tipField(); }, 10000));
  typeInto(input->tipField(), QStringLiteral("10000"));
  // Cleared after the tip is in and right before typing, so whatever amount the field holds by
  // then does not run together with the new digits.
  tap(throttle, input->receivedField()->clearButton());
  typeInto(input->receivedField(), QStringLiteral("100000"));
  // The fields regroup the digits as they are typed, 100000 becoming 100.000. Waiting for the
  // grouped text shows that both amounts were taken in before the payment is confirmed.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return input->receivedField()->input()->text().contains(QStringLiteral("100.000")) &&
               input->tipField()->input()->text().contains(QStringLiteral("10.000"));
      },
      5000))
      << input->receivedField()->input()->text().toStdString() << " | "
      << input->tipField()->input()->text().toStdString();
  ButtonContainer* confirm = payment->summary()->confirmButton();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !confirm->options().disabled; }, 5000));
  tap(throttle, confirm);
  ASSERT_TRUE(QTest::qWaitFor([&] { return paid->done; }, 20000)) << shopLog();

  // The shop keeps what was paid on the order.
  const Json stored = managerGet("shop-hcm", QStringLiteral("/api/v1/kiosk/orders/") + orderId);
  ASSERT_TRUE(stored.is_object()) << stored.dump();
  ASSERT_EQ(stored["orderTransactions"].size(), 1u) << stored.dump();
  const Json& transaction = stored["orderTransactions"][0];
  // The shop stores dong times one hundred. The payment is 50.000 due plus 10.000 tip, 60.000 đ or
  // 6000000; the 100.000 đ handed over is 10000000, and the change of 40.000 đ is 4000000.
  EXPECT_EQ(transaction.value("amount", 0.0), 6000000.0);
  EXPECT_EQ(transaction.value("tip", 0.0), 1000000.0);
  EXPECT_EQ(transaction.value("proceeds", 0.0), 10000000.0);
  EXPECT_EQ(stored.value("tipAmount", 0.0), 1000000.0);
  EXPECT_EQ(stored.value("totalProceed", 0.0), 10000000.0);
  EXPECT_EQ(stored.value("totalChange", 0.0), 4000000.0);

  // One bill at the bill printer, before the drawer opens.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return billPrinter.received().contains(zelmora_test::kDrawerKick); }, 60000))
      << billPrinter.received().size() << " bytes at the bill printer";

  // The receipt the program binds for the order: what was paid, in the screens' money.
  auto receipts = ServiceLocator::instance().get<ReceiptRepository>();
  const auto bound =
      zelmora_test::runTask(receipts->getCustomerReceipt(orderId, QString(), QString()), 20000);
  // The HTML is an optional within the result, so each level is checked before it is dereferenced.
  ASSERT_TRUE(bound.isSuccess && bound.data && bound.data->html);
  const QString html = *bound.data->html;
  // Label and amount are matched as adjoining spans, which ties a figure to its own row: 60.000
  // appears in two of them. The space before đ is a no-break one, and an ordinary space would not
  // match.
  const auto row = [](const QString& label, const char* amount) {
    return QStringLiteral("<span>") + label + QStringLiteral("</span><span>") +
           QString::fromUtf8(amount) + QStringLiteral("\u00A0đ</span>");
  };
  const QStringList expected = {
      QStringLiteral("<p>Loại đơn: Mang đi</p>"),
      QStringLiteral("<p>Phiếu: 101</p>"),
      row(QStringLiteral("Tạm tính"), "50.000"),
      row(QStringLiteral("Tiền tip"), "10.000"),
      // The screens' total: the tip in it, its row above.
      row(QStringLiteral("Tổng cộng"), "60.000"),
      row(QStringLiteral("Thanh toán: Tiền mặt"), "60.000"),
      row(QStringLiteral("Khách đưa"), "100.000"),
      row(QStringLiteral("Tiền thối"), "40.000"),
  };
  qsizetype at = 0;
  for (const QString& text : expected) {
    // Each search starts where the last match ended, so the rows must also stand in this order. A
    // missing row leaves the position alone, and the rows after it are still checked.
    const qsizetype found = html.indexOf(text, at);
    EXPECT_GE(found, 0) << text.toStdString() << " in order\nin\n" << html.toStdString();
    if (found >= 0) at = found + text.size();
  }
  // The paid figures add up: total and tip are the cash payment, tendered less it the change.
  EXPECT_EQ(5000000.0 + stored.value("tipAmount", 0.0), transaction.value("amount", 0.0));
  EXPECT_EQ(stored.value("totalProceed", 0.0) - transaction.value("amount", 0.0),
            stored.value("totalChange", 0.0));

  const auto bill = zelmora_test::readEscPos(billPrinter.received());
  // The receipt arrives at the printer as an image, so the bytes can show how many were printed;
  // the wording is checked on the HTML above.
  EXPECT_EQ(bill.images.size(), 1u) << "one receipt for the one payment";
  EXPECT_EQ(billPrinter.received().count(zelmora_test::kDrawerKick), 1);
}

// ---- a split order: one receipt per payment, the last one with every payment --------------

TEST_F(ReceiptMoneyWalk, AThreeRowSplitPrintsOneReceiptPerPaymentAndTheLastListsThemAll) {
  if (processEnvironment.isStep) GTEST_SKIP() << "the parent of the split receipt walk";
  ASSERT_TRUE(shopReady) << shopNotStarted();
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  EXPECT_TRUE(runInProgramOfItsOwn(home.path(), "SplitReceiptStep"))
      << shop->output().toStdString();
}

// Pays three rows one after another and waits for each receipt before touching the next row, so
// the counts 1, 2 and 3 tie each receipt to its payment. The stored order and the last bound
// receipt are compared at the end.
TEST_F(ProgramEndToEndTest, SplitReceiptStep) {
  if (!processEnvironment.isStep) GTEST_SKIP() << "run by the split receipt walk";
  using namespace zelmora;
  zelmora_test::ScopedThrottleClock throttle;
  signInCashierToTheDollarShop(throttle);
  if (HasFatalFailure()) return;
  zelmora_test::FakePrinter billPrinter;
  zelmora_test::FakePrinter kitchenPrinter;
  pointStationsAt(billPrinter, kitchenPrinter);
  if (HasFatalFailure()) return;
  ReceiptCount receiptsAt(billPrinter);
  auto terminals = ServiceLocator::instance().get<PaymentTerminalCubit>();
  // The second row is paid by card on a terminal, so one has to be selected before the payment
  // begins.
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return terminals->state().selectedTerminalId.has_value(); }, 20000));

  // $28.00 of lines to go, placed at the shop by its manager; the shop adds its sales tax.
  const QByteArray token = managerToken("shop-sf");
  ASSERT_FALSE(token.isEmpty());
  // Prices are in cents: 20 × 140 = 2800, the $28.00 sent as both totals below. Tax is added by
  // the shop, so the final total is read back from the stored order.
  const Json line = {
      {"productId", "sf-p004"}, {"productName", "Cà phê muối"}, {"qty", 20}, {"price", 140.0}};
  const Json placed = callShop("POST", QStringLiteral("/api/v1/kiosk/orders/place-order"),
                               {{"shopId", "shop-sf"},
                                {"toGo", true},
                                {"orderItems", Json::array({line})},
                                {"subTotal", 2800.0},
                                {"grandTotal", 2800.0}},
                               token);
  ASSERT_TRUE(placed.is_object() && placed["data"]["orderId"].is_string()) << placed.dump();
  const QString orderId = QString::fromStdString(placed["data"]["orderId"].get<std::string>());

  auto paid =
      zelmora_test::start(AppNavigate::pushNamed<bool>(RouteName::payment, PaymentArgs{orderId}));
  auto* payment = program->waitFor<PaymentScreen>(10000);
  ASSERT_TRUE(payment);
  // Choosing a method gets the dialog out of the way; the split rows are each given their own
  // method later.
  PaymentMethodItemWidget* cash = shownPaymentMethod(QStringLiteral("Cash"));
  ASSERT_TRUE(cash) << "the method dialog";
  tap(throttle, cash);
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return !shownWidget(QStringLiteral("paymentMethodDialog")); }, 5000));
  auto* actions = payment->findChild<PaymentActionListWidget*>();
  ASSERT_TRUE(actions);
  tap(throttle, actions->row(QStringLiteral("splitPayment")));
  SplitPaymentWidget* sheet = nullptr;
  // The sheet is ready once its loading shimmer is hidden and its two starting rows are listed; it
  // is looked up afresh on each poll because it may not be open yet.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        sheet = shownInWindow<SplitPaymentWidget>();
        return sheet && !sheet->shimmer()->isVisible() && sheet->list()->items().size() == 2;
      },
      10000));
  tapInner(throttle, sheet->info()->plus());
  ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->list()->items().size() == 3; }, 5000))
      << "a third row";

  // Cash, then a card on the shop's terminal, then cash for what remains.
  chooseSplitMethod(sheet, 0, QStringLiteral("Cash"));
  setSplitAmount(throttle, sheet, 0, "equally");
  if (HasFatalFailure()) return;
  paySplitRowInCash(throttle, sheet, 0);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(QTest::qWaitFor([&] { return receiptsAt() == 1; }, 60000))
      << "the first payment's receipt";

  chooseSplitMethod(sheet, 1, QStringLiteral("Card"));
  setSplitAmount(throttle, sheet, 1, "equally");
  if (HasFatalFailure()) return;
  // The card's result comes back from the terminal on its own time, so the row is awaited first
  // and its receipt after it.
  tapInner(throttle, sheet->list()->items().at(1)->payButton());
  ASSERT_TRUE(QTest::qWaitFor([&] { return splitRowPaid(sheet, 1); }, 30000))
      << "the card's result";
  ASSERT_TRUE(QTest::qWaitFor([&] { return receiptsAt() == 2; }, 60000))
      << "the card payment's receipt";

  chooseSplitMethod(sheet, 2, QStringLiteral("Cash"));
  // The last row takes what is left instead of a third equal share, so a total that three does not
  // divide, such as 2800, is still paid in full.
  setSplitAmount(throttle, sheet, 2, "remaining");
  if (HasFatalFailure()) return;
  paySplitRowInCash(throttle, sheet, 2);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(QTest::qWaitFor([&] { return paid->done; }, 20000)) << shopLog();
  // Accepts three or more, so a surplus receipt that comes early does not run out the wait; the
  // next check is the one that rejects it.
  ASSERT_TRUE(QTest::qWaitFor([&] { return receiptsAt() >= 3; }, 60000))
      << "the last payment's receipt";
  // This wait is meant to time out: a good run spends the full five seconds here watching for a
  // fourth receipt.
  EXPECT_FALSE(QTest::qWaitFor([&] { return receiptsAt() > 3; }, 5000))
      << "one receipt per payment, not one more for the order: " << receiptsAt();
  const auto bills = zelmora_test::readEscPos(billPrinter.received());
  EXPECT_EQ(bills.drawerKicks, 2) << "each cash row opens the drawer, the card row does not";
  // With three receipts and two drawer pulses this comes to five resets.
  EXPECT_EQ(bills.resets, 3 + bills.drawerKicks)
      << "one printer session per receipt and one per drawer pulse";

  // The last receipt lists every payment: the shop's three, by method, adding up to the total.
  const Json stored = managerGet("shop-sf", QStringLiteral("/api/v1/kiosk/orders/") + orderId);
  ASSERT_EQ(stored["orderTransactions"].size(), 3u) << stored.dump();
  // Sums the payments by method: the first and third rows land in cash, and whatever is not "cash"
  // counts as card.
  double cashCents = 0, cardCents = 0;
  for (const Json& t : stored["orderTransactions"]) {
    EXPECT_EQ(t.value("status", std::string()), "succeeded") << t.dump();
    (t.value("paymentMethod", std::string()) == "cash" ? cashCents : cardCents) +=
        t.value("amount", 0.0);
  }
  const double totalCents = stored.value("grandTotal", 0.0);
  EXPECT_GT(totalCents, 2800.0) << "the shop's sales tax on $28.00 of lines";
  // Compared exactly, so the three rows must meet the taxed total to the cent.
  EXPECT_EQ(cashCents + cardCents, totalCents);
  auto receipts = ServiceLocator::instance().get<ReceiptRepository>();
  const auto bound =
      zelmora_test::runTask(receipts->getCustomerReceipt(orderId, QString(), QString()), 20000);
  ASSERT_TRUE(bound.isSuccess && bound.data && bound.data->html);
  const QString html = *bound.data->html;
  const auto row = [](const char* method, double cents) {
    return QStringLiteral("<span>Payment: ") + QString::fromLatin1(method) +
           QStringLiteral("</span><span>") + formatCurrency(cents, {.currency = Currency::usd}) +
           QStringLiteral("</span>");
  };
  EXPECT_TRUE(html.contains(row("Cash", cashCents))) << html.toStdString();
  EXPECT_TRUE(html.contains(row("Card", cardCents))) << html.toStdString();
  EXPECT_TRUE(html.contains(QStringLiteral("<span>Total</span><span>") +
                            formatCurrency(totalCents, {.currency = Currency::usd}) +
                            QStringLiteral("</span>")))
      << html.toStdString();
  EXPECT_TRUE(html.contains(QStringLiteral("<td>Cà phê muối</td>"))) << html.toStdString();
}

}  // namespace receipt_money_e2e
