// The serving screen's by-tables and by-items tabs over the real holder and a fake
// interactor: the table card's served count and pin, the placeholders and empty pictures, the
// grid and masonry models, the table sheet with its rows and "Served all", the product cards'
// rows and counters, keys, and pictures.

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtGui/QFontMetricsF>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QTest>

#include "app/presentation/features/kds/widgets/kds_order_actions.h"
#include "app/presentation/features/serving_order/bloc/serving_order_bloc.h"
#include "app/presentation/features/serving_order/screens/serving_order_screen.h"
#include "app/presentation/features/serving_order/serving_order_realtime.h"
#include "app/presentation/features/serving_order/widgets/serving_tab_item_widget.h"
#include "app/presentation/features/serving_order/widgets/serving_tab_table_widget.h"
#include "app/presentation/features/serving_order/widgets/serving_table_sheet.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/routes/route_names.h"
#include "app/presentation/widgets/card_strip/card_paint.h"
#include "serving_fake_interactor.h"
#include "tests/app/presentation/kit/kit_test_support.h"
#include "tests/app/presentation/kit/window_shots.h"
#include "tests/support/manual_timer_scheduler.h"
#include "tests/support/png_file.h"
#include "tests/support/test_paths.h"

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace zelmora {
namespace {

using zelmora_test::FakeServingInteractor;

// Stands in for the real printer and keeps what it is given. Serving one row must arrive in single
// and "Served all" in lists, one entry per call, so a test can check both the path taken and the
// number of tickets.
class ListPrinter final : public KdsTicketPrinter {
 public:
  std::vector<POSPrinterDevice> serviceReceiptDevices() const override { return {}; }
  void printServedItems(ServedOrderPrint order) override { single.push_back(std::move(order)); }
  // The serving screen reprints no kitchen tickets.
  void printKitchenTicket(const QString&) override {}
  void printServedItemList(std::vector<ServedOrderPrint> orders) override {
    lists.push_back(std::move(orders));
  }
  std::vector<ServedOrderPrint> single;
  std::vector<std::vector<ServedOrderPrint>> lists;
};

// The counts stay optional so that a test can pass a line with no qty or no delivered number,
// which the served rules treat differently from zero. Lines share one product name; the id is what
// tells them apart.
ServingOrderItem line(const QString& id, std::optional<std::int64_t> qty,
                      std::optional<std::int64_t> delivered) {
  ServingOrderItem i;
  i.id = id;
  i.productName = u"Trà đào"_s;
  i.qty = qty;
  i.deliveryQty = delivered;
  return i;
}

// Builds a table with one order per inner vector. Order ids are the table id followed by a number
// from 1, so T2's first order is T21. quantity is the card's total as given, so it must match the
// lines by the caller's own sum.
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
      {"one of two and none of three",
       tableOf(u"T1"_s, {{line(u"a"_s, 2, 1), line(u"b"_s, 3, 0)}}, 5), u"1/5"_s, true},
      {"nothing delivered", tableOf(u"T2"_s, {{line(u"a"_s, 2, 0), line(u"b"_s, 3, 0)}}, 5),
       u"0/5"_s, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(servingTableServedText(c.table), c.text);
    EXPECT_EQ(servingTableAnyServed(c.table), c.anyServed);
  }
  // An order with no items set must neither fail nor change the count. The list sits in an
  // optional, so it is copied out, extended and assigned back to the copied table.
  ServingTable withEmpty = cases[0].table;
  auto orders = *withEmpty.orders;
  orders.push_back(ServingTableOrder{});  // an order without items
  withEmpty.orders = orders;
  EXPECT_EQ(servingTableServedText(withEmpty), u"1/5"_s) << "adds nothing";

  EXPECT_FALSE(
      servingTableAllServed(tableOf(u"T"_s, {{line(u"a"_s, 1, 1), line(u"b"_s, 2, 1)}}, 3)));
  EXPECT_TRUE(servingTableAllServed(
      tableOf(u"T"_s, {{line(u"a"_s, 1, 1), line(u"b"_s, std::nullopt, 1)}}, 1)))
      << "a line without qty counts served once one unit is delivered";
  // A missing qty does not count as served by itself; without a delivered unit the line stays
  // open, even with a table total of 0.
  EXPECT_FALSE(
      servingTableAllServed(tableOf(u"T"_s, {{line(u"a"_s, std::nullopt, std::nullopt)}}, 0)));
  for (const ContrastPair& pair : servingTableCardContrastPairs())
    EXPECT_GE(contrastRatio(pair.foreground, pair.background), 4.5) << pair.name;
}

// Runs the real screen and bloc over a fake interactor. A test sets or holds answers on api, calls
// open(), drives the widgets, and reads the outcome from the widgets, the api call counts and the
// recording printer.
class ServingTablesTest : public testing::Test {
 protected:
  // Sets an answer for the three lists before the screen can ask. T1 holds 1 of 3 served units in
  // two orders, and T2 one unserved unit, so a single click is enough to finish T2.
  ServingTablesTest() {
    api->byOrder.answer({});
    api->byItem.answer({});
    api->byTable.answer({.unservedItems = 0,
                         .delayedItems = 0,
                         .data = std::vector<ServingTable>{
                             tableOf(u"T1"_s, {{line(u"a"_s, 2, 1)}, {line(u"b"_s, 1, 0)}}, 3),
                             tableOf(u"T2"_s, {{line(u"c"_s, 1, 0)}}, 1)}});
  }
  // Deletes the navigator with its screen before closing the bloc, so the widgets never outlive
  // the state they show. nav may still be null here, which delete accepts.
  ~ServingTablesTest() override {
    delete nav;
    bloc->close();
  }

  void open(QSize size = {1280, 800}) {
    nav = new Navigator;
    nav->resize(size);
    // Set before the screen is built, so its widgets are made at the scale of this window size.
    Scale::instance().setWindowSize(size);
    ServingOrderScreenDeps deps;
    deps.bloc = bloc;
    deps.printer = printer;
    deps.shopId = [] { return u"shop-1"_s; };
    deps.timers = clock;
    // deps is a local captured by reference and then moved from, so the builder must run exactly
    // once and before open() ends. It also fills in screen, which the lines below use.
    nav->open(std::make_unique<Route>(RouteSettings{RouteName::servingOrder}, [&] {
      return screen = new ServingOrderScreen(std::move(deps), false);
    }));
    nav->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(nav));
    // The first by-order request shows that the screen has started its own loading; only then is
    // the by-tables tab fetched.
    ASSERT_TRUE(QTest::qWaitFor([&] { return api->byOrder.count() > 0; }, 2000));
    screen->realtime().fetchTabOrder(u"1"_s);
    QCoreApplication::processEvents();
  }
  ServingTableGrid* grid() const { return screen->tableTab()->grid(); }
  // Returns null when no sheet appears within two seconds. The failure is only an EXPECT here,
  // since fatal gtest assertions need a void function, so the caller has to assert on the result
  // before using it.
  ServingByTableBottomSheet* openSheet(int row) {
    grid()->openRow(row);
    ServingByTableBottomSheet* sheet = nullptr;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return (sheet = nav->findChild<ServingByTableBottomSheet*>()) != nullptr; }, 2000));
    return sheet;
  }
  bool sheetOpen() const { return nav->findChild<ServingByTableBottomSheet*>() != nullptr; }
  // Polls for the wider sheet type and for the object itself, so it returns only when the sheet
  // has gone from the tree under nav, not when it is just hidden.
  void waitClosed() {
    EXPECT_TRUE(QTest::qWaitFor([&] { return !nav->findChild<BaseBottomSheet*>(); }, 3000));
  }

  // These scoped helpers are declared first, so they are in place before the bloc is made and are
  // undone only after it is destroyed.
  zelmora_test::ScopedDesignScale scale;
  zelmora_test::CaughtUiFailures failures;
  zelmora_test::ScopedThrottleClock throttle;
  std::shared_ptr<zelmora_test::ManualTimerScheduler> clock =
      std::make_shared<zelmora_test::ManualTimerScheduler>();
  std::shared_ptr<FakeServingInteractor> api = std::make_shared<FakeServingInteractor>();
  // Shares api and clock with the tests, and needs both to be initialised first, so the order of
  // these members matters.
  std::shared_ptr<ServingOrderBloc> bloc = std::make_shared<ServingOrderBloc>(api, clock);
  std::shared_ptr<ListPrinter> printer = std::make_shared<ListPrinter>();
  Navigator* nav = nullptr;
  ServingOrderScreen* screen = nullptr;
};

