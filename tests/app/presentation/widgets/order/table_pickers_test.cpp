/*
 * Tests the ways of choosing a table, from the plan's arithmetic up to real clicks and keys.
 * Tables hold their place as fractions of the plan; the plan scales them to its size, and the
 * chart draws a card for each. A fake interactor feeds table groups to a real cubit, which the
 * pickers and group tabs share. A tapped card goes through the fixture's handler, which records
 * the table and then marks it selected in the second cubit. The last test covers a confirmation
 * popup on a navigator of its own.
 */
#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include "app/presentation/common/table/table_cubit.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/confirm_dialogs.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/theme/focus_frame.h"
#include "app/presentation/widgets/order/choose_table_simple_list_widget.h"
#include "app/presentation/widgets/order/choose_table_visualize_widget.h"
#include "app/presentation/widgets/order/flow_chart.h"
#include "app/presentation/widgets/order/table_confirm_action_widget.h"
#include "app/presentation/widgets/order/table_content_item_widget.h"
#include "app/presentation/widgets/order/table_group_tab_widget.h"
#include "tests/app/presentation/kit/kit_test_support.h"
#include "tests/support/task_runner.h"

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace zelmora {
namespace {

using zelmora_test::runTask;

// Position and size are fractions of the plan, so 0.5 across an 800 wide plan lands at 400. The
// last argument says whether the table has a place on the floor plan at all; one without it is
// left off the plan but still shown in the grid.
TableInfo table(const char* id, double x, double y, double w, double h, bool placed = true) {
  TableInfo t;
  t.id = QString::fromLatin1(id);
  t.name = u"Table "_s + QString::fromLatin1(id);
  t.ratioX = x;
  t.ratioY = y;
  t.ratioWidth = w;
  t.ratioHeight = h;
  t.isVisualize = placed;
  return t;
}

TEST(DashboardTest, ElementsAreKeptInFractionsAndDrawnScaledToThePlan) {
  Dashboard plan;
  std::vector<std::pair<Dashboard::Change, QString>> told;
  // The listener is added before the first element, so the list compared at the end holds the
  // plan's whole history.
  plan.addListener([&](Dashboard::Change c, const QString& id) { told.emplace_back(c, id); });
  EXPECT_EQ(plan.dashboardSize(), QSizeF(0, 0));
  // Elements may be added before the plan has a size. Scaled by a zero size they are empty, and
  // they get real rectangles once a size is set.
  plan.addFlowElement({.id = u"t1"_s, .position = {0.5, 0.25}, .size = {0.1, 0.2}, .rotation = 90});
  EXPECT_EQ(plan.scaledElement(u"t1"_s)->size, QSizeF(0, 0)) << "the plan starts empty";

  // Half of 800 is 400 and a quarter of 600 is 150; the size follows as 0.1 of 800 and 0.2 of 600.
  // The rotation is an angle and is not scaled.
  plan.setDashboardSize({800, 600});
  const FlowElement* e = plan.scaledElement(u"t1"_s);
  EXPECT_EQ(e->position, QPointF(400, 150));
  EXPECT_EQ(e->size, QSizeF(80, 120));
  EXPECT_EQ(e->rotation, 90);
  // Only the width changes, so only the horizontal values move: 0.5 of 1000 is 500 and 0.1 of it
  // is 100. Scaling starts from the stored fractions each time, so repeated resizes do not add up
  // rounding.
  plan.setDashboardSize({1000, 600});
  e = plan.scaledElement(u"t1"_s);
  EXPECT_EQ(e->position, QPointF(500, 150));
  EXPECT_EQ(e->size, QSizeF(100, 120));
  EXPECT_EQ(plan.ratioElements()[0].position, QPointF(0.5, 0.25)) << "the fractions stay";

  // The id made for the element is returned, since the caller has no other handle on it. Its 36
  // characters are 32 hex digits and four hyphens, without braces.
  const QString given = plan.addFlowElement({.size = {0.1, 0.1}});
  EXPECT_EQ(given.size(), 36) << "an empty id becomes a UUID";
  EXPECT_FALSE(plan.updatedElement({.id = u"nobody"_s}));
  EXPECT_EQ(plan.ratioElements().size(), 2u) << "an update of an unknown id adds nothing";
  // The update also takes fractions: 0.1 of the present 1000 by 600 plan gives 100 and 60.
  EXPECT_TRUE(plan.updatedElement({.id = u"t1"_s, .position = {0.1, 0.1}, .size = {0.1, 0.2}}));
  EXPECT_EQ(plan.scaledElement(u"t1"_s)->position, QPointF(100, 60));
  plan.removeElementById(u"t1"_s);
  EXPECT_EQ(plan.scaledElement(u"t1"_s), nullptr);
  EXPECT_EQ(plan.ratioElements().size(), 1u);
  using C = Dashboard::Change;
  // Rescaling concerns the whole plan and so carries an empty id. The update of the unknown id is
  // told to listeners as well, although the call returned false and stored nothing, so a listener
  // must cope with an id it cannot find.
  EXPECT_EQ(told, (std::vector<std::pair<C, QString>>{{C::added, u"t1"_s},
                                                      {C::rescaled, QString()},
                                                      {C::rescaled, QString()},
                                                      {C::added, given},
                                                      {C::updated, u"nobody"_s},
                                                      {C::updated, u"t1"_s},
                                                      {C::removed, u"t1"_s}}));
}

TEST(TablePlanChangesTest, ANewListIsComparedTableByTable) {
  const TableInfo a = table("a", 0, 0, .1, .1);
  const TableInfo b = table("b", .2, 0, .1, .1);
  const TableInfo c = table("c", .4, 0, .1, .1);
  TableInfo renamed = b;
  renamed.name = u"Patio"_s;
  // Losing its place is the same as leaving the plan: this table is expected under removed, not
  // under updated.
  TableInfo unplaced = a;
  unplaced.isVisualize = false;
  const TableInfo d = table("d", .6, 0, .1, .1);
  struct Case {
    const char* what;
    std::vector<TableInfo> before, after;
    // The fields left out of the initializers are empty and compared too, so a rename must appear
    // as one update and not also as a removal and an addition.
    TablePlanChanges changes;
  } cases[] = {
      {"same tables", {a, b}, {a, b}, {}},
      {"lost its place", {a, b}, {unplaced, b}, {.removed = {u"a"_s}}},
      {"gone", {a, b}, {b}, {.removed = {u"a"_s}}},
      {"new", {a}, {a, d}, {.added = {d}}},
      {"renamed", {a, b, c}, {a, renamed, c}, {.updated = {renamed}}},
      {"new but not placed", {a}, {a, table("e", 0, 0, 1, 1, false)}, {}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    EXPECT_EQ(planChanges(k.before, k.after), k.changes);
  }
}

// Groups from a fake server, so the holder is the real one.
class FakeTables final : public TableInteractor {
 public:
  // Read when the groups are asked for, so a test can change this list and load again to act out a
  // new answer from the server.
  std::vector<TableGroup> groups;
  Stream<BaseResponse<std::vector<TableGroup>>> getTableGroups(QString) override {
    // The stream gives one successful answer and ends.
    BaseResponse<std::vector<TableGroup>> answer{.data = groups, .isSuccess = true};
    co_yield answer;
  }
  Stream<BaseResponse<KioskTableManagement>> getTables(QString, QString,
                                                       std::optional<QString>) override {
    // The bare co_return makes this a coroutine whose stream ends without an answer; the pickers
    // here get their tables handed to them.
    co_return;
  }
  QCoro::Task<BaseResponse<KioskCountTableByStatus>> getCountTableByStatus(
      std::optional<QString>) override {
    co_return {};
  }
  QCoro::Task<BaseResponse<bool>> clearAllTable() override { co_return {}; }
};

// The members are built before the constructor body runs, and the fake must be declared before the
// cubit that takes it. The body then loads the groups to the end and selects the first, so each
// test starts with loaded groups and a floor plan group selected.
class TablePickerTest : public testing::Test {
 protected:
  TablePickerTest() {
    // The last field tells a floor plan group from a list group. Cards read it through the
    // selected group: the first allows round tables, the second draws rectangles.
    fake->groups = {{u"g1"_s, u"Hall"_s, true}, {u"g2"_s, u"Patio"_s, false}};
    runTask(tableCubit->getTableGroups(u"shop-1"_s));
    tableCubit->selectedTableGroup(fake->groups[0]);
  }
  // The choose-table sheet's handler: the table goes to the opener, then it is marked.
  OnTableChanged opener() {
    // The handler holds the fixture by pointer, so a picker that keeps it must not outlive the
    // test. Without the second call the tap would be recorded but the card would not show as
    // selected.
    return [this](const TableInfo& t) {
      chosen.push_back(t);
      selectTable->selectTable(t.id);
    };
  }

  zelmora_test::ScopedDesignScale scale;
  std::shared_ptr<FakeTables> fake = std::make_shared<FakeTables>();
  std::shared_ptr<TableCubit> tableCubit = std::make_shared<TableCubit>(fake);
  // Here t3 is the table whose screen asks for another one, so wherever a test includes it, its
  // card is disabled and cannot be chosen.
  std::shared_ptr<SelectTableCubit> selectTable =
      std::make_shared<SelectTableCubit>(u"t3"_s, std::nullopt);
  std::vector<TableInfo> chosen;
};

TEST_F(TablePickerTest, TheFloorPlanDrawsPlacedTablesAndReturnsTheTappedOne) {
  TableInfo turned = table("t2", 0.1, 0.5, 0.2, 0.1);
  turned.rotation = 90;
  turned.shape = TableShapeEnum::circle;
  // Three tables have a place and t4 has none, which is why the wait below is for three elements.
  auto tables = makeSharedList<TableInfo>({table("t1", 0.5, 0.25, 0.1, 0.2), turned,
                                           table("t3", 0.7, 0.7, 0.1, 0.1),
                                           table("t4", 0, 0, 0.1, 0.1, false)});
  ChooseTableVisualizeWidget picker(tables, opener(), selectTable, tableCubit);
  picker.resize(800, 600);
  picker.show();
  // The plan is filled after the widget is shown, not while it is built, so a test must wait for
  // the elements before asking the chart for cards.
  EXPECT_TRUE(picker.dashboard().ratioElements().empty()) << "the first frame is an empty plan";
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return picker.dashboard().ratioElements().size() == 3; }, 2000));
  EXPECT_EQ(picker.elementIdOf(u"t4"_s), QString()) << "a table off the plan is not drawn";

  FlowChart* chart = picker.chart();
  // On the 800 by 600 plan, 0.5 and 0.25 give 400 and 150, and 0.1 and 0.2 give 80 by 120.
  EXPECT_EQ(chart->placeOf(u"t1"_s), QRectF(400, 150, 80, 120));
  EXPECT_EQ(chart->rotationOf(u"t2"_s), 90);
  // A quarter turn clockwise: the card's top-left corner lands at the top right.
  const QRectF t2 = chart->placeOf(u"t2"_s);
  // Before turning, t2 is 160 by 60 at (80, 300) with its centre at (160, 330). Turning swaps the
  // half sizes, so the corner lands 30 to the right and 80 above the centre, at (190, 250).
  EXPECT_EQ(chart->mapFromElement(u"t2"_s, {0, 0}),
            QPointF(t2.center().x() + t2.height() / 2, t2.center().y() - t2.width() / 2).toPoint());
  auto* t2Card = chart->widgetFor(u"t2"_s)->findChild<TableContentItemWidget*>();
  EXPECT_TRUE(t2Card->isRound()) << "the selected group is a floor plan";

  // The point is given in the card's own coordinates, here the middle of an 80 by 120 card, and
  // mapped to the viewport, so it stays right for a turned or moved card.
  QTest::mouseClick(chart->viewport(), Qt::LeftButton, {},
                    chart->mapFromElement(u"t1"_s, {40, 60}));
  ASSERT_EQ(chosen.size(), 1u);
  EXPECT_EQ(chosen[0].id, u"t1"_s);
  auto* t1Card = chart->widgetFor(u"t1"_s)->findChild<TableContentItemWidget*>();
  // The mark comes back through the selection cubit, which the handler told, and not from the
  // click itself.
  EXPECT_TRUE(t1Card->options().isSelected);
  // The table whose screen asks is greyed and refuses taps; the free plan ignores taps too.
  auto* t3Card = chart->widgetFor(u"t3"_s)->findChild<TableContentItemWidget*>();
  EXPECT_TRUE(t3Card->options().isDisable);
  QTest::mouseClick(chart->viewport(), Qt::LeftButton, {},
                    chart->mapFromElement(u"t3"_s, {40, 30}));
  QTest::mouseClick(chart->viewport(), Qt::LeftButton, {}, QPoint(780, 20));
  EXPECT_EQ(chosen.size(), 1u);

  // The plan grows with its room.
  picker.resize(1000, 600);
  // The width went from 800 to 1000 and the height stayed, so x becomes 500 and the width 100
  // while the vertical values are unchanged.
  EXPECT_EQ(chart->placeOf(u"t1"_s), QRectF(500, 150, 100, 120));

  // The same list object changes nothing; a new one is brought in table by table.
  QWidget* before = chart->widgetFor(u"t1"_s);
  // Passing the shared list already in use must not rebuild the cards, so the widget for t1 is
  // still the very same object.
  picker.setTables(tables);
  EXPECT_EQ(chart->widgetFor(u"t1"_s), before);
  TableInfo renamed = (*tables)[0];
  renamed.name = u"Window"_s;
  TableInfo unplaced = turned;
  unplaced.isVisualize = false;
  TableInfo nowPlaced = (*tables)[3];
  nowPlaced.isVisualize = true;
  // One new list brings every kind of change at once: t1 renamed, t2 off the plan, t3 untouched,
  // t4 given a place and t5 new.
  picker.setTables(makeSharedList<TableInfo>(
      {renamed, unplaced, (*tables)[2], nowPlaced, table("t5", 0.3, 0.3, 0.1, 0.1)}));
  EXPECT_EQ(chart->widgetFor(u"t2"_s), nullptr);
  ASSERT_NE(chart->widgetFor(u"t5"_s), nullptr);
  EXPECT_NE(chart->widgetFor(picker.elementIdOf(u"t4"_s)), nullptr)
      << "a table placed on the plan since is drawn";
  QWidget* redrawn = chart->widgetFor(u"t1"_s);
  ASSERT_NE(redrawn, nullptr);
  // A changed table gets a new widget under the same id, so a card pointer kept across an update
  // must be looked up again.
  EXPECT_NE(redrawn, before);
  EXPECT_EQ(redrawn->findChild<TableContentItemWidget*>()->table().name, u"Window"_s);
  EXPECT_EQ(chart->placeOf(u"t1"_s), QRectF(500, 150, 100, 120)) << "redrawn in place";
}

