// The split payment sheet of the built program against the sample shop: an order placed at the
// shop is opened on "/payment", split from its action list and paid row by row, each row's
// method chosen in its drop-down and its amount through the amount sheet, as a cashier does. In
// the phone layout the order is placed from the phone cart and split from the payment page's
// action row into cash and a card on the shop's terminal.

#include <gtest/gtest.h>

#include <QtCore/QScopeGuard>
#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>

#include "app/basekit/text_controller.h"
#include "app/common/di/app_handler.h"
#include "app/common/di/service_locator.h"
#include "app/common/utils/money_utils.h"
#include "app/presentation/common/payment/payment_terminal_cubit.h"
#include "app/presentation/features/payment/bloc/split_payment_bloc.h"
#include "app/presentation/features/payment/payment_result_watch.h"
#include "app/presentation/features/payment/screens/mobile_payment_screen.h"
#include "app/presentation/features/payment/screens/payment_screen.h"
#include "app/presentation/features/payment/sheets/payment_qr_code_dialog.h"
#include "app/presentation/features/payment/sheets/wait_for_payment_dialog.h"
#include "app/presentation/features/payment/widgets/payment_action_container_widget.h"
#include "app/presentation/features/payment/widgets/payment_input_widget.h"
#include "app/presentation/features/payment/widgets/split_input_sheets.h"
#include "app/presentation/features/payment/widgets/split_payment_list_widget.h"
#include "app/presentation/features/payment/widgets/split_payment_shimmer.h"
#include "app/presentation/features/payment/widgets/split_payment_widget.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/routes/app_navigate.h"
#include "app/presentation/routes/route_args.h"
#include "app/presentation/routes/route_names.h"
#include "app/presentation/theme/kit_text.h"
#include "tests/end_to_end/phone_payment_steps.h"
#include "tests/end_to_end/program_end_to_end.h"
#include "tests/end_to_end/program_rig.h"
#include "tests/support/task_runner.h"

namespace {

using namespace zelmora_e2e;

// A to-go order of `qty` times one product, placed at the sample shop by its manager outside the
// program; its id, empty on failure.
QString placeSplitOrder(const char* shopId, const char* productId, int qty, double priceCents) {
  const QByteArray token = managerToken(shopId);
  if (token.isEmpty()) return {};
  const double total = qty * priceCents;
  const Json line = {
      {"productId", productId}, {"qty", qty}, {"price", priceCents}, {"total", total}};
  const Json answer = callShop("POST", QStringLiteral("/api/v1/kiosk/orders/place-order"),
                               {{"shopId", shopId},
                                {"toGo", true},
                                {"orderItems", Json::array({line})},
                                {"subTotal", total},
                                {"grandTotal", total}},
                               token);
  const Json data = answer.is_object() ? answer.value("data", Json()) : Json();
  EXPECT_TRUE(data.is_object() && data["orderId"].is_string()) << answer.dump();
  return data.is_object() && data["orderId"].is_string()
             ? QString::fromStdString(data["orderId"].get<std::string>())
             : QString();
}

// The order's transactions as the shop's manager sees them.
Json splitOrderTransactions(const char* shopId, const QString& orderId) {
  const Json o = managerGet(shopId, QStringLiteral("/api/v1/kiosk/orders/") + orderId);
  return o.is_object() ? o.value("orderTransactions", Json::array()) : Json::array();
}

// The id of the order's transaction still waiting at the shop; empty when none is.
QString draftTransactionOf(const char* shopId, const QString& orderId) {
  for (const Json& t : splitOrderTransactions(shopId, orderId))
    if (t.value("status", std::string()) == "draft")
      return QString::fromStdString(t.value("id", std::string()));
  return {};
}

// A widget of that type shown anywhere in the program's window.
template <typename T>
T* shownInProgram() {
  for (T* w : ProgramEndToEndTest::program->window().findChildren<T*>())
    if (w->isVisible()) return w;
  return nullptr;
}

// A tap on a widget or, where it has one, its inner tap target.
void tapTarget(zelmora_test::ScopedThrottleClock& throttle, QWidget* w) {
  ASSERT_TRUE(w);
  if (auto* inkwell = w->findChild<zelmora::InkwellWidget*>()) w = inkwell;
  tap(throttle, w);
  QApplication::processEvents();
}

// "/payment" for `orderId` with the method dialog answered (the first method of `type`), then
// the action list's "Split payment": the sheet once it shows the order's two rows.
zelmora::SplitPaymentWidget* openSplitSheet(zelmora_test::ScopedThrottleClock& throttle,
                                            zelmora::PaymentScreen* payment) {
  using namespace zelmora;
  PaymentMethodItemWidget* cash = nullptr;
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        QWidget* dialog = shownWidget(QStringLiteral("paymentMethodDialog"));
        if (!dialog) return false;
        for (auto* item : dialog->findChildren<PaymentMethodItemWidget*>())
          if (item->method().type == PaymentMethodTypeEnum::cash) cash = item;
        return cash != nullptr;
      },
      10000))
      << "the method dialog";
  if (!cash) return nullptr;
  tap(throttle, cash);
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return !shownWidget(QStringLiteral("paymentMethodDialog")); }, 5000));

  auto* actions = payment->findChild<PaymentActionListWidget*>();
  EXPECT_TRUE(actions);
  if (!actions) return nullptr;
  ActionButtonWidget* split = actions->row(QStringLiteral("splitPayment"));
  EXPECT_TRUE(split && split->isVisible()) << "the Split payment row";
  if (!split) return nullptr;
  tap(throttle, split);
  SplitPaymentWidget* sheet = nullptr;
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        sheet = shownInProgram<SplitPaymentWidget>();
        return sheet && !sheet->shimmer()->isVisible() && sheet->list()->items().size() == 2;
      },
      10000))
      << "the split sheet with two rows";
  EXPECT_EQ(ProgramEndToEndTest::program->topRoute(), SplitPaymentWidget::kRouteName);
  return sheet;
}

