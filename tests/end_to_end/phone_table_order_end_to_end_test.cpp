// The phone table order screen end to end: the program started with "--compact" (a process of
// its own) signs the cashier in to the dong shop, whose T7 guests asked for help; "Table
// Management", T7 from the sideways grid: its two orders as tabs, "Solved" and its toast, the
// second tab's facts and line, "Edit" with the manager's PIN into "/editOrder", back to the
// table list, which reloads without the help request; then a free garden table's "Add" with
// the guests counted into "/chooseProduct".

#include <gtest/gtest.h>

#include <QtTest/QTest>

#include "app/basekit/text_controller.h"
#include "app/common/di/app_handler.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/common/cart/cart_bloc.h"
#include "app/presentation/common/order/order_bloc.h"
#include "app/presentation/features/cart/widgets/edit_order_member_widget.h"
#include "app/presentation/features/home/screens/mobile_home_screen.h"
#include "app/presentation/features/home/widgets/home_mobile_app_bar.h"
#include "app/presentation/features/table_order/screens/mobile_table_order_screen.h"
#include "app/presentation/kit/app_bar_buttons.h"
#include "app/presentation/kit/app_bars.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/tab_primary.h"
#include "app/presentation/routes/app_navigate.h"
#include "app/presentation/widgets/order/table_group_tab_widget.h"
#include "app/presentation/widgets/order/table_order_product_widget.h"
#include "tests/end_to_end/table_walk_steps.h"
#include "tests/end_to_end/walk_steps.h"

