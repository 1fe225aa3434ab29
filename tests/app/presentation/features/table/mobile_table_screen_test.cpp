// The table screen's phone form over the real list holder and a fake server, at both phone
// sizes: the list's three forms, the sideways grid of two rows, "Clear all" in the app bar, the
// search's wait and untrimmed text, the tabs, help requests, the summary, the keyboard, contrast
// and the cut-checked pictures.

#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include "app/common/utils/clock.h"
#include "app/presentation/common/notification/notification_cubit.h"
#include "app/presentation/features/table/bloc/kiosk_table_cubit.h"
#include "app/presentation/features/table/screens/mobile_table_screen.h"
#include "app/presentation/features/table/screens/table_screen.h"
#include "app/presentation/kit/app_bars.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/theme/theme.h"
#include "app/presentation/widgets/order/table_card_painter.h"
#include "app/presentation/widgets/order/table_group_tab_widget.h"
#include "tests/app/presentation/features/cart/cart_view_rig.h"
#include "tests/app/presentation/features/table/table_screen_fakes.h"
#include "tests/app/presentation/kit/kit_test_support.h"
#include "tests/app/presentation/kit/window_shots.h"
#include "tests/support/coro_gate.h"
#include "tests/support/manual_timer_scheduler.h"
#include "tests/support/task_runner.h"

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace zelmora::phone_table_test {
namespace {

using table_screen_test::FakeServer;
using table_screen_test::kGarden;
using table_screen_test::kHall;
using table_screen_test::RecordingHost;
using table_screen_test::tableOf;
using table_screen_test::TablesCall;
using zelmora_test::CoroGate;
using zelmora_test::ManualTimerScheduler;
using zelmora_test::runTask;

// Runs its tests once for each window size in GetParam(). The constructor fills the fake server. A
// test may then adjust it, call withGroups() if it needs group tabs, and call open(), which mounts
// the screen and waits for its first request. After that the test drives the screen with clicks,
// keys, direct cubit calls and the virtual clock, so the search wait passes when a test advances
// the clock and not by real time.
class MobileTableScreenTest : public testing::TestWithParam<QSize> {
 protected:
  // Members are initialised before this body runs, so clock and server already exist here. The
  // toast scheduler is set through a static call and would outlast the fixture, which is why the
  // destructor resets it.
  MobileTableScreenTest() {
    ToastHost::setScheduler(clock);
    server->groups = {kHall, kGarden};
    auto& hall = server->tables[u"hall"_s];
    hall.clear();
    const TableStatusEnum kinds[] = {TableStatusEnum::occupied, TableStatusEnum::empty,
                                     TableStatusEnum::done, TableStatusEnum::booked};
    // The status follows the index modulo four: T1, T5 and T9 are occupied, T2 and T6 empty, T3
    // and T7 done, T4 and T8 booked.
    for (int i = 0; i < 9; ++i) hall.push_back(tableOf(u"T%1"_s.arg(i + 1), kinds[i % 4]));
    // Seats T1 75 minutes before now. 75 * 60 * 1,000,000 is 4,500,000,000 microseconds, more than
    // a 32-bit int can hold, hence the LL suffix.
    hall[0].seatTime = DateTime::fromMicrosecondsSinceEpoch(Clock::instance().nowMicroseconds() -
                                                            75LL * 60 * 1'000'000);
    hall[0].totalItems = 5;
    hall[0].pendingItems = 2;
    hall[0].totalAmount = 12500;
    server->tables[u"garden"_s] = {tableOf(u"G1"_s), tableOf(u"G2"_s)};
    // These counts are set by hand and not derived from the lists: T3 and T7 are done, yet
    // doneTables is 0. "Clear all" follows this count, so it starts out hidden.
    server->counts = {.freeTables = 3, .occupiedTables = 1, .bookedTables = 1, .doneTables = 0};
  }
  ~MobileTableScreenTest() override {
    // Deletes the screen while root, the cubits and the clock still exist, since members are
    // destroyed after this body. A test that deletes the screen itself must set the pointer to
    // null, which turns this into a no-op.
    delete screen;
    ToastHost::setScheduler(nullptr);
  }

  // Loads hall and garden into the group cubit, then forgets the requests this caused, so that
  // calls later holds just the screen's own. Call it before open(), which takes its seed from the
  // cubit's state, and before setting holdTables, or the load would wait at a closed gate.
  void withGroups() {
    runTask(groups->getTableGroups(u"shop-1"_s));
    server->calls.clear();
  }

  // `seeded` false: the route found no list of the group in memory.
  MobileTableScreen* open(bool seeded = true) {
    const KioskTableSeed seed = kioskTableSeed(groups->state());
    // Both branches pass the seed's group, so the first request is for the same group either way.
    // The unseeded one leaves out the tables and the remembered lists.
    if (seeded)
      kiosk->init(seed.tableGroup, seed.tables, seed.tableGroupMap);
    else
      kiosk->init(seed.tableGroup, {},
                  makeSharedList<std::pair<QString, std::vector<TableInfo>>>());
    TableScreenDeps deps{.tables = kiosk,
                         .groups = groups,
                         .notifications = notifications,
                         .shopId = [] { return u"shop-1"_s; },
                         .host = host,
                         .timers = clock};
    zelmora_test::useWindowSize(&root, GetParam());
    // The layout installs itself on root, and a widget can have just one layout, so call open()
    // once per test.
    auto* column = new QVBoxLayout(&root);
    column->setContentsMargins(0, 0, 0, 0);
    screen = zelmora_test::mountOnActiveWindow(column, &root, new TableScreen(std::move(deps)));
    // The fake server records a request before it waits on holdTables, so this wait ends even when
    // the answer is held back. The events processed next let an answer that is not held reach the
    // widgets.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !server->calls.empty(); }, 2000));
    QCoreApplication::processEvents();
    EXPECT_NE(screen->mobile(), nullptr);
    return screen->mobile();
  }
  MobileTableScreen* phone() const { return screen->mobile(); }

  QStringList toastTexts() {
    QStringList out;
    for (auto* toast : ToastHost::of(screen)->toasts()) out << toast->messageLabel()->fullText();
    return out;
  }

  // Members are destroyed in reverse order, so the scoped helpers declared first stay in force
  // until root and the cubits are gone.
  zelmora_test::ScopedCompactLayout compact;
  zelmora_test::ScopedDesignScale scale;
  zelmora_test::CaughtUiFailures failures;
  zelmora_test::ScopedThrottleClock throttle;
  // One virtual clock drives both the toasts and the screen's timers. The click throttle has its
  // own clock, so a test that needs both to move must advance both.
  std::shared_ptr<ManualTimerScheduler> clock = std::make_shared<ManualTimerScheduler>();
  std::shared_ptr<FakeServer> server = std::make_shared<FakeServer>();
  std::shared_ptr<TableCubit> groups = std::make_shared<TableCubit>(server);
  std::shared_ptr<KioskTableCubit> kiosk = std::make_shared<KioskTableCubit>(server);
  // Gets null for both dependencies, as the tests hand help requests straight to the cubit.
  std::shared_ptr<NotificationCubit> notifications =
      std::make_shared<NotificationCubit>(nullptr, nullptr);
  std::shared_ptr<RecordingHost> host = std::make_shared<RecordingHost>();
  QWidget root;
  TableScreen* screen = nullptr;
};

TEST_P(MobileTableScreenTest, TheListShowsPlaceholdersWhileLoadingEvenWithKnownTables) {
  withGroups();
  CoroGate gate;
  // Set after withGroups(), whose own table loads must not be held, and before open(), so that the
  // first answer waits and the loading form can be examined.
  server->holdTables = &gate;
  MobileTableScreen* view = open();
  ASSERT_FALSE(kiosk->state().tables->empty()) << "the route seeded the group's tables";
  EXPECT_EQ(view->areaForm(), u"shimmer"_s);
  const auto cells = view->findChildren<QWidget*>(u"tableItemShimmer"_s);
  // Twelve placeholders in 4 rows make 3 columns, filled downwards: indexes 0 to 3 are the first
  // column and index 4 is the top of the second.
  ASSERT_EQ(cells.size(), 12);
  // 4 rows: the fifth cell starts the second column.
  EXPECT_EQ(cells[4]->y(), cells[0]->y());
  EXPECT_GT(cells[4]->x(), cells[0]->x());
  EXPECT_GT(cells[3]->y(), cells[2]->y());
  zelmora_test::edgeShot(&root, u"phone_table_shimmer"_s);
  gate.open();
  QCoreApplication::processEvents();
  EXPECT_EQ(view->areaForm(), u"grid"_s) << "never the floor plan on a phone";
  zelmora_test::edgeShot(&root, u"phone_table_grid"_s);

  // A group shown before shows the placeholders again while it reloads.
  CoroGate again;
  server->holdTables = &again;
  QTest::mouseClick(view->groupTabs()->tabs()[1], Qt::LeftButton);
  EXPECT_EQ(view->areaForm(), u"shimmer"_s);
  again.open();
  QCoreApplication::processEvents();
  EXPECT_EQ(view->grid()->gridModel()->rowCount(), 2);

  // The first argument is the search text. No table name contains "nothing", so the server answers
  // with an empty list. The form's name below happens to be the same word. holdTables still points
  // to the second gate, so this load needs that gate to be open already.
  runTask(kiosk->getTables(u"nothing"_s, u"shop-1"_s, std::nullopt));
  EXPECT_EQ(view->areaForm(), u"nothing"_s);
  zelmora_test::edgeShot(&root, u"phone_table_empty"_s);
  EXPECT_TRUE(failures.lines.isEmpty()) << failures.lines.join('\n').toStdString();
}

TEST_P(MobileTableScreenTest, TheGridHasTwoRowsScrollingSidewaysOfTallCardsAndOpensByTap) {
  withGroups();
  MobileTableScreen* view = open();
  auto* grid = view->grid();
  ASSERT_NE(grid, nullptr);
  ASSERT_EQ(grid->gridModel()->rowCount(), 9);
  QCoreApplication::processEvents();  // the view lays its items out on the next pass
  const QSize cell = grid->cellSize();
  // Height over width: a cell 100 wide should be about 115 high. The tolerance leaves room for
  // rounding to whole pixels.
  EXPECT_NEAR(static_cast<double>(cell.height()) / cell.width(), 1.15, 0.02);
  // Two cells have to fit in the viewport's height, or the second row would be cut and the grid
  // would need to scroll vertically.
  EXPECT_LE(cell.height() * 2, grid->viewport()->height());
  // Down the first column, then the next column.
  EXPECT_EQ(grid->cellRect(0).x(), grid->cellRect(1).x());
  EXPECT_GT(grid->cellRect(1).y(), grid->cellRect(0).y());
  EXPECT_EQ(grid->cellRect(2).y(), grid->cellRect(0).y());
  EXPECT_GT(grid->cellRect(2).x(), grid->cellRect(0).x());
  EXPECT_GT(grid->horizontalScrollBar()->maximum(), 0) << "nine tables run past the width";
  EXPECT_EQ(grid->verticalScrollBar()->maximum(), 0);

  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->cellRect(1).center());
  // Index 1 is the second card of the first column, T2. The host's result stays false here, so
  // opening the card asks for no reload.
  EXPECT_EQ(host->opened, (std::vector<QString>{u"T2"_s}));

  // A reload of the same tables keeps the model's rows and the scroll.
  grid->horizontalScrollBar()->setValue(grid->horizontalScrollBar()->maximum());
  const int scrolled = grid->horizontalScrollBar()->value();
  runTask(kiosk->getTables(QString(), u"shop-1"_s, kHall));
  QCoreApplication::processEvents();
  // The same grid object has to survive the reload, because a newly built one would start scrolled
  // to the left edge.
  EXPECT_EQ(view->grid(), grid);
  EXPECT_EQ(grid->horizontalScrollBar()->value(), scrolled);
}

TEST_P(MobileTableScreenTest, ClearAllSitsInTheAppBarOnlyWhileTablesWaitAndReportsItsOutcome) {
  MobileTableScreen* view = open();
  EXPECT_EQ(view->clearAllButton(), nullptr) << "no table waits for cleaning";
  server->counts.doneTables = 2;
  // Refreshes the counts without loading tables, so the button's appearance can come from the done
  // count alone.
  runTask(kiosk->getCountTableByStatus(std::nullopt));
  ASSERT_NE(view->clearAllButton(), nullptr);
  EXPECT_TRUE(view->appBar()->isAncestorOf(view->clearAllButton()));
  EXPECT_EQ(view->clearAllButton()->width(), view->clearAllButton()->height()) << "square";
  zelmora_test::edgeShot(&root, u"phone_table_clear_all"_s);

  // The answers are a success, a refusal and no answer, for which the fake server throws. The last
  // two must look the same to the user.
  struct Case {
    std::optional<bool> answer;
    ToastKind kind;
    const char* text;
  } cases[] = {{true, ToastKind::success, "Clear all table successfully!"},
               {false, ToastKind::error, "Clear table failed!"},
               {std::nullopt, ToastKind::error, "Clear table failed!"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Moves the throttle's clock on, so that this click is not taken for a quick repeat of the
    // previous one.
    throttle.clock->advance(2s);
    clock->advance(10s);  // the last toast goes
    server->clearAnswer = c.answer;
    // The button is still there in later rounds because the fake clear call leaves doneTables at
    // 2.
    ASSERT_NE(view->clearAllButton(), nullptr);
    view->clearAllButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->loaderVisible(); }, 2000));
    const auto toasts = ToastHost::of(screen)->toasts();
    ASSERT_FALSE(toasts.empty());
    EXPECT_EQ(toasts.back()->kind(), c.kind);
    EXPECT_EQ(toasts.back()->messageLabel()->fullText(), QString::fromUtf8(c.text));
    EXPECT_EQ(toasts.back()->titleLabel()->fullText(), u"Notification"_s);
  }
  // The fake counts a call before it throws, so the failing third call is included.
  EXPECT_EQ(server->clearCalls, 3);

  server->counts.doneTables = 0;
  runTask(kiosk->getCountTableByStatus(std::nullopt));
  EXPECT_EQ(view->clearAllButton(), nullptr);
}