TEST_F(ServingTablesTest, TheTabShowsItsPlaceholderGridAndEmptyPicture) {
  // Must come before open(), which fetches the tables itself; otherwise the load would be over
  // before the placeholder could be checked.
  auto gate = api->byTable.hold();
  open();
  EXPECT_EQ(screen->shownTab(), 0) << "the content switches when the load ends";
  EXPECT_EQ(screen->tableTab()->form(), u"placeholder"_s);
  EXPECT_EQ(screen->tableTab()->findChildren<QWidget*>(u"servingOrdersByTableShimmer"_s).size(), 4);
  gate->open();
  QCoreApplication::processEvents();
  EXPECT_EQ(screen->shownTab(), 1);
  EXPECT_EQ(screen->tableTab()->form(), u"grid"_s);
  QAbstractItemModelTester tester(grid()->tableModel(),
                                  QAbstractItemModelTester::FailureReportingMode::Fatal);
  EXPECT_EQ(grid()->tableModel()->rowCount(), 2);
  const QSize cell = grid()->cellSize();
  // One pixel is taken off before the integer division, so four cells stay inside the viewport:
  // 800 wide gives 799 / 4 = 199, and four cells take 796.
  EXPECT_EQ(cell.width(), (grid()->viewport()->width() - 1) / 4);
  EXPECT_EQ(grid()->visualRect(grid()->tableModel()->index(1)).top(),
            grid()->visualRect(grid()->tableModel()->index(0)).top())
      << "side by side in one row of four";
  // Without the gate the next load is answered at once. An empty answer must replace the grid with
  // the empty picture, not leave an empty grid.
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
  // The key is sent to the close button, not to the sheet itself: Escape has to work from a
  // control inside the sheet too.
  QTest::keyClick(sheet->findChild<QWidget*>(u"servingTableClose"_s), Qt::Key_Escape);
  waitClosed();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !grid()->isHighlighted(u"T1"_s); }, 2000));
}

