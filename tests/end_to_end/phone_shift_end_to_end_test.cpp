// The phone shift screen against the sample shop, in a program started with "--compact", with
// the dollar shop's shift open, shift management off and the sample profile's stations saved:
// the cashier opens the shift entry of the phone side menu, reads today's sold items, "View
// summary" shows the shop's own figures to the cent (the tablet panel's lines over the same
// holder), "Pay out" with the own PIN takes 12.50 and a reason on the keypad; the shop records
// 1250 cents and the voucher at the counter reads $12.50; the summary's withdrawn amount grows
// by as much. Back home, the
// "Stock details" tab and "View stock details" list the sample ingredient.

#include <gtest/gtest.h>

#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

#include "app/common/di/app_handler.h"
#include "app/common/utils/money_utils.h"
#include "app/presentation/features/home/screens/mobile_home_screen.h"
#include "app/presentation/features/home/widgets/home_mobile_app_bar.h"
#include "app/presentation/features/shift/bloc/shift_cubit.h"
#include "app/presentation/features/shift/screens/mobile_shift_screen.h"
#include "app/presentation/features/shift/screens/shift_screen.h"
#include "app/presentation/features/shift/sheets/cash_out_bottom_sheet.h"
#include "app/presentation/features/shift/widgets/manager_withdraw_sheet.h"
#include "app/presentation/features/shift/widgets/shift_summary_widget.h"
#include "app/presentation/features/shift/widgets/stock_management_widget.h"
#include "app/presentation/kit/app_bar_buttons.h"
#include "app/presentation/kit/app_bars.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/tab_primary.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/routes/route_names.h"
#include "app/presentation/theme/kit_text.h"
#include "tests/end_to_end/program_rig.h"
#include "tests/end_to_end/shift_walk_steps.h"
#include "tests/support/fake_printer.h"

namespace phone_shift_walk {
namespace {

using namespace zelmora_e2e;
using namespace Qt::Literals::StringLiterals;

constexpr char kReason[] = "Float 9C";
const QString kDollarShop = u"Zel Café Mission Street"_s;

class PhoneShiftEndToEndTest : public ::testing::Test {};

TEST_F(PhoneShiftEndToEndTest, TheCashierPaysOutAndReadsTheStockOnThePhone) {
  if (processEnvironment.isStep) GTEST_SKIP() << "the parent of the phone shift walk";
  ShopProgram shop({u"--open-shift"_s, u"shop-sf"_s});
  ASSERT_TRUE(shopStarted(shop));
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  EXPECT_TRUE(runStep(home.path(), "PhoneShiftEndToEndTest", "PhoneShiftStep",
                      {{u"ZELMORA_E2E_SHOP_STATE"_s, shop.statePath()}, kSfShopZone}))
      << "sample shop:\n"
      << shop.output().toStdString();
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        return shop.output().count(u"PUT /api/v1/kiosk/management/shift/withdrawal -> 200"_s) == 1;
      },
      5000))
      << shop.output().toStdString();
  // The shop holds the pay out in cents, made by the cashier.
  const Json held = managerGet("shop-sf", u"/api/v1/kiosk/management/shift/shop-sf"_s);
  ASSERT_TRUE(held.is_object() && held["withdrawals"].is_array()) << held.dump();
  std::vector<Json> ours;
  for (const Json& w : held["withdrawals"])
    if (w.value("reason", std::string()) == kReason) ours.push_back(w);
  ASSERT_EQ(ours.size(), 1u) << held.dump();
  EXPECT_EQ(ours[0].value("amount", -1.0), 1250) << ours[0].dump();
  EXPECT_EQ(refusedCalls(shop.output()), QStringList()) << shop.output().toStdString();
}

// The page of the phone flow on top once it has slid in; none when another stays on top.
template <class Page>
Page* topPage(zelmora::MobileShiftNestedScreen* flow) {
  Page* page = nullptr;
  (void)QTest::qWaitFor(
      [&] {
        const zelmora::Route* top = flow->navigator()->top();
        page = top ? qobject_cast<Page*>(top->widget()) : nullptr;
        return page != nullptr;
      },
      10000);
  EXPECT_TRUE(routesSettle());
  return page;
}

