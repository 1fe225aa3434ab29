// The table screen end to end, in a program of its own against a sample shop of its own: the
// dong shop's cashier opens "Table Management" from the home header; the floor plan of the
// first floor with its counts, the garden's grid, a search across the groups, a help request
// published by the shop and "Clear all" freeing the table that waited to be cleaned.

#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>

#include "app/presentation/features/table/bloc/kiosk_table_cubit.h"
#include "app/presentation/features/table/screens/table_screen.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/layout_pieces.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/routes/route_names.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/widgets/order/table_card_painter.h"
#include "app/presentation/widgets/order/table_group_tab_widget.h"
#include "app/presentation/widgets/order/table_visualize_widget.h"
#include "tests/end_to_end/table_walk_steps.h"

namespace table_screen_walk {
namespace {

using namespace zelmora_e2e;
using namespace Qt::Literals::StringLiterals;

using zelmora::TableStatusEnum;

// The shown tables by name with the status their cards show (help, then a printed bill, then
// the table's own); the shop's language decides only the words.
std::map<QString, TableStatusEnum> labelsOf(const zelmora::KioskTableState& state) {
  std::map<QString, TableStatusEnum> out;
  for (const auto& t : *state.tables)
    out[t.name.value_or(QString())] = zelmora::TableInfoStyleEx::effectiveStatus(t);
  return out;
}

QString countText(zelmora::TableTabEnum tab, int n) {
  return zelmora::toName(tab) + u"="_s + QString::number(n);
}

QStringList countsShown(zelmora::TableScreen* screen) {
  QStringList shown;
  if (!screen->counts()) return shown;
  for (auto* item : screen->counts()->findChildren<zelmora::CountItemWidget*>())
    shown << item->findChild<zelmora::ThemedLabel*>(u"countLabel"_s)->text() + u"="_s +
                 item->findChild<zelmora::ThemedLabel*>(u"countValue"_s)->text();
  return shown;
}

class TableScreenEndToEndTest : public ::testing::Test {};

TEST_F(TableScreenEndToEndTest, TheCashierWalksTheDiningRoomFromTheHomeHeader) {
  if (processEnvironment.isStep) GTEST_SKIP() << "the parent of the table screen walk";
  ShopProgram shop;
  ASSERT_TRUE(shopStarted(shop));
  runTableWalk(shop, "TableScreenEndToEndTest", "TableScreenWalkStep");
}

TEST_F(TableScreenEndToEndTest, TableScreenWalkStep) {
  if (!processEnvironment.isStep) GTEST_SKIP() << "run by the table screen walk";
  using namespace zelmora;
  ProgramWindow program(QSize(1280, 800));
  ASSERT_TRUE(program.started());
  zelmora_test::ScopedThrottleClock throttle;
  signInCashier(program, throttle, u"Zel Café Nguyễn Huệ"_s);
  if (HasFatalFailure()) return;

  TableScreen* screen = openTableManagement(program, throttle);
  ASSERT_NE(screen, nullptr);
  auto state = [&]() -> const KioskTableState& { return screen->tablesState(); };

  // The first floor as a plan, its tables in their states, the shop's counts.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return state().status == KioskTableStatus::success && screen->areaForm() == u"plan"_s &&
               countsShown(screen).contains(countText(TableTabEnum::doneTables, 1));
      },
      15000))
      << screen->areaForm().toStdString() << " " << countsShown(screen).join(u',').toStdString();
  EXPECT_EQ(state().tableGroup->name, u"Tầng 1"_s);
  const auto floor = labelsOf(state());
  EXPECT_EQ(floor.at(u"T1"_s), TableStatusEnum::occupied);
  EXPECT_EQ(floor.at(u"T8"_s), TableStatusEnum::printed);  // "Waiting payment"
  EXPECT_EQ(floor.at(u"T9"_s), TableStatusEnum::done);     // "Cleaning"
  EXPECT_EQ(floor.at(u"T12"_s), TableStatusEnum::booked);
  EXPECT_EQ(countsShown(screen), (QStringList{countText(TableTabEnum::freeTables, 1),
                                              countText(TableTabEnum::occupiedTables, 9),
                                              countText(TableTabEnum::doneTables, 1)}));
  ASSERT_TRUE(QTest::qWaitFor([&] { return screen->plan()->cardOf(u"hcm-t1"_s); }, 5000));

  // The garden as a grid of free tables.
  const auto tabs = screen->groupTabs()->tabs();
  ASSERT_EQ(tabs.size(), 2u);
  tap(throttle, tabs[1]);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return state().status == KioskTableStatus::success && screen->areaForm() == u"grid"_s &&
               state().tableGroup && state().tableGroup->name == u"Sân vườn"_s;
      },
      15000));
  QStringList garden;
  for (const auto& [name, label] : labelsOf(state())) {
    garden << name;
    EXPECT_EQ(label, TableStatusEnum::empty) << name.toStdString();
  }
  garden.sort();
  EXPECT_EQ(garden.join(u','), u"T13,T14,T15,T16,T17,T18,T19,T20"_s);
  EXPECT_EQ(screen->grid()->gridModel()->rowCount(), 8);

  // "T2" across both groups a second after typing, no tab highlighted.
  screen->searchField()->setFocus();
  QTest::keyClicks(screen->searchField(), u"T2"_s);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        QStringList names;
        for (const auto& [name, label] : labelsOf(state())) names << name;
        return !state().tableGroup && names == QStringList{u"T2"_s, u"T20"_s};
      },
      5000));
  for (QWidget* tab : screen->groupTabs()->tabs())
    EXPECT_FALSE(TableGroupTabWidget::isSelectedTab(tab));

  // Back on the first floor, a help request turns T5 "New order".
  tap(throttle, screen->groupTabs()->tabs()[0]);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return screen->areaForm() == u"plan"_s && state().status == KioskTableStatus::success;
      },
      15000));
  EXPECT_TRUE(screen->searchField()->text().isEmpty());
  ASSERT_EQ(shopControl(qEnvironmentVariable("ZELMORA_E2E_SHOP_STATE"),
                        {u"--publish"_s, u"table-help"_s, u"T5"_s, u"--shop"_s, u"shop-hcm"_s}),
            0);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        const auto labels = labelsOf(state());
        return labels.count(u"T5"_s) && labels.at(u"T5"_s) == TableStatusEnum::needHelp;
      },
      15000));

  // "Clear all": the toast, T9 free, the button gone.
  ASSERT_NE(screen->clearAllButton(), nullptr);
  tap(throttle, screen->clearAllButton());
  QStringList toasts;
  EXPECT_TRUE(waitForToast(screen, kitText("table.clearTableSuccess"), toasts))
      << toasts.join(u'|').toStdString();
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        const auto labels = labelsOf(state());
        return labels.count(u"T9"_s) && labels.at(u"T9"_s) == TableStatusEnum::empty &&
               !screen->clearAllButton();
      },
      15000))
      << countsShown(screen).join(u',').toStdString();

  // Escape leaves for the home screen.
  QTest::keyClick(screen, Qt::Key_Escape);
  EXPECT_TRUE(program.waitForRoute(RouteName::home, 10000)) << program.topRoute().toStdString();
}

}  // namespace
}  // namespace table_screen_walk