TEST_F(ServingTablesTest, TabRunsCloseRowsAndServedAllInTheSheet) {
  open();
  auto* sheet = openSheet(0);
  ASSERT_NE(sheet, nullptr);
  auto* close = sheet->findChild<QWidget*>(u"servingTableClose"_s);
  close->setFocus();
  // Focus can arrive late, as it depends on the window becoming active. The walk starts from the
  // focused widget, so it would begin in the wrong place without this wait.
  ASSERT_TRUE(QTest::qWaitFor([&] { return close->hasFocus(); }, 1000));
  std::vector<QWidget*> walk;
  for (int i = 0; i < 3; ++i) {
    // Each Tab goes to whatever has the focus by then, as a user's key press would. Three presses
    // should pass the counters of both T1 orders and end on "Served all".
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    walk.push_back(QApplication::focusWidget());
  }
  EXPECT_EQ(walk, (std::vector<QWidget*>{sheet->counter(u"a"_s), sheet->counter(u"b"_s),
                                         sheet->servedAllButton()}));
}

TEST_F(ServingTablesTest, ARowServesAUnitPrintsAndTheLastUnitClosesTheSheet) {
  open();
  api->serveItem.answer(ServedOrderPrint{.id = u"T11"_s});
  // Row 1 is T2 with line c at 0 of 1, so this one unit finishes the table. The ticket must come
  // through the single path, and both the sheet and the card must then go.
  auto* sheet = openSheet(1);
  ASSERT_NE(sheet, nullptr);
  QTest::mouseClick(sheet->counter(u"c"_s), Qt::LeftButton);
  QCoreApplication::processEvents();
  EXPECT_EQ(printer->single.size(), 1u);
  waitClosed();
  EXPECT_EQ(grid()->tableModel()->rowCount(), 1) << "T2 left the grid";
}

TEST_F(ServingTablesTest, ServedAllPrintsEachOrdersTicketThenClosesAndAnEmptyAnswerStays) {
  open();
  // Success with no tickets. T1 is still served and leaves the list, but with nothing to print the
  // sheet is not closed for the user.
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
  // Row 0 is now T2, because T1 left the grid when it was served.
  sheet = openSheet(0);
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->table()->tableId, u"T2"_s);
  // The throttle runs on this clock, so it is moved on by hand; otherwise the second press could
  // be taken for a repeat of the first.
  throttle.clock->advance(1s);
  QTest::mouseClick(sheet->servedAllButton(), Qt::LeftButton);
  waitClosed();
  ASSERT_EQ(printer->lists.size(), 1u);
  EXPECT_EQ(printer->lists[0].size(), 1u);
}

