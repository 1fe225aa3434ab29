// The phone payment against a sample shop of its own, in a program started with "--compact":
// the cashier signs in by the program's own buttons, the dollar shop's seeded to-go order opens
// on "/payment", Cash on the method strip, $20 received typed twice on the cash sheet, a 15 %
// tip from the tip sheet, Confirm to the summary and Confirm there. The shop holds one succeeded
// transaction with those figures, the receipt reaches the bill printer, the route closes and
// the payment success toast shows.

#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include "app/basekit/text_controller.h"
#include "app/common/di/app_handler.h"
#include "app/common/utils/money_utils.h"
#include "app/presentation/features/payment/bloc/payment_bloc.h"
#include "app/presentation/features/payment/screens/mobile_payment_screen.h"
#include "app/presentation/features/payment/screens/payment_screen.h"
#include "app/presentation/features/payment/widgets/payment_input_mobile_widget.h"
#include "app/presentation/features/payment/widgets/payment_input_widget.h"
#include "app/presentation/features/payment/widgets/payment_method_list_widget.h"
#include "app/presentation/features/payment/widgets/payment_summary_widget.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/numeric_keyboard.h"
#include "app/presentation/kit/suggest_button.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/routes/app_navigate.h"
#include "app/presentation/routes/route_args.h"
#include "app/presentation/routes/route_names.h"
#include "app/presentation/theme/kit_text.h"
#include "tests/end_to_end/program_rig.h"
#include "tests/support/escpos_printout.h"
#include "tests/support/task_runner.h"

namespace phone_payment_walk {
namespace {

using namespace zelmora_e2e;
using namespace Qt::Literals::StringLiterals;

const QString kDollarShop = u"Zel Café Mission Street"_s;
constexpr const char* kOrder = "sf-order-togo";

class PhonePaymentEndToEndTest : public ::testing::Test {};

TEST_F(PhonePaymentEndToEndTest, ACashierPaysAToGoOrderOnThePhone) {
  if (processEnvironment.isStep) GTEST_SKIP() << "the parent of the phone payment walk";
  ShopProgram shop;
  ASSERT_TRUE(shopStarted(shop));
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  EXPECT_TRUE(runStep(
      home.path(), "PhonePaymentEndToEndTest", "PhonePaymentStep",
      {{u"ZELMORA_E2E_STEP"_s, u"phone"_s}, {u"ZELMORA_E2E_SHOP_STATE"_s, shop.statePath()}}))
      << "sample shop:\n"
      << shop.output().toStdString();
}

// The sheet of that kind once it shows.
zelmora::PaymentInputBottomSheet* inputSheet(ProgramWindow& program, const QString& name) {
  zelmora::PaymentInputBottomSheet* sheet = nullptr;
  (void)QTest::qWaitFor(
      [&] {
        for (auto* s : program.window().findChildren<zelmora::PaymentInputBottomSheet*>())
          if (s->objectName() == name && s->isVisible()) sheet = s;
        return sheet != nullptr;
      },
      10000);
  return sheet;
}

bool sheetsGone(ProgramWindow& program) {
  return QTest::qWaitFor(
      [&] { return program.window().findChildren<zelmora::PaymentInputBottomSheet*>().isEmpty(); },
      10000);
}

TEST_F(PhonePaymentEndToEndTest, PhonePaymentStep) {
  if (!processEnvironment.isStep) GTEST_SKIP() << "run by the phone payment walk";
  using namespace zelmora;
  ProgramWindow program(QSize(1280, 720), {u"--compact"_s});
  ASSERT_TRUE(program.started());
  ASSERT_TRUE(AppHandler::instance().isSmallDevice());
  // Keys go to the active window: Escape closes the method dialog.
  program.window().activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(program.window().windowHandle()));
  zelmora_test::ScopedThrottleClock throttle;
  signInCashier(program, throttle, kDollarShop);
  if (HasFatalFailure()) return;
  zelmora_test::FakePrinter bill;
  zelmora_test::FakePrinter kitchen;
  pointStationsAt(bill, kitchen);
  if (HasFatalFailure()) return;

