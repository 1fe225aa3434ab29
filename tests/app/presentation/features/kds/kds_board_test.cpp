// The kitchen home's ticket board and item summary over the real holders with fake
// repositories, a fixed clock and a virtual one-second clock: the filters seen on the board,
// its empty and loading states, the grouped layout, what rebuilds it, ticket state kept by id,
// the warning filter following the tick, the entry animation, the summary's rows and hidden
// count, the models, the keyboard, contrast and screenshots.
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QTest>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QListView>
#include <QtWidgets/QScrollBar>

#include "app/presentation/common/table/table_cubit.h"
#include "app/presentation/features/kds/bloc/kds_config_cubit.h"
#include "app/presentation/features/kds/bloc/kds_order_bloc.h"
#include "app/presentation/features/kds/time_service.h"
#include "app/presentation/features/kds/widgets/kds_home_summary_widget.h"
#include "app/presentation/features/kds/widgets/kds_order_list_widget.h"
#include "app/presentation/features/kds/widgets/kds_ticket_list_view.h"
#include "kds_fake_repository.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/manual_timer_scheduler.h"
#include "tests/support/png_file.h"
#include "tests/support/task_runner.h"
#include "tests/support/test_paths.h"

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace zelmora_test {
namespace {

using namespace zelmora;

constexpr qint64 kBoardNowMs = 1'767'225'600'000;  // 2026-01-01T00:00:00Z

// An order `ageMs` old at the fixed time, with one unserved line of two. For the id "o12" the
// line's id is "o12-1", which the tap test relies on to find its row.
KdsOrder boardOrder(const QString& id, std::optional<QString> table, bool toGo = false,
                    qint64 ageMs = 60'000) {
  KdsOrder order;
  order.id = id;
  // The first letter is dropped and the rest read as the number: "o12" gives 12.
  order.incrementId = id.mid(1).toLongLong();
  order.tableName = std::move(table);
  order.toGo = toGo;
  order.createdAt = DateTime::fromMillisecondsSinceEpoch(kBoardNowMs - ageMs, true);
  KdsOrderItem item;
  item.id = id + u"-1"_s;
  item.productName = u"Phở bò"_s;
  item.qty = 2;
  item.deliveryQty = 0;
  order.orderItems = std::vector{item};
  return order;
}

std::vector<QString> idsOf(const std::vector<KdsOrder>& orders) {
  std::vector<QString> out;
  // An order without an id gives an empty string, not a gap, so positions still match the board's.
  for (const KdsOrder& o : orders) out.push_back(o.id.value_or(QString()));
  return out;
}

// One table group "Hall" (id g1) holding T1 and T2.
class HallTables final : public TableInteractor {
 public:
  Stream<BaseResponse<std::vector<TableGroup>>> getTableGroups(QString) override {
    co_yield BaseResponse<std::vector<TableGroup>>{
        .data = std::vector<TableGroup>{{u"g1"_s, u"Hall"_s, false}}, .isSuccess = true};
  }
  Stream<BaseResponse<KioskTableManagement>> getTables(QString, QString group,
                                                       std::optional<QString>) override {
    KioskTableManagement answer;
    // Another group gets an answer with no tables put in it, so only g1 can match orders by table.
    if (group == u"g1"_s) {
      TableInfo t1, t2;
      t1.id = u"t1"_s;
      t1.name = u"T1"_s;
      t2.id = u"t2"_s;
      t2.name = u"T2"_s;
      answer.tables = std::vector{t1, t2};
    }
    co_yield BaseResponse<KioskTableManagement>{.data = answer, .isSuccess = true};
  }
  QCoro::Task<BaseResponse<KioskCountTableByStatus>> getCountTableByStatus(
      std::optional<QString>) override {
    co_return {};
  }
  QCoro::Task<BaseResponse<bool>> clearAllTable() override { co_return {}; }
};

// Builds the real holders and widgets over fake repositories, with three kinds of time under the
// test's control: the wall clock, the timers and the animation time. Waits still go through the
// real event loop, because the holders answer asynchronously. Tests set repository answers first,
// call show(), then change filters or add events.
class KdsBoardTest : public ::testing::Test {
 protected:
  // The service runs on the manual scheduler, so its ticks come from tick() and not from real
  // time.
  void SetUp() override { clockService.startTimer(); }
  void TearDown() override {
    // The widgets go before their holder is closed, so no widget is left to react to the closing.
    // A test that never called show() has no holder.
    window.reset();
    if (bloc) bloc->close();
  }

  // The holder loaded with `orders`; the board (and the summary beside it) in a window.
  void show(std::vector<KdsOrder> orders, QSize size = {1280, 800}) {
    // The answer has to be in place before the event below asks for it.
    repo->orders.answer(orders);
    bloc = std::make_shared<KdsOrderBloc>(repo, timers);
    bloc->add(KdsOrderGetOrders{});
    // The window is built after the load has finished, so the widgets start from loaded orders and
    // do not pass through the first loading state.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return bloc->state().status == KdsOrderStatus::success; }, 5000));
    window = std::make_unique<QWidget>();
    window->resize(size);
    auto* row = new QHBoxLayout(window.get());
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(16);
    // The window owns both widgets and the layout. The fixture keeps QPointers, which turn null
    // when the window is reset.
    summary = new KDSHomeSummaryWidget(bloc, window.get());
    row->addWidget(summary);
    // The animation time is read through the fixture's field at each call, so assigning
    // `animationMs` moves the slide-in without touching the clock or the timers.
    board = new KDSOrderListWidget({.orders = bloc,
                                    .config = config,
                                    .tables = tables,
                                    .printer = nullptr,
                                    .clock = &clockService,
                                    .animationMs = [this] { return animationMs; }},
                                   window.get());
    row->addWidget(board, 1);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }

  // The quick filters given, through the holder's own switches.
  void filters(const KdsConfigState::Changes& c) {
    // A field left out of `c` leaves its filter as it was, so filters add up over several calls.
    // The table and group fields are optionals within optionals: an outer value holding an empty
    // inner one clears the filter, while an empty outer one skips it.
    if (c.serviceTypeFilter) config->setServiceTypeFilter(*c.serviceTypeFilter);
    if (c.priorityFilter) config->setPriorityFilter(*c.priorityFilter);
    if (c.selectedTableGroupFilter) config->selectTableGroupFilter(*c.selectedTableGroupFilter);
    if (c.selectedTableFilter) config->selectTableFilter(*c.selectedTableFilter);
    // The holder offers only a toggle here, so the wanted value is compared first; otherwise
    // asking twice for grouping would turn it off again.
    if (c.groupByTable && *c.groupByTable != config->state().groupByTable)
      config->toggleGroupByTable();
  }

  void tick(qint64 byMs = 1000) {
    // The clock counts microseconds, so 1000 ms becomes 1,000,000. It moves before the timers so
    // that a callback fired by them already reads the new time.
    clock->advance(byMs * 1000);
    timers->advance(std::chrono::milliseconds(byMs));
  }

  // Member order matters: the fixed clock is in force before the members below are built, and the
  // scheduler and repository exist before the members that take them.
  ScopedFixedClock clock{kBoardNowMs * 1000};
  std::shared_ptr<ManualTimerScheduler> timers = std::make_shared<ManualTimerScheduler>();
  TimeService clockService{nullptr, timers};
  std::shared_ptr<FakeKdsRepository> repo = std::make_shared<FakeKdsRepository>();
  std::shared_ptr<KdsConfigCubit> config = std::make_shared<KdsConfigCubit>(repo, nullptr);
  std::shared_ptr<TableCubit> tables = std::make_shared<TableCubit>(std::make_shared<HallTables>());
  std::shared_ptr<KdsOrderBloc> bloc;
  std::unique_ptr<QWidget> window;
  QPointer<KDSOrderListWidget> board;
  QPointer<KDSHomeSummaryWidget> summary;
  // Moves only when a test assigns it. It starts above zero, so a test can also place an entry
  // earlier than this.
  qint64 animationMs = 1000;
};

// ---- board -----------------------------------------------------------------------------------

TEST_F(KdsBoardTest, FiltersDecideWhatTheBoardShows) {
  // The group has to be loaded with its tables before the group filter can tell that T1 and T2
  // belong to g1.
  runTask(tables->getTableGroups(u"shop"_s));
  ASSERT_TRUE(QTest::qWaitFor([&] { return tables->state().tableGroupMap->size() == 1; }, 2000));
  show({boardOrder(u"o1"_s, u"T1"_s), boardOrder(u"o2"_s, std::nullopt, true),
        boardOrder(u"o3"_s, u"T9"_s), boardOrder(u"o4"_s, u"T2"_s)});
  // The cases run in order on one board and their filters stay set. The last case gives only a
  // table because g1 is still selected from the case before, and that case in turn resets the
  // service type and the table left by the third.
  struct Case {
    const char* what;
    KdsConfigState::Changes filters;
    std::vector<QString> shown;  // none: the empty picture
  } cases[] = {
      {"no filter: every order in the holder's order", {}, {u"o1"_s, u"o2"_s, u"o3"_s, u"o4"_s}},
      {"to go", {.serviceTypeFilter = KdsServiceTypeFilter::toGo}, {u"o2"_s}},
      {"the to-go table with dine-in is empty",
       {.serviceTypeFilter = KdsServiceTypeFilter::dineIn,
        .selectedTableFilter = std::optional(QString::fromUtf8(kKdsToGoTableFilter))},
       {}},
      {"a table group keeps its dine-in tables only",
       {.serviceTypeFilter = KdsServiceTypeFilter::all,
        .selectedTableFilter = std::optional<QString>(),
        .selectedTableGroupFilter = std::optional(u"g1"_s)},
       {u"o1"_s, u"o4"_s}},
      {"group and table", {.selectedTableFilter = std::optional(u"T2"_s)}, {u"o4"_s}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    filters(c.filters);
    // With group g1, o2 drops out as to go and o3 because T9 is not in the group, which leaves o1
    // and o4.
    EXPECT_EQ(idsOf(board->shown()), c.shown);
    if (c.shown.empty()) {
      EXPECT_EQ(board->face(), KDSOrderListWidget::Face::picture);
      EXPECT_TRUE(board->emptyPicture()->isVisible());
      EXPECT_FALSE(board->flatView()->isVisible());
    } else {
      EXPECT_EQ(board->face(), KDSOrderListWidget::Face::flat);
      // The view's model is checked as well as the board's own list, so a filter that reached only
      // one of them would show here.
      EXPECT_EQ(idsOf(*board->flatView()->ticketModel()->orders()), c.shown);
    }
  }
}

TEST_F(KdsBoardTest, NothingWhileLoadingIsAnEmptyBoardNotThePicture) {
  show({});
  EXPECT_EQ(board->face(), KDSOrderListWidget::Face::picture);
  // The gate keeps the next load unfinished, so the loading state lasts long enough to be
  // examined.
  auto gate = repo->orders.hold();
  bloc->add(KdsOrderGetOrders{});
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return bloc->state().status == KdsOrderStatus::loading; }, 2000));
  // The picture means that a load ended with nothing to show. During a load the flat view stands
  // there with no rows instead.
  EXPECT_EQ(board->face(), KDSOrderListWidget::Face::flat);
  EXPECT_FALSE(board->emptyPicture()->isVisible());
  EXPECT_EQ(board->flatView()->ticketModel()->rowCount(), 0);
  // Set while the request is still held, so that opening the gate lets this order through.
  repo->orders.answer({boardOrder(u"o1"_s, u"T1"_s)});
  gate->open();
  ASSERT_TRUE(QTest::qWaitFor([&] { return board->shown().size() == 1; }, 2000));
  EXPECT_EQ(board->face(), KDSOrderListWidget::Face::flat);
}