TEST_F(ServingTablesTest, AFailedServedAllShowsTheToastAndKeepsTheSheet) {
  open();
  // An empty response object stands for a failed call, unlike an answer with an empty list. The
  // sheet has to stop being busy, or the user could not try again.
  api->serveTable.reply = [] { return BaseResponse<std::vector<ServedOrderPrint>>{}; };
  auto* sheet = openSheet(0);
  ASSERT_NE(sheet, nullptr);
  QTest::mouseClick(sheet->servedAllButton(), Qt::LeftButton);
  QCoreApplication::processEvents();
  EXPECT_TRUE(sheetOpen());
  EXPECT_FALSE(sheet->isBusy());
  const auto toasts = ToastHost::of(sheet)->toasts();
  ASSERT_FALSE(toasts.empty());
  EXPECT_EQ(toasts.front()->messageLabel()->fullText(),
            u"Something went wrong, please try again!"_s);
}

class ServingTablesPictures : public ServingTablesTest {
 protected:
  void take(QSize size) {
    const QString folder = zelmora_test::binPath(u"screenshots");
    QDir().mkpath(folder);
    const QString suffix = u"_%1x%2.png"_s.arg(size.width()).arg(size.height());
    std::vector<ServingTable> tables;
    // The delivered units run 1, 2, 0, 1, 2, 0 of 3, so the picture has cards with and without
    // served units but no finished table.
    for (int i = 1; i <= 6; ++i)
      tables.push_back(tableOf(u"T%1"_s.arg(i), {{line(u"l%1"_s.arg(i), 3, i % 3)}}, 3));
    api->byTable.answer({.unservedItems = 0, .delayedItems = 0, .data = tables});
    auto gate = api->byTable.hold();
    open(size);
    EXPECT_TRUE(
        zelmora_test::writePng(screen->grab(), folder + u"/serving_tables_placeholder"_s + suffix));
    gate->open();
    QCoreApplication::processEvents();
    const auto top = [&](int row) {
      return grid()->visualRect(grid()->tableModel()->index(row)).top();
    };
    // Rows count from 0: row 3 is the fourth card and ends the first line, and row 4 must start
    // the next one. This holds at both picture sizes.
    EXPECT_EQ(top(3), top(0)) << "four columns";
    EXPECT_GT(top(4), top(3));
    EXPECT_TRUE(
        zelmora_test::writePng(screen->grab(), folder + u"/serving_tables_loaded"_s + suffix));
    ASSERT_NE(openSheet(0), nullptr);
    // The sheet object exists before it has come to rest, so the shot waits for the window to stop
    // changing.
    ASSERT_TRUE(zelmora_test::waitUntilWindowSettled(nav));
    EXPECT_TRUE(zelmora_test::writePng(nav->grab(), folder + u"/serving_tables_sheet"_s + suffix));
  }
};

TEST_F(ServingTablesPictures, At1280x800) {
  take({1280, 800});
}
TEST_F(ServingTablesPictures, At960x640) {
  take({960, 640});
}

// Builds one order's row on a product card. id belongs to the item and is what control names such
// as "counter:a" refer to, while the order gets "o" plus its number. An empty table name leaves
// tableName unset.
ServingOrderByItems byItemRow(const QString& id, std::int64_t number,
                              std::optional<std::int64_t> qty,
                              std::optional<std::int64_t> delivered, const QString& table = {}) {
  ServingOrderByItems r;
  r.id = u"o"_s + QString::number(number);
  r.incrementId = number;
  if (!table.isEmpty()) r.tableName = table;
  ServingOrderItemByItems item;
  item.id = id;
  item.qty = qty;
  item.deliveryQty = delivered;
  r.item = item;
  return r;
}

// The name doubles as the product id, so products in one list need different names.
ServingItemProduct productOf(const QString& name, std::vector<ServingOrderByItems> rows) {
  ServingItemProduct p;
  p.productId = name;
  p.productName = name;
  p.orders = std::move(rows);
  return p;
}

