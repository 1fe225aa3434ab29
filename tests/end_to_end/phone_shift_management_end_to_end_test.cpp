// Shift management on the phone against the sample shop, in a program started with "--compact",
// with the dollar shop's shift open, the new shift screens on and the sample profile's stations
// saved: the manager opens the shift entry of the phone side menu, the home's menu button opens
// the drawer of cash actions; "Enter cash count" counts two $10 bills and three quarters on the
// keyboard and the shop records 2075 cents; "Purchase Payout" under the manager's PIN takes
// 12.50 for milk, the shop records 1250 cents more of purchase payouts, the voucher reaches the
// counter station, and the home's report shows the new figure once the drawer block is opened;
// "Manager Withdraw" under the manager's PIN takes 40.00 kept out of the cash safe, the shop
// records 4000 cents and the voucher reaches the counter station; "Close Batch" confirms the
// shop's card method, shares the day's 54 cents of card tips equally and closes: the shop holds
// the shares, none negative, adding up to the tips.

#include <gtest/gtest.h>

#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

#include <algorithm>
#include <cmath>
#include <numeric>

#include "app/common/di/app_handler.h"
#include "app/presentation/features/home/screens/mobile_home_screen.h"
#include "app/presentation/features/home/widgets/home_drawer_widget.h"
#include "app/presentation/features/home/widgets/home_mobile_app_bar.h"
#include "app/presentation/features/shift/screens/shift_cash_count_screen.h"
#include "app/presentation/features/shift/screens/shift_management_mobile_home.h"
#include "app/presentation/features/shift/screens/shift_management_screen.h"
#include "app/presentation/features/shift/widgets/close_batch_sheet.h"
#include "app/presentation/features/shift/widgets/shift_summary_report_widget.h"
#include "app/presentation/kit/app_bar_buttons.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/toggles.h"
#include "app/presentation/routes/route_names.h"
#include "app/presentation/theme/kit_text.h"
#include "tests/end_to_end/program_rig.h"
#include "tests/end_to_end/shift_walk_steps.h"
#include "tests/support/fake_printer.h"

namespace phone_shift_management_walk {
namespace {

using namespace zelmora_e2e;
using namespace Qt::Literals::StringLiterals;

class PhoneShiftManagementEndToEndTest : public ::testing::Test {};

TEST_F(PhoneShiftManagementEndToEndTest,
       TheManagerCountsPaysOutWithdrawsAndClosesTheBatchFromTheDrawer) {
  if (processEnvironment.isStep) GTEST_SKIP() << "the parent of the phone shift-management walk";
  ShopProgram shop({u"--open-shift"_s, u"shop-sf"_s, u"--new-shift"_s});
  ASSERT_TRUE(shopStarted(shop));
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  EXPECT_TRUE(runStep(home.path(), "PhoneShiftManagementEndToEndTest", "PhoneShiftManagementStep",
                      {{u"ZELMORA_E2E_SHOP_STATE"_s, shop.statePath()}}))
      << "sample shop:\n"
      << shop.output().toStdString();
  // The purchase payout and the manager withdrawal.
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        return shop.output().count(u"PUT /api/v2/kiosk/management/shift/withdrawal -> 200"_s) == 2;
      },
      5000))
      << shop.output().toStdString();
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return shop.output().contains(u"PUT /api/v2/kiosk/orders/batch-close -> 200"_s); },
      5000))
      << shop.output().toStdString();
  // The seeded payout of 12.00 and this one, in cents.
  const Json report = managerGet("shop-sf", u"/api/v2/kiosk/management/shift/shop-sf"_s);
  ASSERT_TRUE(report.is_object()) << report.dump();
  EXPECT_EQ(report.value("purchasePayout", -1.0), 1200 + 1250) << report.dump();
  EXPECT_EQ(report.value("cashCount", -1.0), 2075) << report.dump();
  EXPECT_EQ(report.value("managerWithdrawals", -1.0), 4000) << report.dump();
  // The tips shared equally: whole cents, none negative, adding up to the day's 54.
  ASSERT_TRUE(report["tipSharing"].is_array()) << report.dump();
  std::vector<double> shares;
  for (const Json& share : report["tipSharing"]) shares.push_back(share.value("tipAmount", -1.0));
  ASSERT_GE(shares.size(), 2u) << report.dump();
  EXPECT_TRUE(std::all_of(shares.begin(), shares.end(), [](double c) { return c >= 0; }))
      << report.dump();
  EXPECT_EQ(std::accumulate(shares.begin(), shares.end(), 0.0), 54) << report.dump();
  EXPECT_TRUE(shop.output().contains(u"PUT /api/v1/kiosk/management/shift/add-cash-count -> 200"_s))
      << shop.output().toStdString();
  EXPECT_EQ(refusedCalls(shop.output()), QStringList()) << shop.output().toStdString();
}