// Row `n`'s method chosen with the arrow keys in its drop-down.
void chooseRowMethod(zelmora::SplitPaymentWidget* sheet, size_t n, const QString& name) {
  QComboBox* methods = sheet->list()->items().at(n)->methods();
  const int wanted = methods->findText(name);
  ASSERT_GE(wanted, 0) << name.toStdString() << " is offered";
  methods->setFocus(Qt::TabFocusReason);
  for (int i = 0; i <= methods->count() && methods->currentIndex() != wanted; ++i)
    QTest::keyClick(methods, methods->currentIndex() < wanted ? Qt::Key_Down : Qt::Key_Up);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        const auto& row = sheet->deps().split->state().splitPayments.at(n);
        return sheet->list()->items().at(n)->label()->name()->text() == name &&
               row.paymentMethod.has_value();
      },
      5000))
      << name.toStdString();
}

// Row `n`'s amount set through its Edit button and the amount sheet's `shortcut` ("equally" or
// "remaining"), which writes `written` into the field before Confirm.
void setRowAmount(zelmora_test::ScopedThrottleClock& throttle, zelmora::SplitPaymentWidget* sheet,
                  size_t n, const char* shortcut, const QString& written) {
  using namespace zelmora;
  SplitPaymentMethodItem* row = sheet->list()->items().at(n);
  // The phone's card has no Edit: its amount is tapped.
  if (row->amountTap())
    tap(throttle, row->amountTap());
  else
    tapTarget(throttle, row->editButton());
  SplitAmountInputBottomSheet* amount = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return (amount = shownInProgram<SplitAmountInputBottomSheet>()) != nullptr; }, 5000))
      << "the amount sheet";
  QWidget* button = amount->findChild<QWidget*>(QString::fromLatin1(shortcut));
  ASSERT_TRUE(button) << shortcut;
  tapTarget(throttle, button);
  EXPECT_EQ(amount->controller()->text(), written);
  tapTarget(throttle, amount->confirmButton());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !shownInProgram<SplitAmountInputBottomSheet>(); }, 5000))
      << "the amount sheet closes on Confirm";
}

// The shop the step's parent started, told to settle or forge one payment result.
bool publishPaymentResult(const QStringList& arguments) {
  const QString state = qEnvironmentVariable("ZELMORA_E2E_SHOP_STATE");
  EXPECT_FALSE(state.isEmpty()) << "the parent names its shop's state";
  return !shopControlOutput(
              state, QStringList{QStringLiteral("--publish"), QStringLiteral("payment-result")} +
                         arguments)
              .isEmpty();
}

bool rowPaid(zelmora::SplitPaymentWidget* sheet, size_t n) {
  return sheet->deps().split->state().splitPayments.at(n).isPaid.value_or(false);
}

