// The close of a shift from shift management against the sample shop with the dollar shop's
// shift open and shift management on: the manager counts the drawer and deposits the positive
// net cash into the cash safe, records a manager withdrawal kept out of the safe, then taps
// "Close Batch", confirms the shop's one card method, turns the tip distribution on, lowers the
// first of the equal shares and closes; the shop holds the closed batch with those shares and a
// second look finds no tips left, and the home's report shows the count, the safe and the
// withdrawal together. Then the side menu's "Log out" -> "End shift": the print dialog of the
// closed shift sends its summary and its items to the counter station, the summary's figures
// those the report showed, and the program is back at the sign-in with no shift open at the shop.

#include <gtest/gtest.h>

#include <algorithm>

#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

#include "app/common/di/service_locator.h"
#include "app/common/utils/money_utils.h"
#include "app/data/repositories/receipt_repository.h"
#include "app/presentation/common/user/user_cubit.h"
#include "app/presentation/features/shift/screens/shift_management_screen.h"
#include "app/presentation/features/shift/sheets/print_shift_dialog.h"
#include "app/presentation/features/shift/widgets/close_batch_sheet.h"
#include "app/presentation/features/shift/widgets/shift_summary_report_widget.h"
#include "app/presentation/kit/app_bars.h"
#include "app/presentation/kit/back_focus.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/toggles.h"
#include "app/presentation/routes/route_names.h"
#include "app/presentation/theme/kit_text.h"
#include "tests/end_to_end/program_rig.h"
#include "tests/end_to_end/shift_walk_steps.h"
#include "tests/support/escpos_printout.h"
#include "tests/support/fake_printer.h"
#include "tests/support/task_runner.h"

namespace shift_close_batch_walk {
namespace {

using namespace zelmora_e2e;
using namespace Qt::Literals::StringLiterals;

class ShiftCloseBatchEndToEndTest : public ::testing::Test {};

// The card tips of the shop's open batch, as the sheet loads them.
double openTips() {
  const QByteArray token = managerToken("shop-sf");
  const Json open = callShop("GET", u"/api/v1/kiosk/transactions/employees"_s, nullptr, token);
  return open.is_object() && open["data"].is_object() ? open["data"].value("tipTotal", -1.0) : -1;
}

TEST_F(ShiftCloseBatchEndToEndTest, TheManagerClosesTheBatchesSharesTheTipsAndEndsTheShift) {
  if (processEnvironment.isStep) GTEST_SKIP() << "the parent of the close-batch walk";
  ShopProgram shop({u"--open-shift"_s, u"shop-sf"_s, u"--new-shift"_s});
  ASSERT_TRUE(shopStarted(shop));
  ASSERT_EQ(openTips(), 54) << "the day's card tips";
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  EXPECT_TRUE(runStep(home.path(), "ShiftCloseBatchEndToEndTest", "CloseBatchStep",
                      {{u"ZELMORA_E2E_SHOP_STATE"_s, shop.statePath()}}))
      << "sample shop:\n"
      << shop.output().toStdString();
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return shop.output().contains(u"PUT /api/v2/kiosk/orders/batch-close -> 200"_s); },
      5000))
      << shop.output().toStdString();
  const auto loggedOnce = [&](const char* line) {
    return QTest::qWaitFor([&] { return shop.output().count(QString::fromLatin1(line)) == 1; },
                           5000);
  };
  EXPECT_TRUE(loggedOnce("PUT /api/v1/kiosk/management/shift/cash-safe -> 200"))
      << "the count's deposit\n"
      << shop.output().toStdString();
  EXPECT_TRUE(loggedOnce("PUT /api/v2/kiosk/management/shift/withdrawal -> 200"))
      << "the manager withdrawal\n"
      << shop.output().toStdString();
  EXPECT_TRUE(openShiftOf("shop-sf").is_null()) << "the shift ended";
  EXPECT_EQ(refusedCalls(shop.output()), QStringList()) << shop.output().toStdString();
}

