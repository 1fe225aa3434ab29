// Paying cash out of the drawer from the shift screen against the sample shop with the dong
// shop's shift open, shift management off and the sample profile's stations saved: the cashier
// opens the side menu's shift entry, taps "Pay out", types the own PIN, picks the quick
// 20.000 đ, gives a reason and confirms; the shop records the pay out under the cashier, the
// voucher reaches the counter station and "Print" sends another; after the reload the panel shows
// the new withdrawn amount and the reason's row, whose print icon prints a third.

#include <gtest/gtest.h>

#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

#include "app/presentation/features/shift/screens/shift_screen.h"
#include "app/presentation/features/shift/sheets/cash_out_bottom_sheet.h"
#include "app/presentation/features/shift/widgets/manager_withdraw_sheet.h"
#include "app/presentation/features/shift/widgets/shift_summary_widget.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/suggest_button.h"
#include "app/presentation/routes/route_names.h"
#include "tests/end_to_end/program_rig.h"
#include "tests/end_to_end/shift_walk_steps.h"
#include "tests/support/fake_printer.h"

namespace shift_pay_out_walk {
namespace {

using namespace zelmora_e2e;
using namespace Qt::Literals::StringLiterals;

constexpr char kPayOutReason[] = "Float 7A";

class ShiftPayOutEndToEndTest : public ::testing::Test {};

TEST_F(ShiftPayOutEndToEndTest, TheCashierPaysOutAndPrintsTheVouchers) {
  if (processEnvironment.isStep) GTEST_SKIP() << "the parent of the pay-out walk";
  ShopProgram shop({u"--open-shift"_s, u"shop-hcm"_s});
  ASSERT_TRUE(shopStarted(shop));
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  EXPECT_TRUE(runStep(home.path(), "ShiftPayOutEndToEndTest", "PayOutStep",
                      {{u"ZELMORA_E2E_SHOP_STATE"_s, shop.statePath()}}))
      << "sample shop:\n"
      << shop.output().toStdString();
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        return shop.output().count(u"PUT /api/v1/kiosk/management/shift/withdrawal -> 200"_s) == 1;
      },
      5000))
      << shop.output().toStdString();
  // The shop holds the pay out in cents, made by the cashier.
  const Json held = managerGet("shop-hcm", u"/api/v1/kiosk/management/shift/shop-hcm"_s);
  ASSERT_TRUE(held.is_object() && held["withdrawals"].is_array()) << held.dump();
  std::vector<Json> ours;
  for (const Json& w : held["withdrawals"])
    if (w.value("reason", std::string()) == kPayOutReason) ours.push_back(w);
  ASSERT_EQ(ours.size(), 1u) << held.dump();
  EXPECT_EQ(ours[0].value("amount", -1.0), 2000000) << ours[0].dump();
  EXPECT_EQ(ours[0].value("createdBy", std::string()), "Minh Trần Văn") << ours[0].dump();
  EXPECT_EQ(refusedCalls(shop.output()), QStringList()) << shop.output().toStdString();
}

TEST_F(ShiftPayOutEndToEndTest, PayOutStep) {
  if (!processEnvironment.isStep) GTEST_SKIP() << "run by the pay-out walk";
  using namespace zelmora;
  ProgramWindow program(QSize(1280, 800));
  ASSERT_TRUE(program.started());
  zelmora_test::ScopedThrottleClock throttle;
  signInCashier(program, throttle, kDongShop);
  if (HasFatalFailure()) return;
  zelmora_test::FakePrinter counter;
  zelmora_test::FakePrinter kitchen;
  pointStationsAt(counter, kitchen);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(openFromSideMenu(throttle, u"entryShifts"_s));
  ASSERT_TRUE(program.waitForRoute(RouteName::shift, 20000)) << program.topRoute().toStdString();
  auto* screen = program.window().findChild<ShiftScreen*>();
  ASSERT_TRUE(screen);
  ShiftSummaryWidget* panel = screen->summary();
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return !panel->payOutButton()->options().disabled && !panel->totalLoading(); }, 20000))
      << "the shift loaded";
  const auto withdrawnLine = [&] {
    for (const QString& line : panel->lineTexts())
      if (line.startsWith(kitText("common.withdrawAmount") + u' ')) return line;
    return QString();
  };
  const QString before = withdrawnLine();

  // "Pay out", the cashier's own PIN, the quick 20.000 đ and a reason.
  tap(throttle, panel->payOutButton());
  typesPinInPopup(throttle, u"222222"_s);
  if (HasFatalFailure()) return;
  CashOutBottomSheet* sheet = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        sheet = program.window().findChild<CashOutBottomSheet*>();
        return sheet && sheet->isVisible();
      },
      10000));
  ASSERT_TRUE(routesSettle());  // the sheet slides in
  tap(throttle, sheet->quickAmounts()[1]);
  EXPECT_EQ(sheet->cents(), 2000000);
  QLineEdit* reason = sheet->reason()->field()->input();
  reason->setFocus();
  QTest::keyClicks(reason, QString::fromLatin1(kPayOutReason));
  tap(throttle, sheet->confirmButton());

  // The automatic voucher at the counter, the dialog, and one more voucher by "Print".
  const auto vouchers = [&] { return counter.received().count(kPayOutReason); };
  WithdrawSuccessDialog* dialog = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        dialog = program.window().findChild<WithdrawSuccessDialog*>(u"cashOutSuccessDialog"_s);
        return dialog && dialog->isVisible();
      },
      20000));
  EXPECT_EQ(dialog->amountText().remove(QChar(0x00A0)).remove(u' '), u"20.000đ"_s);
  EXPECT_TRUE(QTest::qWaitFor([&] { return vouchers() == 1; }, 30000)) << "the automatic voucher";
  EXPECT_TRUE(routesSettle());
  tap(throttle, dialog->printButton());
  EXPECT_TRUE(QTest::qWaitFor([&] { return vouchers() == 2; }, 30000)) << "the voucher of Print";
  QPointer<WithdrawSuccessDialog> open(dialog);
  tap(throttle, dialog->confirmButton());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !open || !open->isVisible(); }, 10000));

  // The reloaded panel: the new withdrawn amount and the reason's row, whose print prints again.
  WithdrawalReasonsWidget* reasons = panel->reasons();
  // A row of the rows shown now (each state makes them anew).
  const auto ourRow = [&]() -> RowReasonWidget* {
    for (RowReasonWidget* r : reasons->rows())
      if (r->reasonText() == QString::fromLatin1(kPayOutReason)) return r;
    return nullptr;
  };
  ASSERT_TRUE(QTest::qWaitFor([&] { return ourRow() && withdrawnLine() != before; }, 20000))
      << withdrawnLine().toStdString() << " | " << reasons->lines().join(u" | "_s).toStdString();
  EXPECT_EQ(ourRow()->amountText().remove(QChar(0x00A0)).remove(u' '), u"-20.000đ"_s);
  tap(throttle, reasons->toggle());
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return ourRow() && ourRow()->printButton()->isVisible(); }, 5000));
  tap(throttle, ourRow()->printButton());
  EXPECT_TRUE(QTest::qWaitFor([&] { return vouchers() == 3; }, 30000)) << "the row's reprint";
}

}  // namespace
}  // namespace shift_pay_out_walk