TEST(ServingByItemRow, MissingNumbersFollowTheByItemRules) {
  ServingOrderItemByItems noQty;
  noQty.deliveryQty = 1;
  EXPECT_TRUE(servingByItemRowServed(noQty)) << "a row without qty is served once 1 unit is";
  // A missing number is written as nothing, not as 0: delivered 1 without qty gives "1/", neither
  // number gives "/", and qty 2 alone gives "/2".
  EXPECT_EQ(servingByItemCounterText(noQty), u"1/"_s);
  const ServingOrderItemByItems none;
  EXPECT_FALSE(servingByItemRowServed(none));
  EXPECT_EQ(servingByItemCounterText(none), u"/"_s);
  ServingOrderItemByItems half;
  half.qty = 2;
  EXPECT_EQ(servingByItemCounterText(half), u"/2"_s);
  ServingOrderByItems toGo;
  toGo.toGo = true;
  toGo.ticketNumber = 12;
  EXPECT_EQ(servingByItemPlace(toGo), (std::vector<QString>{u"To go"_s, u"(Ticket: 12)"_s}));
  const auto p = productOf(u"Latte"_s, {byItemRow(u"a"_s, 1, 2, 1), byItemRow(u"b"_s, 2, 3, 0)});
  // Adds up what was ordered, 2 + 3, not what is still to be served, which would be 4.
  EXPECT_EQ(servingProductUnits(p), 5);
  EXPECT_TRUE(servingProductAnyServed(p));
  for (const ContrastPair& pair : servingByItemContrastPairs())
    EXPECT_GE(contrastRatio(pair.foreground, pair.background), 4.5) << pair.name;
}

// Checks the kept text measures against fresh QFontMetricsF results. Switching between two fonts
// and two widths, twice over, would show a kept value that was stored without its font or its
// width, since it would come back for the wrong question.
TEST(ServingCardMeasures, KeptMeasuresFollowTheFontAndTheWidth) {
  zelmora_test::ScopedDesignScale scale;
  const QString text = u"Table by the window, second floor"_s;
  QFont small = Theme::font(TextRole::bodyMedium);
  QFont large = Theme::font(TextRole::headlineMedium);
  // Asked twice each, in turns: every answer is the one of its own font and width.
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    for (const QFont& f : {small, large}) {
      const QFontMetricsF m(f);
      EXPECT_DOUBLE_EQ(card_paint::textWidth(text, f), m.horizontalAdvance(text));
      for (const double width : {60.0, 400.0})
        EXPECT_DOUBLE_EQ(card_paint::wrappedHeight(text, f, width),
                         m.boundingRect(QRectF(0, 0, width, 1e6), Qt::TextWordWrap, text).height());
    }
  }
  EXPECT_GT(card_paint::wrappedHeight(text, small, 60),
            card_paint::wrappedHeight(text, small, 400));
  // The last argument caps the number of lines: at 60 wide the text needs more than one, but with
  // a cap of 1 the height is that of a single line.
  EXPECT_EQ(card_paint::wrappedHeight(text, small, 60, 1), QFontMetricsF(small).height());
}

TEST(ServingMasonry, ATallCardThenTwoShortOnesBesideIt) {
  // Two columns with a gap of 16 and side margins of 32. A card goes to the column that is
  // shortest so far: after card 0 the first column stands at 616; card 1 brings the second to 216
  // and card 2 to 432, so card 3 goes there as well. Each column is (1000 - 64 - 16) / 2 = 460
  // wide.
  const auto places = servingMasonry({600, 200, 200, 100}, 1000, 2, 16, 32);
  ASSERT_EQ(places.size(), 4u);
  EXPECT_EQ(places[0].left(), 32);
  EXPECT_EQ(places[1].left(), places[2].left()) << "both short cards in the other column";
  EXPECT_GT(places[1].left(), places[0].right());
  EXPECT_EQ(places[2].top(), 216);
  EXPECT_EQ(places[3].left(), places[1].left()) << "432 is still shorter than 616";
  EXPECT_EQ(places[0].width(), (1000 - 64 - 16) / 2.0);

  // Arrows go by where the cards lie, not by their order in the list.
  struct Case {
    const char* name;
    int from;
    bool right;
    double top, bottom;
    int to;
  } sideways[] = {
      {"the tall card's middle faces the second short one", 0, true, 0, 2000, 2},
      {"only the tall card's shown part counts", 0, true, 400, 700, 3},
      {"back from the lowest card to the tall one", 3, false, 0, 2000, 0},
      {"nothing left of the first column", 0, false, 0, 2000, -1},
      {"nothing right of the last column", 1, true, 0, 2000, -1},
  };
  for (const Case& c : sideways) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(servingMasonryNeighbour(places, c.from, c.right, c.top, c.bottom), c.to);
  }
  // Steps within one column, down for true and up for false. Cards 1, 2 and 3 share the second
  // column, so the walk down ends with -1 after card 3.
  EXPECT_EQ(servingMasonryInColumn(places, 1, true), 2);
  EXPECT_EQ(servingMasonryInColumn(places, 2, true), 3);
  EXPECT_EQ(servingMasonryInColumn(places, 3, true), -1);
  EXPECT_EQ(servingMasonryInColumn(places, 3, false), 2);
  EXPECT_EQ(servingMasonryInColumn(places, 0, true), -1) << "alone in its column";
}

