// What a receipt says was paid, end to end against a sample shop of the walk's own: the dong
// shop's to-go order (ticket 101) paid in cash with a tip and change from the payment screen's
// own fields and button, then the bill at the test printer and the receipt the program bound for
// it, against the order the shop stored.

#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>

#include "app/data/repositories/receipt_repository.h"
#include "app/presentation/features/payment/screens/payment_screen.h"
#include "app/presentation/features/payment/widgets/payment_action_container_widget.h"
#include "app/presentation/features/payment/widgets/payment_input_widget.h"
#include "app/presentation/features/payment/widgets/payment_summary_widget.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/routes/app_navigate.h"
#include "app/presentation/routes/route_args.h"
#include "app/presentation/routes/route_names.h"
#include "tests/end_to_end/program_rig.h"
#include "tests/end_to_end/walk_steps.h"
#include "tests/support/escpos_printout.h"
#include "tests/support/fake_printer.h"
#include "tests/support/task_runner.h"

namespace receipt_money_e2e {

using namespace zelmora_e2e;

class ReceiptMoneyWalk : public OwnShopWalk {};

TEST_F(ReceiptMoneyWalk, ACashPaymentWithTipAndChangePrintsOneReceiptThatSaysWhatWasPaid) {
  if (processEnvironment.isStep) GTEST_SKIP() << "the parent of the cash receipt walk";
  ASSERT_TRUE(shopReady) << shopNotStarted();
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  EXPECT_TRUE(runInProgramOfItsOwn(home.path(), "CashReceiptStep")) << shop->output().toStdString();
}

// Types `digits` into a payment field as a person does: focus, then the keys.
void typeInto(zelmora::PaymentTextFieldWidget* field, const QString& digits) {
  QLineEdit* input = field->input();
  input->setFocus();
  QTest::keyClicks(input, digits);
}

TEST_F(ProgramEndToEndTest, CashReceiptStep) {
  if (!processEnvironment.isStep) GTEST_SKIP() << "run by the cash receipt walk";
  using namespace zelmora;
  zelmora_test::ScopedThrottleClock throttle;
  signInTo(throttle, {QStringLiteral("0901000002"), QStringLiteral("222222"),
                      QStringLiteral("Zel Café Nguyễn Huệ")});
  if (HasFatalFailure()) return;
  zelmora_test::FakePrinter billPrinter;
  zelmora_test::FakePrinter kitchenPrinter;
  pointStationsAt(billPrinter, kitchenPrinter);
  if (HasFatalFailure()) return;

  // 50.000 đ due on the to-go order of ticket 101; 10.000 đ tip, 100.000 đ handed over.
  const QString orderId = QStringLiteral("hcm-order-togo");
  auto paid = zelmora_test::start(
      AppNavigate::pushNamed<bool>(RouteName::payment, PaymentArgs{orderId}));
  auto* payment = program->waitFor<PaymentScreen>(10000);
  ASSERT_TRUE(payment);
  PaymentMethodItemWidget* cash = shownPaymentMethod(QStringLiteral("Tiền mặt"));
  ASSERT_TRUE(cash) << "the method dialog";
  tap(throttle, cash);
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return !shownWidget(QStringLiteral("paymentMethodDialog")); }, 5000));
  PaymentInputWidget* input = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return (input = payment->actions()->input()) && input->tipField(); }, 10000));
  typeInto(input->tipField(), QStringLiteral("10000"));
  tap(throttle, input->receivedField()->clearButton());
  typeInto(input->receivedField(), QStringLiteral("100000"));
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
  const auto bound = zelmora_test::runTask(
      receipts->getCustomerReceipt(orderId, QString(), QString()), 20000);
  ASSERT_TRUE(bound.isSuccess && bound.data && bound.data->html);
  const QString html = *bound.data->html;
  const auto row = [](const QString& label, const char* amount) {
    return QStringLiteral("<span>") + label + QStringLiteral("</span><span>") +
           QString::fromUtf8(amount) + QStringLiteral("\u00A0đ</span>");
  };
  const QStringList expected = {
      QStringLiteral("<p>Loại đơn: Mang đi</p>"),
      QStringLiteral("<p>Phiếu: 101</p>"),
      row(QStringLiteral("Tạm tính"), "50.000"),
      QStringLiteral("<span>Tổng cộng</span><span>50.000\u00A0đ</span>"),
      row(QStringLiteral("Tiền tip"), "10.000"),
      row(QStringLiteral("Thanh toán: Tiền mặt"), "60.000"),
      row(QStringLiteral("Khách đưa"), "100.000"),
      row(QStringLiteral("Tiền thối"), "40.000"),
  };
  for (const QString& text : expected)
    EXPECT_TRUE(html.contains(text)) << text.toStdString() << "\nin\n" << html.toStdString();
  // The paid figures add up: total and tip are the cash payment, tendered less it the change.
  EXPECT_EQ(5000000.0 + stored.value("tipAmount", 0.0), transaction.value("amount", 0.0));
  EXPECT_EQ(stored.value("totalProceed", 0.0) - transaction.value("amount", 0.0),
            stored.value("totalChange", 0.0));

  const auto bill = zelmora_test::readEscPos(billPrinter.received());
  EXPECT_EQ(bill.images.size(), 1u) << "one receipt for the one payment";
  EXPECT_EQ(billPrinter.received().count(zelmora_test::kDrawerKick), 1);
}

}  // namespace receipt_money_e2e