TEST_F(KdsBoardTest, GroupedBoardGathersATableWhereItsFirstOrderStands) {
  // T1 stands at places one and three with a to-go order between them, and o4 has neither a table
  // nor the to-go mark. The groups follow the first order of each: T1, to go, then the rest.
  show({boardOrder(u"o1"_s, u"T1"_s), boardOrder(u"o2"_s, std::nullopt, true),
        boardOrder(u"o3"_s, u"T1"_s), boardOrder(u"o4"_s, std::nullopt)});
  filters({.groupByTable = true});
  ASSERT_EQ(board->face(), KDSOrderListWidget::Face::grouped);
  ASSERT_EQ(board->groupCount(), 3);
  EXPECT_EQ(board->groupHeader(0), u"T1 (2 đơn)"_s);
  EXPECT_EQ(board->groupHeader(1), u"Giao đi (1 đơn)"_s);
  EXPECT_EQ(board->groupHeader(2), u"Khác (1 đơn)"_s);
  EXPECT_EQ(idsOf(*board->groupView(0)->ticketModel()->orders()), (std::vector{u"o1"_s, u"o3"_s}));
  EXPECT_EQ(idsOf(*board->groupView(2)->ticketModel()->orders()), (std::vector{u"o4"_s}));
  // Side by side, 12 apart, left to right in board order.
  const QRect first = board->groupPanel(0)->geometry();
  const QRect second = board->groupPanel(1)->geometry();
  // QRect::right() is the last column inside the rectangle, hence the extra 1. A panel over
  // columns 0 to 99 with the next one at 112 gives 112 - 99 - 1 = 12.
  EXPECT_EQ(second.left() - first.right() - 1, KDSOrderListWidget::kGroupGap);
  // A group keeps its panel (and its tickets' state) when another group goes.
  QWidget* t1 = board->groupPanel(0);
  // Dine-in removes o2 and with it the middle group, so the last group moves from index 2 to 1.
  filters({.serviceTypeFilter = KdsServiceTypeFilter::dineIn});
  ASSERT_EQ(board->groupCount(), 2);
  // Compared by pointer: a panel rebuilt with the same content would fail.
  EXPECT_EQ(board->groupPanel(0), t1);
  EXPECT_EQ(board->groupHeader(1), u"Khác (1 đơn)"_s);
}

