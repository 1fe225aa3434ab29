// The serving screen's by-tables tab over the real holder and a fake interactor: the table
// card's served count and pin, the placeholder and empty picture, the grid model, the table
// sheet with its rows and "Served all", and pictures.

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QTest>

#include "app/presentation/features/kds/widgets/kds_order_actions.h"
#include "app/presentation/features/serving_order/bloc/serving_order_bloc.h"
#include "app/presentation/features/serving_order/screens/serving_order_screen.h"
#include "app/presentation/features/serving_order/serving_order_realtime.h"
#include "app/presentation/features/serving_order/widgets/serving_tab_table_widget.h"
#include "app/presentation/features/serving_order/widgets/serving_table_sheet.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/routes/route_names.h"
#include "serving_fake_interactor.h"
#include "tests/app/presentation/kit/kit_test_support.h"
#include "tests/support/manual_timer_scheduler.h"

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace zelmora {
namespace {

using zelmora_test::FakeServingInteractor;

// Records tickets instead of printing them. The two ways in are kept apart, so a test can tell a
// row's single ticket from the list that "Served all" sends; lists.size() counts the calls and
// lists[0].size() the tickets in the first one.
class ListPrinter final : public KdsTicketPrinter {
 public:
  std::vector<POSPrinterDevice> serviceReceiptDevices() const override { return {}; }
  void printServedItems(ServedOrderPrint order) override { single.push_back(std::move(order)); }
  void printServedItemList(std::vector<ServedOrderPrint> orders) override {
    lists.push_back(std::move(orders));
  }
  std::vector<ServedOrderPrint> single;
  std::vector<std::vector<ServedOrderPrint>> lists;
};

// Both counts are optional because a missing number is a case of its own in the served rules, not
// a zero. The product name is fixed, so tests tell lines apart by id.
ServingOrderItem line(const QString& id, std::optional<std::int64_t> qty,
                      std::optional<std::int64_t> delivered) {
  ServingOrderItem i;
  i.id = id;
  i.productName = u"Trà đào"_s;
  i.qty = qty;
  i.deliveryQty = delivered;
  return i;
}

// Takes one inner vector per order. quantity is not summed from the lines, so the caller keeps it
// in step: lines of 2 and 3 units go with 5.
ServingTable tableOf(const QString& id, std::vector<std::vector<ServingOrderItem>> orders,
                     std::int64_t quantity) {
  ServingTable t;
  t.tableId = id;
  t.tableName = id;
  t.itemQuantity = quantity;
  std::vector<ServingTableOrder> list;
  std::int64_t number = 1;
  for (auto& items : orders) {
    ServingTableOrder o;
    // Reads number before the next line raises it, so ids count from 1: the orders of table T1
    // become T11 and T12.
    o.id = id + QString::number(number);
    o.incrementId = number++;
    o.items = std::move(items);
    list.push_back(std::move(o));
  }
  t.orders = std::move(list);
  return t;
}

TEST(ServingTableCard, CountsServedUnitsOverTheTotalAndLightsThePin) {
  struct Case {
    const char* name;
    ServingTable table;
    QString text;
    bool anyServed;
  } cases[] = {
      {"one of two and none of three", tableOf(u"T1"_s, {{line(u"a"_s, 2, 1), line(u"b"_s, 3, 0)}}, 5),
       u"1/5"_s, true},
      {"nothing delivered", tableOf(u"T2"_s, {{line(u"a"_s, 2, 0), line(u"b"_s, 3, 0)}}, 5),
       u"0/5"_s, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(servingTableServedText(c.table), c.text);
    EXPECT_EQ(servingTableAnyServed(c.table), c.anyServed);
  }
  // Works on a copy of the first case. The order list is optional, so it is copied out, extended
  // and put back; the text must stay 1/5 although the added order has no items set.
  ServingTable withEmpty = cases[0].table;
  auto orders = *withEmpty.orders;
  orders.push_back(ServingTableOrder{});  // an order without items
  withEmpty.orders = orders;
  EXPECT_EQ(servingTableServedText(withEmpty), u"1/5"_s) << "adds nothing";

  // Line a is complete but b has 1 of its 2 units, and one short line is enough to keep the table
  // unserved.
  EXPECT_FALSE(servingTableAllServed(tableOf(u"T"_s, {{line(u"a"_s, 1, 1), line(u"b"_s, 2, 1)}}, 3)));
  EXPECT_TRUE(servingTableAllServed(tableOf(u"T"_s, {{line(u"a"_s, 1, 1), line(u"b"_s, std::nullopt, 1)}}, 1)))
      << "a line without qty counts served once one unit is delivered";
  // With neither number set nothing has been delivered, so a missing qty alone does not make a
  // line served.
  EXPECT_FALSE(servingTableAllServed(tableOf(u"T"_s, {{line(u"a"_s, std::nullopt, std::nullopt)}}, 0)));
  for (const ContrastPair& pair : servingTableCardContrastPairs())
    EXPECT_GE(contrastRatio(pair.foreground, pair.background), 4.5) << pair.name;
}

class ServingTablesTest : public testing::Test {
 protected:
  // The answers are set before any screen exists, because open() waits for the by-order request
  // and then fetches the tables. T1 has 1 of 3 units served over two orders; T2 has a single unit,
  // so serving it once finishes the table.
  ServingTablesTest() {
    api->byOrder.answer({});
    api->byItem.answer({});
    api->byTable.answer(
        {.unservedItems = 0,
         .delayedItems = 0,
         .data = std::vector<ServingTable>{
             tableOf(u"T1"_s, {{line(u"a"_s, 2, 1)}, {line(u"b"_s, 1, 0)}}, 3),
             tableOf(u"T2"_s, {{line(u"c"_s, 1, 0)}}, 1)}});
  }
  // The widgets go first, while the bloc they use is still open. A test that never called open()
  // leaves nav null, and deleting null does nothing.
  ~ServingTablesTest() override {
    delete nav;
    bloc->close();
  }

  void open(QSize size = {1280, 800}) {
    nav = new Navigator;
    nav->resize(size);
    Scale::instance().setWindowSize(size);
    ServingOrderScreenDeps deps;
    deps.bloc = bloc;
    deps.printer = printer;
    deps.shopId = [] { return u"shop-1"_s; };
    deps.timers = clock;
    // The builder captures the local deps by reference and moves it into the screen, so it has to
    // run once and before open() returns. It also sets screen, which the fetch below relies on.
    nav->open(std::make_unique<Route>(RouteSettings{RouteName::servingOrder}, [&] {
      return screen = new ServingOrderScreen(std::move(deps), false);
    }));
    nav->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(nav));
    ASSERT_TRUE(QTest::qWaitFor([&] { return api->byOrder.count() > 0; }, 2000));
    // Loads the by-tables tab, whose key is "1". Processing events then lets the answer reach the
    // widgets, unless a test holds the gate.
    screen->realtime().fetchTabOrder(u"1"_s);
    QCoreApplication::processEvents();
  }
  ServingTableGrid* grid() const { return screen->tableTab()->grid(); }
  // Opens the sheet through the grid and polls for it, as it may not exist at once. The check is
  // an EXPECT because gtest's fatal assertions need a void function; on a timeout the result is
  // null, so callers assert on it.
  ServingByTableBottomSheet* openSheet(int row) {
    grid()->openRow(row);
    ServingByTableBottomSheet* sheet = nullptr;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return (sheet = nav->findChild<ServingByTableBottomSheet*>()) != nullptr; }, 2000));
    return sheet;
  }
  bool sheetOpen() const { return nav->findChild<ServingByTableBottomSheet*>() != nullptr; }
  // Waits until no bottom sheet object is left under nav, so a sheet that is merely hidden still
  // counts as open.
  void waitClosed() {
    EXPECT_TRUE(QTest::qWaitFor([&] { return !nav->findChild<BaseBottomSheet*>(); }, 3000));
  }

  zelmora_test::ScopedDesignScale scale;
  zelmora_test::CaughtUiFailures failures;
  zelmora_test::ScopedThrottleClock throttle;
  std::shared_ptr<zelmora_test::ManualTimerScheduler> clock =
      std::make_shared<zelmora_test::ManualTimerScheduler>();
  std::shared_ptr<FakeServingInteractor> api = std::make_shared<FakeServingInteractor>();
  // Built from api and clock, so it must stay declared after both: members are initialised in the
  // order of their declaration.
  std::shared_ptr<ServingOrderBloc> bloc = std::make_shared<ServingOrderBloc>(api, clock);
  std::shared_ptr<ListPrinter> printer = std::make_shared<ListPrinter>();
  Navigator* nav = nullptr;
  ServingOrderScreen* screen = nullptr;
};

