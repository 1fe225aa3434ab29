// The shift screen against the sample shop with the dong shop's shift open and shift management
// off: the cashier opens the side menu's shift entry and reads the info card and today's sold
// items; with the sample profile's stations saved, "Print stock" prints the ingredients at the
// counter station; the history sheet lists today's shift still open and, on yesterday, the closed
// one, whose print with "Print summary" ticked prints that shift's summary.

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCalendarWidget>
#include <QtWidgets/QListView>

#include "app/common/utils/date_time_utils.h"
#include "app/presentation/features/shift/screens/shift_screen.h"
#include "app/presentation/features/shift/sheets/print_shift_dialog.h"
#include "app/presentation/features/shift/widgets/shift_history_sheet.h"
#include "app/presentation/features/shift/widgets/shift_info_widget.h"
#include "app/presentation/features/shift/widgets/stock_management_widget.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/form/date_time_field.h"
#include "app/presentation/routes/route_names.h"
#include "app/presentation/theme/kit_text.h"
#include "tests/end_to_end/program_rig.h"
#include "tests/support/escpos_printout.h"
#include "tests/support/fake_printer.h"

namespace shift_screen_walk {
namespace {

using namespace zelmora_e2e;
using namespace Qt::Literals::StringLiterals;

class ShiftScreenEndToEndTest : public ::testing::Test {};

TEST_F(ShiftScreenEndToEndTest, TheCashierReadsAndPrintsTheShift) {
  if (processEnvironment.isStep) GTEST_SKIP() << "the parent of the shift screen walk";
  ShopProgram shop({u"--open-shift"_s, u"shop-hcm"_s});
  ASSERT_TRUE(shopStarted(shop));
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  EXPECT_TRUE(runStep(home.path(), "ShiftScreenEndToEndTest", "ShiftScreenStep",
                      {{u"ZELMORA_E2E_SHOP_STATE"_s, shop.statePath()}}))
      << "sample shop:\n"
      << shop.output().toStdString();
  for (const char* call :
       {"GET /api/v1/kiosk/management/shift/shop-hcm",
        "GET /api/v2/receipts/shift-ingredient -> 200", "GET /api/v2/receipts/shift-total -> 200"})
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return shop.output().contains(QString::fromLatin1(call)); }, 5000))
        << call << "\n"
        << shop.output().toStdString();
  EXPECT_EQ(refusedCalls(shop.output()), QStringList()) << shop.output().toStdString();
}