// The plan's tables are reached by Tab inside the view, framed where the focus is, and chosen by
// Return; the greyed table is passed over.
TEST_F(TablePickerTest, TheFloorPlanIsWalkedByTabWithTheFocusFrameOnTheTable) {
  installFocusFrame(*qApp);
  // The asking table t3 stands between the other two, so a Tab that failed to skip it would show
  // up in the middle of the walk.
  auto tables =
      makeSharedList<TableInfo>({table("t1", 0.1, 0.1, 0.1, 0.1), table("t3", 0.4, 0.1, 0.1, 0.1),
                                 table("t2", 0.7, 0.1, 0.1, 0.1)});
  QWidget sheet;
  auto* column = new QVBoxLayout(&sheet);
  auto* search = new QLineEdit;
  column->addWidget(search);
  auto* picker = new ChooseTableVisualizeWidget(tables, opener(), selectTable, tableCubit);
  column->addWidget(picker, 1);
  sheet.resize(800, 600);
  sheet.show();
  sheet.activateWindow();
  // Qt gives keyboard focus only inside the active window, so the keys below would go astray if
  // the test did not wait for it.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));
  // The cards arrive after the first show. Without this wait Tab could leave the search field with
  // no card to land on.
  ASSERT_TRUE(QTest::qWaitFor([&] { return picker->dashboard().elements().size() == 3; }, 2000));
  search->setFocus();
  QTest::keyClick(search, Qt::Key_Tab);
  QStringList reached;
  for (int i = 0; i < 4; ++i) {
    // Each Tab goes to whichever widget has the focus at that moment. The first round sends none,
    // because the Tab from the search field has already reached the first stop.
    if (i > 0) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    if (focusedControl() == search) {
      reached << u"search"_s;
      continue;
    }
    // The focused control, not just the focused widget, must be the card, since the chart embeds
    // its cards and the frame has to sit on the card itself.
    auto* card = qobject_cast<TableContentItemWidget*>(focusedControl());
    ASSERT_NE(card, nullptr) << "stop " << i;
    reached << card->table().id.value_or(QString());
    ASSERT_NE(currentFocusFrame(), nullptr);
    EXPECT_EQ(currentFocusFrame()->parentWidget(), card);
  }
  // t3 is the asking table's; after the last table Tab leaves the plan.
  EXPECT_EQ(reached, (QStringList{u"t1"_s, u"t2"_s, u"search"_s, u"t1"_s}));
  // The walk ended back on t1 after passing through the search field, so Return chooses that
  // table.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  ASSERT_EQ(chosen.size(), 1u);
  EXPECT_EQ(chosen[0].id, u"t1"_s);
}

