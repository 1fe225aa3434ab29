// A card payment whose tip the guest adds on the signature sheet, walked in the built program
// against the dollar shop from its own buttons: the cashier places a to-go order of ten plates
// of pasta (ticket 41), pays it by card on the terminal, and the guest picks 15 % on the sheet,
// signs and confirms. The shop's stored order and its payment, the history's detail and the
// receipt then carry the same tip and the same charged amount, to the cent.

#include <gtest/gtest.h>

#include <QtCore/QScopeGuard>
#include <QtGui/QMouseEvent>
#include <QtTest/QTest>

#include "app/common/di/service_locator.h"
#include "app/common/utils/money_utils.h"
#include "app/data/repositories/receipt_repository.h"
#include "app/presentation/common/cart/cart_bloc.h"
#include "app/presentation/common/payment/payment_terminal_cubit.h"
#include "app/presentation/features/catalogue/cart/widgets/cart_info_widget.h"
#include "app/presentation/features/home/screens/home_screen.h"
#include "app/presentation/features/payment/screens/payment_screen.h"
#include "app/presentation/features/payment/widgets/adjust_tip_widget.h"
#include "app/presentation/features/payment/widgets/payment_summary_widget.h"
#include "app/presentation/features/payment/widgets/signature_bottom_sheet.h"
#include "app/presentation/kit/signature_pad.h"
#include "app/presentation/routes/route_names.h"
#include "tests/end_to_end/order_edit_steps.h"
#include "tests/end_to_end/program_rig.h"
#include "tests/end_to_end/walk_steps.h"
#include "tests/support/task_runner.h"