TEST_F(KdsBoardTest, AGroupWiderThanTheBoardScrollsOnItsOwn) {
  // Eight tickets on T1 are more than the board's width can hold, while T2 has a single one.
  std::vector<KdsOrder> many;
  for (int i = 1; i <= 8; ++i) many.push_back(boardOrder(u"o%1"_s.arg(i), u"T1"_s));
  many.push_back(boardOrder(u"o9"_s, u"T2"_s));
  show(many);
  filters({.groupByTable = true});
  ASSERT_EQ(board->groupCount(), 2);
  // Lets the pending layout run before widths and scroll ranges are read.
  QCoreApplication::processEvents();
  KdsTicketListView* t1 = board->groupView(0);
  // The panel is held to the board's width, and the tickets that do not fit are reached by the
  // group's own scroll bar.
  EXPECT_LE(board->groupPanel(0)->width(), board->width());
  EXPECT_GT(t1->horizontalScrollBar()->maximum(), 0);
  // The small group is as wide as its one ticket and its gaps.
  EXPECT_LT(board->groupPanel(1)->width(), board->width() / 2);
  EXPECT_EQ(board->groupView(1)->horizontalScrollBar()->maximum(), 0);
}

TEST_F(KdsBoardTest, OnlyOrdersStatusAndSelectionRebuildTheBoard) {
  show({boardOrder(u"o1"_s, u"T1"_s), boardOrder(u"o2"_s, u"T2"_s)});
  KdsTicketModel* model = board->flatView()->ticketModel();
  // Counts the model's signals, while `builds` counts the board's rebuilds. Both are watched
  // because a rebuild with equal data need not emit anything.
  int changes = 0;
  QObject::connect(model, &QAbstractItemModel::modelReset, [&] { ++changes; });
  QObject::connect(model, &QAbstractItemModel::dataChanged, [&] { ++changes; });
  // Taken after show(), so the builds of the first display do not count.
  const int before = board->builds();
  KdsSummary answer;
  answer.summaryItems = {KdsSummaryItem{.productName = u"Phở bò"_s, .qty = 4}};
  repo->summary.answer(answer);
  bloc->add(KdsOrderGetSummaryItems{});
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return bloc->state().summaryStatus == KdsOrderSummaryStatus::success; }, 2000));
  // The summary lives in the same state as the orders, so its answer does change the state the
  // board listens to. The board has to ignore that change.
  EXPECT_EQ(board->builds(), before);
  EXPECT_EQ(changes, 0);
  bloc->add(KdsOrderSelectOrder{.order = boardOrder(u"o2"_s, u"T2"_s)});
  ASSERT_TRUE(QTest::qWaitFor([&] { return bloc->state().selectedOrder.has_value(); }, 2000));
  // Exactly one more: the selection rebuilds the board once, not once per state emitted on the
  // way.
  EXPECT_EQ(board->builds(), before + 1);
}

