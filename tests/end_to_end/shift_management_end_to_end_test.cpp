// Shift management against the sample shop with the dollar shop's shift open and the
// shift-management switch on: the manager opens it from the side menu and reads the current
// shift, its counter, tips, statistics, the report's payment rows (they add up to the sales and
// tips), sold items and stock; once the sample profile's stations are saved, "Open drawer" kicks
// the drawer at the counter station.

#include <gtest/gtest.h>

#include <QtCore/QDateTime>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include <cmath>

#include "app/presentation/features/shift/screens/shift_management_screen.h"
#include "app/presentation/features/shift/widgets/hour_worked_widget.h"
#include "app/presentation/features/shift/widgets/shift_home_panels.h"
#include "app/presentation/features/shift/widgets/shift_summary_report_widget.h"
#include "app/presentation/features/shift/widgets/sold_info_widget.h"
#include "app/presentation/features/shift/widgets/stock_management_widget.h"
#include "app/presentation/features/shift/widgets/tip_break_down_widget.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/routes/route_names.h"
#include "app/presentation/theme/kit_text.h"
#include "tests/end_to_end/program_rig.h"
#include "tests/support/escpos_printout.h"

namespace zelmora_e2e {
namespace {

class ShiftManagementEndToEndTest : public ::testing::Test {};

// The card tips of the shop's open batch (54 cents from the day's card payments) closed at the
// shop's terminal and shared 36 to the cashier and 18 to the cook, as the batch close does.
void shareTheSeededTips() {
  const QByteArray token = managerToken("shop-sf");
  ASSERT_FALSE(token.isEmpty());
  const Json open =
      callShop("GET", QStringLiteral("/api/v1/kiosk/transactions/employees"), nullptr, token);
  ASSERT_TRUE(open.is_object() && open["data"].is_object()) << open.dump();
  ASSERT_EQ(open["data"].value("tipTotal", 0.0), 54) << open.dump();
  const Json closed = callShop(
      "PUT", QStringLiteral("/api/v2/kiosk/orders/batch-close"),
      {{"batchNum", "1"},
       {"deviceSerialNumber", "SIM-0001"},
       {"provider", "finix"},
       {"timeCloseBatch", QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toStdString()},
       {"tipDistributions",
        {{{"employeeId", "user-cashier"}, {"tip", 36}},
         {{"employeeId", "user-cook"}, {"tip", 18}}}},
       {"approvedById", nullptr}},
      token);
  ASSERT_TRUE(closed.is_object() && closed.value("data", false) == true) << closed.dump();
}

TEST_F(ShiftManagementEndToEndTest, TheManagerReadsTheOpenShiftFromTheSideMenu) {
  if (processEnvironment.isStep) GTEST_SKIP() << "the parent of the shift-management walk";
  ShopProgram shop(
      {QStringLiteral("--open-shift"), QStringLiteral("shop-sf"), QStringLiteral("--new-shift")});
  ASSERT_TRUE(shopStarted(shop));
  shareTheSeededTips();
  if (HasFatalFailure()) return;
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
  // The day's card tips and the shares of the batch closed before the walk.
  const auto tipFigure = [&](const char* name) {
    auto* label = tips->findChild<ThemedLabel*>(QString::fromLatin1(name));
    return label ? label->text() : QString();
  };
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return tipFigure("totalTips") == QStringLiteral("$0.54"); }, 10000))
      << tipFigure("totalTips").toStdString();
  EXPECT_EQ(tipFigure("currentCreditTip"), QStringLiteral("$0.54"));
  EXPECT_EQ(tipFigure("totalNetTips"), QStringLiteral("$0.54"));
  QStringList shares;
  for (TipSharingItem* item : tips->shareItems())
    shares << item->findChild<ElidedLabel*>(QStringLiteral("tipShare"))->fullText() +
                  item->findChild<ThemedLabel*>(QStringLiteral("tipShareAmount"))->text();
  EXPECT_EQ(shares, (QStringList{QStringLiteral("Minh Trần Văn 66.67%  ($0.36)"),
                                 QStringLiteral("Hạnh Võ Thị 33.33%  ($0.18)")}));

  // The report's payment rows (those above its fee row) add up to the sales and their tips,
  // each under its method's display name: a part payment of an order still open counts once
  // the order is sold.
  const auto cents = [](QString money) {
    money.remove(u'$').remove(u',');
    bool ok = false;
    const double amount = money.toDouble(&ok);
    return ok ? std::llround(amount * 100) : -1LL;
  };
  ShiftSummaryReportWidget* report = nullptr;
  // A row's title is its label and a colon.
  const auto titled = [](const char* key) { return kitText(key) + u':'; };
  const auto valueOf = [&](const QString& title) {
    for (ShiftInfoListTileWidget* tile : report->rows())
      if (tile->titleText() == title) return tile->valueText();
    return QString();
  };
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        report = screen->findChild<ShiftSummaryReportWidget*>();
        return report && !report->rows().empty() && !report->rows().front()->loading() &&
               !valueOf(titled("shiftManagement.shiftGrossSale")).isEmpty();
      },
      20000));
  QStringList methods;
  long long paid = 0;
  for (ShiftInfoListTileWidget* tile : report->rows()) {
    if (tile->titleText() == titled("shiftManagement.shiftExtraFees")) break;
    methods << tile->titleText().chopped(1);
    paid += cents(tile->valueText());
  }
  EXPECT_GE(methods.size(), 2) << report->lineTexts().join(QStringLiteral(" | ")).toStdString();
  for (const QString& method : methods) EXPECT_FALSE(method.contains(u':')) << method.toStdString();
  EXPECT_EQ(paid, cents(valueOf(titled("shiftManagement.shiftGrossSale"))) +
                      cents(tipFigure("totalTips")))
      << report->lineTexts().join(QStringLiteral(" | ")).toStdString();

  auto* sold = screen->findChild<SoldInfoWidget*>();
  ASSERT_TRUE(sold);
  EXPECT_GT(sold->products()->list()->model()->rowCount(), 0) << "the shift's sold items";
  sold->select(QStringLiteral("2"));
  StockManagementWidget* stock = sold->stock();
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return stock->currentPanel()->list()->rows()->rowCount() > 0; }, 10000))
      << "the stock tab lists the ingredients";

  // A fresh device has no stations: no drawer to open, until the sample profile's bill and
  // kitchen stations are saved (pointed at two ready test printers).
  ButtonContainer* openDrawer = screen->header()->openDrawerButton();
  EXPECT_FALSE(openDrawer->isVisible());
  zelmora_test::FakePrinter counter;
  zelmora_test::FakePrinter kitchen;
  pointStationsAt(counter, kitchen);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(QTest::qWaitFor([&] { return openDrawer->isVisible(); }, 5000))
      << "the counter station prints customer receipts";
  tap(throttle, openDrawer);
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return counter.received().contains(zelmora_test::kDrawerKick); }, 30000))
      << counter.received().toHex().toStdString();
  EXPECT_FALSE(kitchen.received().contains(zelmora_test::kDrawerKick));
}

}  // namespace
}  // namespace zelmora_e2e