TEST_F(TablePickerTest, AGroupWithoutPlacedTablesGivesAnEmptyPlan) {
  ChooseTableVisualizeWidget picker(makeSharedList<TableInfo>({table("t1", 0, 0, .1, .1, false)}),
                                    opener(), selectTable, tableCubit);
  picker.resize(400, 300);
  picker.show();
  // The plan is empty in its first frame anyway, so the check would prove nothing at once. Turning
  // the event loop first gives the late filling its chance to run.
  QTest::qWait(0);
  QCoreApplication::processEvents();
  EXPECT_TRUE(picker.dashboard().ratioElements().empty());
}

TEST_F(TablePickerTest, TheGridShowsEveryTableInOrderFiveToARow) {
  std::vector<TableInfo> rows;
  for (int i = 1; i <= 7; ++i) {
    // Odd tables have a place on the plan and even ones do not, yet all seven must appear, so the
    // grid does not filter as the plan does. The temporary byte array lives until the call
    // returns, long enough for the pointer to be copied into the table.
    rows.push_back(table(QByteArray::number(i).prepend('t').constData(), 0, 0, 0, 0, i % 2));
  }
  tableCubit->selectedTableGroup(fake->groups[1]);
  ChooseTableSimpleListWidget grid(makeSharedList(rows), opener(), selectTable, tableCubit);
  grid.resize(1064, 600);
  grid.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
  ASSERT_EQ(grid.cards().size(), 7u);
  // Five square cells share a row with four gaps of 16. A viewport of the full 1064 would give
  // (1064 - 64) / 5 = 200; the real width is used in case the view keeps some for itself.
  const int cell = (grid.viewport()->width() - 4 * 16) / 5;
  EXPECT_EQ(grid.cards()[0]->geometry(), QRect(0, 0, cell, cell));
  EXPECT_EQ(grid.cards()[4]->geometry().x(), 4 * (cell + 16));
  // The sixth card starts the second row, and the gap between rows is 8, not the 16 between
  // columns.
  EXPECT_EQ(grid.cards()[5]->geometry().topLeft(), QPoint(0, cell + 8));
  EXPECT_FALSE(grid.cards()[0]->card()->isRound()) << "a list group draws rectangles";
  // Seven tables take two rows: two cells, one gap of 8 and 32 of extra room, which makes 440 for
  // a cell of 200.
  EXPECT_EQ(grid.widget()->height(), 2 * cell + 8 + 32);

  QTest::mouseClick(grid.cards()[2]->card(), Qt::LeftButton);  // t3 is disabled
  // The sixth card is t6, which has no place on the plan and can still be chosen here.
  QTest::mouseClick(grid.cards()[5]->card(), Qt::LeftButton);
  ASSERT_EQ(chosen.size(), 1u);
  EXPECT_EQ(chosen[0].id, u"t6"_s);
  EXPECT_TRUE(grid.cards()[5]->card()->options().isSelected);
  EXPECT_FALSE(grid.cards()[0]->card()->options().isSelected);

  const auto small = ChooseTableSimpleListWidget::lookFor(true);
  EXPECT_EQ(small.count, 2);
  EXPECT_TRUE(small.sideways);
  EXPECT_DOUBLE_EQ(small.aspectRatio, 1.15);
}