namespace signed_tip_walk {
namespace {

using namespace zelmora_e2e;
using namespace Qt::Literals::StringLiterals;

const char* const kShop = "shop-sf";

QString usd(double cents) {
  return zelmora::formatCurrency(cents, {.currency = zelmora::Currency::usd});
}

// A stroke across the pad, as a finger signs.
void signOn(zelmora::SignaturePad* pad) {
  const QPoint from(pad->width() / 4, pad->height() / 2);
  const QPoint to(pad->width() / 2, pad->height() / 3);
  QTest::mousePress(pad, Qt::LeftButton, {}, from);
  QMouseEvent move(QEvent::MouseMove, QPointF(to), pad->mapToGlobal(QPointF(to)), Qt::NoButton,
                   Qt::LeftButton, {});
  QApplication::sendEvent(pad, &move);
  QTest::mouseRelease(pad, Qt::LeftButton, {}, to);
}

class SignedTipEndToEndTest : public ::testing::Test {};

TEST_F(SignedTipEndToEndTest, ATipAddedOnTheSignatureSheetIsChargedStoredShownAndPrinted) {
  if (processEnvironment.isStep) GTEST_SKIP() << "the parent of the signed tip walk";
  walkInSteps("SignedTipEndToEndTest", "SignedTipStep", {"card"});
}

TEST_F(SignedTipEndToEndTest, SignedTipStep) {
  if (!processEnvironment.isStep) GTEST_SKIP() << "run by the signed tip walk on its own";
  using namespace zelmora;
  ProgramWindow program(QSize(1280, 800));
  ASSERT_TRUE(program.started());
  ProgramEndToEndTest::program = &program;
  const auto forget = qScopeGuard([] { ProgramEndToEndTest::program = nullptr; });
  zelmora_test::ScopedThrottleClock throttle;
  signInCashier(program, throttle, u"Zel Café Mission Street"_s);
  if (HasFatalFailure()) return;
  zelmora_test::FakePrinter billPrinter;
  zelmora_test::FakePrinter kitchenPrinter;
  pointStationsAt(billPrinter, kitchenPrinter);
  if (HasFatalFailure()) return;
  auto& locator = ServiceLocator::instance();
  auto cart = locator.get<CartBloc>();

  // ---- ten plates of pasta to go: above the card's $25.00 that asks for a signature ----
  auto* screen = program.waitFor<HomeScreen>(10000);
  ASSERT_TRUE(screen);
  cart->add(UpdateCartTypeEvent{CartType::toGo});
  ASSERT_TRUE(QTest::qWaitFor([&] { return cart->activeCart().type == CartType::toGo; }, 5000));
  addThroughDetail(kShop, "sf-p050", 10);
  if (HasFatalFailure()) return;
  auto* panel = dynamic_cast<CartInfoWidget*>(screen->rightPanel());
  ASSERT_TRUE(panel);
  ASSERT_TRUE(placeToPayment(program, throttle, panel, u"41"_s));
  const QString orderId = paymentOrderId(program);
  ASSERT_FALSE(orderId.isEmpty());
  const Json placed = managerGet(kShop, u"/api/v1/kiosk/orders/"_s + orderId);
  const double total = centsOf(placed, "grandTotal");
  // $26.00 of pasta, the $0.25 towel fee, 8.625 % of both.
  EXPECT_EQ(total, 2851) << placed.dump();

  // ---- by card on the terminal, then the signature sheet ----
  auto* payment = program.waitFor<PaymentScreen>(10000);
  ASSERT_TRUE(payment);
  PaymentMethodItemWidget* card = shownPaymentMethod(u"Card"_s);
  ASSERT_TRUE(card) << "the method dialog";
  tap(throttle, card);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !shownWidget(u"paymentMethodDialog"_s); }, 5000));
  auto terminals = locator.get<PaymentTerminalCubit>();
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return terminals->state().selectedTerminalId.has_value(); }, 20000));
  ButtonContainer* confirm = payment->summary()->confirmButton();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !confirm->options().disabled; }, 5000));
  tap(throttle, confirm);
  SignatureBottomSheet* sheet = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        for (auto* s : program.window().findChildren<SignatureBottomSheet*>())
          if (s->isVisible()) sheet = s;
        return sheet != nullptr;
      },
      30000))
      << "the signature sheet; " << program.topRoute().toStdString() << " "
      << topRouteNames(program) << "; toasts " << toastTexts(payment);
  ASSERT_TRUE(routesSettle());
  QWidget* fifteen = sheet->tips()->findChild<QWidget*>(u"tip_15"_s);
  ASSERT_TRUE(fifteen);
  tap(throttle, fifteen);
  const double tip = AdjustTipWidget::percentTip(total, 15, Currency::usd);
  ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->tip() == tip; }, 5000)) << sheet->tip();
  signOn(sheet->pad());
  ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->isSigned(); }, 5000));
  tap(throttle, sheet->confirmButton());
  ASSERT_TRUE(program.waitForRoute(RouteName::home, 30000))
      << program.topRoute().toStdString() << " " << topRouteNames(program);

  // ---- the shop: one card payment of the total and the tip, the tip on the order ----
  const Json paid = managerGet(kShop, u"/api/v1/kiosk/orders/"_s + orderId);
  ASSERT_TRUE(paid.is_object());
  ASSERT_EQ(paid.value("orderTransactions", Json::array()).size(), 1u) << paid.dump();
  const Json& charge = paid["orderTransactions"][0];
  EXPECT_EQ(charge.value("status", std::string()), "succeeded") << charge.dump();
  EXPECT_EQ(charge.value("amount", 0.0), total + tip) << charge.dump();
  EXPECT_EQ(charge.value("tip", 0.0), tip) << charge.dump();
  EXPECT_EQ(centsOf(paid, "tipAmount"), tip) << paid.dump();
  EXPECT_EQ(centsOf(paid, "grandTotal"), total) << paid.dump();
  EXPECT_EQ(paid.value("status", std::string()), "completed");

  // ---- the receipt: the total, the tip, the card's charge, the one bill printed ----
  auto receipts = locator.get<ReceiptRepository>();
  const auto bound =
      zelmora_test::runTask(receipts->getCustomerReceipt(orderId, QString(), QString()), 20000);
  ASSERT_TRUE(bound.isSuccess && bound.data && bound.data->html);
  const QString html = *bound.data->html;
  const auto row = [](const QString& label, const QString& amount) {
    return u"<span>"_s + label + u"</span><span>"_s + amount + u"</span>"_s;
  };
  for (const QString& expected : {row(u"Tip"_s, usd(tip)), row(u"Total"_s, usd(total + tip)),
                                  row(u"Payment: Card"_s, usd(total + tip))})
    EXPECT_TRUE(html.contains(expected)) << expected.toStdString() << "\nin\n"
                                         << html.toStdString();

  // ---- the history's detail: the tip, the card line with what it charged, and that as the
  // total, as the payment screen totalled it ----
  PosOrderScreen* history = openHistoryAt(program, throttle, orderId);
  ASSERT_TRUE(history);
  PosOrderDetailWidget* page = openDetailPage(throttle, history, orderId);
  ASSERT_TRUE(page);
  const QStringList figures = detailFigures(page);
  for (const QString& expected :
       {u"tip "_s + usd(tip), u"method "_s + usd(total + tip), u"grossTotal "_s + usd(total + tip)})
    EXPECT_TRUE(figures.contains(expected))
        << expected.toStdString() << " in " << figures.join(u" | ").toStdString();
}

}  // namespace
}  // namespace signed_tip_walk
