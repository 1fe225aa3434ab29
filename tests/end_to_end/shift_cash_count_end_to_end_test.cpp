// Shift management's cash count against the sample shop, each shop in a program of its own,
// from the header's "Enter cash count": in the dollar shop 3 × $20, 1 × $5 and 7 quarters are
// counted and the positive net cash is deposited into the cash safe under the manager's PIN;
// in the dong shop (no cash safe) a typed total is saved and the page closes.

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

#include "app/presentation/features/shift_management/blocs/cubit/shift_management_cubit.h"
#include "app/presentation/features/shift_management/screens/shift_cash_count_screen.h"
#include "app/presentation/features/shift_management/screens/shift_management_screen.h"
#include "app/presentation/features/shift_management/widgets/manager_withdraw_sheet.h"
#include "app/presentation/features/shift_management/widgets/shift_summary_report_widget.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/numeric_keyboard.h"
#include "app/presentation/routes/route_names.h"
#include "app/presentation/theme/kit_text.h"
#include "tests/end_to_end/program_rig.h"

namespace shift_cash_count_walk {
namespace {

using namespace zelmora_e2e;
using namespace Qt::Literals::StringLiterals;

class ShiftCashCountEndToEndTest : public ::testing::Test {};

TEST_F(ShiftCashCountEndToEndTest, CountsInBothShops) {
  if (processEnvironment.isStep) GTEST_SKIP() << "the parent of the cash-count walks";
  ShopProgram shop(
      {u"--open-shift"_s, u"shop-sf"_s, u"--open-shift"_s, u"shop-hcm"_s, u"--new-shift"_s});
  ASSERT_TRUE(shopStarted(shop));
  for (const char* step : {"DollarCashCountStep", "DongCashCountStep"}) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    EXPECT_TRUE(runStep(home.path(), "ShiftCashCountEndToEndTest", step))
        << "sample shop:\n"
        << shop.output().toStdString();
  }
  const Json sf = managerGet("shop-sf", u"/api/v2/kiosk/management/shift/shop-sf"_s);
  ASSERT_TRUE(sf.is_object()) << sf.dump();
  EXPECT_EQ(sf.value("cashCount", -1.0), 6675) << sf.dump();
  const Json hcm = managerGet("shop-hcm", u"/api/v2/kiosk/management/shift/shop-hcm"_s);
  ASSERT_TRUE(hcm.is_object()) << hcm.dump();
  EXPECT_EQ(hcm.value("cashCount", -1.0), 50000000) << hcm.dump();
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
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
  if (!openFromSideMenu(throttle, u"entryShifts"_s)) return nullptr;
  EXPECT_TRUE(program.waitForRoute(zelmora::RouteName::shiftManagement, 20000));
  auto* screen = program.window().findChild<zelmora::ShiftManagementScreen*>();
  EXPECT_TRUE(screen);
  if (!screen) return nullptr;
  // The count is set against the loaded shift's net cash and the shop's cash-safe switch.
  const auto holder = screen->deps().holder;
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return holder->state().shift && holder->state().cashSafeSetting; }, 20000));
  return screen;
}

// The cash-count page after a tap on the header's "Enter cash count".
zelmora::ShiftCashCountScreen* openCashCount(zelmora::ShiftManagementScreen* screen,
                                             zelmora_test::ScopedThrottleClock& throttle) {
  zelmora::ButtonContainer* button = screen->header()->cashCountButton();
  EXPECT_TRUE(QTest::qWaitFor([&] { return button->isVisible(); }, 10000));
  tap(throttle, button);
  zelmora::ShiftCashCountScreen* page = nullptr;
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return (page = screen->findChild<zelmora::ShiftCashCountScreen*>()) != nullptr; },
      10000));
  QTest::qWait(300);  // the page fades in
  return page;
}

// Taps the keypad's keys for `keys`.
void tapKeys(zelmora::ShiftCashCountScreen* page, zelmora_test::ScopedThrottleClock& throttle,
             const QString& keys) {
  for (const QChar key : keys) {
    auto* button = page->keypad()->findChild<QWidget*>(u"key_"_s + key);
    ASSERT_TRUE(button) << "key " << QString(key).toStdString();
    tap(throttle, button);
  }
}