TEST_F(ServingTablesTest, TheTabShowsItsPlaceholderGridAndEmptyPicture) {
  // Held before open(), so the tables load is still pending when open() returns and the
  // placeholder can be seen.
  auto gate = api->byTable.hold();
  open();
  EXPECT_EQ(screen->shownTab(), 0) << "the content switches when the load ends";
  EXPECT_EQ(screen->tableTab()->form(), u"placeholder"_s);
  EXPECT_EQ(screen->tableTab()->findChildren<QWidget*>(u"servingOrdersByTableShimmer"_s).size(), 4);
  gate->open();
  QCoreApplication::processEvents();
  EXPECT_EQ(screen->shownTab(), 1);
  EXPECT_EQ(screen->tableTab()->form(), u"grid"_s);
  // Aborts the run on an inconsistent model. It lives to the end of the test, so it also follows
  // the model's signals during the reload below.
  QAbstractItemModelTester tester(grid()->tableModel(),
                                  QAbstractItemModelTester::FailureReportingMode::Fatal);
  EXPECT_EQ(grid()->tableModel()->rowCount(), 2);
  const QSize cell = grid()->cellSize();
  // Integer division after taking off one pixel makes four cells fit in a row: a viewport 1000
  // wide gives 999 / 4 = 249, and four of those take 996.
  EXPECT_EQ(cell.width(), (grid()->viewport()->width() - 1) / 4);
  EXPECT_EQ(grid()->visualRect(grid()->tableModel()->index(1)).top(),
            grid()->visualRect(grid()->tableModel()->index(0)).top())
      << "side by side in one row of four";
  // Takes the gate off so the second load is answered without waiting, this time with no tables.
  api->byTable.gate = nullptr;
  api->byTable.answer({});
  screen->realtime().fetchTabOrder(u"1"_s);
  QCoreApplication::processEvents();
  EXPECT_EQ(screen->tableTab()->form(), u"empty"_s);
}

