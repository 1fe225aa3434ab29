// The table screen over the real list holder and a fake server: the first load, search and
// tabs on virtual time, which parts redraw for which change, the area's forms, help requests,
// "Clear all", a card's result, the grid model and delegate, keyboard, contrast and pictures.

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include <map>

#include "app/presentation/common/notification/notification_cubit.h"
#include "app/presentation/common/table/table_cubit.h"
#include "app/presentation/features/table/bloc/kiosk_table_cubit.h"
#include "app/presentation/features/table/screens/table_screen.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/layout_pieces.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/theme/theme.h"
#include "app/presentation/widgets/order/table_card_host.h"
#include "app/presentation/widgets/order/table_group_tab_widget.h"
#include "app/presentation/widgets/order/table_visualize_widget.h"
#include "tests/app/presentation/features/table/table_screen_fakes.h"
#include "tests/app/presentation/kit/kit_test_support.h"
#include "tests/app/presentation/kit/window_shots.h"
#include "tests/support/coro_gate.h"
#include "tests/support/manual_timer_scheduler.h"
#include "tests/support/png_file.h"
#include "tests/support/task_runner.h"
#include "tests/support/test_paths.h"

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace zelmora {
namespace {

using table_screen_test::FakeServer;
using table_screen_test::RecordingHost;
using table_screen_test::tableOf;
using table_screen_test::TablesCall;
using zelmora_test::CoroGate;
using zelmora_test::ManualTimerScheduler;
using zelmora_test::runTask;

using table_screen_test::kGarden;
using table_screen_test::kHall;

// Holds the screen, its cubits and a fake server for the wide form. A test changes the server's
// data first, optionally calls withGroups(), and then open(). What the user does is played through
// the widgets, while the server's recorded calls, the cubit's state and the build counters show
// what the screen did in response.
class TableScreenTest : public testing::Test {
 protected:
  TableScreenTest() {
    server->groups = {kHall, kGarden};
    // Hall is the group drawn as a floor plan and garden the one drawn as a grid, so a test picks
    // its form by choosing the tab.
    server->tables[u"hall"_s] = {tableOf(u"T1"_s, TableStatusEnum::occupied), tableOf(u"T2"_s)};
    // Moves T2 clear of T1 on the plan: T1 spans 0.1 to 0.25 of the width, and T2 now spans 0.4 to
    // 0.55.
    server->tables[u"hall"_s][1].ratioX = 0.4;
    // T20 shares its beginning with T2, so a search for "t2" has a match in both groups, while G5
    // matches nothing there.
    server->tables[u"garden"_s] = {tableOf(u"T20"_s), tableOf(u"G5"_s)};
    server->counts = {.freeTables = 3, .occupiedTables = 1, .bookedTables = 0, .doneTables = 0};
  }

  void takePictures(QSize size);
  // The group holder loads every group's tables with its groups; those calls are not the screen's.
  void withGroups() {
    runTask(groups->getTableGroups(u"shop-1"_s));
    server->calls.clear();
  }

  // `seeded` false: the route found no list of the group in memory.
  TableScreen* open(QSize size = {1280, 800}, bool seeded = true) {
    // Taken from the group cubit as it is now, so withGroups() has to come first for the seed to
    // name a group.
    const KioskTableSeed seed = kioskTableSeed(groups->state());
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
    root.resize(size);
    auto* column = new QVBoxLayout(&root);
    column->setContentsMargins(0, 0, 0, 0);
    screen = zelmora_test::mountOnActiveWindow(column, &root, new TableScreen(std::move(deps)));
    // Real time limits this wait, not the virtual clock. The request is recorded before the server
    // waits at a gate, so a held answer does not block it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !server->calls.empty(); }, 2000));
    QCoreApplication::processEvents();
    return screen;
  }

  // Adds to whatever the field already holds. The search it starts is sent once the test advances
  // the clock.
  void type(const QString& text) {
    screen->searchField()->setFocus();
    QTest::keyClicks(screen->searchField(), text);
  }

  // Reads the cubit's list and not the widgets, so the ids come in the order the server sent them.
  // Each table needs an id, which tableOf() sets.
  std::vector<QString> shownIds() const {
    std::vector<QString> out;
    for (const auto& t : *kiosk->state().tables) out.push_back(*t.id);
    return out;
  }

  zelmora_test::ScopedDesignScale scale;
  zelmora_test::CaughtUiFailures failures;
  zelmora_test::ScopedThrottleClock throttle;
  std::shared_ptr<ManualTimerScheduler> clock = std::make_shared<ManualTimerScheduler>();
  std::shared_ptr<FakeServer> server = std::make_shared<FakeServer>();
  std::shared_ptr<TableCubit> groups = std::make_shared<TableCubit>(server);
  std::shared_ptr<KioskTableCubit> kiosk = std::make_shared<KioskTableCubit>(server);
  std::shared_ptr<NotificationCubit> notifications =
      std::make_shared<NotificationCubit>(nullptr, nullptr);
  std::shared_ptr<RecordingHost> host = std::make_shared<RecordingHost>();
  // Declared after the cubits, the host and the clock, so it is destroyed before them and takes
  // the mounted screen with it. That is why this fixture needs no destructor.
  QWidget root;
  TableScreen* screen = nullptr;
};

TEST_F(TableScreenTest, WithoutGroupsTheFirstLoadAsksForEveryTable) {
  open();
  // With no groups loaded the seed names none, so the request carries an empty group id. The fake
  // server takes that as all groups and returns two tables from each, the 4 rows checked below.
  EXPECT_EQ(server->calls, (std::vector<TablesCall>{{QString(), u""_s}}));
  EXPECT_TRUE(screen->groupTabs()->tabs().empty());
  EXPECT_EQ(screen->areaForm(), u"grid"_s);
  EXPECT_EQ(screen->grid()->gridModel()->rowCount(), 4);
  EXPECT_TRUE(failures.lines.isEmpty()) << failures.lines.join('\n').toStdString();
}

TEST_F(TableScreenTest, ASearchWaitsASecondIsTrimmedAndATabEmptiesIt) {
  withGroups();
  open();
  ASSERT_EQ(server->calls.back(), (TablesCall{u"hall"_s, u""_s}));
  EXPECT_EQ(screen->areaForm(), u"plan"_s);

  type(u"  t2 "_s);
  // One millisecond short of the wait, then the missing one: together they pin the delay to 1000
  // ms without any real waiting.
  clock->advance(999ms);
  EXPECT_EQ(server->calls.size(), 1u) << "typing waits a second after the last key";
  clock->advance(1ms);
  ASSERT_EQ(server->calls.size(), 2u);
  EXPECT_EQ(server->calls.back(), (TablesCall{QString(), u"t2"_s}));
  QCoreApplication::processEvents();
  // The match ignores case and accepts part of a name, so "t2" finds both T20 and T2. The server
  // walks its map in key order, garden before hall, which puts T20 first.
  EXPECT_EQ(shownIds(), (std::vector<QString>{u"T20"_s, u"T2"_s}));
  for (QWidget* tab : screen->groupTabs()->tabs())
    EXPECT_FALSE(TableGroupTabWidget::isSelectedTab(tab)) << "a search runs in no group";
  // Hall was shown as a plan, but a search result may come from several groups and is shown as a
  // grid.
  EXPECT_EQ(screen->areaForm(), u"grid"_s);

  QTest::mouseClick(screen->groupTabs()->tabs()[1], Qt::LeftButton);
  ASSERT_EQ(server->calls.size(), 3u);
  EXPECT_EQ(server->calls.back(), (TablesCall{u"garden"_s, u""_s}));
  // The click empties the field from code. That change of text must not count as typing, so the 2
  // seconds below, twice the search wait, may not add a call.
  EXPECT_TRUE(screen->searchField()->text().isEmpty());
  EXPECT_TRUE(TableGroupTabWidget::isSelectedTab(screen->groupTabs()->tabs()[1]));
  clock->advance(2s);
  EXPECT_EQ(server->calls.size(), 3u) << "the emptied field starts no search";
}

TEST_F(TableScreenTest, ASearchStillWaitingWhenTheScreenClosesIsDropped) {
  open();
  type(u"T2"_s);
  // Deleting the child also removes it from root, so root will not delete it again. The one call
  // expected below is the first load.
  delete screen;
  screen = nullptr;
  clock->advance(2s);
  EXPECT_EQ(server->calls.size(), 1u);
}

TEST_F(TableScreenTest, TheHeaderRedrawsOnlyForCountsAndShowsClearAllWhileTablesWait) {
  open();
  EXPECT_EQ(screen->clearAllButton(), nullptr) << "no table waits for cleaning";
  // The counters are compared with a snapshot, since opening the screen has already built each
  // part some number of times.
  const int builds = screen->headerBuilds();
  kiosk->helpTable(u"T1"_s);  // a list change alone
  EXPECT_EQ(screen->headerBuilds(), builds);

  const int areaBuilds = screen->areaBuilds();
  server->counts.doneTables = 2;
  // Loads just the counts. The header must be built once more and the table area not at all.
  runTask(kiosk->getCountTableByStatus(std::nullopt));
  EXPECT_EQ(screen->headerBuilds(), builds + 1) << "the done count alone redraws the header";
  EXPECT_EQ(screen->areaBuilds(), areaBuilds) << "and not the tables";
  ASSERT_NE(screen->clearAllButton(), nullptr);
  QStringList shown;
  // Joins label and value, as in "Done tables=2", so one comparison covers the texts, the numbers
  // and their order. The booked count has no item.
  for (auto* item : screen->counts()->findChildren<CountItemWidget*>())
    shown << item->findChild<ThemedLabel*>(u"countLabel"_s)->text() + u"="_s +
                 item->findChild<ThemedLabel*>(u"countValue"_s)->text();
  EXPECT_EQ(shown, (QStringList{u"Free tables=3"_s, u"Occupied tables=1"_s, u"Done tables=2"_s}));

  server->counts.doneTables = 0;
  runTask(kiosk->getCountTableByStatus(std::nullopt));
  EXPECT_EQ(screen->clearAllButton(), nullptr);
}

TEST_F(TableScreenTest, ClearAllReportsSuccessOrFailure) {
  // Set before open() so that the first load of the counts already brings up the button. The fake
  // never lowers it, so the button stays for all three rounds.
  server->counts.doneTables = 1;
  open();
  // No answer makes the fake server throw, which must end in the same error toast as a plain
  // refusal.
  struct Case {
    std::optional<bool> answer;
    ToastKind kind;
    const char* text;
  } cases[] = {{true, ToastKind::success, "Clear all table successfully!"},
               {false, ToastKind::error, "Clear table failed!"},
               {std::nullopt, ToastKind::error, "Clear table failed!"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Lets the throttle's time pass between rounds; otherwise the next click could be dropped as a
    // repeat.
    throttle.clock->advance(2s);
    server->clearAnswer = c.answer;
    ASSERT_NE(screen->clearAllButton(), nullptr);
    screen->clearAllButton()->click();
    // The loader covers the time of the call, so its disappearance tells that the outcome has been
    // handled and the toast can be read.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->loaderVisible(); }, 2000));
    const auto toasts = ToastHost::of(screen)->toasts();
    ASSERT_FALSE(toasts.empty());
    EXPECT_EQ(toasts.front()->kind(), c.kind);
    EXPECT_EQ(toasts.front()->messageLabel()->fullText(), QString::fromUtf8(c.text));
    EXPECT_EQ(toasts.front()->titleLabel()->fullText(), u"Notification"_s);
  }
  EXPECT_EQ(server->clearCalls, 3);
}

TEST_F(TableScreenTest, TheAreaShowsShimmerPictureAndKeepsAKnownGroupWhileItReloads) {
  withGroups();
  // Emptied after the groups were loaded, so the group cubit may still remember T1 and T2. The
  // unseeded open() below keeps those out of the screen.
  server->tables[u"hall"_s].clear();
  CoroGate gate;
  // Comes after withGroups(), whose loads would otherwise be held as well.
  server->holdTables = &gate;
  open({1280, 800}, false);
  EXPECT_EQ(screen->areaForm(), u"shimmer"_s);
  EXPECT_EQ(screen->findChildren<QWidget*>(u"tableItemShimmer"_s).size(), 10);
  gate.open();
  QCoreApplication::processEvents();
  // An empty group must show the "nothing" form and not a plan without cards.
  EXPECT_EQ(screen->areaForm(), u"nothing"_s) << "a plan group without tables";

  // Garden has to load fully once, so that the screen has cards to remember for the second visit
  // below.
  server->holdTables = nullptr;
  QTest::mouseClick(screen->groupTabs()->tabs()[1], Qt::LeftButton);
  QCoreApplication::processEvents();
  EXPECT_EQ(screen->grid()->gridModel()->rowCount(), 2);
  CoroGate again;
  server->holdTables = &again;
  // Leaves garden and comes back while both answers are held. The two cards seen afterwards can
  // therefore only be the remembered ones.
  QTest::mouseClick(screen->groupTabs()->tabs()[0], Qt::LeftButton);
  QTest::mouseClick(screen->groupTabs()->tabs()[1], Qt::LeftButton);
  EXPECT_EQ(kiosk->state().status, KioskTableStatus::loading);
  EXPECT_EQ(screen->areaForm(), u"grid"_s) << "the group's remembered cards stay while it loads";
  EXPECT_EQ(screen->grid()->gridModel()->rowCount(), 2);
  // Lets the held requests finish while the gate still exists; it is a local and goes before the
  // screen does.
  again.open();
}

TEST_F(TableScreenTest, HelpMarksAShownTableAndAlwaysClearsTheRequest) {
  open();
  // T9 is not among the four tables, so no table may be marked, yet the request must be cleared.
  // Left standing, it would still be pending after the screen had dealt with it.
  notifications->addTableNeedToHelp({.tableId = u"T9"_s});
  EXPECT_FALSE(notifications->state().needHelp);
  for (const auto& t : *kiosk->state().tables) EXPECT_FALSE(t.isHelp) << t.id->toStdString();

  notifications->addTableNeedToHelp({.tableId = u"T2"_s});
  EXPECT_FALSE(notifications->state().needHelp);
  const auto& rows = *screen->grid()->gridModel()->rows();
  // The id is optional; a row without one compares unequal to T2 and is passed over.
  auto t2 = std::find_if(rows.begin(), rows.end(), [](auto& t) { return t.id == u"T2"_s; });
  ASSERT_NE(t2, rows.end());
  // T2 has the status empty, so this label can only come from the help mark.
  EXPECT_EQ(TableInfoStyleEx::getDisplayAttributes(*t2).label, u"New order"_s);
}

TEST_F(TableScreenTest, AHelpRequestBeforeTheScreenOpenedIsDropped) {
  // Sent before a screen exists to listen. When the screen opens it has to clear the request and
  // leave T2 unmarked.
  notifications->addTableNeedToHelp({.tableId = u"T2"_s});
  open();
  EXPECT_FALSE(notifications->state().needHelp);
  for (const auto& t : *kiosk->state().tables) EXPECT_FALSE(t.isHelp);
}

TEST_F(TableScreenTest, ACardOpensByTapOrReturnAndAChangeReloadsWithTheStateFilterAndGroup) {
  withGroups();
  open();
  QTest::mouseClick(screen->groupTabs()->tabs()[1], Qt::LeftButton);
  QCoreApplication::processEvents();
  auto* grid = screen->grid();
  ASSERT_NE(grid, nullptr);
  // Counted after the tab's own load, so that any later request would show up as a difference.
  const std::size_t before = server->calls.size();
  host->result = false;
  // Garden holds T20 and then G5, so the cell at index 1 is G5. The host answers false, meaning no
  // change, and so no reload may follow.
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->cellRect(1).center());
  EXPECT_EQ(host->opened, (std::vector<QString>{u"G5"_s}));
  EXPECT_EQ(host->reloads, 0);

  // The same path with the answer true, this time opened by keyboard on T20: the screen must ask
  // the host to reload exactly once.
  host->result = true;
  grid->setFocus();
  grid->setCurrentIndex(grid->gridModel()->index(0));
  QTest::keyClick(grid, Qt::Key_Return);
  EXPECT_EQ(host->opened.back(), u"T20"_s);
  EXPECT_EQ(host->reloads, 1);
  EXPECT_EQ(server->calls.size(), before) << "the recording host reloads nothing itself";
}

TEST_F(TableScreenTest, TheGridModelIsSoundAndUpdatesByTable) {
  open();
  auto* model = screen->grid()->gridModel();
  // Listens to the model for the rest of the test and aborts it as soon as the model breaks the
  // rules of Qt's item models, also during the changes below.
  QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  QSignalSpy reset(model, &QAbstractItemModel::modelReset);
  QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
  // The tables stay the same and one of them changes, so a single dataChanged is enough. A reset
  // would also drop the selection and the scroll position.
  kiosk->helpTable(u"T2"_s);
  EXPECT_EQ(reset.count(), 0);
  ASSERT_EQ(changed.count(), 1);
  // The first argument of dataChanged is the top left index, here the row of T2.
  EXPECT_EQ(model->data(changed[0][0].value<QModelIndex>(), Qt::DisplayRole).toString(), u"T2"_s);
  // The search leaves T20 and T2 out of four tables. With a different set of tables the model
  // starts over with one reset.
  runTask(kiosk->getTables(u"T2"_s, u"shop-1"_s, std::nullopt));
  EXPECT_EQ(reset.count(), 1);
}

TEST_F(TableScreenTest, KeyboardWalksFieldTabsGridAndClearAllAndArrowsMoveInTheGrid) {
  withGroups();
  server->counts.doneTables = 1;
  open();
  // Switches from hall's plan to garden's grid, which the walk below needs to reach. Clicking the
  // tab must not take the focus from the search field.
  QTest::mouseClick(screen->groupTabs()->tabs()[1], Qt::LeftButton);
  QCoreApplication::processEvents();
  EXPECT_EQ(QApplication::focusWidget(), screen->searchField()) << "the field has first focus";
  std::vector<QWidget*> walk;
  for (int i = 0; i < 6; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    walk.push_back(QApplication::focusWidget());
  }
  // Gives a widget's position in the walk. The checks compare the order alone, so other stops may
  // lie in between.
  auto at = [&](QWidget* w) { return std::find(walk.begin(), walk.end(), w) - walk.begin(); };
  const auto tabs = screen->groupTabs()->tabs();
  EXPECT_LT(at(tabs[0]), at(tabs[1]));
  EXPECT_LT(at(tabs[1]), at(screen->grid()));
  EXPECT_LT(at(screen->grid()), at(screen->clearAllButton()));

  auto* grid = screen->grid();
  grid->setFocus();
  grid->setCurrentIndex(grid->gridModel()->index(0));
  QTest::keyClick(grid, Qt::Key_Right);
  // In this form the cards run along the row, so Right moves from T20 to its neighbour G5 at index
  // 1.
  EXPECT_EQ(grid->currentIndex().row(), 1);
  QTest::keyClick(grid, Qt::Key_Return);
  EXPECT_EQ(host->opened, (std::vector<QString>{u"G5"_s}));
}

TEST_F(TableScreenTest, LegendAndClearAllTextsReadOnTheirFaces) {
  server->counts.doneTables = 1;
  open();
  const auto names = screen->legend()->findChildren<ThemedLabel*>(u"legendName"_s);
  ASSERT_EQ(names.size(), 4);
  QStringList texts;
  for (auto* n : names) {
    texts << n->text();
    // The background is written out here and not read from the widget, so a change of the legend's
    // face in the theme has to be repeated in this test.
    EXPECT_GE(contrastRatio(n->palette().color(QPalette::WindowText).rgba(), 0xFFF4F5F5), 4.5)
        << n->text().toStdString();
  }
  EXPECT_EQ(texts, (QStringList{u"Occupied"_s, u"Done"_s, u"Help"_s, u"Printed"_s}));
  for (auto* label : screen->clearAllButton()->findChildren<ThemedLabel*>())
    EXPECT_GE(contrastRatio(label->palette().color(QPalette::WindowText).rgba(), 0xFFFFF2EB), 4.5);
}

// The shimmer, the plan, the grid and the empty picture of one opening at `size`.
void TableScreenTest::takePictures(QSize size) {
  withGroups();
  const QString folder = zelmora_test::binPath(u"screenshots");
  QDir().mkpath(folder);
  // For 1280 by 800 the names end in "_1280x800.png", which keeps the pictures of different sizes
  // apart.
  const QString suffix = u"_%1x%2.png"_s.arg(size.width()).arg(size.height());
  auto& garden = server->tables[u"garden"_s];
  garden.clear();
  const TableStatusEnum kinds[] = {TableStatusEnum::empty, TableStatusEnum::occupied,
                                   TableStatusEnum::done, TableStatusEnum::booked};
  // Fourteen cards over four kinds give 4 empty, 4 occupied, 3 done and 3 booked. The done count
  // set below agrees with the three done cards G3, G7 and G11.
  for (int i = 0; i < 14; ++i) garden.push_back(tableOf(u"G%1"_s.arg(i + 1), kinds[i % 4]));
  server->counts.doneTables = 3;
  CoroGate gate;
  server->holdTables = &gate;
  // Opened without a seed and with the answer held, because known tables would take the place of
  // the shimmer.
  open(size, false);
  EXPECT_EQ(screen->areaForm(), u"shimmer"_s);
  EXPECT_TRUE(zelmora_test::writePng(screen->grab(), folder + u"/table_screen_shimmer"_s + suffix));
  // Cleared first so that later loads do not wait. The request already waiting is not affected,
  // since it has read the pointer, and opening the gate lets it finish.
  server->holdTables = nullptr;
  gate.open();
  ASSERT_EQ(screen->areaForm(), u"plan"_s);
  // The plan can be in place before its cards are, so the picture waits until the card of T1
  // exists.
  ASSERT_TRUE(QTest::qWaitFor([&] { return screen->plan()->cardOf(u"T1"_s) != nullptr; }, 2000));
  EXPECT_TRUE(zelmora_test::writePng(screen->grab(), folder + u"/table_screen_plan"_s + suffix));
  QTest::mouseClick(screen->groupTabs()->tabs()[1], Qt::LeftButton);
  QCoreApplication::processEvents();
  ASSERT_EQ(screen->areaForm(), u"grid"_s);
  EXPECT_TRUE(zelmora_test::writePng(screen->grab(), folder + u"/table_screen_grid"_s + suffix));
  // A search text that matches no table name brings up the empty form.
  runTask(kiosk->getTables(u"nothing"_s, u"shop-1"_s, std::nullopt));
  EXPECT_EQ(screen->areaForm(), u"nothing"_s);
  EXPECT_TRUE(zelmora_test::writePng(screen->grab(), folder + u"/table_screen_empty"_s + suffix));
}

TEST_F(TableScreenTest, PicturesAt1280x800) {
  takePictures({1280, 800});
}
TEST_F(TableScreenTest, PicturesAt960x640) {
  takePictures({960, 640});
}

// The plan and the grid of table cards in every state, built in the smallest and the largest
// window at that window's scale: nothing cut.
class TableScreenPictures : public TableScreenTest, public testing::WithParamInterface<QSize> {};

TEST_P(TableScreenPictures, TheCardsAtTheEdgeSizes) {
  // Has to be in force before open(), so that the widgets are built at this window's scale.
  zelmora_test::ScopedWindowScale window(GetParam());
  withGroups();
  auto& garden = server->tables[u"garden"_s];
  // Refilled after withGroups(), so the seed still carries the old garden list. The fourteen cards
  // arrive with the load that the tab click starts.
  garden.clear();
  const TableStatusEnum kinds[] = {TableStatusEnum::empty, TableStatusEnum::occupied,
                                   TableStatusEnum::done, TableStatusEnum::booked};
  for (int i = 0; i < 14; ++i) garden.push_back(tableOf(u"G%1"_s.arg(i + 1), kinds[i % 4]));
  open(GetParam());
  ASSERT_TRUE(QTest::qWaitFor([&] { return screen->plan()->cardOf(u"T1"_s) != nullptr; }, 2000));
  zelmora_test::edgeShot(&root, u"table_screen_plan"_s);
  QTest::mouseClick(screen->groupTabs()->tabs()[1], Qt::LeftButton);
  QCoreApplication::processEvents();
  ASSERT_EQ(screen->areaForm(), u"grid"_s);
  zelmora_test::edgeShot(&root, u"table_screen_grid"_s);
}

// Runs the picture test for each edge size, with the size in the test's name.
INSTANTIATE_TEST_SUITE_P(EdgeSizes, TableScreenPictures,
                         testing::ValuesIn(zelmora_test::kEdgeWindowSizes),
                         zelmora_test::edgeSizeName);

}  // namespace
}  // namespace zelmora
