// Shift management's clock-in/out history against the sample shop: from the current shift's
// "Clock In/Out History" the manager finds today's open shift of the cashier, picks the last
// three days in the range sheet, which lists the seeded closed shifts, and selects a closed one
// for its report, whose "Print summary" prints that shift's summary at the counter station.

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QListView>

#include "app/common/di/service_locator.h"
#include "app/common/utils/date_time_utils.h"
#include "app/data/repositories/receipt_repository.h"
#include "app/presentation/features/shift/bloc/shift_history_cubit.h"
#include "app/presentation/features/shift/screens/shift_history_screen.h"
#include "app/presentation/features/shift/screens/shift_management_screen.h"
#include "app/presentation/features/shift/widgets/shift_home_panels.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/form/range_calendar.h"
#include "app/presentation/routes/route_names.h"
#include "app/presentation/theme/kit_text.h"
#include "tests/end_to_end/program_rig.h"
#include "tests/support/escpos_printout.h"
#include "tests/support/fake_printer.h"
#include "tests/support/png_file.h"
#include "tests/support/task_runner.h"

namespace shift_history_walk {
namespace {

using namespace zelmora_e2e;
using namespace Qt::Literals::StringLiterals;

class ShiftHistoryEndToEndTest : public ::testing::Test {};

TEST_F(ShiftHistoryEndToEndTest, TheManagerReadsTheHistory) {
  if (processEnvironment.isStep) GTEST_SKIP() << "the parent of the history walk";
  ShopProgram shop({u"--open-shift"_s, u"shop-sf"_s, u"--new-shift"_s});
  ASSERT_TRUE(shopStarted(shop));
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  EXPECT_TRUE(runStep(home.path(), "ShiftHistoryEndToEndTest", "ShiftHistoryStep",
                      {{u"ZELMORA_E2E_SHOP_STATE"_s, shop.statePath()}, kSfShopZone}))
      << "sample shop:\n"
      << shop.output().toStdString();
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return shop.output().contains(u"GET /api/v2/kiosk/management/shift/clock-in-out/"_s); },
      5000))
      << "a closed shift's report\n"
      << shop.output().toStdString();
  EXPECT_TRUE(shop.output().contains(u"GET /api/v2/receipts/shift-total -> 200"_s))
      << shop.output().toStdString();
  EXPECT_EQ(refusedCalls(shop.output()), QStringList()) << shop.output().toStdString();
}

