// The inventory section on a phone against the sample shop: the program started with "--compact"
// (a process of its own), the manager opens "Inventory" from the phone sale screen's side menu,
// the section's menu page, then "In/Out transactions": the last 30 days grouped by code, a pull
// up for page 2, the code "OrderNo" narrowing the list, the filter sheet's "Clear" listing every
// date, and "+" with "Import from vendor to warehouse" opening the request editor.

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QScrollBar>

#include "app/common/di/app_handler.h"
#include "app/presentation/features/home/screens/mobile_home_screen.h"
#include "app/presentation/features/home/widgets/home_drawer_widget.h"
#include "app/presentation/features/home/widgets/home_mobile_app_bar.h"
#include "app/presentation/features/inventory/common/widgets/search_filter_widgets.h"
#include "app/presentation/features/inventory/in_out/screens/in_out_mobile_screen.h"
#include "app/presentation/features/inventory/in_out/widgets/in_out_filter_sheet.h"
#include "app/presentation/features/inventory/in_out/widgets/in_out_groups.h"
#include "app/presentation/features/inventory/inbound/screens/request_inbound_modify_screen.h"
#include "app/presentation/features/inventory/shell/inventory_routes.h"
#include "app/presentation/features/inventory/shell/screens/inventory_home_screen.h"
#include "app/presentation/features/inventory/shell/screens/inventory_root_screen.h"
#include "app/presentation/features/inventory/shell/widgets/inventory_menu_widget.h"
#include "app/presentation/kit/app_bar_buttons.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/floating_bars.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/pinned_header_list.h"
#include "app/presentation/kit/pull_to_refresh.h"
#include "app/presentation/routes/app_navigate.h"
#include "app/presentation/routes/route_names.h"
#include "tests/end_to_end/program_rig.h"

