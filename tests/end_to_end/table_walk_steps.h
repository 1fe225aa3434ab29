#pragma once

// Steps the table walks share: the walk run as a program of its own, "Table Management" opened
// from the home header, a table opened from its plan, the split order screen's save confirmed.

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include "app/presentation/features/home/widgets/home_product_header.h"
#include "app/presentation/features/table/bloc/kiosk_table_cubit.h"
#include "app/presentation/features/table/screens/mobile_table_screen.h"
#include "app/presentation/features/table/screens/table_screen.h"
#include "app/presentation/features/table_order/bloc/table_order_cubit.h"
#include "app/presentation/features/table_order/screens/table_order_screen.h"
#include "app/presentation/features/table_order/widgets/table_order_panel.h"
#include "app/presentation/routes/route_names.h"
#include "app/presentation/widgets/order/table_visualize_widget.h"
#include "tests/end_to_end/program_rig.h"

namespace zelmora_e2e {

// Runs the walk `suite.step` over a home of its own against `shop`; every call it makes is
// answered below 400.
inline void runTableWalk(ShopProgram& shop, const char* suite, const char* step) {
  using namespace Qt::Literals::StringLiterals;
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  EXPECT_TRUE(runStep(home.path(), suite, step, {{u"ZELMORA_E2E_SHOP_STATE"_s, shop.statePath()}}))
      << shop.output().toStdString();
  EXPECT_EQ(refusedCalls(shop.output()), QStringList()) << "every call answers below 400";
}

// The cashier taps the header's tables entry; the table screen once it shows, else null (with a
// failure).
inline zelmora::TableScreen* openTableManagement(ProgramWindow& program,
                                                 zelmora_test::ScopedThrottleClock& throttle) {
  using namespace zelmora;
  auto* header = program.window().findChild<HomeProductHeader*>();
  EXPECT_NE(header, nullptr);
  if (!header) return nullptr;
  tap(throttle, header->tablesItem()->tapArea());
  EXPECT_TRUE(program.waitForRoute(RouteName::table, 10000)) << program.topRoute().toStdString();
  TableScreen* screen = nullptr;
  const bool shown = QTest::qWaitFor(
      [&] {
        screen = program.window().findChild<TableScreen*>();
        return screen && screen->isVisible();
      },
      10000);
  EXPECT_TRUE(shown) << "the table screen";
  return shown ? screen : nullptr;
}

// Opens a table of the first floor's plan and waits for its orders and the first one's detail
// (for a table without orders, only for the list).
inline zelmora::TableOrderScreen* openTableOnPlan(ProgramWindow& program,
                                                  zelmora::TableScreen* tables,
                                                  const QString& tableId) {
  using namespace zelmora;
  // A table left a moment ago answers its card once its page has gone through; until then a
  // tap is let go, as on the device, and tapped again.
  bool opened = false;
  for (int attempt = 0; attempt < 5 && !opened; ++attempt) {
    TablePlanCard* card = nullptr;
    if (!QTest::qWaitFor(
            [&] {
              return tables->tablesState().status == KioskTableStatus::success && tables->plan() &&
                     (card = tables->plan()->cardOf(tableId));
            },
            15000))
      return nullptr;
    card->tap();
    opened = program.waitForRoute(RouteName::tableOrder, 2000);
  }
  if (!opened) return nullptr;
  TableOrderScreen* screen = nullptr;
  const bool shown = QTest::qWaitFor(
      [&] {
        screen = program.window().findChild<TableOrderScreen*>();
        if (!screen || !screen->isVisible()) return false;
        const auto& s = screen->orderState();
        return s.status == TableOrderStatus::success &&
               (s.orders->empty() ||
                (s.orderStatus == OrderDetailStatus::success && !screen->panel()->showsShimmer()));
      },
      15000);
  return shown ? screen : nullptr;
}

// The split order screen's save popup once it shows, then its Confirm.
inline void confirmSplitSave(zelmora_test::ScopedThrottleClock& throttle) {
  QWidget* dialog = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return (dialog = shownWidget(QStringLiteral("splitOrderDialog"))) != nullptr; },
      10000));
  ASSERT_TRUE(routesSettle());  // its fade-in
  tap(throttle, dialog->findChild<QWidget*>(QStringLiteral("confirmButton")));
}

// Taps the table named `name` in the phone table screen's sideways grid until "/tableOrder"
// opens (a tap on a table left a moment ago is let go, as on the device); whether it opened.
inline bool tapPhoneTable(ProgramWindow& program, zelmora_test::ScopedThrottleClock& throttle,
                          zelmora::TableScreen* tables, const QString& name) {
  using namespace zelmora;
  for (int attempt = 0; attempt < 5; ++attempt) {
    TableSimpleListMobileWidget* grid = nullptr;
    if (!QTest::qWaitFor(
            [&] {
              grid = tables->mobile() ? tables->mobile()->grid() : nullptr;
              return tables->tablesState().status == KioskTableStatus::success && grid &&
                     tables->mobile()->areaForm() == QStringLiteral("grid");
            },
            15000))
      return false;
    const auto& rows = *grid->gridModel()->rows();
    const auto found =
        std::find_if(rows.begin(), rows.end(), [&](const TableInfo& t) { return t.name == name; });
    if (found == rows.end()) return false;
    const QModelIndex index = grid->gridModel()->index(static_cast<int>(found - rows.begin()));
    grid->scrollTo(index);
    QCoreApplication::processEvents();
    throttle.clock->advance(std::chrono::seconds(2));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index).center());
    if (program.waitForRoute(RouteName::tableOrder, 2000)) return true;
  }
  return false;
}

}  // namespace zelmora_e2e
