// The history list holder over a recording interactor: pages, day groups, the request's
// arguments, new online orders, single-row refresh, remembered filters, overlapping loads and
// the days shared between states, and the query strings the loads send. Times are read in
// UTC+7 with a fixed "today".

#include <gtest/gtest.h>

#include <QtCore/QStringList>

#include "app/common/di/service_locator.h"
#include "app/data/datasources/remote/order_api.h"
#include "app/data/repositories/order_repository_impl.h"
#include "app/data/repositories/payment_repository_impl.h"
#include "app/data/repositories/shift_repository_impl.h"
#include "app/presentation/app/session_adapters.h"
#include "app/presentation/features/pos_order/bloc/pos_order_cubit.h"
#include "app/presentation/features/pos_order/bloc/pos_order_interactor.h"
#include "app/presentation/features/pos_order/pos_order_module.h"
#include "tests/app/data/datasources/remote/network_fixture.h"
#include "tests/app/presentation/features/payment/payment_fakes.h"
#include "tests/app/presentation/features/pos_order/pos_order_list_fakes.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/scoped_time_zone.h"
#include "tests/support/task_runner.h"

namespace zelmora_test {
namespace {

using namespace zelmora;
using namespace Qt::Literals::StringLiterals;

// 2 March 2026, 12:00 in UTC+7.
constexpr qint64 kToday = 1772427600LL * 1000000;

// `createdLocal` has no offset, so it is read in the zone the fixture sets: "2026-03-02T09:00:00"
// is stored as 02:00 UTC. Null leaves the creation time unset. `number` decides the place within a
// day, the highest first.
PosOrder historyOrder(const char* id, std::int64_t number, const char* createdLocal) {
  PosOrder o;
  o.id = QString::fromUtf8(id);
  o.incrementId = number;
  if (createdLocal) o.createdAt = DateTime::parse(createdLocal).toUtc();
  o.status = OrderStatusEnum::completed;
  return o;
}

// "day: id id | day: id" with the day as MM-dd.
std::string dayListing(const PosOrderState& state) {
  // Days and orders are written in the order the state holds them, without sorting, so the listing
  // checks their order too.
  QStringList days;
  for (const PosOrderDay& day : *state.mapOrders) {
    QStringList ids;
    for (const PosOrder& o : *day.orders) ids << o.id.value_or(u"?"_s);
    // Five characters from the sixth on: "2026-03-02T00:00:00.000" gives "03-02".
    days << day.key.mid(5, 5) + u": "_s + ids.join(u' ');
  }
  return days.join(u" | "_s).toStdString();
}

// Each test gets a holder over a fake interactor, in a fixed zone and at a fixed time. The
// remembered filters are static and outlive a holder, so they are cleared at both ends and no test
// starts with those of another.
class PosOrderCubitTest : public ::testing::Test {
 protected:
  PosOrderCubitTest() { PosOrderCubit::forgetRememberedFilters(); }
  ~PosOrderCubitTest() override {
    // Needs a holder to be there, so a test that lets go of `cubit` has to put a new one in its
    // place.
    cubit->close();
    PosOrderCubit::forgetRememberedFilters();
  }

  // One load; the callback's answer ("none" for success, "not called").
  std::string load(GetPosOrdersArgs args = {}) {
    // The outer optional tells whether the callback ran, the inner one holds its error. A success
    // is thus a set outer value around an empty inner one.
    std::optional<std::optional<QString>> answer;
    // Replaces a callback already in `args`, so a load made through this helper never reaches the
    // caller's own.
    args.callback = [&](std::optional<QString> error) { answer = error; };
    runTask(cubit->onGetPosOrders(u"shop-1"_s, std::move(args)));
    if (!answer) return "not called";
    return answer->value_or(u"none"_s).toStdString();
  }
  // Page 1 starts the list over. Arguments without a page index ask for the page after the last
  // one loaded.
  static GetPosOrdersArgs first() {
    GetPosOrdersArgs args;
    args.pageIndex = 1;
    return args;
  }
  // The pages the server answers, in call order.
  void serve(std::vector<PosOrderPage> pages) {
    // The page is picked by the number asked for: page 1 is element 0, and a repeated first load
    // gets it again. A number beyond the list makes `at` throw, so a load too many does not pass
    // as an empty page.
    fake->answer = [pages = std::move(pages)](const ListCall& call) {
      return pages.at(static_cast<std::size_t>(*call.pageIndex - 1));
    };
  }