class ServingItemsTest : public ServingTablesTest {
 protected:
  // Runs after the base constructor, so this answer replaces the empty by-items one set there.
  // Latte has row a at 0 of 2 and row b already served; twelve more products make 14 in total,
  // enough to run past the window.
  ServingItemsTest() {
    std::vector<ServingItemProduct> products;
    products.push_back(productOf(
        u"Latte"_s, {byItemRow(u"a"_s, 1, 2, 0, u"T1"_s), byItemRow(u"b"_s, 2, 1, 1, u"T2"_s)}));
    products.push_back(productOf(u"Trà đào"_s, {byItemRow(u"c"_s, 3, 1, 0)}));
    for (int i = 0; i < 12; ++i)
      products.push_back(productOf(u"P%1"_s.arg(i), {byItemRow(u"p%1"_s.arg(i), 10 + i, 1, 0)}));
    api->byItem.answer({.unservedItems = 0, .delayedItems = 0, .data = products});
  }
  // open() ends on the by-tables tab, so the by-items tab, key "2", needs a fetch of its own.
  void openItems(QSize size = {1280, 800}) {
    open(size);
    screen->realtime().fetchTabOrder(u"2"_s);
    QCoreApplication::processEvents();
  }
  ServingItemMasonry* masonry() const { return screen->itemTab()->masonry(); }
};

TEST_F(ServingItemsTest, TheTabShowsItsPlaceholderMasonryAndEmptyPicture) {
  open();
  // Held after open(), because only the by-items fetch that follows has to stay pending.
  auto gate = api->byItem.hold();
  screen->realtime().fetchTabOrder(u"2"_s);
  QCoreApplication::processEvents();
  EXPECT_EQ(screen->itemTab()->form(), u"placeholder"_s);
  {
    // A tab on its own at a fixed size, so the places of the placeholder boxes do not depend on
    // the screen around it. The block destroys it before the real load goes on.
    ServingTabItemWidget alone({});
    alone.resize(1000, 800);
    alone.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&alone));
    EXPECT_EQ(alone.form(), u"placeholder"_s);
    const auto boxes = alone.findChildren<QWidget*>(u"servingOrdersByItemShimmer"_s);
    ASSERT_EQ(boxes.size(), 5);
    EXPECT_LT(boxes[0]->height(), boxes[1]->height()) << "400 then 600 high";
    // The boxes follow the shortest column: after 400 and 600 the first column is the shorter one,
    // so the third box goes below the first.
    EXPECT_EQ(boxes[2]->x(), boxes[0]->x()) << "the third in the shorter, first column";
    EXPECT_GT(boxes[3]->x(), boxes[0]->x());
  }
  gate->open();
  QCoreApplication::processEvents();
  EXPECT_EQ(screen->shownTab(), 2);
  ASSERT_EQ(screen->itemTab()->form(), u"masonry"_s);
  QAbstractItemModelTester tester(masonry()->productModel(),
                                  QAbstractItemModelTester::FailureReportingMode::Fatal);
  EXPECT_EQ(masonry()->productModel()->rowCount(), 14);
  EXPECT_EQ(masonry()->cardRect(1).top(), 0) << "the second card opens the second column";
  EXPECT_GT(masonry()->cardRect(0).height(), masonry()->cardRect(1).height())
      << "two rows make a taller card";
  // repaint() paints at once, while update() would only queue it, so the card count read next
  // belongs to a finished paint.
  masonry()->viewport()->repaint();
  EXPECT_GT(masonry()->paintedCards(), 0);
  EXPECT_LT(masonry()->paintedCards(), 14) << "only the cards in view are painted";
  api->byItem.gate = nullptr;
  api->byItem.answer({});
  screen->realtime().fetchTabOrder(u"2"_s);
  QCoreApplication::processEvents();
  EXPECT_EQ(screen->itemTab()->form(), u"empty"_s);
}