// A dollar order of $28.00 and its 8.625 % sales tax, $30.42, split in two, in a program of
// its own: half in cash through the cash sheet, the rest by card on the shop's simulated
// terminal, which approves it; "/payment" closes with true and the shop holds the two
// transactions.
TEST_F(ProgramEndToEndTest, ACashierSplitsAnOrderIntoCashAndACardOnTheTerminal) {
  if (processEnvironment.isStep) GTEST_SKIP() << "the parent of the split cash and card walk";
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  EXPECT_TRUE(runInProgramOfItsOwn(home.path(), "SplitCashAndCardStep"));
}

TEST_F(ProgramEndToEndTest, SplitCashAndCardStep) {
  if (!processEnvironment.isStep)
    GTEST_SKIP() << "run by the split cash and card walk as a program of its own";
  using namespace zelmora;
  zelmora_test::ScopedThrottleClock throttle;
  signInCashierToTheDollarShop(throttle);
  if (HasFatalFailure()) return;
  auto terminals = ServiceLocator::instance().get<PaymentTerminalCubit>();
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return terminals->state().selectedTerminalId.has_value(); }, 20000));
  const QString orderId = placeSplitOrder("shop-sf", "sf-p004", 20, 140);
  ASSERT_FALSE(orderId.isEmpty());

  auto paid =
      zelmora_test::start(AppNavigate::pushNamed<bool>(RouteName::payment, PaymentArgs{orderId}));
  auto* payment = program->waitFor<PaymentScreen>(10000);
  ASSERT_TRUE(payment);
  SplitPaymentWidget* sheet = openSplitSheet(throttle, payment);
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->info()->unpaid()->text(), QStringLiteral("$30.42"));

  // The first row in cash, half of the order: the cash sheet starts at the row's amount.
  chooseRowMethod(sheet, 0, QStringLiteral("Cash"));
  setRowAmount(throttle, sheet, 0, "equally", QStringLiteral("15.21"));
  if (HasFatalFailure()) return;
  tapTarget(throttle, sheet->list()->items().at(0)->payButton());
  SplitCashReceivedInputBottomSheet* cash = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return (cash = shownInProgram<SplitCashReceivedInputBottomSheet>()) != nullptr; },
      5000))
      << "the cash sheet";
  EXPECT_EQ(cash->controller()->text(), QStringLiteral("15.21"));
  tapTarget(throttle, cash->confirmButton());
  ASSERT_TRUE(QTest::qWaitFor([&] { return rowPaid(sheet, 0); }, 20000)) << shopLog();
  QStringList shown;
  EXPECT_TRUE(waitForToast(sheet, kitText("common.paymentSuccess"), shown))
      << shown.join(u'|').toStdString();
  EXPECT_FALSE(paid->done) << "one row of two";
  EXPECT_EQ(sheet->info()->unpaid()->text(), QStringLiteral("$15.21"));

  // The second by card: only "Remaining" is offered for the last unpaid row. The terminal
  // settles after its delay; its result comes on the payment topic and is confirmed.
  chooseRowMethod(sheet, 1, QStringLiteral("Card"));
  setRowAmount(throttle, sheet, 1, "remaining", QStringLiteral("15.21"));
  if (HasFatalFailure()) return;
  tapTarget(throttle, sheet->list()->items().at(1)->payButton());
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return shownInProgram<WaitingPaymentWidget>() != nullptr; }, 10000) ||
      paid->done)
      << "the wait for the terminal";
  ASSERT_TRUE(QTest::qWaitFor([&] { return paid->done; }, 20000)) << "the card row's result";
  EXPECT_EQ(paid->get(), std::optional<bool>(true));
  EXPECT_TRUE(program->waitForRoute(RouteName::home, 10000)) << program->topRoute().toStdString();

  const Json transactions = splitOrderTransactions("shop-sf", orderId);
  ASSERT_EQ(transactions.size(), 2u) << transactions.dump();
  EXPECT_EQ(transactions[0].value("paymentMethod", std::string()), "cash");
  EXPECT_EQ(transactions[0].value("amount", 0.0), 1521);
  EXPECT_EQ(transactions[0].value("proceeds", 0.0), 1521);
  EXPECT_EQ(transactions[1].value("paymentMethod", std::string()), "credit");
  EXPECT_EQ(transactions[1].value("amount", 0.0), 1521);
  for (const Json& t : transactions)
    EXPECT_EQ(t.value("status", std::string()), "succeeded") << t.dump();

  const QString logged = programLog();
  EXPECT_TRUE(logged.contains(QStringLiteral("SplitPaymentRequest"))) << "the rows were logged";
  EXPECT_FALSE(containsWord(logged, QStringLiteral("4242")));
  EXPECT_FALSE(logged.contains(QStringLiteral("AUTH-")));
}

