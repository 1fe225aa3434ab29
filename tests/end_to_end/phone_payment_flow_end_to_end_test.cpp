// The phone payment flow from the phone cart: the program started with "--compact" against the
// sample shop, the cashier signed in by the program's own buttons in the dollar shop. A product
// from the phone sale list, the floating cart bar to "/cart", "To go", the place button with a
// ticket number: the phone payment opens on the placed order. Cash from the method dialog, $20
// received typed twice on the cash sheet, a 15 % tip from the tip sheet, Confirm to the summary
// page, whose figures are the placed order's, and Confirm there. The shop holds one succeeded
// transaction of the summary's total and tip, the receipt reaches the bill printer, the route
// closes to the sale screen and the payment success toast shows once.

#include <gtest/gtest.h>

#include <QtCore/QScopeGuard>
#include <QtTest/QTest>

#include "app/common/di/app_handler.h"
#include "app/common/json/number_text.h"
#include "app/common/utils/money_utils.h"
#include "app/presentation/common/cart/cart_bloc.h"
#include "app/presentation/features/cart/widgets/bottom_info_mobile_widget.h"
#include "app/presentation/features/cart/widgets/cart_header_mobile_widget.h"
#include "app/presentation/features/catalogue/cart/screens/cart_screen.h"
#include "app/presentation/features/home/screens/mobile_home_screen.h"
#include "app/presentation/features/payment/widgets/payment_method_list_widget.h"
#include "app/presentation/features/payment/widgets/payment_summary_widget.h"
#include "app/presentation/kit/suggest_button.h"
#include "app/presentation/kit/tab_primary.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/routes/route_args.h"
#include "app/presentation/routes/route_names.h"
#include "app/presentation/routes/routes.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/widgets/order/bottom_order_info_mobile_widget_v2.h"
#include "tests/end_to_end/phone_payment_steps.h"
#include "tests/end_to_end/program_rig.h"
#include "tests/end_to_end/split_steps.h"
#include "tests/support/escpos_printout.h"

namespace phone_payment_flow_walk {
namespace {

using namespace zelmora_e2e;
using namespace Qt::Literals::StringLiterals;

class PhonePaymentFlowEndToEndTest : public ::testing::Test {};

TEST_F(PhonePaymentFlowEndToEndTest, AToGoOrderPlacedOnThePhoneCartIsPaidOnThePhone) {
  if (processEnvironment.isStep) GTEST_SKIP() << "the parent of the phone payment flow walk";
  ShopProgram shop;
  ASSERT_TRUE(shopStarted(shop));
  EXPECT_TRUE(
      runCompactStep(shop, "PhonePaymentFlowEndToEndTest", "PhonePaymentFlowStep", u"toGo"_s))
      << "sample shop:\n"
      << shop.output().toStdString();
}

TEST_F(PhonePaymentFlowEndToEndTest, PhonePaymentFlowStep) {
  if (!processEnvironment.isStep) GTEST_SKIP() << "run by the phone payment flow walk";
  using namespace zelmora;
  ProgramWindow program(QSize(1280, 720), {u"--compact"_s});
  ASSERT_TRUE(program.started());
  ASSERT_TRUE(AppHandler::instance().isSmallDevice());
  zelmora_test::ScopedThrottleClock throttle;
  signInCashier(program, throttle, u"Zel Café Mission Street"_s);
  if (HasFatalFailure()) return;
  zelmora_test::FakePrinter bill;
  zelmora_test::FakePrinter kitchen;
  pointStationsAt(bill, kitchen);
  if (HasFatalFailure()) return;

  const QString orderId = placeToGoOnThePhone(program, throttle, u"sf-p070"_s, u"65"_s);
  if (HasFatalFailure()) return;
  ASSERT_FALSE(orderId.isEmpty());
  const Json placed = managerGet("shop-sf", u"/api/v1/kiosk/orders/"_s + orderId);
  ASSERT_TRUE(placed.is_object()) << placed.dump();
  const double grandTotal = placed.value("grandTotal", 0.0);
  ASSERT_GT(grandTotal, 0);

  auto* payment = program.waitFor<PaymentScreen>(10000);
  ASSERT_TRUE(payment);
  ASSERT_TRUE(payment->mobile()) << "the phone flow";
  MobilePaymentScreen* page = shownPhonePaymentPage(payment);
  ASSERT_TRUE(page);
  EXPECT_EQ(page->header()->info()->amount()->text(), formatCurrency(grandTotal))
      << "the header shows the placed order's total";
  // The shop has several methods: the dialog asks, on the flow's navigator.
  PaymentMethodItemWidget* cash = dialogMethod(u"Cash"_s);
  ASSERT_TRUE(cash) << "the method dialog";
  EXPECT_TRUE(payment->mobile()->navigator()->isAncestorOf(cash));
  tap(throttle, cash);
  ASSERT_TRUE(QTest::qWaitFor([] { return !shownWidget(u"paymentMethodDialog"_s); }, 5000));
  PaymentMethodItemWidget* onStrip = shownMethodIn(page->methods(), u"Cash"_s);
  ASSERT_TRUE(onStrip);
  EXPECT_TRUE(QTest::qWaitFor([&] { return onStrip->isSelected(); }, 5000)) << "the strip agrees";

  // $20 received, typed on the cash sheet, twice: the second replaces the first.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    tap(throttle, page->inputs()->cashRow()->tap());
    PaymentInputBottomSheet* sheet = shownPhoneInputSheet(u"cashInputSheet"_s);
    ASSERT_TRUE(sheet);
    typeOnPhoneKeypad(throttle, sheet, u"2000"_s);
    if (HasFatalFailure()) return;
    EXPECT_EQ(sheet->controller()->text(), u"20.00"_s);
    tap(throttle, sheet->doneButton());
    ASSERT_TRUE(phoneInputSheetsGone());
    EXPECT_EQ(page->inputs()->cashRow()->valueLabel()->text(), u"$20.00"_s);
  }