TEST_F(PhoneShiftEndToEndTest, PhoneShiftStep) {
  if (!processEnvironment.isStep) GTEST_SKIP() << "run by the phone shift walk";
  using namespace zelmora;
  ProgramWindow program(QSize(1280, 720), {u"--compact"_s});
  ASSERT_TRUE(program.started());
  ASSERT_TRUE(AppHandler::instance().isSmallDevice());
  zelmora_test::ScopedThrottleClock throttle;
  signInCashier(program, throttle, kDollarShop);
  if (HasFatalFailure()) return;
  zelmora_test::FakePrinter counter;
  zelmora_test::FakePrinter kitchen;
  pointStationsAt(counter, kitchen);
  if (HasFatalFailure()) return;

  // The side menu's shift entry of the phone sale screen.
  MobileHomeScreen* sale = shownPhoneSaleScreen(program);
  ASSERT_TRUE(sale);
  tap(throttle, sale->appBar()->menuButton()->tapArea());
  ASSERT_TRUE(QTest::qWaitFor([&] { return sale->scaffold()->isDrawerOpen(); }, 5000));
  QWidget* entry = sale->scaffold()->drawer()->findChild<QWidget*>(u"entryShifts"_s);
  ASSERT_TRUE(entry);
  tap(throttle, entry);
  ASSERT_TRUE(program.waitForRoute(RouteName::shift, 20000)) << program.topRoute().toStdString();
  ASSERT_TRUE(routesSettle());
  auto* screen = program.window().findChild<ShiftScreen*>();
  ASSERT_TRUE(screen && screen->mobile()) << "the phone flow";
  MobileShiftNestedScreen* flow = screen->mobile();
  MobileShiftScreen* home = topPage<MobileShiftScreen>(flow);
  ASSERT_TRUE(home);
  ASSERT_TRUE(QTest::qWaitFor([&] { return home->shown() == u"shift"_s; }, 20000))
      << home->shown().toStdString();
  // Today's sold items.
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return home->bill()->products()->shown() == u"list"_s; }, 20000))
      << home->bill()->products()->shown().toStdString();
  EXPECT_GT(home->bill()->products()->list()->model()->rowCount(), 0);

  // "View summary": the shop's figures, as the tablet's panel shows them over the same holder.
  ASSERT_EQ(home->actionButton()->label()->text(), kitText("shift.viewSummary"));
  tap(throttle, home->actionButton());
  ShiftSummaryScreen* summaryPage = topPage<ShiftSummaryScreen>(flow);
  ASSERT_TRUE(summaryPage);
  ShiftSummaryWidget* summary = summaryPage->summary();
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return !summary->payOutButton()->options().disabled && !summary->totalLoading(); },
      20000));
  ShiftSummaryWidget tablet({.holder = screen->deps().holder,
                             .methods = screen->deps().summary.methods,
                             .currency = screen->deps().summary.currency});
  EXPECT_EQ(summary->lineTexts(), tablet.lineTexts());
  const Json held = managerGet("shop-sf", u"/api/v1/kiosk/management/shift/shop-sf"_s);
  ASSERT_TRUE(held.is_object()) << held.dump();
  EXPECT_EQ(summary->totalValue()->text(), formatCurrency(held.value("grossTotal", 0.0)));
  EXPECT_TRUE(summary->lineTexts().contains(kitText("shift.totalTip") + u' ' +
                                            formatCurrency(held.value("tipTotal", 0.0))))
      << summary->lineTexts().join(u" | "_s).toStdString();

  // What was withdrawn before this pay out.
  double withdrawn = 0;
  for (const ShiftWithdrawal& w :
       screen->deps().holder->state().shift->withdrawals.value_or(std::vector<ShiftWithdrawal>{}))
    withdrawn += w.amount.value_or(0);

  // "Pay out", the own PIN, 12.50 on the keypad and a reason.
  tap(throttle, summary->payOutButton());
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
  EXPECT_TRUE(sheet->quickAmounts().empty()) << "no quick amounts on a phone";
  QLineEdit* reason = sheet->reason()->field()->input();
  reason->setFocus();
  QTest::keyClicks(reason, QString::fromLatin1(kReason));
  tapKeypad(sheet->keypad(), throttle, u"1250"_s);
  if (HasFatalFailure()) return;
  EXPECT_EQ(sheet->cents(), 1250);
  tap(throttle, sheet->confirmButton());

  // The dialog on the phone flow, and the automatic voucher at the counter.
  WithdrawSuccessDialog* dialog = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        dialog = flow->findChild<WithdrawSuccessDialog*>(u"cashOutSuccessDialog"_s);
        return dialog && dialog->isVisible();
      },
      20000));
  EXPECT_EQ(dialog->amountText(), u"$12.50"_s);
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        const QByteArray bytes = counter.received();
        return bytes.contains(kReason) && bytes.contains("$12.50");
      },
      30000))
      << "the automatic voucher: " << counter.received().size() << " bytes";
  ASSERT_TRUE(routesSettle());
  QPointer<WithdrawSuccessDialog> open(dialog);
  tap(throttle, dialog->confirmButton());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !open || !open->isVisible(); }, 10000));
  // The reloaded summary shows the pay out.
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        return summary->lineTexts().contains(kitText("common.withdrawAmount") + u' ' +
                                             formatCurrency(withdrawn + 1250));
      },
      20000))
      << summary->lineTexts().join(u" | "_s).toStdString();

  // Back home, the stock tab and its page.
  ASSERT_TRUE(routesSettle());
  tap(throttle, summaryPage->appBar()->backButton());
  home = topPage<MobileShiftScreen>(flow);
  ASSERT_TRUE(home);
  tap(throttle, home->bill()->tabs()->tabs()[2]);
  ASSERT_EQ(home->actionButton()->label()->text(), kitText("shift.viewStockDetails"));
  tap(throttle, home->actionButton());
  StockManagementScreen* stockPage = topPage<StockManagementScreen>(flow);
  ASSERT_TRUE(stockPage);
  StockManagementWidget* stock = stockPage->stock();
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return stock->currentPanel()->list()->rows()->rowCount() > 0; }, 10000))
      << "the sample ingredients";
  EXPECT_FALSE(stockPage->printButton()->options().disabled);
  // Back twice leaves "/shift" for the sale screen.
  tap(throttle, stockPage->appBar()->backButton());
  home = topPage<MobileShiftScreen>(flow);
  ASSERT_TRUE(home);
  tap(throttle, home->appBar()->backButton());
  EXPECT_TRUE(program.waitForRoute(RouteName::home, 10000)) << program.topRoute().toStdString();
}

}  // namespace
}  // namespace phone_shift_walk