TEST_P(MobileTableScreenTest, ASearchWaitsHalfASecondKeepsItsBlanksAndATabEmptiesIt) {
  withGroups();
  MobileTableScreen* view = open();
  // The filter is an empty string and not an absent one; TablesCall compares optionals, so the two
  // would differ.
  ASSERT_EQ(server->calls.back(), (TablesCall{u"hall"_s, u""_s}));
  view->searchField()->setFocus();
  QTest::keyClicks(view->searchField(), u" T1 "_s);
  clock->advance(499ms);
  EXPECT_EQ(server->calls.size(), 1u) << "typing waits 500 ms after the last key";
  clock->advance(1ms);
  ASSERT_EQ(server->calls.size(), 2u);
  // No name in the fake contains "T1" with blanks around it, so this search finds nothing. The
  // check is on the request, not on its result.
  EXPECT_EQ(server->calls.back(), (TablesCall{QString(), u" T1 "_s}))
      << "untrimmed, across every group";
  clock->advance(2s);
  EXPECT_EQ(server->calls.size(), 2u) << "one search for one pause";
  QCoreApplication::processEvents();
  for (QWidget* tab : view->groupTabs()->tabs())
    EXPECT_FALSE(TableGroupTabWidget::isSelectedTab(tab)) << "a search runs in no group";

  // A tab chosen while a search waits wins over it, and empties the field.
  QTest::keyClicks(view->searchField(), u"2"_s);
  // The field now reads " T1 2" with its search still pending. The click sends its own request at
  // once, without any advance of the clock.
  QTest::mouseClick(view->groupTabs()->tabs()[1], Qt::LeftButton);
  ASSERT_EQ(server->calls.size(), 3u);
  EXPECT_EQ(server->calls.back(), (TablesCall{u"garden"_s, u""_s}));
  QCoreApplication::processEvents();
  EXPECT_TRUE(view->searchField()->text().isEmpty());
  EXPECT_TRUE(TableGroupTabWidget::isSelectedTab(view->groupTabs()->tabs()[1]));
  clock->advance(2s);
  EXPECT_EQ(server->calls.size(), 3u) << "the pending search was dropped";

  // A search pending when the screen closes is dropped too.
  QTest::keyClicks(view->searchField(), u"G"_s);
  delete screen;
  // Keeps the destructor from deleting the screen a second time. From here on view points into the
  // deleted screen and must not be used.
  screen = nullptr;
  clock->advance(2s);
  EXPECT_EQ(server->calls.size(), 3u);
}