TEST_F(ShiftCloseBatchEndToEndTest, CloseBatchStep) {
  if (!processEnvironment.isStep) GTEST_SKIP() << "run by the close-batch walk";
  using namespace zelmora;
  ProgramWindow program(QSize(1280, 800));
  ASSERT_TRUE(program.started());
  zelmora_test::ScopedThrottleClock throttle;
  signInManager(program, throttle, u"Zel Café Mission Street"_s);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(openFromSideMenu(throttle, u"entryShifts"_s));
  ASSERT_TRUE(program.waitForRoute(RouteName::shiftManagement, 20000));
  auto* screen = program.window().findChild<ShiftManagementScreen*>();
  ASSERT_TRUE(screen);

  // The drawer counted and its net cash deposited into the safe.
  countAndDepositDollars(screen, throttle);
  if (HasFatalFailure()) return;
  // A manager withdrawal of 40.00 kept out of the safe.
  tap(throttle, screen->header()->managerWithdrawButton());
  QWidget* withdrawn = nullptr;
  withdrawKeptOutOfSafe(throttle, u"4000"_s, u"Bank run"_s, withdrawn);
  if (HasFatalFailure()) return;
  tap(throttle, withdrawn->findChild<QWidget*>(u"withdrawSuccessConfirm"_s));
  ASSERT_TRUE(
      QTest::qWaitFor([] { return !shownWidget(u"managerWithdrawalSuccessDialog"_s); }, 10000));

  ButtonContainer* closeBatch = screen->header()->closeBatchButton();
  ASSERT_TRUE(QTest::qWaitFor([&] { return closeBatch->isVisible(); }, 10000))
      << "the shop's card method closes batches";
  tap(throttle, closeBatch);

  // The manager's PIN when the right needs one, then the shop's one card method.
  ShiftMgmConfirmMethodWidget* methods = nullptr;
  closeBatchMethodsShown(program, throttle, methods);
  if (HasFatalFailure()) return;
  EXPECT_EQ(methods->methods().size(), 1u);
  EXPECT_TRUE(methods->rows().empty()) << "one method: only the question";
  tap(throttle, methods->confirmButton());

  // The sheet with the day's card totals; the tips shared equally, the first lowered to 10 cents.
  CloseBatchBottomSheet* sheet = nullptr;
  closeBatchSplitShown(program, throttle, sheet);
  if (HasFatalFailure()) return;
  double total = 0;
  for (DistributeItem* item : sheet->items()) total += item->input()->text().toDouble() * 100;
  EXPECT_NEAR(total, 54, 0.01) << "the equal split adds up to the tips";
  QLineEdit* first = sheet->items().front()->input();
  first->setFocus();
  first->selectAll();
  QTest::keyClicks(first, u"10"_s);
  EXPECT_EQ(first->text(), u"0.10"_s);
  // "Total tips distributing" is the sum of the fields, to the cent.
  double fields = 0;
  for (DistributeItem* item : sheet->items())
    fields += std::round(item->input()->text().toDouble() * 100);
  EXPECT_LT(fields, 54);
  EXPECT_TRUE(sheet->rowTexts()[2].endsWith(formatCurrency(fields)))
      << sheet->rowTexts()[2].toStdString() << " for " << fields;
  std::vector<double> sheetShares;
  for (DistributeItem* item : sheet->items())
    sheetShares.push_back(std::round(item->input()->text().toDouble() * 100));
  tap(throttle, sheet->closeButton());
  QStringList shown;
  EXPECT_TRUE(waitForToast(screen, kitText("common.closeBatchSuccess"), shown, 20000))
      << shown.join(u" | "_s).toStdString();

  // The shares the walk left in the sheet, as the shift's tip sharing; nothing left to close.
  const Json held = managerGet("shop-sf", u"/api/v2/kiosk/management/shift/shop-sf"_s);
  ASSERT_TRUE(held.is_object() && held["tipSharing"].is_array()) << held.dump();
  std::vector<double> shares;
  for (const Json& share : held["tipSharing"]) shares.push_back(share.value("tipAmount", -1.0));
  ASSERT_EQ(shares.size(), sheetShares.size()) << held.dump();
  EXPECT_EQ(shares, sheetShares) << "the shares as the sheet showed them, to the cent";
  EXPECT_EQ(shares.front(), 10) << "the lowered first share";
  EXPECT_EQ(openTips(), 0) << "a second close finds nothing";

  // The report as shown before the shift ends: the count, the safe's pair and the withdrawal
  // together.
  const QStringList together = {kitText("shiftManagement.shiftCashCount") + u": $66.75"_s,
                                kitText("shiftManagement.newShiftCashSafeUsed") + u": $20.00"_s,
                                kitText("shiftManagement.newShiftBalanced"),
                                kitText("shiftManagement.managerWithdrawal") + u": $40.00"_s};
  ShiftSummaryReportWidget* report = nullptr;
  const auto shows = [&] {
    report = screen->findChild<ShiftSummaryReportWidget*>();
    if (!report) return false;
    const QStringList now = report->lineTexts();
    return std::all_of(together.begin(), together.end(),
                       [&](const QString& line) { return now.contains(line); });
  };
  ASSERT_TRUE(QTest::qWaitFor(shows, 20000))
      << (report ? report->lineTexts().join(u" | "_s).toStdString() : std::string());
  const QStringList lines = report->lineTexts();
  auto user = ServiceLocator::instance().get<UserCubit>();
  ASSERT_TRUE(user->state().currentShift && user->state().currentShift->id);
  const QString shiftId = *user->state().currentShift->id;

  // "Log out" -> "End shift": the print dialog of the closed shift, summary and items ticked.
  zelmora_test::FakePrinter counter;
  zelmora_test::FakePrinter kitchen;
  pointStationsAt(counter, kitchen);
  if (HasFatalFailure()) return;
  auto* bar = screen->findChild<TabletAppBar*>(u"shiftManagementAppBar"_s);
  QWidget* back = bar ? backFocusOf(bar) : nullptr;
  ASSERT_TRUE(back && back->isVisible());
  tap(throttle, back);
  // Back at the sale screen: the side menu's "Log out", then "End shift".
  for (const char* name : {"drawerMenuButton", "logoutButton", "endShiftButton"}) {
    QWidget* w = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (w = shownWidget(QString::fromLatin1(name))) != nullptr; }, 10000))
        << name << " on " << program.topRoute().toStdString();
    tap(throttle, w);
  }
  PrintShiftWidget* dialog = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        dialog = program.window().findChild<PrintShiftWidget*>();
        return dialog && dialog->isVisible();
      },
      20000))
      << program.topRoute().toStdString();
  EXPECT_TRUE(routesSettle());
  for (ReceiptModeWidget* row : dialog->rows()) {
    const bool wanted =
        row->mode() == ShiftReceiptModeType::total || row->mode() == ShiftReceiptModeType::product;
    if (row->isSelected() != wanted) tap(throttle, row);
  }
  EXPECT_EQ(dialog->selected().size(), 2u);
  tap(throttle, dialog->confirmButton());
  const auto printout = [&] { return zelmora_test::readEscPos(counter.received()); };
  ASSERT_TRUE(QTest::qWaitFor([&] { return printout().cuts >= 2; }, 60000))
      << counter.received().size() << " bytes at the counter station";
  EXPECT_EQ(printout().images.size(), 2u) << "the summary and the items, as the shop drew them";
  EXPECT_EQ(zelmora_test::readEscPos(kitchen.received()).cuts, 0);
  ASSERT_TRUE(program.waitForRoute(RouteName::onboarding, 20000))
      << program.topRoute().toStdString();
  EXPECT_FALSE(user->state().currentShift);
  // The counter station's record of that shift in the shop's print log, sent before the session
  // ended.
  std::vector<Json> logged;
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return !(logged = printLogRecords("shift", "shiftId", shiftId)).empty(); }, 15000));
  ASSERT_EQ(logged.size(), 1u) << "one station printed both reports";
  EXPECT_EQ(logged.front().value("status", std::string()), "success");
  // The summary the shop draws for the ended shift prints the figures the report showed.
  const Json receipt =
      callShop("GET", u"/api/v2/receipts/shift-total?shiftId=%1&types%5B%5D=html"_s.arg(shiftId),
               nullptr, managerToken("shop-sf"));
  ASSERT_TRUE(receipt.is_object() && receipt["data"].is_object()) << receipt.dump();
  const QString html = QString::fromStdString(receipt["data"].value("html", std::string()));
  const QStringList printed = receiptParagraphs(html);
  EXPECT_TRUE(printed.contains(u"Ca: "_s + shiftId)) << qPrintable(printed.join(u" | "_s));
  EXPECT_TRUE(summaryFiguresShown(printed, lines, /*everyFigure=*/false));
}

}  // namespace
}  // namespace shift_close_batch_walk
