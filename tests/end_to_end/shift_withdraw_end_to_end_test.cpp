// Shift management's summary print, manager withdrawal and purchase payout against the sample
// shop, from the header's buttons, with the dollar shop's shift open and the sample profile's
// stations saved: "Print summary" reaches the counter station; a manager withdrawal of 40.00
// put into the cash safe is recorded as one deposit and no withdrawal; a purchase payout of
// 12.50 shows in the report and its reasons, with a voucher at the counter station and one more
// for "Print".

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

#include "app/presentation/features/payment/widgets/payment_input_widget.h"
#include "app/presentation/features/shift/screens/shift_management_screen.h"
#include "app/presentation/features/shift/widgets/manager_withdraw_sheet.h"
#include "app/presentation/features/shift/widgets/shift_home_panels.h"
#include "app/presentation/features/shift/widgets/shift_summary_report_widget.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/routes/route_names.h"
#include "app/presentation/theme/kit_text.h"
#include "tests/end_to_end/program_rig.h"
#include "tests/end_to_end/shift_walk_steps.h"

namespace shift_withdraw_walk {
namespace {

using namespace zelmora_e2e;
using namespace Qt::Literals::StringLiterals;

class ShiftWithdrawEndToEndTest : public ::testing::Test {};

TEST_F(ShiftWithdrawEndToEndTest, SummaryPrintManagerWithdrawalAndPurchasePayout) {
  if (processEnvironment.isStep) GTEST_SKIP() << "the parent of the withdrawal walk";
  ShopProgram shop({u"--open-shift"_s, u"shop-sf"_s, u"--new-shift"_s});
  ASSERT_TRUE(shopStarted(shop));
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  EXPECT_TRUE(runStep(home.path(), "ShiftWithdrawEndToEndTest", "ShiftWithdrawWalkStep"))
      << "sample shop:\n"
      << shop.output().toStdString();
  // The shop's log is read as the event loop runs.
  const auto logged = [&](const QString& line, qsizetype times) {
    return QTest::qWaitFor([&] { return shop.output().count(line) == times; }, 5000);
  };
  EXPECT_TRUE(logged(u"GET /api/v2/receipts/shift-total -> 200"_s, 1))
      << shop.output().toStdString();
  // The withdrawal went into the safe: one deposit, and the one withdrawal is the payout's.
  EXPECT_TRUE(logged(u"PUT /api/v1/kiosk/management/shift/cash-safe -> 200"_s, 1))
      << shop.output().toStdString();
  EXPECT_TRUE(logged(u"PUT /api/v2/kiosk/management/shift/withdrawal -> 200"_s, 1))
      << shop.output().toStdString();
  const QString log = shop.output();
  const Json report = managerGet("shop-sf", u"/api/v2/kiosk/management/shift/shop-sf"_s);
  ASSERT_TRUE(report.is_object()) << report.dump();
  EXPECT_EQ(report.value("managerWithdrawals", -1.0), 0) << report.dump();
  EXPECT_EQ(report.value("purchasePayout", -1.0), 1200 + 1250) << report.dump();
  EXPECT_EQ(refusedCalls(log), QStringList()) << log.toStdString();
}

// The report's "Purchase Payout" line of that amount, in the program's language.
QString purchasePayoutLine(const char* money) {
  return zelmora::kitText("shiftManagement.purchasePayout") + u": "_s + QString::fromLatin1(money);
}

TEST_F(ShiftWithdrawEndToEndTest, ShiftWithdrawWalkStep) {
  if (!processEnvironment.isStep)
    GTEST_SKIP() << "run by the withdrawal walk as a program of its own";
  using namespace zelmora;
  ProgramWindow program(QSize(1280, 800));
  ASSERT_TRUE(program.started());
  zelmora_test::ScopedThrottleClock throttle;
  signInManager(program, throttle, u"Zel Café Mission Street"_s);
  if (HasFatalFailure()) return;
  zelmora_test::FakePrinter counter;
  zelmora_test::FakePrinter kitchen;
  pointStationsAt(counter, kitchen);
  if (HasFatalFailure()) return;

  for (const QString& name : {u"drawerMenuButton"_s, u"entryShifts"_s}) {
    QWidget* w = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (w = shownWidget(name)) != nullptr; }, 10000))
        << name.toStdString();
    tap(throttle, w);
  }
  ASSERT_TRUE(program.waitForRoute(RouteName::shiftManagement, 20000))
      << program.topRoute().toStdString();
  auto* screen = program.window().findChild<ShiftManagementScreen*>();
  ASSERT_TRUE(screen);
  ShiftSummaryReportWidget* report = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        report = screen->findChild<ShiftSummaryReportWidget*>();
        return report && report->lineTexts().contains(purchasePayoutLine("$12.00"));
      },
      20000))
      << (report ? report->lineTexts().join(u" | "_s).toStdString() : std::string());

  // The summary at the counter station.
  const qsizetype before = counter.received().size();
  tap(throttle, report->printButton());
  QStringList shown;
  EXPECT_TRUE(waitForToast(screen, kitText("common.printerConnecting"), shown))
      << shown.join(u'|').toStdString();
  EXPECT_TRUE(QTest::qWaitFor([&] { return counter.received().size() > before; }, 30000))
      << "a summary job at the counter";

  // A manager withdrawal of 40.00 deposited into the cash safe.
  tap(throttle, screen->header()->managerWithdrawButton());
  managerTypesPinInSheet(throttle);
  if (HasFatalFailure()) return;
  fillWithdrawSheet(throttle, u"4000"_s, u"Bank deposit"_s);
  if (HasFatalFailure()) return;
  QWidget* question = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return (question = shownWidget(u"shiftMgmConfirmDialog"_s)) != nullptr; }, 10000));
  EXPECT_TRUE(routesSettle());
  tap(throttle, question->findChild<QWidget*>(u"confirmYes"_s));
  EXPECT_TRUE(waitForToast(screen, kitText("shiftManagement.cashSafeDepositSuccessfully"), shown))
      << shown.join(u'|').toStdString();
  QWidget* done = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return (done = shownWidget(u"managerWithdrawalSuccessDialog"_s)) != nullptr; }, 10000));
  EXPECT_TRUE(routesSettle());
  tap(throttle, done->findChild<QWidget*>(u"withdrawSuccessConfirm"_s));
  ASSERT_TRUE(
      QTest::qWaitFor([] { return !shownWidget(u"managerWithdrawalSuccessDialog"_s); }, 10000));

  // A purchase payout of 12.50 for milk, its voucher, and one more by "Print".
  // Vouchers print as text: the amount's line, counted from here.
  const qsizetype vouchers = counter.received().count("$12.50");
  tap(throttle, screen->header()->purchasePayoutButton());
  managerTypesPinInSheet(throttle);
  if (HasFatalFailure()) return;
  fillWithdrawSheet(throttle, u"1250"_s, u"Milk"_s);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return (done = shownWidget(u"purchasePayoutSuccessDialog"_s)) != nullptr; }, 10000));
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return counter.received().count("$12.50") == vouchers + 1; }, 30000))
      << "the automatic voucher";
  ASSERT_TRUE(routesSettle());
  tap(throttle, done->findChild<QWidget*>(u"withdrawSuccessPrint"_s));
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return counter.received().count("$12.50") == vouchers + 2; }, 30000))
      << "the voucher of Print";
  EXPECT_TRUE(counter.received().contains("Milk"));
  tap(throttle, done->findChild<QWidget*>(u"withdrawSuccessConfirm"_s));

  // The report after the reload: both payouts with their reasons.
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        report = screen->findChild<ShiftSummaryReportWidget*>();
        return report && report->lineTexts().contains(purchasePayoutLine("$24.50"));
      },
      20000))
      << (report ? report->lineTexts().join(u" | "_s).toStdString() : std::string());
  ASSERT_TRUE(report->reasons());
  EXPECT_EQ(report->reasons()->lines(), (QStringList{u"Milk | $12.00"_s, u"Milk | $12.50"_s}));
}

}  // namespace
}  // namespace shift_withdraw_walk