TEST_F(ServingItemsTest, ACounterServesTheRowAndPrintsAServedRowDoesNothing) {
  openItems();
  api->serveItem.answer(ServedOrderPrint{.id = u"o1"_s});
  ASSERT_EQ(masonry()->productModel()->rowCount(), 14);
  // The counters are painted on the card, not widgets of their own, so the click goes to the
  // viewport at the middle of the counter's rectangle.
  QTest::mouseClick(masonry()->viewport(), Qt::LeftButton, {},
                    masonry()->controlRect(0, u"counter:b"_s).center());
  QCoreApplication::processEvents();
  EXPECT_EQ(api->serveItem.count(), 0) << "b is served";
  // The ignored click on b must not use up the throttle, since the clock has not moved and this
  // click still has to get through.
  QTest::mouseClick(masonry()->viewport(), Qt::LeftButton, {},
                    masonry()->controlRect(0, u"counter:a"_s).center());
  QCoreApplication::processEvents();
  ASSERT_EQ(api->serveItem.count(), 1);
  EXPECT_EQ(printer->single.size(), 1u);
  // Row a goes from 0 to 1 of 2. It is not finished, so it stays on the card and must be free for
  // the next click.
  EXPECT_EQ(masonry()->layoutFor(0).rows[0].counterText, u"1/2"_s) << "the card laid out anew";
  EXPECT_FALSE(masonry()->layoutFor(0).rows[0].busy);
  // From here the call fails. The printed count must stay at 1 from the earlier success, and the
  // toast is the only sign of the failure.
  api->serveItem.reply = [] { return BaseResponse<ServedOrderPrint>{}; };
  throttle.clock->advance(1s);
  QTest::mouseClick(masonry()->viewport(), Qt::LeftButton, {},
                    masonry()->controlRect(1, u"counter:c"_s).center());
  QCoreApplication::processEvents();
  EXPECT_EQ(printer->single.size(), 1u);
  const auto toasts = ToastHost::of(masonry())->toasts();
  ASSERT_FALSE(toasts.empty());
  EXPECT_EQ(toasts.front()->messageLabel()->fullText(),
            u"Something went wrong, please try again!"_s);
}

TEST_F(ServingItemsTest, ArrowsWalkCardsAndCountersAndReturnServes) {
  openItems();
  api->serveItem.answer(ServedOrderPrint{.id = u"o3"_s});
  masonry()->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return masonry()->hasFocus(); }, 1000));
  EXPECT_EQ(masonry()->focusRow(), 0);
  EXPECT_EQ(masonry()->focusControl(), u"counter:a"_s);
  // Row b is already served, yet its counter can still take the focus; only activating it does
  // nothing.
  QTest::keyClick(masonry(), Qt::Key_Down);
  EXPECT_EQ(masonry()->focusControl(), u"counter:b"_s);
  QTest::keyClick(masonry(), Qt::Key_Right);
  EXPECT_EQ(masonry()->focusRow(), 1);
  EXPECT_EQ(masonry()->focusControl(), u"counter:c"_s);
  QTest::keyClick(masonry(), Qt::Key_Return);
  QCoreApplication::processEvents();
  EXPECT_EQ(api->serveItem.count(), 1);
  QTest::keyClick(masonry(), Qt::Key_Right);
  EXPECT_EQ(masonry()->focusRow(), 1) << "no column right of the second";
  // Coming back from the side puts the focus on Latte's first counter again, which is why one Down
  // below reaches b.
  QTest::keyClick(masonry(), Qt::Key_Left);
  EXPECT_EQ(masonry()->focusRow(), 0) << "the card beside it, not the one before it in the list";
  // Down past a card's last counter goes on to the card below it in its column.
  QTest::keyClick(masonry(), Qt::Key_Down);
  EXPECT_EQ(masonry()->focusControl(), u"counter:b"_s);
  QTest::keyClick(masonry(), Qt::Key_Down);
  ASSERT_NE(masonry()->focusRow(), 0);
  EXPECT_EQ(masonry()->cardRect(masonry()->focusRow()).left(), masonry()->cardRect(0).left());
  EXPECT_GT(masonry()->cardRect(masonry()->focusRow()).top(), masonry()->cardRect(0).bottom());
  // More presses than there are counters, 15 over the 14 cards, so the focus must reach the bottom
  // of the column and stay there.
  for (int i = 0; i < 20; ++i) QTest::keyClick(masonry(), Qt::Key_Down);
  const int last = masonry()->focusRow();
  const int rows = masonry()->productModel()->rowCount();
  // No card in the same column may start lower than the focused one, which shows that the walk
  // really ended on the last card.
  for (int r = 0; r < rows; ++r)
    if (masonry()->cardRect(r).left() == masonry()->cardRect(last).left())
      EXPECT_LE(masonry()->cardRect(r).top(), masonry()->cardRect(last).top()) << r;
  // The last card starts out below the visible part, so this holds only if the view scrolled along
  // with the focus.
  const QRect counter = masonry()->controlRect(last, masonry()->focusControl());
  EXPECT_TRUE(masonry()->viewport()->rect().contains(counter)) << "the focused counter is shown";
  QTest::keyClick(masonry(), Qt::Key_Up);
  EXPECT_NE(masonry()->focusRow(), last) << "Up goes back to the card above";
}