zelmora::DenominationItemWidget* cellOf(zelmora::ShiftCashCountScreen* page,
                                        zelmora::DenominationType type) {
  for (auto* cell : page->cells())
    if (cell->type() == type) return cell;
  return nullptr;
}

TEST_F(ShiftCashCountEndToEndTest, DollarCashCountStep) {
  if (!processEnvironment.isStep)
    GTEST_SKIP() << "run by the cash-count walk as a program of its own";
  using namespace zelmora;
  ProgramWindow program(QSize(1280, 800));
  ASSERT_TRUE(program.started());
  zelmora_test::ScopedThrottleClock throttle;
  signInManager(program, throttle, u"Zel Café Mission Street"_s);
  if (HasFatalFailure()) return;
  ShiftManagementScreen* screen = openShiftManagement(program, throttle);
  if (HasFatalFailure() || !screen) return;
  ShiftCashCountScreen* page = openCashCount(screen, throttle);
  ASSERT_TRUE(page);
  const std::pair<DenominationType, const char*> counted[] = {{DenominationType::twentyDollar, "3"},
                                                              {DenominationType::fiveDollar, "1"},
                                                              {DenominationType::quarter, "7"}};
  for (const auto& [type, count] : counted) {
    tap(throttle, cellOf(page, type));
    tapKeys(page, throttle, QString::fromLatin1(count));
    if (HasFatalFailure()) return;
  }
  EXPECT_EQ(page->totalText(), u"$66.75"_s);
  tap(throttle, page->confirmButton());

  // The net cash is positive: deposit it, under the manager's PIN.
  QWidget* question = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return (question = shownWidget(u"shiftMgmConfirmDialog"_s)) != nullptr; }, 10000));
  QTest::qWait(300);
  tap(throttle, question->findChild<QWidget*>(u"confirmYes"_s));
  QWidget* pinSheet = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return (pinSheet = shownWidget(u"verifyPasswordSheet"_s)) != nullptr; }, 10000));
  auto* pin = pinSheet->findChild<QLineEdit*>(u"pinInput"_s);
  ASSERT_TRUE(pin);
  pin->setFocus();
  QTest::keyClicks(pin, u"111111"_s);
  throttle.clock->advance(std::chrono::seconds(1));
  QTest::keyClick(pin, Qt::Key_Return);
  CashSafeBottomSheet* deposit = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        deposit = qobject_cast<CashSafeBottomSheet*>(shownWidget(u"cashSafeSheet"_s));
        return deposit != nullptr;
      },
      10000));
  QTest::qWait(400);
  for (const QChar key : u"2000"_s) {
    auto* button = deposit->keypad()->findChild<QWidget*>(u"key_"_s + key);
    ASSERT_TRUE(button);
    tap(throttle, button);
  }
  tap(throttle, deposit->confirmButton());
  QStringList shown;
  EXPECT_TRUE(waitForToast(screen, kitText("shiftManagement.cashSafeDepositSuccessfully"), shown))
      << shown.join(u'|').toStdString();
  // The page closed with the sheet; the report after the reload holds the count and the safe.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->findChild<ShiftCashCountScreen*>(); }, 10000));
  ShiftSummaryReportWidget* report = nullptr;
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        report = screen->findChild<ShiftSummaryReportWidget*>();
        return report && report->lineTexts().contains(kitText("shiftManagement.shiftCashCount") +
                                                      u": $66.75"_s);
      },
      20000))
      << (report ? report->lineTexts().join(u" | "_s).toStdString() : std::string());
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
  QPointer<ShiftCashCountScreen> page = openCashCount(screen, throttle);
  ASSERT_TRUE(page);
  // 500 and the keypad's thousand key.
  tap(throttle, page->totalBox());
  tapKeys(page, throttle, u"500"_s);
  if (HasFatalFailure()) return;
  auto* thousand = page->keypad()->findChild<QWidget*>(u"key_extra"_s);
  ASSERT_TRUE(thousand);
  tap(throttle, thousand);
  EXPECT_EQ(page->totalText().remove(QChar(0x00A0)).remove(u' '), u"500.000đ"_s);
  tap(throttle, page->confirmButton());
  EXPECT_TRUE(QTest::qWaitFor([&] { return !page; }, 10000)) << "no cash safe: the page closes";
}

}  // namespace
}  // namespace shift_cash_count_walk