// A dong order of 100.000 đ split in two VietQR rows, in a program of its own. The first row's
// code is printed (no printer is set up here); a forged result leaves the wait as it is; a
// failure from the shop shows its text and frees the row; paid again, the customer opens the
// link. The second row is settled by the shop's payment-result command, and "/payment" closes.
TEST_F(ProgramEndToEndTest, ACashierSplitsADongOrderIntoTwoQRRows) {
  if (processEnvironment.isStep) GTEST_SKIP() << "the parent of the split QR walk";
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  EXPECT_TRUE(runInProgramOfItsOwn(
      home.path(), "SplitQRStep", {{QStringLiteral("ZELMORA_E2E_SHOP_STATE"), shop->statePath()}}));
}

TEST_F(ProgramEndToEndTest, SplitQRStep) {
  if (!processEnvironment.isStep)
    GTEST_SKIP() << "run by the split QR walk as a program of its own";
  using namespace zelmora;
  zelmora_test::ScopedThrottleClock throttle;
  signInTo(throttle, {QStringLiteral("0901000002"), QStringLiteral("222222"),
                      QStringLiteral("Zel Café Nguyễn Huệ")});
  if (HasFatalFailure()) return;
  const QString orderId = placeSplitOrder("shop-hcm", "hcm-p001", 4, 2500000);
  ASSERT_FALSE(orderId.isEmpty());
  auto paid =
      zelmora_test::start(AppNavigate::pushNamed<bool>(RouteName::payment, PaymentArgs{orderId}));
  auto* payment = program->waitFor<PaymentScreen>(10000);
  ASSERT_TRUE(payment);
  SplitPaymentWidget* sheet = openSplitSheet(throttle, payment);
  ASSERT_TRUE(sheet);

  // The row's wait once its QR dialog shows and its watch listens; the row's transaction.
  const auto payByQR = [&](size_t n) -> QString {
    tapTarget(throttle, sheet->list()->items().at(n)->payButton());
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
          auto* code = shownInProgram<PaymentQRCodeWidget>();
          auto* watch =
              sheet->findChild<PaymentResultWatch*>(QString(), Qt::FindDirectChildrenOnly);
          return code && watch && watch->isSubscribed();
        },
        10000))
        << "the QR dialog and its wait";
    return draftTransactionOf("shop-hcm", orderId);
  };

  chooseRowMethod(sheet, 0, QStringLiteral("VietQR"));
  setRowAmount(throttle, sheet, 0, "equally", QStringLiteral("50.000"));
  if (HasFatalFailure()) return;
  const QString first = payByQR(0);
  ASSERT_FALSE(first.isEmpty());
  auto* code = shownInProgram<PaymentQRCodeWidget>();
  ASSERT_TRUE(code);
  QStringList shown;
  tapTarget(throttle, code->printButton());
  EXPECT_TRUE(waitForToast(sheet, kitText("common.noEquipmentSetting"), shown))
      << shown.join(u'|').toStdString();

  // A forged success: the shop still has the payment waiting, so the row does too.
  auto* watch = sheet->findChild<PaymentResultWatch*>(QString(), Qt::FindDirectChildrenOnly);
  ASSERT_TRUE(watch);
  int checks = 0;
  QObject::connect(watch, &PaymentResultWatch::checkFinished, watch, [&] { ++checks; });
  ASSERT_TRUE(
      publishPaymentResult({first, QStringLiteral("succeeded"), QStringLiteral("--forge")}));
  ASSERT_TRUE(QTest::qWaitFor([&] { return checks >= 1; }, 10000)) << "the forged message's check";
  QApplication::processEvents();
  EXPECT_FALSE(rowPaid(sheet, 0));
  EXPECT_EQ(sheet->deps().split->state().paymentStep, SplitPaymentStep::waitOnlineResponse);
  EXPECT_TRUE(shownInProgram<PaymentQRCodeWidget>());

  // The shop's failure: its text, the dialog closes and the row is free again.
  ASSERT_TRUE(publishPaymentResult({first, QStringLiteral("failed"), QStringLiteral("--message"),
                                    QStringLiteral("Insufficient funds")}));
  EXPECT_TRUE(waitForToast(sheet, QStringLiteral("Insufficient funds"), shown))
      << shown.join(u'|').toStdString();
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return sheet->deps().split->state().paymentStep == SplitPaymentStep::initial; }, 5000));
  EXPECT_FALSE(rowPaid(sheet, 0));
  EXPECT_TRUE(QTest::qWaitFor([&] { return !shownInProgram<PaymentQRCodeWidget>(); }, 5000));

  // Paid again: a new transaction, whose link the customer opens.
  const QString second = payByQR(0);
  ASSERT_FALSE(second.isEmpty());
  EXPECT_NE(second, first);
  callShop("GET", QStringLiteral("/_sample/pay/") + second);
  ASSERT_TRUE(QTest::qWaitFor([&] { return rowPaid(sheet, 0); }, 10000));
  EXPECT_FALSE(paid->done);

  // The last row, settled by the shop's command.
  chooseRowMethod(sheet, 1, QStringLiteral("VietQR"));
  setRowAmount(throttle, sheet, 1, "remaining", QStringLiteral("50.000"));
  if (HasFatalFailure()) return;
  const QString third = payByQR(1);
  ASSERT_FALSE(third.isEmpty());
  ASSERT_TRUE(publishPaymentResult({third, QStringLiteral("succeeded")}));
  ASSERT_TRUE(QTest::qWaitFor([&] { return paid->done; }, 10000)) << "the last row's result";
  EXPECT_EQ(paid->get(), std::optional<bool>(true));

  const Json transactions = splitOrderTransactions("shop-hcm", orderId);
  ASSERT_EQ(transactions.size(), 3u) << transactions.dump();
  const auto statusOf = [&](const QString& id) {
    for (const Json& t : transactions)
      if (t.value("id", std::string()) == id.toStdString()) return t.value("status", std::string());
    return std::string();
  };
  EXPECT_EQ(statusOf(first), "failed");
  EXPECT_EQ(statusOf(second), "succeeded");
  EXPECT_EQ(statusOf(third), "succeeded");
  EXPECT_FALSE(programLog().contains(QStringLiteral("/_sample/pay/"))) << "no link in the log";
}