class ServingItemsPictures : public ServingItemsTest {
 protected:
  // Does not use openItems(), which would finish the load at once: the gate has to go on between
  // open() and the by-items fetch for the placeholder to be caught.
  void take(QSize size) {
    const QString folder = zelmora_test::binPath(u"screenshots");
    QDir().mkpath(folder);
    const QString suffix = u"_%1x%2.png"_s.arg(size.width()).arg(size.height());
    open(size);
    auto gate = api->byItem.hold();
    screen->realtime().fetchTabOrder(u"2"_s);
    QCoreApplication::processEvents();
    EXPECT_TRUE(
        zelmora_test::writePng(screen->grab(), folder + u"/serving_items_placeholder"_s + suffix));
    gate->open();
    QCoreApplication::processEvents();
    EXPECT_EQ(screen->itemTab()->form(), u"masonry"_s);
    EXPECT_TRUE(
        zelmora_test::writePng(screen->grab(), folder + u"/serving_items_loaded"_s + suffix));
  }
};

TEST_F(ServingItemsPictures, At1280x800) {
  take({1280, 800});
}
TEST_F(ServingItemsPictures, At960x640) {
  take({960, 640});
}

// Both tabs and the table sheet built in the smallest and the largest window at that window's
// scale: nothing cut.
class ServingTabsEdgePictures : public ServingItemsTest,
                                public testing::WithParamInterface<QSize> {};

TEST_P(ServingTabsEdgePictures, TheTabsAndTheSheetAtTheEdgeSizes) {
  std::vector<ServingTable> tables;
  // The same mix as in the other table pictures: 1, 2 or 0 units of 3 served, so no table is
  // complete.
  for (int i = 1; i <= 6; ++i)
    tables.push_back(tableOf(u"T%1"_s.arg(i), {{line(u"l%1"_s.arg(i), 3, i % 3)}}, 3));
  api->byTable.answer({.unservedItems = 0, .delayedItems = 0, .data = tables});
  open(GetParam());
  // Makes sure the load is over, so the picture cannot be of the placeholder.
  ASSERT_EQ(screen->tableTab()->form(), u"grid"_s);
  zelmora_test::edgeShot(nav, u"serving_tables_loaded"_s);
  auto* sheet = openSheet(0);
  ASSERT_NE(sheet, nullptr);
  ASSERT_TRUE(zelmora_test::waitUntilWindowSettled(nav));
  zelmora_test::edgeShot(nav, u"serving_tables_sheet"_s);
  // The sheet has to be gone before the next tab is shown, as the last shot takes the whole
  // navigator and would have the sheet in it.
  QTest::keyClick(sheet, Qt::Key_Escape);
  waitClosed();
  screen->realtime().fetchTabOrder(u"2"_s);
  QCoreApplication::processEvents();
  ASSERT_EQ(screen->itemTab()->form(), u"masonry"_s);
  zelmora_test::edgeShot(nav, u"serving_items_loaded"_s);
}

// Makes one test per edge size, named by edgeSizeName, so a failure tells which window it came
// from.
INSTANTIATE_TEST_SUITE_P(EdgeSizes, ServingTabsEdgePictures,
                         testing::ValuesIn(zelmora_test::kEdgeWindowSizes),
                         zelmora_test::edgeSizeName);

}  // namespace
}  // namespace zelmora