TEST_F(ServingTablesTest, ACardOpensItsSheetHighlightedUntilItCloses) {
  open();
  auto* sheet = openSheet(0);
  ASSERT_NE(sheet, nullptr);
  EXPECT_TRUE(grid()->isHighlighted(u"T1"_s));
  EXPECT_EQ(sheet->findChild<ElidedLabel*>(u"servingTableName"_s)->fullText(), u"T1"_s);
  EXPECT_EQ(sheet->findChildren<ThemedLabel*>(u"servingTableOrderNumber"_s).size(), 2);
  ASSERT_NE(sheet->counter(u"a"_s), nullptr);
  EXPECT_EQ(sheet->counter(u"a"_s)->text(), u"1/2"_s);
  EXPECT_FALSE(sheet->servedAllButton()->options().disabled);
  QTest::keyClick(sheet->findChild<QWidget*>(u"servingTableClose"_s), Qt::Key_Escape);
  waitClosed();
  // Waited for on its own, since the highlight may be cleared a moment after the sheet object is
  // gone.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !grid()->isHighlighted(u"T1"_s); }, 2000));
}

TEST_F(ServingTablesTest, ARowServesAUnitPrintsAndTheLastUnitClosesTheSheet) {
  open();
  api->serveItem.answer(ServedOrderPrint{.id = u"T11"_s});
  // Row 1 is T2, whose only line c stands at 0 of 1. One click therefore serves the whole table,
  // which is what closes the sheet and removes the card.
  auto* sheet = openSheet(1);
  ASSERT_NE(sheet, nullptr);
  QTest::mouseClick(sheet->counter(u"c"_s), Qt::LeftButton);
  QCoreApplication::processEvents();
  EXPECT_EQ(printer->single.size(), 1u);
  waitClosed() ;
  EXPECT_EQ(grid()->tableModel()->rowCount(), 1) << "T2 left the grid";
}