TEST_F(KdsBoardTest, ASyncOfOneOrderKeepsTheOthersScrollAndTheSelection) {
  // Fourteen lines make the first ticket's content taller than its card, so there is something to
  // scroll inside it.
  std::vector<KdsOrderItem> lines;
  for (int i = 0; i < 14; ++i) {
    KdsOrderItem item;
    item.id = u"a-%1"_s.arg(i);
    item.productName = u"Cơm tấm"_s;
    item.qty = 1;
    lines.push_back(item);
  }
  KdsOrder a = boardOrder(u"o1"_s, u"T1"_s);
  a.orderItems = lines;
  show({a, boardOrder(u"o2"_s, u"T2"_s), boardOrder(u"o3"_s, u"T3"_s)});
  KdsTicketListView* view = board->flatView();
  // One wheel notch down, 120 units, at the middle of the first ticket. The position decides which
  // ticket scrolls.
  QWheelEvent wheel(QPointF(view->visualRect(view->ticketModel()->index(0)).center()), {}, {},
                    QPoint(0, -120), Qt::NoButton, {}, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(view->viewport(), &wheel);
  const double scrolled = view->ticketState(0)->scroll;
  // Without a real scroll the comparison after the sync would hold for a ticket that never moved.
  ASSERT_GT(scrolled, 0);
  view->setFocus();
  // Three different rows take part: row 0 is scrolled, row 1 is changed by the sync and row 2 is
  // current.
  view->setCurrentIndex(view->ticketModel()->index(2));
  int resets = 0;
  // A model reset makes the view drop its current index, so the change has to arrive without one.
  QObject::connect(view->ticketModel(), &QAbstractItemModel::modelReset, [&] { ++resets; });

  KdsOrder changed = boardOrder(u"o2"_s, u"T2"_s);
  (*changed.orderItems)[0].deliveryQty = 1;
  // The answer holds only the changed order. The other two have to come from what the holder
  // already has.
  repo->byIds.answer({changed});
  bloc->add(KdsSyncServingOrderEvent{.orderIds = {u"o2"_s}});
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return (*view->ticketModel()->order(1).orderItems)[0].deliveryQty == 1; }, 2000));
  EXPECT_EQ(resets, 0);
  EXPECT_EQ(view->ticketState(0)->scroll, scrolled);
  EXPECT_EQ(view->currentIndex().row(), 2);
}