namespace phone_inventory_walk {
namespace {

using namespace zelmora_e2e;
using namespace Qt::Literals::StringLiterals;

class PhoneInventoryEndToEndTest : public ::testing::Test {};

TEST_F(PhoneInventoryEndToEndTest, TheManagerReadsTheMovementsOnAPhone) {
  if (processEnvironment.isStep) GTEST_SKIP() << "the parent of the phone inventory walk";
  ShopProgram shop;
  ASSERT_TRUE(shopStarted(shop));
  // A display of a desktop's size: the offscreen platform's own is smaller than a phone window.
  QTemporaryDir screens;
  ASSERT_TRUE(screens.isValid());
  QFile config(screens.filePath(u"screens.json"_s));
  ASSERT_TRUE(config.open(QIODevice::WriteOnly));
  config.write(R"({"screens": [{"name": "desk", "x": 0, "y": 0, "width": 1920, "height": 1080,
                  "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
  config.close();
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  EXPECT_TRUE(runStep(home.path(), "PhoneInventoryEndToEndTest", "PhoneInventoryStep",
                      {{u"ZELMORA_E2E_STEP"_s, u"compact"_s},
                       {u"ZELMORA_E2E_SHOP_STATE"_s, shop.statePath()},
                       {u"QT_QPA_PLATFORM"_s, u"offscreen:configfile="_s + config.fileName()}}))
      << "sample shop:\n"
      << shop.output().toStdString();
  EXPECT_EQ(refusedCalls(shop.output()), QStringList()) << shop.output().toStdString();
}

zelmora::InvInOutScreen* topMovements() {
  zelmora::Navigator* nav = inventoryNavigator();
  return nav && nav->top() ? qobject_cast<zelmora::InvInOutScreen*>(nav->top()->widget()) : nullptr;
}

TEST_F(PhoneInventoryEndToEndTest, PhoneInventoryStep) {
  if (!processEnvironment.isStep) GTEST_SKIP() << "run by the phone inventory walk";
  using namespace zelmora;
  ProgramWindow program(QSize(390, 844), {u"--compact"_s});
  ASSERT_TRUE(program.started());
  ASSERT_TRUE(AppHandler::instance().isSmallDevice());
  zelmora_test::ScopedThrottleClock throttle;
  signInManager(program, throttle, kDongShop);
  if (HasFatalFailure()) return;

  // "Inventory" from the phone sale screen's side menu: the section's menu page.
  MobileHomeScreen* sale = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return (sale = widgetOfType<MobileHomeScreen>()) && sale->isVisible(); }, 20000));
  tap(throttle, sale->appBar()->menuButton()->tapArea());
  ASSERT_TRUE(QTest::qWaitFor([&] { return sale->scaffold()->isDrawerOpen(); }, 5000));
  QWidget* entry = sale->scaffold()->drawer()->findChild<QWidget*>(u"entryInventory"_s);
  ASSERT_NE(entry, nullptr) << "the manager may open the inventory";
  tap(throttle, entry);
  ASSERT_TRUE(program.waitForRoute(RouteName::inventory, 20000))
      << program.topRoute().toStdString();
  InventoryHomeScreen* menu = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        Navigator* nav = inventoryNavigator();
        return nav && nav->top() &&
               (menu = qobject_cast<InventoryHomeScreen*>(nav->top()->widget())) &&
               menu->isVisible();
      },
      20000));
  ASSERT_TRUE(routesSettle());
  tap(throttle, menu->menu()->item(InventoryMenu::inOutTransactions));

  // The last 30 days, grouped by code.
  InvInOutScreen* screen = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (screen = topMovements()) != nullptr; }, 10000));
  ASSERT_TRUE(routesSettle());
  const auto& bloc = screen->bloc();
  const auto loaded = [&] {
    return bloc->state().status == InvInOutMobileStatus::success && !bloc->state().isLoadingMore &&
           !bloc->state().isRefreshing;
  };
  ASSERT_TRUE(QTest::qWaitFor(loaded, 15000));
  const int thirtyDays = bloc->state().total;
  EXPECT_GT(thirtyDays, 10) << "the sample movements span pages";
  ASSERT_EQ(bloc->state().transactions->size(), 10u);
  EXPECT_TRUE(screen->header()->filterButton()->filterSet()) << "the last 30 days";
  const auto groupedByCode = [&] {
    QStringList codes;
    const auto& all = *bloc->state().transactions;
    for (const auto& group : screen->model()->groups()) {
      EXPECT_FALSE(codes.contains(group.code)) << group.code.toStdString();
      codes << group.code;
      for (const int i : group.items) {
        const QString code = all[static_cast<std::size_t>(i)].code.value_or(QString()).trimmed();
        EXPECT_EQ(code.isEmpty() ? u"-"_s : code, group.code);
      }
    }
    return codes;
  };
  groupedByCode();

  // Scrolled to the end, the pull-up brings page 2 into the groups.
  QScrollBar* bar = screen->view()->verticalScrollBar();
  ASSERT_TRUE(QTest::qWaitFor([&] { return bar->maximum() > 0; }, 5000));
  bar->setValue(bar->maximum());
  ASSERT_TRUE(QTest::qWaitFor([&] { return loaded() && bloc->state().page == 2; }, 15000))
      << bloc->state().page;
  EXPECT_EQ(static_cast<int>(bloc->state().transactions->size()), std::min(20, thirtyDays));
  groupedByCode();

  // The code "OrderNo" narrows the list to the sales' movements, from page 1.
  QLineEdit* search = screen->header()->search()->field()->field()->input();
  tap(throttle, search);
  QTest::keyClicks(search, u"OrderNo"_s);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return loaded() && bloc->state().filter.transactionCode == u"OrderNo"_s &&
               bloc->state().page == 1;
      },
      15000));
  ASSERT_FALSE(bloc->state().transactions->empty());
  EXPECT_LT(bloc->state().total, thirtyDays);
  for (const QString& code : groupedByCode())
    EXPECT_TRUE(code.startsWith(u"OrderNo"_s)) << code.toStdString();

  // The filter sheet's "Clear": every movement of every date.
  tap(throttle, screen->header()->filterButton());
  InvInOutFilterBottomSheet* sheet = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        sheet = widgetOfType<InvInOutFilterBottomSheet>();
        return sheet && sheet->isVisible();
      },
      5000));
  ASSERT_TRUE(routesSettle());
  EXPECT_EQ(sheet->codeController()->text(), u"OrderNo"_s);
  tap(throttle, sheet->clearButton());
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return loaded() && bloc->state().filter == InvInOutFilter{}; }, 15000));
  EXPECT_GT(bloc->state().total, thirtyDays) << "older movements too";
  EXPECT_FALSE(screen->header()->filterButton()->filterSet());
  EXPECT_TRUE(search->text().isEmpty());
  ASSERT_TRUE(routesSettle());

  // "+", "Import from vendor to warehouse": the request editor.
  tap(throttle, screen->addButton());
  QWidget* import = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        import = shownWidget(u"inOutCreate_import_from_vendors_to_warehouses"_s);
        return import != nullptr;
      },
      5000));
  ASSERT_TRUE(routesSettle());
  tap(throttle, import);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        Navigator* nav = inventoryNavigator();
        return nav && nav->top() &&
               qobject_cast<RequestInboundModifyScreen*>(nav->top()->widget()) != nullptr;
      },
      10000))
      << (inventoryNavigator() && inventoryNavigator()->top()
              ? inventoryNavigator()->top()->settings().name.toStdString()
              : std::string("none"));
}

}  // namespace
}  // namespace phone_inventory_walk
