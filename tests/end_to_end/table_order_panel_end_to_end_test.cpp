// The order panel and the table actions of the table order screen end to end, in a program of
// its own against a sample shop of its own and two test printers on loopback: the dong shop's
// manager prints T8's provisional bill again and all of T8, cancels T11's first order with a
// reason, pays the other in cash (the panel's subtotal, service charge and total are the
// payment screen's), clears T11, and starts a new order at T12 for two.

#include <gtest/gtest.h>

#include <QtGui/QInputMethodEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include "app/basekit/text_controller.h"
#include "app/common/di/service_locator.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/common/cart/cart_bloc.h"
#include "app/presentation/features/cart/widgets/edit_order_member_widget.h"
#include "app/presentation/features/payment/screens/payment_screen.h"
#include "app/presentation/features/payment/widgets/payment_summary_widget.h"
#include "app/presentation/features/table/bloc/kiosk_table_cubit.h"
#include "app/presentation/features/table_order/bloc/table_order_cubit.h"
#include "app/presentation/features/table_order/screens/table_order_screen.h"
#include "app/presentation/features/table_order/widgets/table_order_info_widget.h"
#include "app/presentation/features/table_order/widgets/table_order_panel.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/confirm_dialogs.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/widgets/order/bottom_order_info_widget.h"
#include "app/presentation/widgets/order/order_money_rows.h"
#include "app/presentation/widgets/order/table_visualize_widget.h"
#include "app/presentation/widgets/sheets/reason_cancel_widget.h"
#include "tests/end_to_end/table_walk_steps.h"
#include "tests/support/escpos_printout.h"
#include "tests/support/fake_printer.h"