TEST_F(KdsBoardTest, TheWarningFilterFollowsTheTick) {
  // Yellow starts at 600 s. The first order is 599 s old and the second 60 s, so one tick of a
  // second brings the first exactly to the limit and leaves the second far below it.
  config->syncSetting({.shopId = u"shop"_s,
                       .settingKey = KdsShopSettingKeyEnum::transition_times,
                       .settingValue = parseJson(
                           R"({"dineIn":{"turnYellowAfter":600,"turnRedAfter":1200},"toGo":{}})")});
  show({boardOrder(u"o1"_s, u"T1"_s, false, 599'000), boardOrder(u"o2"_s, u"T2"_s)});
  filters({.priorityFilter = KdsPriorityFilter::warningOnly});
  EXPECT_EQ(board->face(), KDSOrderListWidget::Face::picture);
  // The number of loads so far, to show that the ticket appears through the passing of time alone.
  const int loads = repo->orders.count;
  tick();  // 600 s old
  EXPECT_EQ(idsOf(board->shown()), std::vector{u"o1"_s});
  EXPECT_EQ(board->face(), KDSOrderListWidget::Face::flat);
  EXPECT_EQ(repo->orders.count, loads);  // no reload
  // It slides in, and is painted yellow.
  KdsTicketListView* view = board->flatView();
  // The animation time has not moved since the ticket appeared, so it is at the very start of its
  // entry.
  EXPECT_EQ(view->entryFor(0).opacity, 0);
  // 300 ms is past the end of the entry, so the ticket is drawn in place and fully opaque for the
  // pixel check.
  animationMs += 300;
  const KdsCardLayout layout = view->cardDelegate()->layoutFor(0);
  EXPECT_EQ(layout.style, KdsOrderTypeStyle::yellow);
  const QImage shot = view->viewport()->grab().toImage();
  const QRect cell = view->visualRect(view->ticketModel()->index(0));
  // The layout is relative to the cell, so the cell's corner is added. The point lies a little
  // over halfway across and 2 pixels above the header's lower edge; it has to hit bare header
  // colour, because the comparison is exact.
  EXPECT_EQ(shot.pixel(cell.left() + static_cast<int>(layout.card.width() * 0.55),
                       cell.top() + static_cast<int>(layout.header.bottom()) - 2),
            kdsTicketLook(KdsOrderTypeStyle::yellow, false).header);
}

TEST_F(KdsBoardTest, ATicketThatAppearsSlidesAndFadesIn) {
  // Set before show(), so the first ticket's entry starts at 0 and is long over at 1000.
  animationMs = 0;
  show({boardOrder(u"o1"_s, u"T1"_s)});
  KdsTicketListView* view = board->flatView();
  animationMs = 1000;  // the first ticket has settled
  EXPECT_EQ(view->entryFor(0).opacity, 1);
  EXPECT_EQ(view->entryFor(0).offset, 0);
  // The new order comes first, so row 0 is now o2 and the ticket that stayed has moved to row 1.
  repo->orders.answer({boardOrder(u"o2"_s, u"T2"_s), boardOrder(u"o1"_s, u"T1"_s)});
  bloc->add(KdsOrderGetOrders{});
  ASSERT_TRUE(QTest::qWaitFor([&] { return board->shown().size() == 2; }, 2000));
  struct Step {
    qint64 ms;
    double opacity;  // of the new ticket
    bool moving;
  } steps[] = {{0, 0, true}, {125, 0.875, true}, {250, 1, true}, {300, 1, false}};
  // The reload arrived at 1000, so each step counts from there. The fade takes 250 ms and eases
  // out: halfway, at 125 ms, it is 1 - 0.5 * 0.5 * 0.5 = 0.875. The slide lasts longer than the
  // fade, still moving at 250 ms and at rest by 300.
  for (const Step& s : steps) {
    SCOPED_TRACE(s.ms);
    animationMs = 1000 + s.ms;
    EXPECT_NEAR(view->entryFor(0).opacity, s.opacity, 1e-9);
    EXPECT_EQ(view->entryFor(0).offset > 0, s.moving);
    EXPECT_EQ(view->entryFor(1).opacity, 1);  // the one that stayed does not enter again
  }
}

// ---- summary ---------------------------------------------------------------------------------

TEST_F(KdsBoardTest, SummaryRowsAndHiddenCount) {
  show({});
  // The picture depends on the list alone, so three hidden items with no rows still show it. The
  // hidden text and its separator depend on the count alone.
  struct Case {
    const char* what;
    std::vector<KdsSummaryItem> items;
    std::int64_t hidden;
    bool picture;
    QString hiddenText;
  } cases[] = {
      {"nothing hidden", {{.productName = u"Phở bò"_s, .qty = 3}}, 0, false, {}},
      {"one hidden", {{.productName = u"Phở bò"_s, .qty = 3}}, 1, false, u"1 Item Hidden"_s},
      {"five hidden", {{.productName = u"Phở bò"_s, .qty = 3}}, 5, false, u"5 Items Hidden"_s},
      {"empty list with three hidden", {}, 3, true, u"3 Items Hidden"_s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    repo->summary.answer({.summaryItems = c.items, .hiddenItems = c.hidden});
    bloc->add(KdsOrderGetSummaryItems{});
    // The status may still be success from the case before, so the hidden count is awaited too; it
    // differs from one case to the next.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          return bloc->state().summaryStatus == KdsOrderSummaryStatus::success &&
                 bloc->state().hiddenItems == c.hidden;
        },
        2000));
    EXPECT_EQ(summary->showsPicture(), c.picture);
    EXPECT_EQ(summary->hiddenText(), c.hiddenText);
    EXPECT_EQ(summary->separatorShown(), c.hidden > 0);
  }

  // No quantity shows x0; one product in two sizes is two rows, in the server's order.
  repo->summary.answer(
      {.summaryItems = {{.productName = u"Trà sữa"_s, .productSizeName = u"M"_s},
                        {.productName = u"Trà sữa"_s, .productSizeName = u"L"_s, .qty = 2}},
       .hiddenItems = 0});
  bloc->add(KdsOrderGetSummaryItems{});
  // The last case had no items, so two rows can come only from this answer.
  ASSERT_TRUE(QTest::qWaitFor([&] { return summary->model()->rowCount() == 2; }, 2000));
  EXPECT_EQ(KdsSummaryModel::qtyText(summary->model()->item(0)), u"x0"_s);
  EXPECT_EQ(KdsSummaryModel::qtyText(summary->model()->item(1)), u"x2"_s);
  // The display text is the product name without its size, so both rows read the same in this
  // role.
  EXPECT_EQ(summary->model()->data(summary->model()->index(1), Qt::DisplayRole), u"Trà sữa"_s);
  EXPECT_EQ(summary->width(), Scale::px(Scale::w(KDSHomeSummaryWidget::kWidth)));
}

TEST_F(KdsBoardTest, SummaryShowsItsLoadingAndRebuildsOnlyOnItsFields) {
  show({boardOrder(u"o1"_s, u"T1"_s)});
  repo->summary.answer({.summaryItems = {{.productName = u"Phở bò"_s, .qty = 3}}});
  bloc->add(KdsOrderGetSummaryItems{});
  ASSERT_TRUE(QTest::qWaitFor([&] { return summary->model()->rowCount() == 1; }, 2000));
  // Holds the second load so that the loading mark can be seen over the row of the first.
  auto gate = repo->summary.hold();
  bloc->add(KdsOrderGetSummaryItems{});
  ASSERT_TRUE(QTest::qWaitFor([&] { return summary->loadingShown(); }, 2000));
  EXPECT_EQ(summary->model()->rowCount(), 1);  // what was shown stays beneath
  gate->open();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !summary->loadingShown(); }, 2000));
  // Taken once loading has ended, since showing and hiding the loading mark may itself rebuild the
  // summary.
  const int builds = summary->builds();
  // Both events change the shared state but none of the fields the summary shows.
  bloc->add(KdsOrderSelectOrder{.order = boardOrder(u"o1"_s, u"T1"_s)});
  bloc->add(KdsOrderGetOrders{});
  ASSERT_TRUE(QTest::qWaitFor([&] { return bloc->state().selectedOrder.has_value(); }, 2000));
  QCoreApplication::processEvents();
  EXPECT_EQ(summary->builds(), builds);
}

