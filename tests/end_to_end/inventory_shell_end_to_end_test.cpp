// The inventory section against the sample shop: the manager of the dong shop opens it from the
// side menu, the section loads its master data, the menu opens a page and the home row leaves;
// a second opening registers nothing and loads again. The cashier is offered no section.

#include <gtest/gtest.h>

#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include "app/common/di/service_locator.h"
#include "app/presentation/features/inventory/dashboard/screens/inventory_dashboard_screen.h"
#include "app/presentation/features/inventory/shell/bloc/inventory_cubit.h"
#include "app/presentation/features/inventory/shell/inventory_di.h"
#include "app/presentation/features/inventory/shell/inventory_routes.h"
#include "app/presentation/features/inventory/shell/screens/inventory_root_screen.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/routes/route_names.h"
#include "app/presentation/routes/routes.h"
#include "tests/end_to_end/program_rig.h"

namespace zelmora_e2e {
namespace {

class InventoryShellEndToEndTest : public ::testing::Test {};

TEST_F(InventoryShellEndToEndTest, TheManagerOpensTheSectionTwiceFromTheSideMenu) {
  if (processEnvironment.isStep) GTEST_SKIP() << "the parent of the inventory walk";
  ShopProgram shop;
  ASSERT_TRUE(shopStarted(shop));
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  EXPECT_TRUE(runStep(home.path(), "InventoryShellEndToEndTest", "InventoryManagerWalkStep"))
      << "sample shop:\n"
      << shop.output().toStdString();
  // The shop refuses a call without the bearer token (401) or without the user's tenant in
  // "x-tenant-id" (403): a 200 answer carried both.
  const QStringList once = {QStringLiteral("GetUnits 200"), QStringLiteral("GetWarehouses 200"),
                            QStringLiteral("GetVendors 200")};
  // Between the two openings the units page reads the units once more.
  const QStringList expected = once + QStringList{QStringLiteral("GetUnits 200")} + once;
  // The dashboard's own reads come between: only the shared lists are counted.
  const auto listCalls = [&] {
    QStringList lists;
    for (const QString& c : inventoryCalls(shop.output()))
      if (c.startsWith(QStringLiteral("GetUnits ")) ||
          c.startsWith(QStringLiteral("GetWarehouses ")) ||
          c.startsWith(QStringLiteral("GetVendors ")))
        lists << c;
    return lists;
  };
  EXPECT_TRUE(QTest::qWaitFor([&] { return listCalls() == expected; }, 5000))
      << inventoryCalls(shop.output()).join(QStringLiteral(", ")).toStdString();
  EXPECT_EQ(refusedCalls(shop.output()), QStringList()) << shop.output().toStdString();
}

TEST_F(InventoryShellEndToEndTest, InventoryManagerWalkStep) {
  if (!processEnvironment.isStep)
    GTEST_SKIP() << "run by the inventory walk as a program of its own";
  using namespace zelmora;
  ProgramWindow program(QSize(1280, 800));
  ASSERT_TRUE(program.started());
  zelmora_test::ScopedThrottleClock throttle;
  signInManager(program, throttle, kDongShop);
  if (HasFatalFailure()) return;

  const auto tapShownNamed = [&](const char* name) {
    QWidget* w = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (w = shownWidget(QString::fromLatin1(name))) != nullptr; }, 10000))
        << name;
    tap(throttle, w);
  };
  const auto openSection = [&] {
    tapShownNamed("drawerMenuButton");
    if (::testing::Test::HasFatalFailure()) return;
    tapShownNamed("entryInventory");
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_TRUE(program.waitForRoute(RouteName::inventory, 20000))
        << program.topRoute().toStdString();
    ASSERT_TRUE(
        QTest::qWaitFor([] { return inventoryNavigator() && inventoryNavigator()->top(); }, 10000));
    EXPECT_EQ(inventoryNavigator()->top()->settings().name, InventoryRouteName::dashboard);
    EXPECT_TRUE(qobject_cast<InventoryDashboardScreen*>(inventoryNavigator()->top()->widget()));
    // The three lists arrive in the shared holder, the vendors last.
    auto cubit = ServiceLocator::instance().get<InventoryCubit>();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !cubit->state().vendors->empty(); }, 10000));
    EXPECT_FALSE(cubit->state().units->empty());
    EXPECT_FALSE(cubit->state().warehouses->empty());
  };
  openSection();
  if (HasFatalFailure()) return;
  EXPECT_TRUE(InventoryDI::instance().isProvided());

  tapShownNamed("sidebarToggleButton");
  if (HasFatalFailure()) return;
  tapShownNamed("inventoryMenu_units");
  if (HasFatalFailure()) return;
  EXPECT_TRUE(QTest::qWaitFor(
      [] { return inventoryNavigator()->top()->settings().name == InventoryRouteName::units; },
      5000));
  tapShownNamed("inventoryHome");
  if (HasFatalFailure()) return;
  ASSERT_TRUE(program.waitForRoute(RouteName::home, 20000)) << program.topRoute().toStdString();

  // Again: the registration is done (a second one would throw), the lists load again. The
  // shared lists outlive the section: emptied first (as a sign-out does), so the wait below
  // sees this opening's loads.
  ServiceLocator::instance().get<InventoryCubit>()->reset();
  openSection();
}

TEST_F(InventoryShellEndToEndTest, TheCashierIsOfferedNoInventory) {
  if (processEnvironment.isStep) GTEST_SKIP() << "the parent of the cashier's walk";
  ShopProgram shop;
  ASSERT_TRUE(shopStarted(shop));
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  EXPECT_TRUE(runStep(home.path(), "InventoryShellEndToEndTest", "InventoryCashierWalkStep"))
      << "sample shop:\n"
      << shop.output().toStdString();
  EXPECT_TRUE(inventoryCalls(shop.output()).isEmpty());
}

TEST_F(InventoryShellEndToEndTest, InventoryCashierWalkStep) {
  if (!processEnvironment.isStep)
    GTEST_SKIP() << "run by the cashier's walk as a program of its own";
  ProgramWindow program(QSize(1280, 800));
  ASSERT_TRUE(program.started());
  zelmora_test::ScopedThrottleClock throttle;
  signInCashier(program, throttle, kDongShop);
  if (HasFatalFailure()) return;
  QWidget* menu = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return (menu = shownWidget(QStringLiteral("drawerMenuButton"))) != nullptr; }, 10000));
  tap(throttle, menu);
  ASSERT_TRUE(
      QTest::qWaitFor([] { return shownWidget(QStringLiteral("entryHome")) != nullptr; }, 10000));
  EXPECT_EQ(shownWidget(QStringLiteral("entryInventory")), nullptr);
}

}  // namespace
}  // namespace zelmora_e2e
