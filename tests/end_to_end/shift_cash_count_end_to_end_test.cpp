// Shift management's cash count against the sample shop, each shop in a program of its own,
// from the header's "Enter cash count": in the dollar shop 3 × $20, 1 × $5 and 7 quarters are
// counted and the positive net cash is deposited into the cash safe under the manager's PIN;
// in the dong shop (no cash safe) a typed total is saved and the page closes.

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

#include "app/presentation/features/shift/bloc/shift_management_cubit.h"
#include "app/presentation/features/shift/screens/shift_cash_count_screen.h"
#include "app/presentation/features/shift/screens/shift_management_screen.h"
#include "app/presentation/features/shift/widgets/manager_withdraw_sheet.h"
#include "app/presentation/features/shift/widgets/shift_summary_report_widget.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/numeric_keyboard.h"
#include "app/presentation/routes/route_names.h"
#include "app/presentation/theme/kit_text.h"
#include "tests/end_to_end/program_rig.h"
#include "tests/end_to_end/shift_walk_steps.h"

namespace shift_cash_count_walk {
namespace {

using namespace zelmora_e2e;
using namespace Qt::Literals::StringLiterals;

// One test is the parent and the other two are its steps. The parent starts a single sample shop,
// runs each step against it through runStep, then asks the shop what it stored. The steps drive
// the window: sign in, open shift management through openShiftManagement, count, and check what
// the screen shows. processEnvironment.isStep decides which side runs, so a plain run of the whole
// binary skips the steps and a step's program skips the parent. Amounts are read back only after
// both steps have ended, so the shop must outlive them.
class ShiftCashCountEndToEndTest : public ::testing::Test {};

TEST_F(ShiftCashCountEndToEndTest, CountsInBothShops) {
  if (processEnvironment.isStep) GTEST_SKIP() << "the parent of the cash-count walks";
  ShopProgram shop(
      {u"--open-shift"_s, u"shop-sf"_s, u"--open-shift"_s, u"shop-hcm"_s, u"--new-shift"_s});
  ASSERT_TRUE(shopStarted(shop));
  // These strings name the tests below, so renaming a test means changing it here too. Each step
  // gets a fresh home, and the EXPECT on its result lets the dong step run even when the dollar
  // step failed.
  for (const char* step : {"DollarCashCountStep", "DongCashCountStep"}) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    EXPECT_TRUE(runStep(home.path(), "ShiftCashCountEndToEndTest", step))
        << "sample shop:\n"
        << shop.output().toStdString();
  }
  const Json sf = managerGet("shop-sf", u"/api/v2/kiosk/management/shift/shop-sf"_s);
  ASSERT_TRUE(sf.is_object()) << sf.dump();
  // The shop holds cents: 3 × 2000 + 1 × 500 + 7 × 25 = 6675. The -1 default makes a missing count
  // fail as a mismatch.
  EXPECT_EQ(sf.value("cashCount", -1.0), 6675) << sf.dump();
  const Json hcm = managerGet("shop-hcm", u"/api/v2/kiosk/management/shift/shop-hcm"_s);
  ASSERT_TRUE(hcm.is_object()) << hcm.dump();
  // Dong amounts are held in hundredths as well: 500 and the thousand key give 500.000đ, stored as
  // 500000 × 100 = 50000000.
  EXPECT_EQ(hcm.value("cashCount", -1.0), 50000000) << hcm.dump();
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        // The count covers both shops' calls, so a deposit from the dong shop as well would make
        // it 2.
        return shop.output().count(u"PUT /api/v1/kiosk/management/shift/cash-safe -> 200"_s) == 1;
      },
      5000))
      << "one deposit, in the dollar shop\n"
      << shop.output().toStdString();
  EXPECT_EQ(refusedCalls(shop.output()), QStringList()) << shop.output().toStdString();
}