// ---- models, keyboard, contrast, screenshots -------------------------------------------------

TEST_F(KdsBoardTest, ModelsHoldUpUnderTheTester) {
  show({boardOrder(u"o1"_s, u"T1"_s), boardOrder(u"o2"_s, std::nullopt, true)});
  // The testers stay attached for the rest of the test and check the models at each signal, so the
  // changes below are the real subject. Fatal mode stops the run at the first broken rule.
  QAbstractItemModelTester flat(board->flatView()->ticketModel(),
                                QAbstractItemModelTester::FailureReportingMode::Fatal);
  QAbstractItemModelTester rows(summary->model(),
                                QAbstractItemModelTester::FailureReportingMode::Fatal);
  filters({.groupByTable = true});
  ASSERT_EQ(board->groupCount(), 2);
  QAbstractItemModelTester group(board->groupView(0)->ticketModel(),
                                 QAbstractItemModelTester::FailureReportingMode::Fatal);
  // Drops the to-go order and puts o3 ahead of o1 on the same table, so one group vanishes while
  // the watched group's model takes in a new first row.
  repo->orders.answer({boardOrder(u"o3"_s, u"T1"_s), boardOrder(u"o1"_s, u"T1"_s)});
  repo->summary.answer({.summaryItems = {{.productName = u"Phở bò"_s, .qty = 3}}});
  bloc->add(KdsLoadAllOrderEvent{});
  ASSERT_TRUE(QTest::qWaitFor([&] { return board->groupCount() == 1; }, 2000));
  EXPECT_EQ(board->groupHeader(0), u"T1 (2 đơn)"_s);
  // Back in the flat layout the first tester sees the flat model brought up to the new orders.
  filters({.groupByTable = false});
  EXPECT_EQ(board->flatView()->ticketModel()->rowCount(), 2);
}