// The phone layout, a program of its own started with "--compact" against a sample shop of its
// own: a to-go order of eighteen canned coffees and their tax placed from the phone cart, split
// from the payment page's action row into $10.00 in cash, typed on the amount sheet, and the
// rest by card on the shop's terminal; both rows paid, "/payment" closes and the shop holds both
// transactions.
class SplitPaymentPhoneEndToEndTest : public ::testing::Test {};

TEST_F(SplitPaymentPhoneEndToEndTest, AnOrderPlacedOnThePhoneIsSplitIntoCashAndACard) {
  if (processEnvironment.isStep) GTEST_SKIP() << "the parent of the phone split walk";
  ShopProgram shop;
  ASSERT_TRUE(shopStarted(shop));
  EXPECT_TRUE(runCompactStep(shop, "SplitPaymentPhoneEndToEndTest", "PhoneSplitStep",
                             QStringLiteral("phone")))
      << "sample shop:\n"
      << shop.output().toStdString();
}

TEST_F(SplitPaymentPhoneEndToEndTest, PhoneSplitStep) {
  if (!processEnvironment.isStep) GTEST_SKIP() << "run by the phone split walk";
  using namespace zelmora;
  ProgramWindow program(QSize(1280, 720), {QStringLiteral("--compact")});
  ASSERT_TRUE(program.started());
  ASSERT_TRUE(AppHandler::instance().isSmallDevice());
  ProgramInProcess* before = std::exchange(ProgramEndToEndTest::program, &program);
  const auto restore = qScopeGuard([before] { ProgramEndToEndTest::program = before; });
  // Keys typed on the amount sheet go to the active window.
  program.window().activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(program.window().windowHandle()));
  zelmora_test::ScopedThrottleClock throttle;
  signInCashier(program, throttle, QStringLiteral("Zel Café Mission Street"));
  if (HasFatalFailure()) return;
  auto terminals = ServiceLocator::instance().get<PaymentTerminalCubit>();
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return terminals->state().selectedTerminalId.has_value(); }, 20000));

  const QString orderId =
      placeToGoOnThePhone(program, throttle, QStringLiteral("sf-p070"), QStringLiteral("66"), 18);
  if (HasFatalFailure()) return;
  ASSERT_FALSE(orderId.isEmpty());
  const Json placed = managerGet("shop-sf", QStringLiteral("/api/v1/kiosk/orders/") + orderId);
  ASSERT_TRUE(placed.is_object()) << placed.dump();
  const double total = placed.value("grandTotal", 0.0);
  ASSERT_GT(total, 1000) << "more than the cash row";
  Navigator* root = program.window().findChild<AppRoot*>()->navigator();
  auto* payment = program.waitFor<PaymentScreen>(10000);
  ASSERT_TRUE(payment && payment->mobile());
  MobilePaymentScreen* page = shownPhonePaymentPage(payment);
  ASSERT_TRUE(page);
  PaymentMethodItemWidget* cashMethod = dialogMethod(QStringLiteral("Cash"));
  ASSERT_TRUE(cashMethod) << "the method dialog";
  tap(throttle, cashMethod);
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return !shownWidget(QStringLiteral("paymentMethodDialog")); }, 5000));

  tap(throttle, page->action(QStringLiteral("splitPayment")));
  SplitPaymentWidget* sheet = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        sheet = shownInProgram<SplitPaymentWidget>();
        return sheet && !sheet->shimmer()->isVisible() && sheet->list()->items().size() == 2;
      },
      10000))
      << "the split sheet with two rows";
  EXPECT_EQ(program.topRoute(), SplitPaymentWidget::kRouteName) << "on the root navigator";
  ASSERT_NE(sheet->list()->items().at(0)->amountTap(), nullptr) << "the phone's rows";

  // $10.00 in cash: typed over the amount sheet's field, then the cash sheet's Confirm.
  chooseRowMethod(sheet, 0, QStringLiteral("Cash"));
  tap(throttle, sheet->list()->items().at(0)->amountTap());
  SplitAmountInputBottomSheet* amount = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return (amount = shownInProgram<SplitAmountInputBottomSheet>()) != nullptr; }, 5000))
      << "the amount sheet";
  amount->controller()->setText(QString());
  QWidget* field = amount->findChild<QLineEdit*>();
  ASSERT_TRUE(field);
  field->setFocus();
  QTest::keyClicks(field, QStringLiteral("1000"));
  EXPECT_EQ(amount->controller()->text(), QStringLiteral("10.00"));
  tapTarget(throttle, amount->confirmButton());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !shownInProgram<SplitAmountInputBottomSheet>(); }, 5000))
      << "the amount sheet closes on Confirm";
  tapTarget(throttle, sheet->list()->items().at(0)->payButton());
  SplitCashReceivedInputBottomSheet* cash = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return (cash = shownInProgram<SplitCashReceivedInputBottomSheet>()) != nullptr; },
      5000))
      << "the cash sheet";
  EXPECT_EQ(cash->controller()->text(), QStringLiteral("10.00"));
  tapTarget(throttle, cash->confirmButton());
  ASSERT_TRUE(QTest::qWaitFor([&] { return rowPaid(sheet, 0); }, 20000)) << shopLog();
  EXPECT_TRUE(root->contains(RouteName::payment)) << "one row of two";

  // The rest by card on the terminal, whose result the shop publishes.
  chooseRowMethod(sheet, 1, QStringLiteral("Card"));
  setRowAmount(throttle, sheet, 1, "remaining", formatCurrency(total - 1000).mid(1));
  if (HasFatalFailure()) return;
  tapTarget(throttle, sheet->list()->items().at(1)->payButton());
  ASSERT_TRUE(program.waitForRoute(RouteName::home, 30000))
      << program.topRoute().toStdString() << "\n"
      << shopLog();
  EXPECT_FALSE(root->contains(RouteName::payment)) << "the payment route closed";

  const Json transactions = splitOrderTransactions("shop-sf", orderId);
  ASSERT_EQ(transactions.size(), 2u) << transactions.dump();
  EXPECT_EQ(transactions[0].value("paymentMethod", std::string()), "cash");
  EXPECT_EQ(transactions[0].value("amount", 0.0), 1000);
  EXPECT_EQ(transactions[1].value("paymentMethod", std::string()), "credit");
  EXPECT_EQ(transactions[1].value("amount", 0.0), total - 1000);
  for (const Json& t : transactions)
    EXPECT_EQ(t.value("status", std::string()), "succeeded") << t.dump();
}

}  // namespace