TEST_P(MobileTableScreenTest, EveryHelpRequestMarksItsTableAndIsCleared) {
  MobileTableScreen* view = open();
  for (const char* id : {"T1", "T5", "T9"}) {
    SCOPED_TRACE(id);
    notifications->addTableNeedToHelp({.tableId = QString::fromLatin1(id)});
    // Checked without processing events: the screen has to mark the table and clear the request
    // within the call above.
    EXPECT_FALSE(notifications->state().needHelp);
    // Fetched again in each round, after the request was handled, so that the search looks at the
    // current rows.
    const auto& rows = *view->grid()->gridModel()->rows();
    auto found = std::find_if(rows.begin(), rows.end(),
                              [&](auto& t) { return t.id == QString::fromLatin1(id); });
    ASSERT_NE(found, rows.end());
    EXPECT_TRUE(found->isHelp);
  }
  notifications->addTableNeedToHelp({});
  EXPECT_FALSE(notifications->state().needHelp) << "a request without a table is cleared";
}

TEST_P(MobileTableScreenTest, TheSummaryShowsTheCountsAndFollowsTheDoneCountAlone) {
  MobileTableScreen* view = open();
  // The booked count is 1 on the server but has no place in the summary.
  EXPECT_EQ(view->countTexts(),
            (QStringList{u"Free tables=3"_s, u"Occupied tables=1"_s, u"Done tables=0"_s}));
  const auto values = view->countBox()->findChildren<ThemedLabel*>(u"countValue"_s);
  ASSERT_EQ(values.size(), 3);
  // Free tables is 3 and done tables is 0, so these two labels give one example of each colour.
  const QRgb on = values[0]->palette().color(QPalette::WindowText).rgba();
  const QRgb off = values[2]->palette().color(QPalette::WindowText).rgba();
  EXPECT_NE(on, off) << "a non-zero count in orange, zero in grey";
  EXPECT_GT(qRed(on), qBlue(on));

  const int builds = view->countBuilds();
  server->counts.doneTables = 4;
  runTask(kiosk->getCountTableByStatus(std::nullopt));
  EXPECT_EQ(view->countBuilds(), builds + 1);
  EXPECT_EQ(view->countTexts().back(), u"Done tables=4"_s);
  // Reads the label found before the refresh, so a redraw has to update the existing labels and
  // not replace them. With the count now 4, it takes the colour of a non-zero value.
  EXPECT_EQ(values[2]->palette().color(QPalette::WindowText).rgba(), on);

  QStringList legend;
  for (auto* name : view->legend()->findChildren<ThemedLabel*>(u"legendName"_s))
    legend << name->text();
  EXPECT_EQ(legend, (QStringList{u"Occupied"_s, u"Done"_s, u"Help"_s, u"Printed"_s}));
  // The last legend label must end beyond three quarters of the width, for example past 300 in a
  // legend 400 wide. Entries packed to the left would fail this.
  EXPECT_GT(view->legend()->findChildren<ThemedLabel*>().back()->geometry().right(),
            view->legend()->width() * 3 / 4)
      << "spread over the width";
}