  // 15 % tip from the tip sheet.
  tap(throttle, page->inputs()->tipRow()->tap());
  PaymentInputBottomSheet* tipSheet = shownPhoneInputSheet(u"tipInputSheet"_s);
  ASSERT_TRUE(tipSheet);
  auto* fifteen = tipSheet->findChild<SuggestButtonWidget*>(u"tip15"_s);
  ASSERT_TRUE(fifteen) << "the shop's tip choices";
  tap(throttle, fifteen);
  tap(throttle, tipSheet->doneButton());
  ASSERT_TRUE(phoneInputSheetsGone());
  const double tipCents = roundHalfAway(grandTotal * 15 / 100, 0);

  PaymentSummaryScreen* summaryPage = openPhoneSummary(throttle, payment, page);
  ASSERT_TRUE(summaryPage);
  PaymentSummaryWidget* summary = summaryPage->summary();
  EXPECT_EQ(summary->row(u"tip"_s)->amount()->text(), formatCurrency(tipCents));
  EXPECT_EQ(summary->row(u"total"_s)->amount()->text(), formatCurrency(grandTotal + tipCents))
      << "the placed order's total with the tip";
  EXPECT_EQ(summary->change()->amount()->text(), formatCurrency(2000 - grandTotal - tipCents));
  ReceiptCount receipts(bill);
  const int receiptsBefore = receipts();
  tap(throttle, summary->confirmButton());

  ASSERT_TRUE(program.waitForRoute(RouteName::home, 30000))
      << program.topRoute().toStdString() << "\n"
      << shopLog();
  QStringList toasts;
  EXPECT_TRUE(waitForToast(&program.window(), kitText("common.paymentSuccess"), toasts))
      << toasts.join(u" | "_s).toStdString();
  int successes = 0;
  for (auto* toast : ToastHost::of(&program.window())->toasts())
    if (toast->messageLabel()->fullText() == kitText("common.paymentSuccess")) ++successes;
  EXPECT_EQ(successes, 1) << "one payment, one toast";
  const Json transactions = transactionsOf("shop-sf", orderId);
  ASSERT_EQ(transactions.size(), 1u) << transactions.dump() << "\n" << shopLog();
  EXPECT_EQ(transactions[0].value("status", std::string()), "succeeded") << transactions.dump();
  EXPECT_EQ(transactions[0].value("paymentMethod", std::string()), "cash") << transactions.dump();
  EXPECT_EQ(transactions[0].value("proceeds", 0.0), 2000) << transactions.dump();
  EXPECT_EQ(transactions[0].value("amount", 0.0), grandTotal + tipCents) << transactions.dump();
  EXPECT_EQ(transactions[0].value("tip", 0.0), tipCents) << transactions.dump();
  EXPECT_TRUE(QTest::qWaitFor([&] { return receipts() > receiptsBefore; }, 60000))
      << "no receipt at the bill printer: " << bill.received().size() << " bytes";
}

}  // namespace
}  // namespace phone_payment_flow_walk