  // In such a zone string the offset is what must be added to reach UTC, so -7 means seven hours
  // ahead. Zone and clock are declared before the holder, so they are in force when it is built
  // and until it is gone.
  ScopedTimeZone zone{"ICT-7"};
  ScopedFixedClock clock{kToday};
  std::shared_ptr<FakeListInteractor> fake = std::make_shared<FakeListInteractor>();
  std::shared_ptr<PosOrderCubit> cubit = std::make_shared<PosOrderCubit>(fake);
};

TEST_F(PosOrderCubitTest, PagesGroupByDayAndStopAtTheLastPage) {
  struct Case {
    const char* name;
    std::vector<PosOrderPage> pages;
    // The total here is the number of orders loaded so far, not the server's count. The end is
    // reached when that number meets the server's count or when a page brings nothing: 2 of 25
    // goes on, and the empty page after it stops.
    std::vector<std::pair<bool, int>> afterEach;  // hasReachMax, total
    std::string listed;
  };
  const auto a = historyOrder("a", 5, "2026-03-02T09:00:00");
  const auto b = historyOrder("b", 4, "2026-03-02T08:00:00");
  const auto c = historyOrder("c", 3, "2026-03-01T23:30:00");
  const auto d = historyOrder("d", 2, "2026-02-28T10:00:00");
  const auto e = historyOrder("e", 1, "2026-02-27T10:00:00");
  // A repeated order is listed once but counted each time: a b, then b c, gives 2 + 2 = 4 of 4 and
  // the end, with three orders shown. Days stay where they first appeared, so c before a puts
  // 03-01 ahead of 03-02. Within a day the numbers fall: g 6, a 5, f 4; i 7 comes before c and h,
  // both 3, where the one listed earlier stays first.
  const Case cases[] = {
      {"nothing on the server", {pageOf({}, 0)}, {{true, 0}}, ""},
      {"a short page below the total, then an empty one",
       {pageOf({a, b}, 25), pageOf({}, 25)},
       {{false, 2}, {true, 2}},
       "03-02: a b"},
      {"an order repeated on a later page",
       {pageOf({a, b}, 4), pageOf({b, c}, 4)},
       {{false, 2}, {true, 4}},
       "03-02: a b | 03-01: c"},
      {"three days on one page, older days appended later",
       {pageOf({c, a, d, b}, 10), pageOf({e}, 10)},
       {{false, 4}, {false, 5}},
       "03-01: c | 03-02: a b | 02-28: d | 02-27: e"},
      {"a null list is an empty page", {pageOf({}, 3)}, {{true, 0}}, ""},
      {"a later page's orders go among the day's by number, after those of the same number",
       {pageOf({a, c}, 6), pageOf({historyOrder("f", 4, "2026-03-02T08:30:00"),
                                   historyOrder("g", 6, "2026-03-02T10:00:00"),
                                   historyOrder("h", 3, "2026-03-01T22:00:00"),
                                   historyOrder("i", 7, "2026-03-01T21:00:00")},
                                  6)},
       {{false, 2}, {true, 6}},
       "03-02: g a f | 03-01: i c h"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    fake = std::make_shared<FakeListInteractor>();
    cubit = std::make_shared<PosOrderCubit>(fake);
    auto pages = test.pages;
    // The null list is made here, picked by the start of the case's name, so renaming that case
    // would turn it into a plain empty page.
    if (std::string(test.name).starts_with("a null")) pages[0].data->data.reset();
    serve(pages);
    for (std::size_t i = 0; i < test.afterEach.size(); ++i) {
      // Only the first round names a page; the later ones rely on the holder to go on from its own
      // page number.
      EXPECT_EQ(load(i == 0 ? first() : GetPosOrdersArgs{}), "none");
      EXPECT_EQ(cubit->state().status, PosOrderStatus::success);
      EXPECT_EQ(cubit->state().page, static_cast<int>(i + 1));
      EXPECT_EQ(cubit->hasReachMax(), test.afterEach[i].first) << "after page " << i + 1;
      EXPECT_EQ(cubit->state().total, test.afterEach[i].second) << "after page " << i + 1;
    }
    EXPECT_EQ(dayListing(cubit->state()), test.listed);
  }
}

TEST_F(PosOrderCubitTest, TheRequestCarriesTheResolvedFilters) {
  struct Case {
    const char* name;
    std::function<void(GetPosOrdersArgs&)> set;
    std::function<void(ListCall&)> expect;  // changes from the default call
  };
  const Case cases[] = {
      {"the default load", [](GetPosOrdersArgs&) {}, [](ListCall&) {}},
      {"a status and dine in with tables",
       [](GetPosOrdersArgs& a) {
         a.orderStatus = PosOrderStatusEnum::serving;
         a.type = PosOrderTypeEnum::dine_in;
         // The advanced filters are passed as functions, which leaves three possibilities: no
         // function keeps the filter, one that yields none clears it, and one that yields a value
         // sets it.
         a.tableIds = [] { return std::optional(std::vector{u"t1"_s, u"t2"_s}); };
       },
       [](ListCall& c) {
         c.orderStatus = u"serving"_s;
         c.type = u"dine_in"_s;
         c.tableIds = std::vector{u"t1"_s, u"t2"_s};
       }},
      {"to go never sends the tables",
       [](GetPosOrdersArgs& a) {
         // The tables are given but left out of the expected call: with to go chosen they are held
         // back from the request.
         a.type = PosOrderTypeEnum::to_go;
         a.tableGroupId = [] { return std::optional(u"g1"_s); };
         a.tableIds = [] { return std::optional(std::vector{u"t1"_s}); };
       },
       [](ListCall& c) { c.type = u"to_go"_s; }},
      {"an empty table list sends none",
       [](GetPosOrdersArgs& a) {
         a.tableIds = [] { return std::optional(std::vector<QString>{}); };
       },
       [](ListCall&) {}},
      {"a picked local midnight goes as UTC",
       [](GetPosOrdersArgs& a) { a.date = u"2026-03-02 00:00:00.000"_s; },
       [](ListCall& c) { c.date = DateTime::utc(2026, 3, 1, 17); }},
      {"a date that does not parse sends none",
       [](GetPosOrdersArgs& a) { a.date = u"02/03/2026"_s; }, [](ListCall&) {}},
      {"the empty date sends none", [](GetPosOrdersArgs& a) { a.date = u""_s; }, [](ListCall&) {}},
      {"search text as typed and the two employees",
       [](GetPosOrdersArgs& a) {
         a.filter = u" T5 "_s;
         a.employeeCreatedId = [] { return std::optional(u"e1"_s); };
         a.employeeManageId = [] { return std::optional(u"e2"_s); };
         // Nothing in the expected call answers to this id; tables travel as `tableIds` alone.
         a.tableId = [] { return std::optional(u"t9"_s); };
       },
       [](ListCall& c) {
         c.filter = u" T5 "_s;
         c.createdBy = u"e1"_s;
         c.shiftEmployeeId = u"e2"_s;
       }},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // Without this the new holder would start with the tables and employees of the case before,
    // and its request would carry them.
    PosOrderCubit::forgetRememberedFilters();
    fake = std::make_shared<FakeListInteractor>();
    cubit = std::make_shared<PosOrderCubit>(fake);
    GetPosOrdersArgs args = first();
    test.set(args);
    ASSERT_EQ(load(std::move(args)), "none");
    ASSERT_EQ(fake->calls.size(), 1u);
    // The request of a load without filters. The "all" status is sent as text, whereas the "all"
    // type is sent as no type.
    ListCall want{.filter = u""_s,
                  .isGetOrderItem = true,
                  .orderStatus = u"all"_s,
                  .pageIndex = 1,
                  .pageSize = 10,
                  .shopId = u"shop-1"_s};
    test.expect(want);
    const ListCall& got = fake->calls[0];
    // Compared field by field, so a failure names the value that differs.
    EXPECT_EQ(got.date, want.date);
    EXPECT_EQ(got.createdBy, want.createdBy);
    EXPECT_EQ(got.filter, want.filter);
    EXPECT_EQ(got.isGetOrderItem, want.isGetOrderItem);
    EXPECT_EQ(got.orderStatus, want.orderStatus);
    EXPECT_EQ(got.pageIndex, want.pageIndex);
    EXPECT_EQ(got.pageSize, want.pageSize);
    EXPECT_EQ(got.shiftEmployeeId, want.shiftEmployeeId);
    EXPECT_EQ(got.shopId, want.shopId);
    EXPECT_EQ(got.tableIds, want.tableIds);
    EXPECT_EQ(got.type, want.type);
  }
}

TEST_F(PosOrderCubitTest, ReopeningKeepsOnlyTheAdvancedFiltersUntilLogout) {
  // Sets both kinds of filter at once: status, type, date and search belong to this visit, while
  // the table group, the tables and the employee are the advanced ones that a later holder takes
  // over.
  GetPosOrdersArgs args = first();
  args.orderStatus = PosOrderStatusEnum::completed;
  args.type = PosOrderTypeEnum::dine_in;
  args.date = u"2026-03-02 00:00:00.000"_s;
  args.filter = u"lan"_s;
  args.tableGroupId = [] { return std::optional(u"g1"_s); };
  args.tableIds = [] { return std::optional(std::vector{u"t1"_s}); };
  args.employeeCreatedId = [] { return std::optional(u"e1"_s); };
  ASSERT_EQ(load(std::move(args)), "none");
  EXPECT_TRUE(cubit->state().isAdvancedFiltered());
  // A provider that yields none clears its filter.
  GetPosOrdersArgs clear = first();
  // The group and the tables get no function in this load, so they must survive it, as the checks
  // after reopening show.
  clear.employeeCreatedId = [] { return std::optional<QString>(); };
  ASSERT_EQ(load(std::move(clear)), "none");
  EXPECT_EQ(cubit->state().employeeCreatedId, std::nullopt);
  cubit->close();

  cubit = std::make_shared<PosOrderCubit>(fake);
  const PosOrderState& reopened = cubit->state();
  EXPECT_EQ(reopened.currentStatus, PosOrderStatusEnum::all);
  EXPECT_EQ(reopened.currentType, PosOrderTypeEnum::all);
  EXPECT_EQ(reopened.currentDate, std::nullopt);
  EXPECT_EQ(reopened.filter, u""_s);
  EXPECT_EQ(reopened.tableGroupId, u"g1"_s);
  ASSERT_EQ(load(first()), "none");
  // Nothing was passed for the tables, so these come from the remembered filters. The type is back
  // to "all", which lets them be sent.
  EXPECT_EQ(fake->calls.back().tableIds, std::vector{u"t1"_s}) << "the first request has them";
  EXPECT_EQ(fake->calls.back().orderStatus, u"all"_s);
  EXPECT_EQ(fake->calls.back().date, std::nullopt);
  cubit->close();

  // The shell's logout and account-switch step.
  ServiceLocator nothingRegistered;
  // The locator is empty, so this step must work without a single registered service.
  const SessionReactions reactions = sessionReactionsFrom(nothingRegistered);
  // Calling an empty std::function throws, so it is checked first.
  ASSERT_TRUE(reactions.forgetOrderFilters);
  reactions.forgetOrderFilters();
  cubit = std::make_shared<PosOrderCubit>(fake);
  EXPECT_EQ(cubit->state().advancedFilters(), PosOrderAdvancedFilters{});
  EXPECT_FALSE(cubit->state().isAdvancedFiltered());
}

TEST_F(PosOrderCubitTest, AdvancedFilteredCountsTablesOnlyBesideToGo) {
  struct Case {
    PosOrderTypeEnum type;
    PosOrderAdvancedFilters filters;
    bool filtered;
  };
  // A single table id does not count, and an empty text or an empty list counts as not set. With
  // to go chosen the table filters are ignored, in keeping with the request, which leaves them
  // out, but either employee still counts.
  const Case cases[] = {
      {PosOrderTypeEnum::all, {}, false},
      {PosOrderTypeEnum::all, {.tableId = u"t1"_s}, false},
      {PosOrderTypeEnum::dine_in, {.tableGroupId = u"g1"_s}, true},
      {PosOrderTypeEnum::all, {.tableIds = std::vector{u"t1"_s}}, true},
      {PosOrderTypeEnum::all, {.tableGroupId = u""_s, .tableIds = std::vector<QString>{}}, false},
      {PosOrderTypeEnum::to_go, {.tableGroupId = u"g1"_s, .tableIds = std::vector{u"t1"_s}}, false},
      {PosOrderTypeEnum::to_go, {.employeeCreatedId = u"e1"_s}, true},
      {PosOrderTypeEnum::to_go, {.employeeManageId = u"e2"_s}, true},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    PosOrderState state;
    state.currentType = cases[i].type;
    // Set after the type on a bare state, so the answer depends on these two values alone and no
    // load is involved.
    state.setAdvancedFilters(cases[i].filters);
    EXPECT_EQ(state.isAdvancedFiltered(), cases[i].filtered) << "case " << i;
  }
}

TEST_F(PosOrderCubitTest, NewOnlineOrdersFollowTheTabAndTheType) {
  struct Case {
    const char* name;
    PosOrderStatusEnum tab;
    PosOrderTypeEnum type;
    std::optional<bool> toGo;
    OrderStatusEnum status;
    std::string listed;
    // The marker for a waiting order that the current tab or type does not show.
    bool hasNewOrder;
  };
  // The order is listed when the tab is "all" or "waiting" and its type fits; otherwise only the
  // marker is set. An unset `toGo` counts as dine in, so it is listed under dine in and marked
  // under to go. An order that has left the waiting status causes neither. A new day goes to the
  // end, even when it is the later date.
  const Case cases[] = {
      {"a new day after the listed ones", PosOrderStatusEnum::all, PosOrderTypeEnum::all, true,
       OrderStatusEnum::waiting, "03-01: old | 03-02: new", false},
      {"the online tab, dine in", PosOrderStatusEnum::waiting, PosOrderTypeEnum::dine_in,
       std::nullopt, OrderStatusEnum::waiting, "03-01: old | 03-02: new", false},
      {"completed is shown", PosOrderStatusEnum::completed, PosOrderTypeEnum::all, false,
       OrderStatusEnum::waiting, "03-01: old", true},
      {"to go while dine in is shown", PosOrderStatusEnum::all, PosOrderTypeEnum::dine_in, true,
       OrderStatusEnum::waiting, "03-01: old", true},
      {"dine in while to go is shown", PosOrderStatusEnum::all, PosOrderTypeEnum::to_go,
       std::nullopt, OrderStatusEnum::waiting, "03-01: old", true},
      {"no longer waiting", PosOrderStatusEnum::all, PosOrderTypeEnum::all, true,
       OrderStatusEnum::confirm, "03-01: old", false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    fake = std::make_shared<FakeListInteractor>();
    cubit = std::make_shared<PosOrderCubit>(fake);
    auto old = historyOrder("old", 10, "2026-03-01T10:00:00");
    old.toGo = test.toGo;
    serve({pageOf({old}, 1)});
    GetPosOrdersArgs args = first();
    args.orderStatus = test.tab;
    args.type = test.type;
    ASSERT_EQ(load(std::move(args)), "none");
    auto fresh = historyOrder("new", 11, "2026-03-02T11:00:00");
    fresh.toGo = test.toGo;
    fresh.status = test.status;
    // The announcement brings only the id; the holder reads the order itself from the interactor,
    // and the status found there is what counts.
    fake->orders[u"new"_s] = fresh;
    runTask(cubit->onNewWaitingOrder(u"new"_s));
    runTask(cubit->onNewWaitingOrder(u"new"_s));  // announced twice, listed once
    EXPECT_EQ(dayListing(cubit->state()), test.listed);
    EXPECT_EQ(cubit->state().hasNewOrder, test.hasNewOrder);
    EXPECT_EQ(cubit->state().total, 1) << "the count of loaded orders stays";
  }
  // An unknown order and a failing read change nothing.
  const PosOrderState before = cubit->state();
  runTask(cubit->onNewWaitingOrder(u"unknown"_s));
  // The error has to end inside the holder: there is no callback to report it to, and the state
  // must come out equal.
  fake->detailFails = [](const QString&) { throw std::runtime_error("offline"); };
  runTask(cubit->onNewWaitingOrder(u"new"_s));
  EXPECT_EQ(cubit->state(), before);
  // The next load of the online or all tab clears the marker; another tab keeps it.
  fake->detailFails = nullptr;
  GetPosOrdersArgs completed = first();
  completed.orderStatus = PosOrderStatusEnum::completed;
  ASSERT_EQ(load(std::move(completed)), "none");
  // The last case of the table left this order confirmed, and in that status it would set no
  // marker.
  fake->orders[u"new"_s].status = OrderStatusEnum::waiting;
  runTask(cubit->onNewWaitingOrder(u"new"_s));
  ASSERT_TRUE(cubit->state().hasNewOrder);
  GetPosOrdersArgs serving = first();
  serving.orderStatus = PosOrderStatusEnum::serving;
  ASSERT_EQ(load(std::move(serving)), "none");
  EXPECT_TRUE(cubit->state().hasNewOrder);
  // The waiting tab is one that would show the new order, so loading it settles the marker.
  GetPosOrdersArgs online = first();
  online.orderStatus = PosOrderStatusEnum::waiting;
  ASSERT_EQ(load(std::move(online)), "none");
  EXPECT_FALSE(cubit->state().hasNewOrder);
}

TEST_F(PosOrderCubitTest, RefreshTakesOnlyTheTransactionsIntoTheRow) {
  serve({pageOf(
      {historyOrder("a", 3, "2026-03-02T09:00:00"), historyOrder("b", 2, "2026-03-02T08:00:00"),
       historyOrder("c", 1, "2026-03-01T08:00:00")},
      3)});
  ASSERT_EQ(load(first()), "none");
  // Kept to compare the pointer later: the same list object means that the day was not copied.
  const auto untouchedDay = cubit->state().mapOrders->at(1).orders;

  // Status changed on the server and a higher number: the row keeps its place and status.
  auto b = historyOrder("b", 9, "2026-03-02T08:00:00");
  // Had the number 9 been taken over, b would move ahead of a, which has 3. Status and table name
  // differ as well, so each shows if more than the transactions is copied.
  b.status = OrderStatusEnum::refunded;
  b.tableName = u"T9"_s;
  b.orderTransactions = {OrderTransaction{.id = u"tx1"_s}};
  fake->orders[u"b"_s] = b;
  // Holds on to the days from before the refresh, both to see that they do not change and to keep
  // their orders alive for the address comparison.
  const PosOrderDays listed = cubit->state().mapOrders;
  runTask(cubit->onRefreshOrder(u"b"_s));
  EXPECT_EQ(dayListing(cubit->state()), "03-02: a b | 03-01: c");
  EXPECT_TRUE(listed->at(0).orders->at(1).orderTransactions.empty())
      << "the state before the refresh changed under its reader";
  // Equal addresses mean that only the refreshed order got a new object; its neighbour is the same
  // one in both states.
  EXPECT_EQ(&listed->at(0).orders->at(0), &cubit->state().mapOrders->at(0).orders->at(0))
      << "the unchanged order of the day is shared";
  const PosOrder& row = cubit->state().mapOrders->at(0).orders->at(1);
  EXPECT_EQ(row.status, OrderStatusEnum::completed);
  EXPECT_EQ(row.tableName, std::nullopt);
  EXPECT_EQ(row.incrementId, 2);
  ASSERT_EQ(row.orderTransactions.size(), 1u);
  EXPECT_EQ(row.orderTransactions[0].id, u"tx1"_s);
  EXPECT_EQ(cubit->state().mapOrders->at(1).orders, untouchedDay) << "other days not copied";

  // The last order of a day moved to another day: that day goes.
  fake->orders[u"c"_s] = historyOrder("c", 1, "2026-03-02T07:00:00");
  // With number 1 it goes behind b, which still counts as 2 because the refresh kept the row's
  // number. 03-01 has no order left and disappears.
  runTask(cubit->onRefreshOrder(u"c"_s));
  EXPECT_EQ(dayListing(cubit->state()), "03-02: a b c");
  // Not listed: into its day, sorted; to a new last day.
  fake->orders[u"x"_s] = historyOrder("x", 4, "2026-03-02T10:00:00");
  // Number 4 beats a's 3, so x goes to the front of the day.
  runTask(cubit->onRefreshOrder(u"x"_s));
  fake->orders[u"y"_s] = historyOrder("y", 0, "2026-02-20T10:00:00");
  runTask(cubit->onRefreshOrder(u"y"_s));
  EXPECT_EQ(dayListing(cubit->state()), "03-02: x a b c | 02-20: y");

  const PosOrderState before = cubit->state();
  runTask(cubit->onRefreshOrder(u"unknown"_s));
  // This read fails for an order that is listed, so its row must stay as it was.
  fake->detailFails = [](const QString&) { throw std::runtime_error("offline"); };
  runTask(cubit->onRefreshOrder(u"a"_s));
  EXPECT_EQ(cubit->state(), before);
}

TEST_F(PosOrderCubitTest, AnOrderWithoutCreationTimeIsListedToday) {
  // The first order has no time and falls on the fixed clock's day. The second was created one
  // second before local midnight and must still go to 1 March.
  serve({pageOf({historyOrder("a", 1, nullptr), historyOrder("b", 2, "2026-03-01T23:59:59")}, 2)});
  ASSERT_EQ(load(first()), "none");
  // A day's key is its local midnight, written without an offset.
  EXPECT_EQ(cubit->state().mapOrders->at(0).key, u"2026-03-02T00:00:00.000"_s);
  EXPECT_EQ(dayListing(cubit->state()), "03-02: a | 03-01: b");
}

TEST_F(PosOrderCubitTest, FailuresGoToTheCallbackAndKeepTheLoadedPages) {
  // One of five orders is loaded, so there is a second page left to ask for.
  serve({pageOf({historyOrder("a", 2, "2026-03-02T09:00:00")}, 5)});
  ASSERT_EQ(load(first()), "none");
  // The callback is to get the server's message, "Busy", and not its error code.
  fake->answer = [](const ListCall&) -> PosOrderPage {
    throw payment_test::serverRefusal(R"({"error":"server_busy","message":"Busy"})", 500);
  };
  EXPECT_EQ(load(), "Busy");
  EXPECT_EQ(cubit->state().status, PosOrderStatus::failure);
  EXPECT_EQ(cubit->state().page, 1) << "the next load-more asks for page 2 again";
  EXPECT_EQ(dayListing(cubit->state()), "03-02: a");
  EXPECT_EQ(load(), "Busy");
  // The page number moves on only after a success, so the second try asks for page 2 as well.
  EXPECT_EQ(fake->calls.back().pageIndex, 2);

  // A failed first page leaves the list empty.
  EXPECT_EQ(load(first()), "Busy");
  // Unlike a failed later page, a failed first page does not bring back the list it was replacing.
  EXPECT_EQ(dayListing(cubit->state()), "");
  EXPECT_EQ(cubit->state().status, PosOrderStatus::failure);

  // A closed shift is the HTTP layer's: no callback, no change.
  serve({pageOf({historyOrder("a", 2, "2026-03-02T09:00:00")}, 5)});
  ASSERT_EQ(load(first()), "none");
  fake->answer = [](const ListCall&) -> PosOrderPage {
    throw payment_test::serverRefusal(R"({"error":"not_in_shift","message":"not_in_shift"})");
  };
  // Taken after a success, so the comparison also shows that no loading or failure status is left
  // behind.
  const PosOrderState before = cubit->state();
  EXPECT_EQ(load(), "not called");
  EXPECT_EQ(cubit->state(), before);
}

TEST_F(PosOrderCubitTest, AnswersToSupersededLoadsChangeNothing) {
  CoroGate firstGate, secondGate;
  // The keys are positions in the sequence of calls; each gate holds back the answer to that call
  // until it is opened.
  fake->gates = {{0, &firstGate}, {1, &secondGate}};
  // The order's id depends on the status asked for, so the listing tells whose answer was taken.
  fake->answer = [](const ListCall& call) {
    const bool online = call.orderStatus == u"waiting"_s;
    return pageOf({historyOrder(online ? "online" : "done", 1, "2026-03-02T09:00:00")}, 1);
  };
  std::vector<std::string> answers;
  auto args = [&](PosOrderStatusEnum status) {
    GetPosOrdersArgs a = first();
    a.orderStatus = status;
    a.callback = [&answers](std::optional<QString> e) {
      answers.push_back(e.value_or(u"none"_s).toStdString());
    };
    return a;
  };
  auto completed = start(cubit->onGetPosOrders(u"shop-1"_s, args(PosOrderStatusEnum::completed)));
  auto online = start(cubit->onGetPosOrders(u"shop-1"_s, args(PosOrderStatusEnum::waiting)));
  // The newer load is answered first, so the older answer comes last and would overwrite the list
  // if the holder did not tell them apart.
  secondGate.open();
  firstGate.open();
  ASSERT_TRUE(completed->done && online->done);
  // The superseded load reports success too, so whoever waits for its callback is not left
  // hanging.
  EXPECT_EQ(answers, (std::vector<std::string>{"none", "none"}));
  EXPECT_EQ(dayListing(cubit->state()), "03-02: online");
  EXPECT_EQ(cubit->state().currentStatus, PosOrderStatusEnum::waiting);

  // A load-more answer arriving after a reset.
  CoroGate moreGate;
  // Calls 0 and 1 have been made, so the load-more is call 2. The reset after it is call 3 and has
  // no gate.
  fake->gates = {{2, &moreGate}};
  GetPosOrdersArgs more;
  more.callback = [&answers](std::optional<QString> e) {
    answers.push_back("more " + e.value_or(u"none"_s).toStdString());
  };
  auto pending = start(cubit->onGetPosOrders(u"shop-1"_s, std::move(more)));
  // The helper puts in its own callback, so this load adds nothing to `answers` and the last entry
  // can only be the load-more's.
  ASSERT_EQ(load(args(PosOrderStatusEnum::completed)), "none");
  EXPECT_EQ(dayListing(cubit->state()), "03-02: done");
  // An answer unlike the others: taken in, it would show as "late" in the listing, and a count of
  // 9 would mean that the end is not reached.
  fake->answer = [](const ListCall&) { return pageOf({historyOrder("late", 0, nullptr)}, 9); };
  moreGate.open();
  ASSERT_TRUE(pending->done);
  EXPECT_EQ(answers.back(), "more none");
  EXPECT_EQ(dayListing(cubit->state()), "03-02: done");
  EXPECT_EQ(cubit->state().page, 1);
  EXPECT_TRUE(cubit->hasReachMax());
}

TEST_F(PosOrderCubitTest, NothingIsPublishedOnceClosed) {
  CoroGate gate;
  fake->gates = {{0, &gate}};
  serve({pageOf({historyOrder("a", 1, nullptr)}, 1)});
  std::optional<std::optional<QString>> answer;
  GetPosOrdersArgs args = first();
  args.callback = [&](std::optional<QString> e) { answer = e; };
  auto loading = start(cubit->onGetPosOrders(u"shop-1"_s, std::move(args)));
  // Counting begins after the load has started, so what the start itself published is left out.
  int published = 0;
  auto subscription = cubit->listen([&](const PosOrderState&) { ++published; });
  cubit->close();
  // Drops the test's reference while the load is still waiting at the gate.
  cubit.reset();  // the run keeps the holder alive
  gate.open();
  ASSERT_TRUE(loading->done);
  EXPECT_EQ(published, 0);
  // `in_place` builds a set outer value with an empty inner one, which is a callback that ran
  // without an error. A plain nullopt would stand for one that never ran.
  EXPECT_EQ(answer, std::optional<std::optional<QString>>(std::in_place));
  // The fixture closes `cubit` when it ends, so there has to be one.
  cubit = std::make_shared<PosOrderCubit>(fake);
}

TEST_F(PosOrderCubitTest, APageCopiesOnlyTheDaysItTouches) {
  // 5,000 orders over 50 days, then a page touching the last day and opening a new one.
  std::vector<PosOrder> listed;
  for (int day = 0; day < 50; ++day)
    for (int i = 0; i < 100; ++i) {
      const DateTime created = DateTime::local(2026, 3, 2).subtract(std::chrono::hours(24 * day));
      // Numbers fall from 100000 to 95001 over the whole run, so every order belongs behind those
      // before it.
      PosOrder o = historyOrder("", 100000 - (day * 100 + i), nullptr);
      o.id = u"o%1"_s.arg(day * 100 + i);
      // From 10:00 down to 08:21 local time, so all hundred stay within their day.
      o.createdAt = created.add(std::chrono::minutes(600 - i)).toUtc();
      listed.push_back(o);
    }
  std::vector<PosOrderPage> pages;
  // Pages of ten, 500 in all. The server's count of 6000 is above what is loaded, so the end is
  // not reached before the page under test.
  for (std::size_t p = 0; p < 500; ++p)
    pages.push_back(pageOf({listed.begin() + static_cast<std::ptrdiff_t>(p * 10),
                            listed.begin() + static_cast<std::ptrdiff_t>(p * 10 + 10)},
                           6000));
  // Number 1 is below all the others, so this order must end up last in its day.
  PosOrder sameDay = historyOrder("late", 1, nullptr);
  sameDay.createdAt = listed.back().createdAt;
  // The 50 days end on 12 January 2026, so 1 December opens a day of its own.
  pages.push_back(pageOf({sameDay, historyOrder("older", 0, "2025-12-01T10:00:00")}, 6000));
  serve(pages);
  ASSERT_EQ(load(first()), "none");
  for (int p = 2; p <= 500; ++p) ASSERT_EQ(load(), "none");
  ASSERT_EQ(cubit->state().orderCount(), 5000u);
  // Keeps the earlier lists alive; the pointers and addresses below are compared against them.
  const PosOrderDays before = cubit->state().mapOrders;

  ASSERT_EQ(load(), "none");
  const PosOrderDays after = cubit->state().mapOrders;
  ASSERT_EQ(after->size(), 51u);
  // Covers the first 49 days, which the new page does not touch. Sharing them keeps the cost of a
  // page from growing with the length of the history.
  for (std::size_t d = 0; d < 49; ++d)
    EXPECT_EQ(after->at(d).orders, before->at(d).orders) << "day " << d << " was copied";
  // The touched day needs a new list object, because the earlier state still reads the old one.
  EXPECT_NE(after->at(49).orders, before->at(49).orders);
  EXPECT_EQ(after->at(49).orders->size(), 101u);
  EXPECT_EQ(after->at(49).orders->back().id, u"late"_s);
  // The touched day shares the orders it listed; the earlier state's day still reads as it did.
  ASSERT_EQ(before->at(49).orders->size(), 100u);
  for (std::size_t i = 0; i < 100; ++i)
    EXPECT_EQ(&after->at(49).orders->at(i), &before->at(49).orders->at(i)) << "order " << i;
  EXPECT_EQ(before->at(49).orders->back().id, u"o4999"_s);
  EXPECT_EQ(after->at(50).key, u"2025-12-01T00:00:00.000"_s);
  // 5000 loaded before, plus the two on this page.
  EXPECT_EQ(cubit->state().total, 5002);
}

TEST(PosOrderListLocator, EachLookupGetsAFreshListHolder) {
  ServiceLocator locator;
  // The repositories are built on null because the holders are only created here; no load runs
  // that would use them.
  locator.registerSingleton<OrderRepository>(
      std::make_shared<OrderRepositoryImpl>(nullptr, nullptr));
  locator.registerSingleton<PaymentRepository>(
      std::make_shared<PaymentRepositoryImpl>(nullptr, nullptr));
  locator.registerSingleton<ShiftRepository>(std::make_shared<ShiftRepositoryImpl>(nullptr));
  providePosOrder(locator);
  const auto first = locator.get<PosOrderCubit>();
  const auto second = locator.get<PosOrderCubit>();
  ASSERT_TRUE(first && second);
  // Compares pointers. A shared holder would carry one list's pages and filters into the next.
  EXPECT_NE(first, second);
  EXPECT_EQ(first->state().status, PosOrderStatus::initial);
}

}  // namespace
}  // namespace zelmora_test

namespace zelmora_test {
namespace {

// The list holder's loads through the real interactor, repository and API against the rig.
class PosOrderQueryTest : public NetworkFixture {
 protected:
  PosOrderQueryTest() {
    tokens->access = QStringLiteral("access-A");
    // An empty but successful page: these tests look at the request, and the answer only has to
    // let the load finish without an error.
    server.route("GET", "/api/v1/kiosk/pos/orders",
                 CannedResponse::json(200, R"({"data":{"data":[],"total":0},"isSuccess":true})"));
  }
  ~PosOrderQueryTest() override { cubit->close(); }