namespace phone_table_order_walk {
namespace {

using namespace zelmora_e2e;
using namespace Qt::Literals::StringLiterals;

class PhoneTableOrderEndToEndTest : public ::testing::Test {};

TEST_F(PhoneTableOrderEndToEndTest, TheCashierAnswersT7OnAPhone) {
  if (processEnvironment.isStep) GTEST_SKIP() << "the parent of the phone table order walk";
  ShopProgram shop;
  ASSERT_TRUE(shopStarted(shop));
  ASSERT_EQ(shop.control({u"--publish"_s, u"table-help"_s, u"T7"_s, u"--shop"_s, u"shop-hcm"_s}),
            0);
  EXPECT_TRUE(runCompactStep(shop, "PhoneTableOrderEndToEndTest", "PhoneTableOrderStep"))
      << "sample shop:\n"
      << shop.output().toStdString();
  EXPECT_EQ(refusedCalls(shop.output()), QStringList()) << "every call answers below 400";
}

TEST_F(PhoneTableOrderEndToEndTest, PhoneTableOrderStep) {
  if (!processEnvironment.isStep) GTEST_SKIP() << "run by the phone table order walk";
  using namespace zelmora;
  ProgramWindow program(QSize(1280, 720), {u"--compact"_s});
  ASSERT_TRUE(program.started());
  ASSERT_TRUE(AppHandler::instance().isSmallDevice());
  zelmora_test::ScopedThrottleClock throttle;
  signInCashier(program, throttle, u"Zel Café Nguyễn Huệ"_s);
  if (HasFatalFailure()) return;
  MobileHomeScreen* sale = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (sale = phoneSaleOnTop()) != nullptr; }, 20000));
  tap(throttle, sale->appBar()->tablesButton()->tapArea());
  ASSERT_TRUE(program.waitForRoute(RouteName::table, 10000)) << program.topRoute().toStdString();
  TableScreen* tables = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (tables = onTop<TableScreen>()) != nullptr; }, 10000));

  // T7: two orders as tabs, the first selected, and the help request's "Solved".
  ASSERT_TRUE(tapPhoneTable(program, throttle, tables, u"T7"_s))
      << program.topRoute().toStdString();
  TableOrderScreen* screen = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        screen = onTop<TableOrderScreen>();
        if (!screen || !screen->mobile()) return false;
        const auto& s = screen->orderState();
        return s.status == TableOrderStatus::success && s.orderStatus == OrderDetailStatus::success;
      },
      15000));
  ASSERT_TRUE(routesSettle());
  MobileTableOrderScreen* phone = screen->mobile();
  EXPECT_EQ(phone->appBar()->titleLabel()->fullText(), u"T7"_s);
  ASSERT_EQ(phone->tabs()->tabs().size(), 2u);
  EXPECT_EQ(screen->orderState().order->id, u"hcm-t07-seats"_s);
  EXPECT_EQ(phone->lines()->lines()->rowCount(), 3);
  ASSERT_TRUE(phone->solvedButton()->isVisible());
  tap(throttle, phone->solvedButton());
  QStringList toasts;
  EXPECT_TRUE(waitForToast(screen, t().tableOrder().tableSolved(), toasts))
      << toasts.join(u'|').toStdString();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !phone->solvedButton()->isVisible(); }, 10000));

  // The second tab: its facts and its one line.
  tap(throttle, phone->tabs()->tabs()[1]);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        const auto& s = screen->orderState();
        return s.orderStatus == OrderDetailStatus::success && s.order &&
               s.order->id == u"hcm-t07-second"_s && phone->lines()->lines()->rowCount() == 1;
      },
      10000));
  const QStringList facts = phone->info()->rowTexts();
  ASSERT_FALSE(facts.isEmpty());
  EXPECT_TRUE(facts.first().startsWith(u"placeTime="_s)) << facts.join(u'|').toStdString();
  EXPECT_TRUE(facts.last().startsWith(u"averageSpend="_s)) << facts.join(u'|').toStdString();

  // "Edit" with the manager's PIN: the order in the edit holder and "/editOrder" on top.
  tap(throttle, phone->editButton());
  ASSERT_EQ(managerTypesThePin(throttle), std::string());
  ASSERT_TRUE(program.waitForRoute(RouteName::editOrder, 20000))
      << program.topRoute().toStdString();
  auto edits = ServiceLocator::instance().get<OrderBloc>();
  ASSERT_TRUE(edits->state().order.has_value());
  EXPECT_EQ(edits->state().order->id, u"hcm-t07-second"_s);
  EXPECT_EQ(edits->state().approvedById, std::optional<QString>(u"user-manager"_s));
  AppNavigate::pop();
  ASSERT_TRUE(program.waitForRoute(RouteName::tableOrder, 10000))
      << program.topRoute().toStdString();
  ASSERT_TRUE(routesSettle());

  // Back: the table list reloads, and T7 no longer asks for help.
  tap(throttle, phone->appBar()->backButton());
  ASSERT_TRUE(program.waitForRoute(RouteName::table, 10000)) << program.topRoute().toStdString();
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        if (tables->tablesState().status != KioskTableStatus::success) return false;
        for (const auto& table : *tables->tablesState().tables)
          if (table.name == u"T7"_s) return !table.isHelp;
        return false;
      },
      15000));

  // A free garden table: no orders, its two table actions, and "Add" with the guests counted
  // reaches "/chooseProduct" with the table and the guests on the cart.
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return tables->mobile()->groupTabs()->tabs().size() == 2; }, 10000));
  tap(throttle, tables->mobile()->groupTabs()->tabs()[1]);
  ASSERT_TRUE(tapPhoneTable(program, throttle, tables, u"T13"_s))
      << program.topRoute().toStdString();
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        screen = onTop<TableOrderScreen>();
        return screen && screen->mobile() &&
               screen->mobile()->body() == MobileTableOrderScreen::Body::empty;
      },
      15000));
  ASSERT_TRUE(routesSettle());
  phone = screen->mobile();
  EXPECT_TRUE(phone->tableActions()->isVisible());
  tap(throttle, phone->addButton());
  EditOrderMemberWidget* guests = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        guests = program.window().findChild<EditOrderMemberWidget*>();
        return guests && guests->isVisible();
      },
      10000));
  ASSERT_TRUE(routesSettle());
  guests->count().setText(u"2"_s);
  tap(throttle, guests->confirmButton());
  ASSERT_TRUE(program.waitForRoute(RouteName::chooseProduct, 10000))
      << program.topRoute().toStdString();
  const Cart& cart = ServiceLocator::instance().get<CartBloc>()->activeCart();
  ASSERT_TRUE(cart.selectedTable.has_value());
  EXPECT_EQ(cart.selectedTable->name, std::optional<QString>(u"T13"_s));
  EXPECT_EQ(cart.numOfPeople, 2);
  EXPECT_EQ(cart.type, CartType::dineIn);
}

}  // namespace
}  // namespace phone_table_order_walk