// The shift-management screen of the signed-in manager, once its report has loaded.
zelmora::ShiftManagementScreen* openShiftManagement(ProgramWindow& program,
                                                    zelmora_test::ScopedThrottleClock& throttle) {
  // A null return tells the caller to stop. The checks here are EXPECTs because gtest's ASSERT
  // macros cannot be used in a function that returns a value.
  if (!openFromSideMenu(throttle, u"entryShifts"_s)) return nullptr;
  EXPECT_TRUE(program.waitForRoute(zelmora::RouteName::shiftManagement, 20000));
  auto* screen = program.window().findChild<zelmora::ShiftManagementScreen*>();
  EXPECT_TRUE(screen);
  if (!screen) return nullptr;
  // The count is set against the loaded shift's net cash and the shop's cash-safe switch.
  const auto holder = screen->deps().holder;
  // Running out of time is recorded as a failure, but the screen is still returned and the step
  // goes on.
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return holder->state().shift && holder->state().cashSafeSetting; }, 20000));
  return screen;
}

TEST_F(ShiftCashCountEndToEndTest, DollarCashCountStep) {
  if (!processEnvironment.isStep)
    GTEST_SKIP() << "run by the cash-count walk as a program of its own";
  using namespace zelmora;
  ProgramWindow program(QSize(1280, 800));
  ASSERT_TRUE(program.started());
  zelmora_test::ScopedThrottleClock throttle;
  signInManager(program, throttle, u"Zel Café Mission Street"_s);
  // A fatal assertion inside a helper leaves only that helper, so the step has to check for it and
  // return by itself.
  if (HasFatalFailure()) return;
  ShiftManagementScreen* screen = openShiftManagement(program, throttle);
  if (HasFatalFailure() || !screen) return;
  countAndDepositDollars(screen, throttle);
  if (HasFatalFailure()) return;
  // The report after the reload holds the count and the safe.
  ShiftSummaryReportWidget* report = nullptr;
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        // Looked up anew on every poll, so that a report widget replaced by the reload is not read
        // through an old pointer.
        report = screen->findChild<ShiftSummaryReportWidget*>();
        return report && report->lineTexts().contains(kitText("shiftManagement.shiftCashCount") +
                                                      u": $66.75"_s);
      },
      20000))
      << (report ? report->lineTexts().join(u" | "_s).toStdString() : std::string());
  // The wait above does not end the test when it fails, so the report may still be null here.
  if (report) {
    const QStringList lines = report->lineTexts();
    EXPECT_TRUE(lines.contains(kitText("shiftManagement.newShiftCashSafeUsed") + u": $20.00"_s))
        << lines.join(u" | "_s).toStdString();
    EXPECT_TRUE(lines.contains(kitText("shiftManagement.newShiftBalanced")))
        << lines.join(u" | "_s).toStdString();
  }
}

TEST_F(ShiftCashCountEndToEndTest, DongCashCountStep) {
  if (!processEnvironment.isStep)
    GTEST_SKIP() << "run by the cash-count walk as a program of its own";
  using namespace zelmora;
  ProgramWindow program(QSize(1280, 800));
  ASSERT_TRUE(program.started());
  zelmora_test::ScopedThrottleClock throttle;
  signInManager(program, throttle, u"Zel Café Nguyễn Huệ"_s);
  if (HasFatalFailure()) return;
  ShiftManagementScreen* screen = openShiftManagement(program, throttle);
  if (HasFatalFailure() || !screen) return;
  // A QPointer turns null once the page is destroyed, which is how the last check sees it close.
  QPointer<ShiftCashCountScreen> page = openCashCount(screen, throttle);
  ASSERT_TRUE(page);
  // 500 and the keypad's thousand key.
  tap(throttle, page->totalBox());
  tapKeypad(page->keypad(), throttle, u"500"_s);
  if (HasFatalFailure()) return;
  auto* thousand = page->keypad()->findChild<QWidget*>(u"key_extra"_s);
  ASSERT_TRUE(thousand);
  tap(throttle, thousand);
  // Spaces, no-break ones included, are dropped before comparing, so only the digits, the dot
  // grouping and the currency sign count.
  EXPECT_EQ(page->totalText().remove(QChar(0x00A0)).remove(u' '), u"500.000đ"_s);
  tap(throttle, page->confirmButton());
  EXPECT_TRUE(QTest::qWaitFor([&] { return !page; }, 10000)) << "no cash safe: the page closes";
}

}  // namespace
}  // namespace shift_cash_count_walk