  ScopedTimeZone zone{"ICT-7"};
  // The real chain from the holder down to the HTTP client. The null parts are ones that a list
  // load does not reach.
  std::shared_ptr<zelmora::PosOrderCubit> cubit =
      std::make_shared<zelmora::PosOrderCubit>(std::make_shared<zelmora::PosOrderInteractorImpl>(
          std::make_shared<zelmora::OrderRepositoryImpl>(
              std::make_shared<zelmora::OrderApiImpl>(pos()), nullptr),
          nullptr, nullptr));
};

TEST_F(PosOrderQueryTest, TheQueryStringOfEachLoad) {
  using zelmora::GetPosOrdersArgs;
  using zelmora::PosOrderTypeEnum;
  zelmora::PosOrderCubit::forgetRememberedFilters();
  // The cases share one holder and run in order, so the filters of one carry over to the next. The
  // third sets no tables, yet sends `tableIds=t1`: the to-go case before it stored them without
  // sending them, and switching the type back lets them through.
  const std::pair<std::function<void(GetPosOrdersArgs&)>, const char*> cases[] = {
      {[](GetPosOrdersArgs&) {},
       "orderStatus=all&shopId=shop-1&pageSize=10&pageIndex=1&filter=&isGetOrderItem=true"},
      {[](GetPosOrdersArgs& a) {
         a.type = PosOrderTypeEnum::to_go;
         a.tableIds = [] { return std::optional(std::vector{u"t1"_s}); };
       },
       "type=to_go&orderStatus=all&shopId=shop-1&pageSize=10&pageIndex=1&filter=&"
       "isGetOrderItem=true"},
      {[](GetPosOrdersArgs& a) {
         a.type = PosOrderTypeEnum::all;
         // Goes out as 17:00 UTC of the day before, with the colons percent-encoded.
         a.date = u"2026-03-02 00:00:00.000"_s;
       },
       "date=2026-03-01T17%3A00%3A00.000Z&orderStatus=all&shopId=shop-1&pageSize=10&"
       "pageIndex=1&filter=&isGetOrderItem=true&tableIds=t1"},
      {[](GetPosOrdersArgs& a) {
         // The empty text removes the date that the case before had set; leaving it alone would
         // keep it.
         a.date = u""_s;
         a.orderStatus = zelmora::PosOrderStatusEnum::failed;
         // Encoded as UTF-8 bytes, with the blank as %20 and not as a plus sign.
         a.filter = u"Bàn 5"_s;
         // Both ids travel in one parameter, joined by a comma that is itself encoded as %2C.
         a.tableIds = [] { return std::optional(std::vector{u"t1"_s, u"t2"_s}); };
         a.employeeManageId = [] { return std::optional(u"e2"_s); };
       },
       "orderStatus=failed&shopId=shop-1&pageSize=10&pageIndex=1&filter=B%C3%A0n%205&"
       "isGetOrderItem=true&tableIds=t1%2Ct2&shiftEmployeeId=e2"},
  };
  for (const auto& [set, query] : cases) {
    SCOPED_TRACE(query);
    GetPosOrdersArgs args;
    args.pageIndex = 1;
    set(args);
    std::optional<std::optional<QString>> answer;
    args.callback = [&](std::optional<QString> e) { answer = e; };
    // Leaves only this case's request on the server, so the count of one below holds for each
    // case.
    server.clearRequests();
    runTask(cubit->onGetPosOrders(u"shop-1"_s, std::move(args)));
    ASSERT_EQ(answer, std::optional<std::optional<QString>>(std::in_place));
    const auto requests = server.requestsTo("GET", "/api/v1/kiosk/pos/orders");
    ASSERT_EQ(requests.size(), 1u);
    // The whole string is compared, so the order of the parameters and the empty `filter=` are
    // fixed as well.
    EXPECT_EQ(requests[0].query.toStdString(), query);
  }
  // The tables and the employee from the cases are remembered statically by now, and a holder
  // built later would start with them.
  zelmora::PosOrderCubit::forgetRememberedFilters();
}

}  // namespace
}  // namespace zelmora_test
