// The phone table screen end to end: the program started with "--compact" (a process of its
// own) signs the cashier in to the dong shop; the phone app bar's tables button opens "Table
// Management" with the dining room's counts, a search for "T1" across the groups, the garden
// tab that empties the field, T7 opened from the sideways grid and left again, "Clear all"
// freeing the table that waited to be cleaned, and Escape back to the sale screen.

#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>

#include "app/common/di/app_handler.h"
#include "app/presentation/features/home/screens/mobile_home_screen.h"
#include "app/presentation/features/home/widgets/home_mobile_app_bar.h"
#include "app/presentation/features/table/bloc/kiosk_table_cubit.h"
#include "app/presentation/features/table/screens/mobile_table_screen.h"
#include "app/presentation/features/table/screens/table_screen.h"
#include "app/presentation/kit/app_bar_buttons.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/routes/app_navigate.h"
#include "app/presentation/routes/route_names.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/widgets/order/table_card_painter.h"
#include "app/presentation/widgets/order/table_group_tab_widget.h"
#include "tests/end_to_end/table_walk_steps.h"

namespace phone_tables_walk {
namespace {

using namespace zelmora_e2e;
using namespace Qt::Literals::StringLiterals;

class PhoneTablesEndToEndTest : public ::testing::Test {};

TEST_F(PhoneTablesEndToEndTest, TheCashierWalksTheDiningRoomOnAPhone) {
  if (processEnvironment.isStep) GTEST_SKIP() << "the parent of the phone tables walk";
  ShopProgram shop;
  ASSERT_TRUE(shopStarted(shop));
  EXPECT_TRUE(runCompactStep(shop, "PhoneTablesEndToEndTest", "PhoneTablesStep"))
      << "sample shop:\n"
      << shop.output().toStdString();
  EXPECT_EQ(refusedCalls(shop.output()), QStringList()) << "every call answers below 400";
}

QStringList namesOf(const zelmora::KioskTableState& state) {
  QStringList names;
  for (const auto& t : *state.tables) names << t.name.value_or(QString());
  names.sort();
  return names;
}

QString countText(zelmora::TableTabEnum tab, int n) {
  return zelmora::toName(tab) + u"="_s + QString::number(n);
}

TEST_F(PhoneTablesEndToEndTest, PhoneTablesStep) {
  if (!processEnvironment.isStep) GTEST_SKIP() << "run by the phone tables walk";
  using namespace zelmora;
  ProgramWindow program(QSize(1280, 720), {u"--compact"_s});
  ASSERT_TRUE(program.started());
  ASSERT_TRUE(AppHandler::instance().isSmallDevice());
  zelmora_test::ScopedThrottleClock throttle;
  signInCashier(program, throttle, u"Zel Café Nguyễn Huệ"_s);
  if (HasFatalFailure()) return;
  MobileHomeScreen* sale = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (sale = phoneSaleOnTop()) != nullptr; }, 20000));

  // The app bar's tables button opens the phone form of the table screen.
  tap(throttle, sale->appBar()->tablesButton()->tapArea());
  ASSERT_TRUE(program.waitForRoute(RouteName::table, 10000)) << program.topRoute().toStdString();
  TableScreen* screen = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (screen = onTop<TableScreen>()) != nullptr; }, 10000));
  MobileTableScreen* phone = screen->mobile();
  ASSERT_NE(phone, nullptr);
  auto state = [&]() -> const KioskTableState& { return screen->tablesState(); };

  // The first floor in two rows, never as its plan, with the shop's counts.
  const QStringList diningRoom{countText(TableTabEnum::freeTables, 1),
                               countText(TableTabEnum::occupiedTables, 9),
                               countText(TableTabEnum::doneTables, 1)};
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return state().status == KioskTableStatus::success && phone->areaForm() == u"grid"_s &&
               phone->countTexts() == diningRoom;
      },
      15000))
      << phone->areaForm().toStdString() << " " << phone->countTexts().join(u',').toStdString();
  EXPECT_EQ(state().tableGroup->name, u"Tầng 1"_s);
  EXPECT_TRUE(state().tableGroup->isVisualize) << "a group with a plan, drawn as the grid";
  EXPECT_EQ(phone->grid()->gridModel()->rowCount(), 12);
  ASSERT_NE(phone->clearAllButton(), nullptr) << "T9 waits to be cleaned";

  // "T1" across both groups, half a second after the last key.
  tap(throttle, phone->searchField());
  QTest::keyClicks(phone->searchField(), u"T1"_s);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return !state().tableGroup && state().status == KioskTableStatus::success &&
               namesOf(state()).contains(u"T13"_s);
      },
      5000));
  for (const QString& name : namesOf(state()))
    EXPECT_TRUE(name.contains(u"T1"_s)) << name.toStdString();
  for (QWidget* tab : phone->groupTabs()->tabs())
    EXPECT_FALSE(TableGroupTabWidget::isSelectedTab(tab));

  // The garden tab empties the field and shows its free tables.
  const auto tabs = phone->groupTabs()->tabs();
  ASSERT_EQ(tabs.size(), 2u);
  tap(throttle, tabs[1]);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return state().status == KioskTableStatus::success && state().tableGroup &&
               state().tableGroup->name == u"Sân vườn"_s && phone->areaForm() == u"grid"_s;
      },
      15000));
  EXPECT_TRUE(phone->searchField()->text().isEmpty());
  EXPECT_EQ(namesOf(state()).join(u','), u"T13,T14,T15,T16,T17,T18,T19,T20"_s);

  // Back on the first floor, T7's card opens its table order.
  tap(throttle, phone->groupTabs()->tabs()[0]);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return state().status == KioskTableStatus::success && state().tableGroup &&
               state().tableGroup->name == u"Tầng 1"_s && phone->areaForm() == u"grid"_s;
      },
      15000));
  ASSERT_TRUE(tapPhoneTable(program, throttle, screen, u"T7"_s))
      << program.topRoute().toStdString();
  AppNavigate::pop();
  ASSERT_TRUE(program.waitForRoute(RouteName::table, 10000)) << program.topRoute().toStdString();
  ASSERT_TRUE(routesSettle());

  // "Clear all": the toast, T9 free, the button gone and the summary's done count at 0.
  throttle.clock->advance(std::chrono::seconds(2));
  tap(throttle, phone->clearAllButton());
  QStringList toasts;
  EXPECT_TRUE(waitForToast(screen, kitText("table.clearTableSuccess"), toasts))
      << toasts.join(u'|').toStdString();
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return !phone->clearAllButton() &&
               phone->countTexts().contains(countText(TableTabEnum::doneTables, 0)) &&
               std::any_of(state().tables->begin(), state().tables->end(), [](const TableInfo& t) {
                 return t.name == u"T9"_s &&
                        TableInfoStyleEx::effectiveStatus(t) == TableStatusEnum::empty;
               });
      },
      15000))
      << phone->countTexts().join(u',').toStdString();

  // Escape leaves for the sale screen.
  QTest::keyClick(screen, Qt::Key_Escape);
  EXPECT_TRUE(program.waitForRoute(RouteName::home, 10000)) << program.topRoute().toStdString();
}

}  // namespace
}  // namespace phone_tables_walk