TEST_F(KdsBoardTest, TabReachesTheBoardAndTheSummaryAndArrowsMoveTheTicket) {
  show({boardOrder(u"o1"_s, u"T1"_s), boardOrder(u"o2"_s, u"T2"_s)});
  repo->summary.answer({.summaryItems = {{.productName = u"Phở bò"_s, .qty = 3}}});
  bloc->add(KdsOrderGetSummaryItems{});
  ASSERT_TRUE(QTest::qWaitFor([&] { return summary->model()->rowCount() == 1; }, 2000));
  summary->list()->setFocus(Qt::TabFocusReason);
  // Focus is granted through the event loop and needs an active window, so it is awaited before
  // any key is sent.
  ASSERT_TRUE(QTest::qWaitFor([&] { return summary->list()->hasFocus(); }, 2000));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  KdsTicketListView* view = board->flatView();
  ASSERT_TRUE(view->hasFocus());
  // Arriving by Tab makes the first ticket current, so the arrow key has a place to start from.
  EXPECT_EQ(view->currentIndex().row(), 0);
  QTest::keyClick(view, Qt::Key_Right);
  EXPECT_EQ(view->currentIndex().row(), 1);
  // Tab leaves the board and does not step through its tickets. It returns to the summary list,
  // which closes the cycle at two stops.
  QTest::keyClick(view, Qt::Key_Tab);
  EXPECT_TRUE(summary->list()->hasFocus());
}

TEST_F(KdsBoardTest, TextsReadAndScreenshots) {
  const ContrastPair pairs[] = {
      {"summary title", AppColors::text, AppColors::surface},
      {"summary quantity tag", AppColors::text, KDSHomeSummaryWidget::kTag},
      {"summary name", AppColors::text, AppColors::surface},
      {"hidden items", KdsColors::servedText, AppColors::surface},
      {"group pill", AppColors::text, AppColors::fieldFill},
  };
  // 4.5 to 1 is the WCAG AA minimum for text of normal size.
  for (const ContrastPair& p : pairs)
    EXPECT_GE(contrastRatio(p.foreground, p.background), 4.5) << p.name;

  const QString folder = zelmora_test::binPath(u"screenshots");
  QDir().mkpath(folder);
  // Pending layout and state changes are processed before the grab. A name such as kds_board_flat
  // at 1280 by 800 becomes kds_board_flat_1280x800.png.
  const auto save = [&](const QString& name, QSize size) {
    QCoreApplication::processEvents();
    EXPECT_TRUE(zelmora_test::writePng(
        window->grab(),
        folder + u"/%1_%2x%3.png"_s.arg(name).arg(size.width()).arg(size.height())));
  };
  std::vector<KdsOrder> orders = {boardOrder(u"o11"_s, u"T1"_s), boardOrder(u"o12"_s, u"T5"_s),
                                  boardOrder(u"o13"_s, std::nullopt, true),
                                  boardOrder(u"o14"_s, u"T1"_s),
                                  boardOrder(u"o15"_s, std::nullopt)};
  // Each size gets its own holder and window from show(), but `config` is shared, so the filters
  // of one pass have to be undone before the next.
  for (QSize size : {QSize(1280, 800), QSize(960, 640)}) {
    show(orders, size);
    repo->summary.answer({.summaryItems = {{.productName = u"Phở bò"_s, .qty = 6},
                                           {.productName = u"Trà sữa trân châu đường đen"_s,
                                            .productSizeName = u"L"_s,
                                            .qty = 2}},
                          .hiddenItems = 5});
    bloc->add(KdsOrderGetSummaryItems{});
    ASSERT_TRUE(QTest::qWaitFor([&] { return summary->model()->rowCount() == 2; }, 2000));
    animationMs += 1000;  // the tickets have slid in
    save(u"kds_board_flat"_s, size);
    filters({.groupByTable = true});
    // Moved on again, so that tickets which enter with the change of layout have settled too.
    animationMs += 1000;
    save(u"kds_board_grouped"_s, size);
    // No order is on T9, so the board is left with its empty picture.
    filters({.selectedTableFilter = std::optional(u"T9"_s), .groupByTable = false});
    save(u"kds_board_empty"_s, size);
    filters({.selectedTableFilter = std::optional<QString>()});
    // The same order as in TearDown: the widgets first, then their holder.
    window.reset();
    bloc->close();
    animationMs = 1000;
  }
}

}  // namespace
}  // namespace zelmora_test