TEST_F(TablePickerTest, GroupTabsReportTheTappedGroupAndTakeNoRoomWithoutGroups) {
  std::vector<TableGroup> tapped;
  TableGroupTabWidget tabs([&](const TableGroup& g) { tapped.push_back(g); }, u"g1"_s, tableCubit);
  tabs.show();
  ASSERT_EQ(tabs.tabs().size(), 2u);
  EXPECT_TRUE(TableGroupTabWidget::isSelectedTab(tabs.tabs()[0]));
  EXPECT_EQ(tabs.height(), 48);
  QTest::mouseClick(tabs.tabs()[1], Qt::LeftButton);
  ASSERT_EQ(tapped.size(), 1u);
  EXPECT_EQ(tapped[0].id, u"g2"_s);
  // A tap only reports the group. The look of the tabs changes when the opener passes the new id
  // back, so an opener that ignores the tap leaves the old tab selected.
  EXPECT_FALSE(TableGroupTabWidget::isSelectedTab(tabs.tabs()[1])) << "the opener selects";
  tabs.setSelectedGroupId(u"g2"_s);
  EXPECT_TRUE(TableGroupTabWidget::isSelectedTab(tabs.tabs()[1]));
  EXPECT_FALSE(TableGroupTabWidget::isSelectedTab(tabs.tabs()[0]));

  // The tabs are not told directly: the reload changes the shared cubit and the row follows it,
  // dropping its tabs, its height and its visibility together.
  fake->groups.clear();
  runTask(tableCubit->getTableGroups(u"shop-1"_s));
  EXPECT_TRUE(tabs.tabs().empty());
  EXPECT_EQ(tabs.height(), 0);
  EXPECT_FALSE(tabs.isVisible());
}