TEST_P(MobileTableScreenTest, KeyboardWalksBackClearAllFieldTabsAndGridAndArrowsMoveInTheGrid) {
  withGroups();
  // Set before open(), so that the button is already there when the screen opens and can take its
  // place in the tab order.
  server->counts.doneTables = 1;
  MobileTableScreen* view = open();
  ASSERT_NE(view->clearAllButton(), nullptr);
  EXPECT_EQ(QApplication::focusWidget(), view->searchField()) << "the field has first focus";
  view->appBar()->backButton()->setFocus();
  // The starting widget is stored first, then five presses of Tab add five more, which gives the
  // six stops compared below.
  std::vector<QWidget*> walk{QApplication::focusWidget()};
  for (int i = 0; i < 5; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    walk.push_back(QApplication::focusWidget());
  }
  const auto tabs = view->groupTabs()->tabs();
  EXPECT_EQ(walk, (std::vector<QWidget*>{view->appBar()->backButton(), view->clearAllButton(),
                                         view->searchField(), tabs[0], tabs[1], view->grid()}));

  auto* grid = view->grid();
  QCoreApplication::processEvents();
  grid->setCurrentIndex(grid->gridModel()->index(0));
  QTest::keyClick(grid, Qt::Key_Down);
  EXPECT_EQ(grid->currentIndex().row(), 1);
  QTest::keyClick(grid, Qt::Key_Right);
  // Cards run down two rows before the next column, so Right adds 2 to the index: from 1, the
  // lower card of the first column, to 3, the lower card of the second, T4.
  EXPECT_EQ(grid->currentIndex().row(), 3);
  QTest::keyClick(grid, Qt::Key_Return);
  EXPECT_EQ(host->opened, (std::vector<QString>{u"T4"_s}));
}

TEST_P(MobileTableScreenTest, EveryTextReadsOnItsFace) {
  // Brings the "Clear all" button onto the screen so that its text is checked as well.
  server->counts.doneTables = 2;
  open();
  // Collects the texts that fail, so that the failure message can list them together.
  const QStringList low = cart_view_test::lowContrastTexts(&root);
  EXPECT_TRUE(low.isEmpty()) << low.join(u'\n').toStdString();
}

// Repeats the whole suite for each phone size and puts the size into the test's name.
INSTANTIATE_TEST_SUITE_P(PhoneSizes, MobileTableScreenTest,
                         testing::ValuesIn(zelmora_test::kPhoneWindowSizes),
                         zelmora_test::edgeSizeName);

}  // namespace
}  // namespace zelmora::phone_table_test
