// The table order screen end to end, in a program of its own against a sample shop of its own:
// the dong shop's cashier opens T7 from "Table Management" after its guests asked for help; the
// two orders, "Solved", the second order's detail, a guest count the shop stores, that order
// cancelled at the shop kept out of the editor, back to the table list, and "Edit" with the
// manager's PIN landing in the sale screen's edit panel, which totals the seeded order as the
// shop stores it.

#include <gtest/gtest.h>

#include <QtTest/QTest>

#include "app/basekit/text_controller.h"
#include "app/common/utils/money_utils.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/common/order/order_bloc.h"
#include "app/presentation/common/order/order_edit_type_error.h"
#include "app/presentation/features/cart/widgets/edit_order_member_widget.h"
#include "app/presentation/features/cart/widgets/order_edit_widget.h"
#include "app/presentation/features/home/screens/home_screen.h"
#include "app/presentation/features/table/bloc/kiosk_table_cubit.h"
#include "app/presentation/features/table/screens/table_screen.h"
#include "app/presentation/features/table_order/bloc/table_order_cubit.h"
#include "app/presentation/features/table_order/screens/table_order_screen.h"
#include "app/presentation/features/table_order/widgets/table_order_info_widget.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/layout_pieces.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/routes/route_names.h"
#include "app/presentation/widgets/order/table_order_product_widget.h"
#include "app/presentation/widgets/order/table_visualize_widget.h"
#include "tests/end_to_end/order_edit_steps.h"
#include "tests/end_to_end/table_walk_steps.h"
#include "tests/end_to_end/walk_steps.h"