namespace table_order_panel_walk {
namespace {

using namespace zelmora_e2e;
using namespace Qt::Literals::StringLiterals;

constexpr const char* kShop = "shop-hcm";

class TableOrderPanelEndToEndTest : public ::testing::Test {};

TEST_F(TableOrderPanelEndToEndTest, TheManagerFinishesOrdersAtT8T11AndT12) {
  if (processEnvironment.isStep) GTEST_SKIP() << "the parent of the order panel walk";
  ShopProgram shop;
  ASSERT_TRUE(shopStarted(shop));
  runTableWalk(shop, "TableOrderPanelEndToEndTest", "TableOrderPanelWalkStep");
}

// Confirms the dialog that asks, once it shows.
bool confirmTheDialog(zelmora_test::ScopedThrottleClock& throttle) {
  QWidget* dialog = nullptr;
  if (!QTest::qWaitFor([&] { return (dialog = shownWidget(u"confirmDialog"_s)); }, 10000))
    return false;
  auto* confirm = dialog->findChild<zelmora::ButtonContainer*>(u"confirmButton"_s);
  if (!confirm) return false;
  tap(throttle, confirm);
  return QTest::qWaitFor([] { return !shownWidget(u"confirmDialog"_s); }, 10000);
}

std::optional<zelmora::TableStatusEnum> statusOf(zelmora::TableScreen* tables, const QString& id) {
  for (const auto& table : *tables->tablesState().tables)
    if (table.id == id) return table.status;
  return std::nullopt;
}

TEST_F(TableOrderPanelEndToEndTest, TableOrderPanelWalkStep) {
  if (!processEnvironment.isStep) GTEST_SKIP() << "run by the order panel walk";
  using namespace zelmora;
  ProgramWindow program(QSize(1280, 800));
  ASSERT_TRUE(program.started());
  zelmora_test::ScopedThrottleClock throttle;
  signInManager(program, throttle, u"Zel Café Nguyễn Huệ"_s);
  if (HasFatalFailure()) return;
  zelmora_test::FakePrinter billPrinter;
  zelmora_test::FakePrinter kitchenPrinter;
  {
    // The profile's stations as the sample shop has them: the kitchen's tickets printed as
    // orders are placed, and one more for what is cancelled.
    answerReady({&billPrinter, &kitchenPrinter});
    std::vector<POSPrinterDevice> stations = profileStations();
    for (POSPrinterDevice& station : stations) {
      station.port = station.hasCustomerReceipt() ? billPrinter.port() : kitchenPrinter.port();
      if (station.hasKitchenReceiptSetting()) {
        EXPECT_FALSE(station.setting.printWhenPay);
        EXPECT_TRUE(station.setting.printWhenCancelItem);
      }
    }
    loadStations(stations);
  }
  if (HasFatalFailure()) return;
  TableScreen* tables = openTableManagement(program, throttle);
  ASSERT_NE(tables, nullptr);

  // ---- T8: the provisional bill once more, after the question; then every order ----
  TableOrderScreen* screen = openTableOnPlan(program, tables, u"hcm-t8"_s);
  ASSERT_NE(screen, nullptr) << program.topRoute().toStdString();
  EXPECT_TRUE(screen->panel()->printLabel()->text().endsWith(u" (1)"_s))
      << screen->panel()->printLabel()->text().toStdString();
  tap(throttle, screen->panel()->printButton());
  ASSERT_TRUE(confirmTheDialog(throttle));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return !zelmora_test::readEscPos(billPrinter.received()).images.empty(); }, 60000))
      << billPrinter.received().size() << " bytes at the bill printer";
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        const Json order = managerGet(kShop, u"/api/v1/kiosk/orders/hcm-t08-printed"_s);
        return order.value("numberOfPrinted", Json()) == Json(2);
      },
      20000))
      << managerGet(kShop, u"/api/v1/kiosk/orders/hcm-t08-printed"_s).dump();
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return !screen->panel()->showsShimmer() && screen->tableActions()->isVisible(); },
      10000));
  tap(throttle, screen->tableActions()->printAllButton());
  ASSERT_TRUE(confirmTheDialog(throttle));
  QStringList toasts;
  EXPECT_TRUE(waitForToast(screen, t().common().printerConnecting(), toasts))
      << toasts.join(u'|').toStdString();
  tap(throttle, screen->backButton());
  ASSERT_TRUE(program.waitForRoute(RouteName::table, 10000)) << program.topRoute().toStdString();

  // ---- T11: the first order cancelled with a reason; no PIN for the manager ----
  screen = openTableOnPlan(program, tables, u"hcm-t11"_s);
  ASSERT_NE(screen, nullptr) << program.topRoute().toStdString();
  ASSERT_EQ(screen->orderState().orders->size(), 2u);
  const QString first = screen->orderState().order->id.value_or(QString());
  ASSERT_EQ(first, u"hcm-t11-first"_s);
  kitchenPrinter.clearReceived();
  // Cancelling is offered once the order's rules are in; a tap before does nothing.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return !screen->panel()->summary()->secondButton()->options().disabled; }, 10000));
  tap(throttle, screen->panel()->summary()->secondButton());
  ReasonCancelWidget* reason = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        reason = program.window().findChild<ReasonCancelWidget*>();
        return reason && reason->isVisible();
      },
      10000))
      << "the reason sheet, with no PIN asked";
  EXPECT_FALSE(shownWidget(u"verifyPasswordPopup"_s));
  reason->field()->setFocus();
  {
    // Vietnamese arrives from the input method as committed text.
    QInputMethodEvent typed;
    typed.setCommitString(u"Khách đổi ý"_s);
    QApplication::sendEvent(reason->field(), &typed);
  }
  tap(throttle, reason->buttons()->findChild<ButtonContainer*>(u"confirmButton"_s));
  ASSERT_TRUE(program.waitForRoute(RouteName::table, 15000)) << program.topRoute().toStdString();
  EXPECT_TRUE(waitForToast(tables, t().common().cancelOrderSuccess(), toasts))
      << toasts.join(u'|').toStdString();
  const Json cancelled = managerGet(kShop, u"/api/v1/kiosk/orders/hcm-t11-first"_s);
  EXPECT_EQ(cancelled.value("status", std::string()), "canceled") << cancelled.dump();
  EXPECT_EQ(cancelled.value("reason", std::string()), "Khách đổi ý") << cancelled.dump();
  EXPECT_TRUE(cancelled.value("approvedById", Json()).is_null()) << cancelled.dump();
  const auto kitchenText = [&] {
    return zelmora_test::readEscPos(kitchenPrinter.received()).textLines().join(u'\n');
  };
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        const QString text = kitchenText();
        return text.contains(u"Ban: T11"_s) && text.contains(u"Ca phe muoi (HUY)"_s);
      },
      60000))
      << "the void ticket at the kitchen: " << kitchenText().toStdString();

  // ---- T11: the other order paid in exact cash, then the table cleared ----
  screen = openTableOnPlan(program, tables, u"hcm-t11"_s);
  ASSERT_NE(screen, nullptr) << program.topRoute().toStdString();
  ASSERT_EQ(screen->orderState().orders->size(), 1u);
  EXPECT_EQ(screen->orderState().order->id, std::optional<QString>(u"hcm-t11-second"_s));
  // The panel's buttons are new with the order's figures: tapped once laid out.
  ButtonContainer* pay = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        pay = screen->panel()->summary()->mainButton();
        return pay && pay->isVisible() && !pay->rect().isEmpty();
      },
      5000));
  ASSERT_FALSE(pay->options().disabled);
  // The panel's rows, gross where prices include tax: the payment screen shows the same figures
  // for the subtotal, the service charge and the total (each screen words its own labels).
  BottomOrderInfoWidget* panelRows = screen->panel()->summary();
  ASSERT_TRUE(panelRows->extraFeeRow()->isVisible()) << "the dine-in service charge";
  const std::vector<std::pair<QString, MoneyRow*>> shown{
      {u"grossTotal"_s, panelRows->subTotalRow()},
      {u"extraFee"_s, panelRows->extraFeeRow()},
      {u"total"_s, panelRows->totalRow()}};
  QStringList onPanel;
  for (const auto& [name, row] : shown) onPanel << row->amountText().trimmed();
  tap(throttle, pay);
  auto* payment = program.waitFor<PaymentScreen>(10000);
  ASSERT_TRUE(payment) << program.topRoute().toStdString();
  const auto onPayment = [&] {
    QStringList amounts;
    for (const auto& [name, row] : shown) {
      PriceInfoWidget* paid = payment->summary()->row(name);
      amounts << (paid ? paid->amount()->text().trimmed() : QString());
    }
    return amounts;
  };
  EXPECT_TRUE(QTest::qWaitFor([&] { return onPayment() == onPanel; }, 10000))
      << "panel: " << onPanel.join(u" | "_s).toStdString()
      << "\npayment: " << onPayment().join(u" | "_s).toStdString();
  if (PaymentMethodItemWidget* cash = shownPaymentMethod(u"Tiền mặt"_s)) {
    tap(throttle, cash);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shownWidget(u"paymentMethodDialog"_s); }, 5000));
  }
  ButtonContainer* confirm = payment->summary()->confirmButton();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !confirm->options().disabled; }, 10000));
  tap(throttle, confirm);
  ASSERT_TRUE(program.waitForRoute(RouteName::table, 30000)) << program.topRoute().toStdString();
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return tables->tablesState().status == KioskTableStatus::success &&
               statusOf(tables, u"hcm-t11"_s) == TableStatusEnum::done;
      },
      15000))
      << "T11 waits to be cleaned";
  const Json paid = managerGet(kShop, u"/api/v1/kiosk/orders/hcm-t11-second"_s);
  EXPECT_EQ(paid.value("status", std::string()), "completed") << paid.dump();
  screen = openTableOnPlan(program, tables, u"hcm-t11"_s);
  ASSERT_NE(screen, nullptr) << program.topRoute().toStdString();
  tap(throttle, screen->tableActions()->clearTableButton());
  ASSERT_TRUE(program.waitForRoute(RouteName::table, 15000)) << program.topRoute().toStdString();
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return tables->tablesState().status == KioskTableStatus::success &&
               statusOf(tables, u"hcm-t11"_s) == TableStatusEnum::empty;
      },
      15000))
      << "T11 free";

  // ---- T12: "Add new" for two guests, on to the sale screen's cart ----
  screen = openTableOnPlan(program, tables, u"hcm-t12"_s);
  ASSERT_NE(screen, nullptr) << program.topRoute().toStdString();
  ASSERT_TRUE(screen->tableActions()->addNewButton()->isVisible());
  tap(throttle, screen->tableActions()->addNewButton());
  EditOrderMemberWidget* guests = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        guests = program.window().findChild<EditOrderMemberWidget*>();
        return guests && guests->isVisible();
      },
      10000));
  guests->count().setText(u"2"_s);
  tap(throttle, guests->confirmButton());
  ASSERT_TRUE(program.waitForRoute(RouteName::home, 15000)) << program.topRoute().toStdString();
  auto cart = ServiceLocator::instance().get<CartBloc>();
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        const Cart& active = cart->activeCart();
        return active.selectedTable && active.selectedTable->id == u"hcm-t12"_s &&
               active.numOfPeople == 2;
      },
      10000));
  EXPECT_EQ(cart->activeCart().type, CartType::dineIn);
}

}  // namespace
}  // namespace table_order_panel_walk