TEST_F(ShiftHistoryEndToEndTest, ShiftHistoryStep) {
  if (!processEnvironment.isStep) GTEST_SKIP() << "run by the history walk as a program of its own";
  using namespace zelmora;
  ProgramWindow program(QSize(1280, 800));
  ASSERT_TRUE(program.started());
  zelmora_test::ScopedThrottleClock throttle;
  signInManager(program, throttle, u"Zel Café Mission Street"_s);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(openFromSideMenu(throttle, u"entryShifts"_s));
  ASSERT_TRUE(program.waitForRoute(RouteName::shiftManagement, 20000));
  QWidget* entry = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return (entry = shownWidget(u"shiftClockInOutHistory"_s)) != nullptr; }, 10000));
  tap(throttle, entry);
  ShiftHistoryScreen* page = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        page = program.window().findChild<ShiftHistoryScreen*>();
        return page && page->isVisible();
      },
      10000));
  ShiftHistoryListWidget* list = page->list();
  ASSERT_TRUE(QTest::qWaitFor([&] { return list->shown() == u"cards"_s; }, 20000))
      << "today's open shift of the cashier: " << list->shown().toStdString();
  const auto rows = [&] { return list->model()->rows() ? list->model()->rows()->size() : 0u; };
  const std::size_t today = rows();
  EXPECT_GE(today, 1u);

  // The last three days through the range sheet.
  tap(throttle, page->dateFilter()->box());
  SelectDateFilterContentWidget* sheet = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        sheet = program.window().findChild<SelectDateFilterContentWidget*>();
        return sheet && sheet->isVisible();
      },
      10000));
  ASSERT_TRUE(routesSettle());  // the sheet slides in
  const DateTime now = DateTimeUtils::now().toLocal();
  const QDate day(now.year(), now.month(), now.day());
  emit sheet->calendar()->clicked(day.addDays(-3));
  emit sheet->calendar()->clicked(day);
  tap(throttle, sheet->selectButton());
  ASSERT_TRUE(QTest::qWaitFor([&] { return rows() > today; }, 20000))
      << "the seeded closed shifts join today's";

  // A closed shift's card, clicked.
  int closed = -1;
  for (std::size_t i = 0; i < rows(); ++i)
    if ((*list->model()->rows())[i].checkOutTime) closed = int(i);
  ASSERT_GE(closed, 0);
  const std::optional<QString> id = (*list->model()->rows())[std::size_t(closed)].id;
  QListView* cards = list->view();
  cards->scrollTo(list->model()->index(closed));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return cards->viewport()->rect().contains(
            cards->visualRect(list->model()->index(closed)).center());
      },
      3000));
  QTest::mouseClick(cards->viewport(), Qt::LeftButton, {},
                    cards->visualRect(list->model()->index(closed)).center());
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return page->report()->shown() == u"report"_s &&
               page->list()
                   ->model()
                   ->index(closed)
                   .data(ShiftHistoryItemDelegate::SelectedRole)
                   .toBool();
      },
      20000));
  const QStringList lines = page->report()->lineTexts();
  EXPECT_TRUE(lines.join(u'|').contains(u"Net Sale"_s) || lines.join(u'|').contains(u"Doanh thu"_s))
      << qPrintable(lines.join(u" | "_s));
  ASSERT_TRUE(id.has_value());

  // "Print summary": the closed shift's summary at the counter station, none in the kitchen.
  zelmora_test::FakePrinter counter;
  zelmora_test::FakePrinter kitchen;
  pointStationsAt(counter, kitchen);
  if (HasFatalFailure()) return;
  ButtonContainer* print = page->report()->printButton();
  ASSERT_TRUE(print->isVisible());
  tap(throttle, print);
  const auto printout = [&] { return zelmora_test::readEscPos(counter.received()); };
  ASSERT_TRUE(QTest::qWaitFor([&] { return printout().cuts >= 1; }, 60000))
      << counter.received().size() << " bytes at the counter station";
  ASSERT_FALSE(printout().images.empty()) << "the summary is the shop's drawn receipt";
  EXPECT_EQ(printout().images.front().width(), 576);
  EXPECT_EQ(zelmora_test::readEscPos(kitchen.received()).cuts, 0);
  const QString shots = zelmora_test::binPath(u"screenshots");
  ASSERT_TRUE(QDir().mkpath(shots));  // a fresh build may run this walk before any other picture
  EXPECT_TRUE(zelmora_test::writePng(printout().images.front(),
                                     shots + u"/e2e-shift-history-summary.png"_s));

  // The shop's print log: the summary of that shift printed.
  std::vector<Json> logged;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return !(logged = printLogRecords("shift", "shiftId", *id)).empty(); }, 15000));
  EXPECT_EQ(logged.front().value("status", std::string()), "success");

  // What the shop drew for that shift: its id and the figures the report shows, to the cent.
  const auto receipt = zelmora_test::runTask(
      ServiceLocator::instance().get<ReceiptRepository>()->getShiftTotalReceipt(*id));
  ASSERT_TRUE(receipt.data && receipt.data->html) << "the summary receipt of " << id->toStdString();
  const QStringList printed = receiptParagraphs(*receipt.data->html);
  EXPECT_TRUE(printed.contains(u"Ca: "_s + *id)) << qPrintable(printed.join(u" | "_s));
  // Every figure the receipt prints is a line of the report as shown, in the program's language
  // (payment names are the shop's own).
  EXPECT_TRUE(summaryFiguresShown(printed, lines, /*everyFigure=*/true));
}

}  // namespace
}  // namespace shift_history_walk