TEST_F(ServingTablesTest, ServedAllPrintsEachOrdersTicketThenClosesAndAnEmptyAnswerStays) {
  open();
  // A successful answer with an empty list, unlike the failed reply in the next test: the table
  // still counts as served, but there is nothing to print.
  api->serveTable.answer({});
  auto* sheet = openSheet(0);
  ASSERT_NE(sheet, nullptr);
  QTest::mouseClick(sheet->servedAllButton(), Qt::LeftButton);
  QCoreApplication::processEvents();
  EXPECT_TRUE(printer->lists.empty());
  EXPECT_TRUE(sheetOpen()) << "no tickets: the sheet stays";
  EXPECT_EQ(sheet->table(), nullptr) << "the table was served: its empty panel";
  EXPECT_NE(sheet->findChild<QWidget*>(u"servingTableSheetEmpty"_s), nullptr);
  QTest::mouseClick(sheet, Qt::LeftButton);  // nothing to send any more
  EXPECT_EQ(api->serveTable.count(), 1);
  QTest::keyClick(sheet, Qt::Key_Escape);
  waitClosed();

  api->serveTable.answer({ServedOrderPrint{.id = u"T21"_s}});
  // T1 has left the grid, so T2 has moved up to row 0.
  sheet = openSheet(0);
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->table()->tableId, u"T2"_s);
  // Moves the throttle's clock on, so this press is not dropped as a repeat of the first "Served
  // all".
  throttle.clock->advance(1s);
  QTest::mouseClick(sheet->servedAllButton(), Qt::LeftButton);
  waitClosed();
  ASSERT_EQ(printer->lists.size(), 1u);
  EXPECT_EQ(printer->lists[0].size(), 1u);
}

TEST_F(ServingTablesTest, AFailedServedAllShowsTheToastAndKeepsTheSheet) {
  open();
  // A default BaseResponse is taken as a failure. No ticket list comes back, so the sheet must
  // drop its busy state and stay open for another try.
  api->serveTable.reply = [] { return BaseResponse<std::vector<ServedOrderPrint>>{}; };
  auto* sheet = openSheet(0);
  ASSERT_NE(sheet, nullptr);
  QTest::mouseClick(sheet->servedAllButton(), Qt::LeftButton);
  QCoreApplication::processEvents();
  EXPECT_TRUE(sheetOpen());
  EXPECT_FALSE(sheet->isBusy());
  const auto toasts = ToastHost::of(sheet)->toasts();
  ASSERT_FALSE(toasts.empty());
  EXPECT_EQ(toasts.front()->messageLabel()->fullText(), u"Something went wrong, please try again!"_s);
}

class ServingTablesPictures : public ServingTablesTest {
 protected:
  void take(QSize size) {
    const QString folder = QStringLiteral(ZELMORA_BIN_DIR "/screenshots");
    QDir().mkpath(folder);
    const QString suffix = u"_%1x%2.png"_s.arg(size.width()).arg(size.height());
    std::vector<ServingTable> tables;
    // i % 3 gives 1, 2, 0, 1, 2, 0 delivered of 3, so the cards show untouched and partly served
    // tables and none is complete.
    for (int i = 1; i <= 6; ++i)
      tables.push_back(tableOf(u"T%1"_s.arg(i), {{line(u"l%1"_s.arg(i), 3, i % 3)}}, 3));
    api->byTable.answer({.unservedItems = 0, .delayedItems = 0, .data = tables});
    auto gate = api->byTable.hold();
    open(size);
    EXPECT_TRUE(screen->grab().save(folder + u"/serving_tables_placeholder"_s + suffix));
    gate->open();
    QCoreApplication::processEvents();
    const auto top = [&](int row) {
      return grid()->visualRect(grid()->tableModel()->index(row)).top();
    };
    // Row 3 is the fourth card and still level with the first; row 4, the fifth, has to wrap below
    // it.
    EXPECT_EQ(top(3), top(0)) << "four columns";
    EXPECT_GT(top(4), top(3));
    EXPECT_TRUE(screen->grab().save(folder + u"/serving_tables_loaded"_s + suffix));
    ASSERT_NE(openSheet(0), nullptr);
    // Gives the sheet time to settle before the shot. The grab below is of nav, because that is
    // where the sheet is found.
    QTest::qWait(400);
    EXPECT_TRUE(nav->grab().save(folder + u"/serving_tables_sheet"_s + suffix));
  }
};

TEST_F(ServingTablesPictures, At1280x800) { take({1280, 800}); }
TEST_F(ServingTablesPictures, At960x640) { take({960, 640}); }

}  // namespace
}  // namespace zelmora