  auto paid = zelmora_test::start(
      AppNavigate::pushNamed<bool>(RouteName::payment, PaymentArgs{QString::fromLatin1(kOrder)}));
  auto* payment = program.waitFor<PaymentScreen>(10000);
  ASSERT_TRUE(payment);
  ASSERT_TRUE(payment->mobile()) << "the phone flow";
  MobilePaymentScreen* page = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        page = payment->mobile()->paymentPage();
        return page && page->isVisible();
      },
      10000));
  // The method dialog of a shop with several methods is closed; the strip chooses.
  if (QTest::qWaitFor([] { return shownWidget(u"paymentMethodDialog"_s) != nullptr; }, 3000)) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([] { return !shownWidget(u"paymentMethodDialog"_s); }, 5000));
  }
  PaymentMethodItemWidget* cash = shownMethodIn(page->methods(), u"Cash"_s);
  ASSERT_TRUE(cash);
  tap(throttle, cash);
  ASSERT_TRUE(QTest::qWaitFor([&] { return cash->isSelected(); }, 5000));

  // $20 received, typed on the cash sheet, twice.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    tap(throttle, page->inputs()->cashRow()->tap());
    PaymentInputBottomSheet* sheet = inputSheet(program, u"cashInputSheet"_s);
    ASSERT_TRUE(sheet);
    // The amount shown is cleared, then typed on the sheet's keypad.
    tap(throttle, sheet->field()->clearButton());
    EXPECT_EQ(sheet->controller()->text(), QString());
    // The keypad enters cents: 2, 0, 0, 0 is $20.00.
    for (const char* key : {"key_2", "key_0", "key_0", "key_0"}) {
      QWidget* k = sheet->keypad()->findChild<QWidget*>(QString::fromLatin1(key));
      ASSERT_TRUE(k) << key;
      tap(throttle, k);
    }
    EXPECT_EQ(sheet->controller()->text(), u"20.00"_s);
    tap(throttle, sheet->doneButton());
    ASSERT_TRUE(sheetsGone(program));
    EXPECT_EQ(page->inputs()->cashRow()->valueLabel()->text(), u"$20.00"_s);
  }

  // 15 % tip.
  tap(throttle, page->inputs()->tipRow()->tap());
  PaymentInputBottomSheet* tipSheet = inputSheet(program, u"tipInputSheet"_s);
  ASSERT_TRUE(tipSheet);
  auto* fifteen = tipSheet->findChild<SuggestButtonWidget*>(u"tip15"_s);
  ASSERT_TRUE(fifteen) << "the shop's tip choices";
  tap(throttle, fifteen);
  tap(throttle, tipSheet->doneButton());
  ASSERT_TRUE(sheetsGone(program));

  tap(throttle, page->confirmButton());
  PaymentSummaryScreen* summaryPage = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        summaryPage = payment->mobile()->summaryPage();
        return summaryPage && summaryPage->pos() == QPoint(0, 0);
      },
      10000));
  PaymentSummaryWidget* summary = summaryPage->summary();
  const QString total = summary->row(u"total"_s)->amount()->text();
  const QString tip = summary->row(u"tip"_s)->amount()->text();
  EXPECT_NE(tip, formatCurrency(0)) << "15 % of the order";
  tap(throttle, summary->confirmButton());

  ASSERT_TRUE(QTest::qWaitFor([&] { return paid->done; }, 30000)) << shopLog();
  EXPECT_EQ(paid->get(), std::optional<bool>(true));
  EXPECT_EQ(program.topRoute(), RouteName::home);
  QStringList toasts;
  EXPECT_TRUE(waitForToast(AppNavigate::rootNavigator(), kitText("common.paymentSuccess"), toasts))
      << toasts.join(u" | "_s).toStdString();
  const Json transactions = transactionsOf("shop-sf", QString::fromLatin1(kOrder));
  ASSERT_EQ(transactions.size(), 1u) << transactions.dump() << "\n" << shopLog();
  EXPECT_EQ(transactions[0].value("status", std::string()), "succeeded") << transactions.dump();
  EXPECT_EQ(transactions[0].value("proceeds", 0.0), 2000) << transactions.dump();
  EXPECT_EQ(formatCurrency(transactions[0].value("amount", 0.0)), total) << transactions.dump();
  EXPECT_EQ(formatCurrency(transactions[0].value("tip", 0.0)), tip) << transactions.dump();
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return zelmora_test::readEscPos(bill.received()).cuts > 0; }, 60000))
      << "no receipt at the bill printer: " << bill.received().size() << " bytes";
}

}  // namespace
}  // namespace phone_payment_walk