TEST_F(PhoneShiftManagementEndToEndTest, PhoneShiftManagementStep) {
  if (!processEnvironment.isStep) GTEST_SKIP() << "run by the phone shift-management walk";
  using namespace zelmora;
  ProgramWindow program(QSize(1280, 720), {u"--compact"_s});
  ASSERT_TRUE(program.started());
  ASSERT_TRUE(AppHandler::instance().isSmallDevice());
  zelmora_test::ScopedThrottleClock throttle;
  signInManager(program, throttle, u"Zel Café Mission Street"_s);
  if (HasFatalFailure()) return;
  zelmora_test::FakePrinter counter;
  zelmora_test::FakePrinter kitchen;
  pointStationsAt(counter, kitchen);
  if (HasFatalFailure()) return;

  // The shift entry of the phone side menu.
  MobileHomeScreen* sale = shownPhoneSaleScreen(program);
  ASSERT_TRUE(sale);
  tap(throttle, sale->appBar()->menuButton()->tapArea());
  ASSERT_TRUE(QTest::qWaitFor([&] { return sale->scaffold()->isDrawerOpen(); }, 5000));
  QWidget* entry = sale->scaffold()->drawer()->findChild<QWidget*>(u"entryShifts"_s);
  ASSERT_TRUE(entry);
  tap(throttle, entry);
  ASSERT_TRUE(program.waitForRoute(RouteName::shiftManagement, 20000))
      << program.topRoute().toStdString();
  ASSERT_TRUE(routesSettle());
  auto* screen = program.window().findChild<ShiftManagementScreen*>();
  ASSERT_TRUE(screen);
  EXPECT_EQ(screen->appBar(), nullptr) << "the phone home brings its own bar";
  ShiftManagementMobileHome* home = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        home = screen->findChild<ShiftManagementMobileHome*>();
        return home && home->isVisible();
      },
      10000));
  MobileShiftSummaryReportWidget* report = home->report();
  const QString payoutLine = kitText("shiftManagement.purchasePayout") + u": "_s;
  const auto payoutShown = [&](const char* money) {
    return report->lineTexts().contains(payoutLine + QString::fromLatin1(money));
  };
  // Folded, the card shows no drawer block; opened, the seeded payout.
  EXPECT_FALSE(report->drawerShown());
  tap(throttle, report->expandTab());
  ASSERT_TRUE(QTest::qWaitFor([&] { return payoutShown("$12.00"); }, 20000))
      << report->lineTexts().join(u" | "_s).toStdString();

  // The drawer: a manager is given every entry, and the stations add "Open drawer".
  tap(throttle, home->drawerButton());
  ASSERT_TRUE(home->isDrawerOpen());
  EXPECT_EQ(home->drawer()->titles(),
            (QStringList{kitText("common.openCashDrawer"), kitText("common.enterCashCount"),
                         kitText("shiftManagement.managerWithdraw"),
                         kitText("shiftManagement.purchasePayout"),
                         kitText("shiftManagement.closeBatch")}));

  // "Enter cash count": two $10 bills and three quarters, typed on the phone's keyboard.
  tap(throttle, home->drawer()->item(u"shiftMenuCashCount"_s));
  EXPECT_FALSE(home->isDrawerOpen()) << "the drawer goes before the action";
  ShiftCashCountMobileScreen* count = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        count = screen->findChild<ShiftCashCountMobileScreen*>();
        return count && count->isVisible();
      },
      10000));
  ASSERT_TRUE(routesSettle());
  const auto tile = [&](DenominationType type) -> DenominationItemWidget* {
    for (auto* c : count->cells())
      if (c->type() == type) return c;
    return nullptr;
  };
  for (const auto& [type, key] : {std::pair{DenominationType::tenDollar, Qt::Key_2},
                                  std::pair{DenominationType::quarter, Qt::Key_3}}) {
    ASSERT_TRUE(tile(type));
    tap(throttle, tile(type));
    ASSERT_TRUE(tile(type)->hasFocus());
    QTest::keyClick(tile(type), key);
  }
  EXPECT_EQ(count->totalText(), u"$20.75"_s);
  tap(throttle, count->confirmButton());
  // The shop's cash safe asks about the net cash: kept out of it.
  QPointer<ShiftCashCountMobileScreen> page(count);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return page.isNull() || shownWidget(u"shiftMgmConfirmDialog"_s) != nullptr; }, 20000));
  if (!page.isNull()) {
    ASSERT_TRUE(routesSettle());
    QWidget* question = shownWidget(u"shiftMgmConfirmDialog"_s);
    ASSERT_TRUE(question);
    tap(throttle, question->findChild<QWidget*>(u"confirmNo"_s));
  }
  ASSERT_TRUE(QTest::qWaitFor([&] { return page.isNull(); }, 20000)) << "the page closes";
  ASSERT_TRUE(routesSettle());
  home = screen->findChild<ShiftManagementMobileHome*>();
  ASSERT_TRUE(home);
  tap(throttle, home->drawerButton());
  ASSERT_TRUE(home->isDrawerOpen());

  const qsizetype vouchers = counter.received().count("$12.50");
  tap(throttle, home->drawer()->item(u"shiftMenuPurchasePayout"_s));
  EXPECT_FALSE(home->isDrawerOpen()) << "the drawer goes before the action";
  managerTypesPinInSheet(throttle);
  if (HasFatalFailure()) return;
  fillWithdrawSheet(throttle, u"1250"_s, u"Milk"_s);
  if (HasFatalFailure()) return;
  QWidget* done = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return (done = shownWidget(u"purchasePayoutSuccessDialog"_s)) != nullptr; }, 10000));
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return counter.received().count("$12.50") == vouchers + 1; }, 30000))
      << "the automatic voucher";
  ASSERT_TRUE(routesSettle());
  tap(throttle, done->findChild<QWidget*>(u"withdrawSuccessConfirm"_s));
  ASSERT_TRUE(
      QTest::qWaitFor([] { return !shownWidget(u"purchasePayoutSuccessDialog"_s); }, 10000));

  // The reloaded card keeps its drawer block open and shows both payouts.
  EXPECT_TRUE(QTest::qWaitFor([&] { return payoutShown("$24.50"); }, 20000))
      << report->lineTexts().join(u" | "_s).toStdString();
  EXPECT_TRUE(report->drawerShown());

  // "Manager Withdraw": 40.00 under the manager's PIN, kept out of the cash safe; its voucher.
  tap(throttle, home->drawerButton());
  ASSERT_TRUE(home->isDrawerOpen());
  const qsizetype withdrawVouchers = counter.received().count("$40.00");
  tap(throttle, home->drawer()->item(u"shiftMenuManagerWithdraw"_s));
  EXPECT_FALSE(home->isDrawerOpen()) << "the drawer goes before the action";
  QWidget* withdrawn = nullptr;
  withdrawKeptOutOfSafe(throttle, u"4000"_s, u"Bank run"_s, withdrawn);
  if (HasFatalFailure()) return;
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return counter.received().count("$40.00") == withdrawVouchers + 1; }, 30000))
      << "the automatic voucher";
  tap(throttle, withdrawn->findChild<QWidget*>(u"withdrawSuccessConfirm"_s));
  ASSERT_TRUE(
      QTest::qWaitFor([] { return !shownWidget(u"managerWithdrawalSuccessDialog"_s); }, 10000));

  // "Close Batch": the shop's one card method, the tips shared equally, the batches closed.
  tap(throttle, home->drawerButton());
  ASSERT_TRUE(home->isDrawerOpen());
  tap(throttle, home->drawer()->item(u"shiftMenuCloseBatch"_s));
  EXPECT_FALSE(home->isDrawerOpen()) << "the drawer goes before the action";
  ShiftMgmConfirmMethodWidget* methods = nullptr;
  closeBatchMethodsShown(program, throttle, methods);
  if (HasFatalFailure()) return;
  tap(throttle, methods->confirmButton());
  CloseBatchBottomSheet* sheet = nullptr;
  closeBatchSplitShown(program, throttle, sheet);
  if (HasFatalFailure()) return;
  double shared = 0;
  for (DistributeItem* item : sheet->items()) {
    const double cents = std::round(item->input()->text().toDouble() * 100);
    EXPECT_GE(cents, 0) << item->name().toStdString();
    shared += cents;
  }
  EXPECT_EQ(shared, 54) << "the equal split adds up to the tips";
  tap(throttle, sheet->closeButton());
  QStringList shown;
  EXPECT_TRUE(waitForToast(screen, kitText("common.closeBatchSuccess"), shown, 20000))
      << shown.join(u" | "_s).toStdString();
  tap(throttle, home->appBar()->backButton());
  EXPECT_TRUE(program.waitForRoute(RouteName::home, 10000)) << program.topRoute().toStdString();
}

}  // namespace
}  // namespace phone_shift_management_walk