TEST_F(TablePickerTest, GroupTabsBuiltWithTheirGroupsOpenNoWindowAndShowInTheirSheet) {
  // The groups are loaded before the widget exists and it has no parent yet. Showing itself at
  // this point would make it a top-level window, so it must stay hidden and have no native window
  // either.
  auto* tabs = new TableGroupTabWidget([](const TableGroup&) {}, u"g1"_s, tableCubit);
  ASSERT_EQ(tabs->tabs().size(), 2u);
  EXPECT_FALSE(tabs->isVisible()) << "a window of its own, over the main one";
  EXPECT_EQ(tabs->windowHandle(), nullptr);
  // Adding the tabs to the sheet's layout makes the sheet their parent, so the sheet deletes them
  // at the end of the test and showing it shows them.
  QWidget sheet;
  (new QVBoxLayout(&sheet))->addWidget(tabs);
  sheet.show();
  EXPECT_TRUE(tabs->isVisible());
}

TEST(TableConfirmActionTest, ConfirmClosesThePopupBeforeTheAction) {
  zelmora_test::ScopedDesignScale scale;
  zelmora_test::ScopedThrottleClock throttle;
  Navigator root;
  root.resize(1280, 720);
  // The home route counts as depth one, so an open popup makes two and a closed one brings the
  // depth back to one.
  root.open(std::make_unique<Route>(RouteSettings{u"home"_s}, [] { return new QWidget; }));
  root.show();
  std::vector<int> depthsAtConfirm;
  const auto open = [&] {
    // The action records the depth at the moment it runs. A one means the popup had already been
    // popped; a two would mean the action ran underneath an open popup.
    return TableConfirmActionWidget::showTableConfirmActionModal(
        root.top()->widget(), {.title = u"Confirm to merge table"_s,
                               .value = u"A1 + B2"_s,
                               .icon = u"assets/icons/ic_merge_table.svg"_s,
                               .description = u"All orders in B2 will be merged into A1"_s,
                               .onConfirm = [&] { depthsAtConfirm.push_back(root.depth()); }});
  };
  auto first = open();
  ASSERT_EQ(root.depth(), 2);
  auto* body = root.top()->widget()->findChild<TableConfirmActionWidget*>();
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->valueLabel()->fullText(), u"A1 + B2"_s);
  // A point in the far corner of the route lies outside the popup's body, and the depth must stay
  // at two.
  QTest::mouseClick(root.top()->widget(), Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(root.depth(), 2) << "a tap outside does not close it";
  QTest::mouseClick(body->buttons()->confirmButton(), Qt::LeftButton);
  EXPECT_EQ(depthsAtConfirm, std::vector<int>{1});

  // The throttle's clock is moved by hand instead of waiting, which puts the presses of the second
  // popup 300 ms after those of the first.
  throttle.clock->advance(300ms);
  auto second = open();
  // The second popup has a body of its own, so the pointer from the first must be replaced before
  // its buttons are used.
  body = root.top()->widget()->findChild<TableConfirmActionWidget*>();
  QTest::mouseClick(body->buttons()->cancelButton(), Qt::LeftButton);
  EXPECT_TRUE(QTest::qWaitFor([&] { return root.depth() == 1; }, 2000));
  // The count is still the one from the first popup: cancelling closes without running the action.
  EXPECT_EQ(depthsAtConfirm.size(), 1u);
}

}  // namespace
}  // namespace zelmora