TEST_F(ShiftScreenEndToEndTest, ShiftScreenStep) {
  if (!processEnvironment.isStep) GTEST_SKIP() << "run by the shift screen walk";
  using namespace zelmora;
  ProgramWindow program(QSize(1280, 800));
  ASSERT_TRUE(program.started());
  zelmora_test::ScopedThrottleClock throttle;
  signInCashier(program, throttle, u"Zel Café Nguyễn Huệ"_s);
  if (HasFatalFailure()) return;
  // The sample profile's stations at two ready test printers, before the screen looks for them.
  zelmora_test::FakePrinter counter;
  zelmora_test::FakePrinter kitchen;
  pointStationsAt(counter, kitchen);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(openFromSideMenu(throttle, u"entryShifts"_s));
  ASSERT_TRUE(program.waitForRoute(RouteName::shift, 20000)) << program.topRoute().toStdString();
  auto* screen = program.window().findChild<ShiftScreen*>();
  ASSERT_TRUE(screen);
  ASSERT_TRUE(QTest::qWaitFor([&] { return screen->shown() == u"panels"_s; }, 20000));
  ShiftInfoWidget* info = screen->info();
  // The cashier's name and the check-in, once the shift has loaded.
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        return !info->row(0)->loading() && info->row(0)->value() == u"Minh Trần Văn"_s &&
               info->row(1)->value() != u"..."_s;
      },
      20000))
      << info->row(0)->value().toStdString() << " / " << info->row(1)->value().toStdString();
  EXPECT_TRUE(screen->header()->openDrawerButton()) << "the counter prints customer receipts";

  // Today's sold items; the stock tab's unit choice.
  BillItemWidget* bill = screen->bill();
  ASSERT_TRUE(QTest::qWaitFor([&] { return bill->products()->shown() == u"list"_s; }, 20000))
      << bill->products()->shown().toStdString();
  EXPECT_GT(bill->products()->list()->model()->rowCount(), 0);
  bill->select(u"2"_s);
  StockManagementWidget* stock = bill->stock();
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return stock->currentPanel()->list()->rows()->rowCount() > 0; }, 10000))
      << "the stock tab lists the ingredients";

  // "Print stock": the ingredient report at the counter station.
  ButtonContainer* print = bill->printButton();
  ASSERT_FALSE(print->options().disabled);
  tap(throttle, print);
  const auto printout = [&] { return zelmora_test::readEscPos(counter.received()); };
  ASSERT_TRUE(QTest::qWaitFor([&] { return printout().cuts >= 1; }, 60000))
      << counter.received().size() << " bytes at the counter station";
  EXPECT_FALSE(printout().images.empty());
  EXPECT_EQ(zelmora_test::readEscPos(kitchen.received()).cuts, 0);
  std::vector<Json> logged;
  EXPECT_TRUE(QTest::qWaitFor([&] { return !(logged = printLogRecords("shift")).empty(); }, 15000));

  // The history sheet: today's shift is still open.
  tap(throttle, screen->header()->historyButton());
  ShiftHistorySheetContent* sheet = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return (sheet = program.window().findChild<ShiftHistorySheetContent*>()); }, 10000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->shown() == u"rows"_s; }, 20000))
      << sheet->shown().toStdString();
  const auto trailing = [&](int row) {
    return sheet->model()->index(row).data(TrailingRole).toString();
  };
  const int rowsToday = sheet->model()->rowCount();
  bool stillOpen = false;
  for (int row = 0; row < rowsToday; ++row)
    stillOpen = stillOpen || trailing(row) == kitText("shift.stillInShift");
  EXPECT_TRUE(stillOpen) << "today's shift: " << trailing(0).toStdString();

  // Yesterday through the date picker: the closed shift of the cashier.
  ASSERT_TRUE(routesSettle());  // the sheet slides in
  tap(throttle, sheet->dateBox());
  DatePickerPanel* picker = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return (picker = program.window().findChild<DatePickerPanel*>()); }, 10000));
  EXPECT_TRUE(routesSettle());
  const DateTime now = DateTimeUtils::now().toLocal();
  const QDate yesterday = QDate(now.year(), now.month(), now.day()).addDays(-1);
  picker->calendar()->setSelectedDate(yesterday);
  emit picker->calendar()->activated(yesterday);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return sheet->shown() == u"rows"_s &&
               sheet->dateText() == DateTimeUtils::getDate(DateTime::local(
                                        yesterday.year(), yesterday.month(), yesterday.day()));
      },
      20000))
      << sheet->dateText().toStdString();
  int closed = -1;
  for (int row = 0; row < sheet->model()->rowCount(); ++row)
    if (trailing(row) != kitText("shift.stillInShift")) closed = row;
  ASSERT_GE(closed, 0) << "yesterday's closed shift";
  const std::optional<QString> closedId = (*sheet->model()->rows())[std::size_t(closed)].shiftId;
  ASSERT_TRUE(closedId);

  // Its print with "Print summary" ticked: that shift's summary at the counter.
  counter.clearReceived();
  QListView* rows = sheet->view();
  QTest::mouseClick(
      rows->viewport(), Qt::LeftButton, {},
      ShiftHistoryRowDelegate::printRect(rows->visualRect(sheet->model()->index(closed))).center());
  PrintShiftWidget* dialog = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return (dialog = program.window().findChild<PrintShiftWidget*>()); }, 10000));
  EXPECT_TRUE(routesSettle());
  for (ReceiptModeWidget* row : dialog->rows())
    if (row->mode() == ShiftReceiptModeType::total) tap(throttle, row);
  ASSERT_EQ(dialog->selected(), std::vector<ShiftReceiptModeType>{ShiftReceiptModeType::total});
  tap(throttle, dialog->confirmButton());
  ASSERT_TRUE(QTest::qWaitFor([&] { return printout().cuts >= 1; }, 60000))
      << counter.received().size() << " bytes at the counter station";
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return !(logged = printLogRecords("shift", "shiftId", *closedId)).empty(); }, 15000))
      << "the summary of " << closedId->toStdString();
  EXPECT_EQ(logged.front().value("status", std::string()), "success");
}

}  // namespace
}  // namespace shift_screen_walk