namespace zelmora_test {
namespace {

// A tap serves the row of the ticket under it: on a scrolled board, on a ticket cut by the
// board's edge (the press must not scroll the board away from the pointer), and not when a sync
// moved another ticket under the pointer between the press and the release.
TEST_F(KdsBoardTest, ATapServesOnlyTheRowOfTheTicketUnderIt) {
  // Row numbers start at 0 and ids at 1, so row 14 is the ticket o15.
  std::vector<KdsOrder> many;
  for (int i = 1; i <= 15; ++i) many.push_back(boardOrder(u"o%1"_s.arg(i), u"T1"_s));
  show(many, {796, 796});
  animationMs += 1000;  // the tickets have slid in
  KdsTicketListView* view = board->flatView();
  repo->serveItem.answer({});
  repo->serveOrder.answer({});
  // The row of an order by id, or -1 when the board does not have it. The rows move in the last
  // block, so ids are the only steady reference.
  const auto rowOf = [&](const QString& id) {
    for (int r = 0; r < view->ticketModel()->rowCount(); ++r)
      if (view->ticketModel()->order(r).id == id) return r;
    return -1;
  };

  {  // scrolled to the last ticket
    view->scrollTo(view->ticketModel()->index(14));
    QCoreApplication::processEvents();
    const QRect box = view->cardDelegate()->controlRect(14, kds_card_control::item(u"o15-1"_s));
    // An empty rectangle would mean that the row was not laid out, and its centre would be no
    // place to tap.
    ASSERT_FALSE(box.isEmpty());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, box.center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !repo->servedItems.empty(); }, 2000));
    EXPECT_EQ(repo->servedItems, std::vector<QString>{u"o15-1"_s});
    // Cleared so that the next block sees only its own taps.
    repo->servedItems.clear();
  }
  {  // a ticket half past the board's right edge
    view->horizontalScrollBar()->setValue(0);
    QCoreApplication::processEvents();
    const QRect shown = view->viewport()->rect();
    int cut = -1;
    // Finds the first ticket that starts inside the viewport and ends beyond its right edge.
    for (int r = 0; r < 15 && cut < 0; ++r) {
      const QRect cell = view->visualRect(view->ticketModel()->index(r));
      if (cell.left() < shown.right() && cell.right() > shown.right()) cut = r;
    }
    // The window's width has to leave such a ticket at scroll position 0. Changing the window size
    // or the card width can end the test here.
    ASSERT_GE(cut, 0);
    const QString id = view->ticketModel()->order(cut).orderItems->front().id.value_or(QString());
    const QRect box = view->cardDelegate()->controlRect(cut, kds_card_control::item(id));
    // Taps 10 pixels into the row, or 2 pixels inside the viewport's edge if that is further left.
    // With the edge at 755, a row starting at 700 is tapped at 710 and one starting at 750 at 753.
    const QPoint at(std::min(box.left() + 10, shown.right() - 2), box.center().y());
    const int before = view->horizontalScrollBar()->value();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(view->horizontalScrollBar()->value(), before);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !repo->servedItems.empty(); }, 2000));
    EXPECT_EQ(repo->servedItems, std::vector<QString>{id});
    repo->servedItems.clear();
  }
  {  // pressed on o1's close button; a reload puts o2 first before the release
    view->horizontalScrollBar()->setValue(0);
    QCoreApplication::processEvents();
    ASSERT_EQ(rowOf(u"o1"_s), 0);
    // The point is worked out once and used for the press, the release and the later tap, so only
    // the ticket beneath it changes.
    const QPoint at = view->cardDelegate()->controlRect(0, kds_card_control::close).center();
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, at);
    std::vector<KdsOrder> reordered = many;
    std::swap(reordered[0], reordered[1]);
    repo->orders.answer(reordered);
    bloc->add(KdsOrderGetOrders{});
    // The release has to wait until o2 really stands in the first cell, or it would be an ordinary
    // tap on o1.
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowOf(u"o2"_s) == 0; }, 2000));
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, at);
    QCoreApplication::processEvents();
    // Neither order may be completed: o1 is no longer under the pointer and o2 was never pressed.
    // The message is evaluated only on failure, when the list has a first entry.
    EXPECT_TRUE(repo->completed.empty()) << repo->completed.front().toStdString();
    // A fresh tap there completes the ticket now under it.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !repo->completed.empty(); }, 2000));
    EXPECT_EQ(repo->completed, std::vector<QString>{u"o2"_s});
  }
  // Taps on the close button complete a ticket and must not serve one of its rows as well.
  EXPECT_TRUE(repo->servedItems.empty());
}

}  // namespace
}  // namespace zelmora_test