namespace table_order_walk {
namespace {

using namespace zelmora_e2e;
using namespace Qt::Literals::StringLiterals;

constexpr const char* kShop = "shop-hcm";

class TableOrderEndToEndTest : public ::testing::Test {};

TEST_F(TableOrderEndToEndTest, TheCashierAnswersT7AndWalksItsOrders) {
  if (processEnvironment.isStep) GTEST_SKIP() << "the parent of the table order walk";
  ShopProgram shop;
  ASSERT_TRUE(shopStarted(shop));
  ASSERT_EQ(shop.control({u"--publish"_s, u"table-help"_s, u"T7"_s, u"--shop"_s, u"shop-hcm"_s}),
            0);
  runTableWalk(shop, "TableOrderEndToEndTest", "TableOrderWalkStep");
}

TEST_F(TableOrderEndToEndTest, TableOrderWalkStep) {
  if (!processEnvironment.isStep) GTEST_SKIP() << "run by the table order walk";
  using namespace zelmora;
  ProgramWindow program(QSize(1280, 800));
  ASSERT_TRUE(program.started());
  zelmora_test::ScopedThrottleClock throttle;
  signInCashier(program, throttle, u"Zel Café Nguyễn Huệ"_s);
  if (HasFatalFailure()) return;

  TableScreen* tables = openTableManagement(program, throttle);
  ASSERT_NE(tables, nullptr);

  // T7 with its two orders, the help request's "Solved", the first order's lines by seat.
  TableOrderScreen* screen = openTableOnPlan(program, tables, u"hcm-t7"_s);
  ASSERT_NE(screen, nullptr) << program.topRoute().toStdString();
  const auto& numbers = screen->numbers()->buttons();
  ASSERT_EQ(numbers.size(), 2u);
  EXPECT_TRUE(numbers[0]->isSelected());
  EXPECT_EQ(screen->orderState().order->id, u"hcm-t07-seats"_s);
  ASSERT_TRUE(screen->orderState().table && screen->orderState().table->isHelp);
  ButtonContainer* solved = screen->rightHeader()->solvedButton();
  EXPECT_TRUE(solved->isVisible());
  TableOrderProductList* lines = screen->info()->lines();
  ASSERT_EQ(lines->lines()->rowCount(), 3);
  QStringList seats;
  for (int row = 0; row < 3; ++row)
    seats << lines->painter()->layoutOf(row, lines->viewport()->width()).texts(u"seat"_s);
  // "Seat #1" in the shop's language.
  EXPECT_TRUE(seats.contains(u"- "_s + t().common().seat() + u" #1"_s))
      << seats.join(u'|').toStdString();

  tap(throttle, solved);
  QStringList toasts;
  EXPECT_TRUE(waitForToast(screen, t().tableOrder().tableSolved(), toasts))
      << toasts.join(u'|').toStdString();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !solved->isVisible(); }, 10000));

  // The second order's detail.
  tap(throttle, screen->numbers()->buttons()[1]->button());
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        const auto& s = screen->orderState();
        return s.orderStatus == OrderDetailStatus::success && s.order &&
               s.order->id == u"hcm-t07-second"_s &&
               screen->info()->shown() == TableOrderInfoWidget::Shown::content;
      },
      10000));
  EXPECT_EQ(screen->info()->lines()->lines()->rowCount(), 1);

  // Three guests: stored by the shop, the average spend over three.
  const auto averageShown = [&] {
    for (const auto& row : screen->info()->rows())
      if (row.key == u"averageSpend"_s) return row.value;
    return QString();
  };
  const QString averageBefore = averageShown();
  ASSERT_NE(screen->info()->guestRow(), nullptr);
  tap(throttle, screen->info()->guestRow());
  EditOrderMemberWidget* sheet = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        sheet = program.window().findChild<EditOrderMemberWidget*>();
        return sheet && sheet->isVisible();
      },
      10000));
  sheet->count().setText(u"3"_s);
  tap(throttle, sheet->confirmButton());
  ASSERT_TRUE(QTest::qWaitFor([&] { return screen->orderState().order->pax == 3; }, 10000));
  const Json stored = managerGet(kShop, u"/api/v1/kiosk/orders/hcm-t07-second"_s);
  EXPECT_EQ(stored.value("pax", Json()), Json(3)) << stored.dump();
  const QString averageAfter = averageShown();
  EXPECT_NE(averageAfter, averageBefore);
  EXPECT_EQ(averageAfter,
            t().tableOrder().averageSpendValue(
                {.value = formatCurrency(averageSpendCents(*screen->orderState().order))}));

  // The shop cancels that order while it is shown: "Edit" with the manager's PIN keeps it out
  // of the editor with the order-invalid message, and T7 reloads with its other order alone.
  const Json cancelled =
      callShop("PUT", u"/api/v1/kiosk/order/cancel"_s,
               {{"orderId", "hcm-t07-second"}, {"reason", "guests left"}}, managerToken(kShop));
  ASSERT_EQ(cancelled.value("data", Json()), Json(true)) << cancelled.dump();
  EXPECT_EQ(screen->orderState().order->id, u"hcm-t07-second"_s) << "still shown";
  tap(throttle, screen->info()->editButton());
  ASSERT_EQ(managerTypesThePin(throttle), std::string());
  EXPECT_TRUE(waitForToast(screen, msg(OrderEditTypeError::order_invalid), toasts))
      << toasts.join(u'|').toStdString();
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        const auto& s = screen->orderState();
        return s.status == TableOrderStatus::success && s.orders && s.orders->size() == 1 &&
               s.order && s.order->id == u"hcm-t07-seats"_s;
      },
      15000))
      << screen->orderState().orders->size();
  EXPECT_TRUE(program.waitForRoute(RouteName::tableOrder, 1000))
      << program.topRoute().toStdString();
  EXPECT_FALSE(ServiceLocator::instance().get<OrderBloc>()->state().order.has_value());

  // Back reloads the tables: T7 no longer asks for help.
  const auto t7AsksForHelp = [&]() -> std::optional<bool> {
    for (const auto& table : *tables->tablesState().tables)
      if (table.id == u"hcm-t7"_s) return table.isHelp;
    return std::nullopt;
  };
  EXPECT_EQ(t7AsksForHelp(), std::optional<bool>(true)) << "the list as it was opened";
  tap(throttle, screen->backButton());
  ASSERT_TRUE(program.waitForRoute(RouteName::table, 10000)) << program.topRoute().toStdString();
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return tables->tablesState().status == KioskTableStatus::success &&
               t7AsksForHelp() == std::optional<bool>(false);
      },
      15000));

  // T7 again, "Edit" on the first order with the manager's PIN: the edit panel on "/home".
  screen = openTableOnPlan(program, tables, u"hcm-t7"_s);
  ASSERT_NE(screen, nullptr) << program.topRoute().toStdString();
  EXPECT_EQ(screen->orderState().order->id, u"hcm-t07-seats"_s);
  EXPECT_FALSE(screen->rightHeader()->solvedButton()->isVisible()) << "answered before";
  tap(throttle, screen->info()->editButton());
  ASSERT_EQ(managerTypesThePin(throttle), std::string());
  ASSERT_TRUE(program.waitForRoute(RouteName::home, 20000)) << program.topRoute().toStdString();
  auto* homeScreen = program.waitFor<HomeScreen>(10000);
  ASSERT_NE(homeScreen, nullptr);
  OrderEditWidget* edit = settledEditPanel(homeScreen, 3);
  ASSERT_NE(edit, nullptr);
  auto orders = ServiceLocator::instance().get<OrderBloc>();
  ASSERT_TRUE(orders->state().order.has_value());
  EXPECT_EQ(orders->state().order->id, u"hcm-t07-seats"_s);
  EXPECT_EQ(orders->state().approvedById, std::optional<QString>(u"user-manager"_s))
      << "the approving manager";
  // Before any change the editor totals the seeded order as the shop stores it, the service
  // charge dine-in requires included (the editor applies it, so the shop must have it too).
  const Json seeded = managerGet(kShop, u"/api/v1/kiosk/orders/hcm-t07-seats"_s);
  EXPECT_GT(seeded.value("extraFee", 0.0), 0) << seeded.dump();
  EXPECT_EQ(orders->summaryRows().total, seeded.value("grandTotal", 0.0)) << seeded.dump();
  EXPECT_GT(orders->summaryRows().extraFee, 0);
}

}  // namespace
}  // namespace table_order_walk
