// Shift management against the sample shop with the dollar shop's shift open and the
// shift-management switch on: the manager opens it from the side menu and reads the current
// shift, its counter, tips, statistics, sold items and stock.

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include "app/presentation/features/shift/widgets/stock_management_widget.h"
#include "app/presentation/features/shift_management/screens/shift_management_screen.h"
#include "app/presentation/features/shift_management/widgets/hour_worked_widget.h"
#include "app/presentation/features/shift_management/widgets/shift_home_panels.h"
#include "app/presentation/features/shift_management/widgets/sold_info_widget.h"
#include "app/presentation/features/shift_management/widgets/tip_break_down_widget.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/routes/route_names.h"
#include "tests/end_to_end/program_rig.h"

namespace zelmora_e2e {
namespace {

class ShiftManagementEndToEndTest : public ::testing::Test {};

TEST_F(ShiftManagementEndToEndTest, TheManagerReadsTheOpenShiftFromTheSideMenu) {
  if (processEnvironment.isStep) GTEST_SKIP() << "the parent of the shift-management walk";
  ShopProgram shop(
      {QStringLiteral("--open-shift"), QStringLiteral("shop-sf"), QStringLiteral("--new-shift")});
  ASSERT_TRUE(shopStarted(shop));
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  EXPECT_TRUE(runStep(home.path(), "ShiftManagementEndToEndTest", "ShiftManagementWalkStep"))
      << "sample shop:\n"
      << shop.output().toStdString();
  // The screen's two opening loads reached the shop (its log is read as the event loop runs).
  for (const char* call : {"GET /api/v2/kiosk/management/shift/shop-sf",
                           "GET /api/v1/kiosk/management/shift/cash-safe-setting"})
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return shop.output().contains(QString::fromLatin1(call)); }, 5000))
        << call << "\n"
        << shop.output().toStdString();
  EXPECT_EQ(refusedCalls(shop.output()), QStringList()) << shop.output().toStdString();
}

TEST_F(ShiftManagementEndToEndTest, ShiftManagementWalkStep) {
  if (!processEnvironment.isStep)
    GTEST_SKIP() << "run by the shift-management walk as a program of its own";
  using namespace zelmora;
  ProgramWindow program(QSize(1280, 800));
  ASSERT_TRUE(program.started());
  zelmora_test::ScopedThrottleClock throttle;
  signInManager(program, throttle, QStringLiteral("Zel Café Mission Street"));
  if (HasFatalFailure()) return;

  const auto tapShownNamed = [&](const char* name) {
    QWidget* w = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (w = shownWidget(QString::fromLatin1(name))) != nullptr; }, 10000))
        << name;
    tap(throttle, w);
  };
  tapShownNamed("drawerMenuButton");
  if (HasFatalFailure()) return;
  tapShownNamed("entryShifts");
  if (HasFatalFailure()) return;
  ASSERT_TRUE(program.waitForRoute(RouteName::shiftManagement, 20000))
      << program.topRoute().toStdString();

  auto* screen = program.window().findChild<ShiftManagementScreen*>();
  ASSERT_TRUE(screen);
  auto* current = screen->findChild<CurrentShiftInfoWidget*>();
  ASSERT_TRUE(current);
  auto* name = current->findChild<ThemedLabel*>(QStringLiteral("waitressName"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !name->text().isEmpty(); }, 20000))
      << "the shift's employee";
  ASSERT_TRUE(current->counter()) << "the shift has a check-in";
  const QString first = current->counter()->shownText();
  EXPECT_TRUE(QTest::qWaitFor([&] { return current->counter()->shownText() != first; }, 5000))
      << "the counter ticks";

  auto* statistics = screen->findChild<StatisticsInfoWidget*>();
  ASSERT_TRUE(statistics);
  EXPECT_EQ(statistics->values().size(), 9);
  auto* tips = screen->findChild<TipBreakDownWidget*>();
  ASSERT_TRUE(tips);

  auto* sold = screen->findChild<SoldInfoWidget*>();
  ASSERT_TRUE(sold);
  EXPECT_GT(sold->products()->list()->model()->rowCount(), 0) << "the shift's sold items";
  sold->select(QStringLiteral("2"));
  StockManagementWidget* stock = sold->stock();
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return stock->currentPanel()->list()->rows()->rowCount() > 0; }, 10000))
      << "the stock tab lists the ingredients";
}

}  // namespace
}  // namespace zelmora_e2e
