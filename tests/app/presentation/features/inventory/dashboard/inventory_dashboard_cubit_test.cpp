// The inventory dashboard's holder: its periods under two zones (one changing to summer time
// inside the last seven days), the first load over fake repositories and the comparison.

#include <gtest/gtest.h>

#include <QtTest/QTest>

#include <QtCore/QString>

#include <memory>
#include <vector>

#include "app/data/repositories/inventory/ingredient_repository.h"
#include "app/presentation/features/inventory/dashboard/bloc/inventory_dashboard_cubit.h"
#include "tests/app/presentation/features/inventory/dashboard_fakes.h"
#include "tests/app/presentation/features/inventory/ingredient_stock_fakes.h"
#include "tests/app/presentation/features/inventory/request_inbound_fake.h"
#include "tests/support/coro_gate.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/scoped_time_zone.h"
#include "tests/support/task_runner.h"

namespace zelmora {
namespace {

using namespace Qt::Literals::StringLiterals;
using P = DashboardPeriod;

// The texts are local times without a zone. The fraction has three digits, or six when there are
// microseconds, as in `00:30:00.750123`.
std::vector<QString> dashTexts(const std::vector<DateTime>& range) {
  std::vector<QString> out;
  for (const DateTime& d : range) out.push_back(QString::fromStdString(d.toIso8601String()));
  return out;
}

// `now` is in microseconds since 1970. "This month" is compared with the same days of the month
// before, its last day cut to that month's length: 31 March ends at 28 February, and at 29 in a
// leap year, while 1 March compares with 1 February only. That last day counts in full, up to
// 23:59:59.
TEST(InventoryDashboardPeriods, RangesInLocalTime) {
  const struct {
    const char* what;
    const char* zone;
    qint64 now;
    P period;
    std::vector<QString> current, previous;
  } cases[] = {
      {"31 March 2025: February has 28 days",
       "Europe/Berlin",
       1743415200000000,
       P::thisMonth,
       {u"2025-03-01T00:00:00.000"_s, u"2025-03-31T12:00:00.000"_s},
       {u"2025-02-01T00:00:00.000"_s, u"2025-02-28T23:59:59.000"_s}},
      {"31 March 2024: a leap February",
       "Asia/Ho_Chi_Minh",
       1711846800000000,
       P::thisMonth,
       {u"2024-03-01T00:00:00.000"_s, u"2024-03-31T08:00:00.000"_s},
       {u"2024-02-01T00:00:00.000"_s, u"2024-02-29T23:59:59.000"_s}},
      {"1 March at 00:30",
       "Asia/Ho_Chi_Minh",
       1740763800750123,
       P::thisMonth,
       {u"2025-03-01T00:00:00.000"_s, u"2025-03-01T00:30:00.750123"_s},
       {u"2025-02-01T00:00:00.000"_s, u"2025-02-01T23:59:59.000"_s}},
      {"last month in January",
       "Europe/Berlin",
       1736928000000000,
       P::lastMonth,
       {u"2024-12-01T00:00:00.000"_s, u"2024-12-31T23:59:59.000"_s},
       {u"2024-11-01T00:00:00.000"_s, u"2024-11-30T23:59:59.000"_s}},
      // 604,800 s back over the change to summer time: 11:00 winter time, not 12:00.
      {"seven days over a clock change",
       "Europe/Berlin",
       1743415200000000,
       P::last7Days,
       {u"2025-03-24T11:00:00.000"_s, u"2025-03-31T12:00:00.000"_s},
       {u"2025-03-17T11:00:00.000"_s, u"2025-03-24T11:00:00.000"_s}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Set anew for each case before any range is computed, since the starts of days and months
    // depend on it.
    zelmora_test::ScopedTimeZone zone(c.zone);
    FixedClock clock(c.now);
    EXPECT_EQ(dashTexts(dashboardCurrentRange(c.period, clock)), c.current);
    // For seven days the earlier range ends at the very moment the current one starts. "Last
    // month" takes whole months, and from January it goes back to December and November of the
    // year before.
    EXPECT_EQ(dashTexts(dashboardPreviousRange(c.period, clock)), c.previous);
    EXPECT_EQ(dashboardRangeTexts(dashboardCurrentRange(c.period, clock)), c.current)
        << "the ranking's range: local, no zone";
  }
  zelmora_test::ScopedTimeZone zone("Europe/Berlin");
  EXPECT_EQ(dashboardDaysInMonth(2024, 2), 29);
  EXPECT_EQ(dashboardDaysInMonth(2025, 0), 31) << "month 0 is December before";
  FixedClock march(1743415200000000);
  // 1740783600 is midnight of 1 March in Berlin, still an hour ahead of UTC, while the end lies in
  // summer time, two hours ahead. That makes 30 days and 11 hours between them, not 12.
  EXPECT_EQ(dashboardExecDateFilter(dashboardCurrentRange(P::thisMonth, march)),
            u"execDate>=1740783600&execDate<=1743415200"_s);
  // Ends at 1740783599, one second before the current range starts, so no request in whole seconds
  // is counted twice or left out between the two.
  EXPECT_EQ(dashboardExecDateFilter(dashboardPreviousRange(P::thisMonth, march)),
            u"execDate>=1738364400&execDate<=1740783599"_s);
  zelmora_test::ScopedTimeZone vietnam("Asia/Ho_Chi_Minh");
  FixedClock withFraction(1740763800750123);
  // From midnight to 00:30 is 1800 seconds; the .750123 is cut, not rounded up.
  EXPECT_EQ(dashboardExecDateFilter(dashboardCurrentRange(P::thisMonth, withFraction)),
            u"execDate>=1740762000&execDate<=1740763800"_s)
      << "whole seconds, the fraction dropped";
}

// `rows` is what this page holds and `total` what the server counts over all pages. `dashPage(1,
// 7)` is thus the answer to a count: one row asked for, seven found.
RequestTransactionListResult dashPage(int rows, int total, std::optional<double> amount = 150) {
  RequestTransactionListResult page{.total = total};
  for (int i = 0; i < rows; ++i) {
    RequestTransactionModel r;
    r.id = u"rq-%1"_s.arg(i);
    r.totalAmount = amount;
    page.transactions.push_back(r);
  }
  return page;
}

// 2025-03-31T12:00 in Berlin.
constexpr qint64 kDashNow = 1743415200000000;

// Members are built in this order, so the zone and the clock are in place before the cubit is
// made, and they are destroyed after it.
struct DashRig {
  zelmora_test::ScopedTimeZone zone{"Europe/Berlin"};
  FixedClock clock{kDashNow};
  std::shared_ptr<dash_test::DashMaterials> materials =
      std::make_shared<dash_test::DashMaterials>();
  std::shared_ptr<stock_test::ScriptedReportRepository> reports =
      std::make_shared<stock_test::ScriptedReportRepository>();
  std::shared_ptr<zelmora_test::FakeRequestRepository> requests =
      std::make_shared<zelmora_test::FakeRequestRepository>();
  std::shared_ptr<InventoryDashboardCubit> cubit =
      std::make_shared<InventoryDashboardCubit>(materials, reports, requests, clock);
  ~DashRig() { cubit->close(); }
  // `loadData()` is run to its end, then the events still queued are worked off, so that a test
  // reads the state with the comparison applied.
  void load() {
    zelmora_test::runTask(cubit->loadData());
    QCoreApplication::processEvents();
  }
};

TEST(InventoryDashboardCubit, FirstLoadAsksSixReadsThenTheComparison) {
  DashRig rig;
  rig.reports->values = {{u"wh-1"_s, u"Kho chính"_s, 12500000, 12},
                         {u"wh-2"_s, u"Quầy"_s, 250050, 3}};
  rig.reports->summary = {.amountInStock = 20, .amountWarningStock = 3, .amountOutOfStock = 2};
  rig.reports->warnings = {WarningStockModel{.ingredientId = u"m-1"_s}};
  rig.reports->answers = {{{stock_test::stockRow(u"m-1"_s)}, 1}};
  // The pages are handed out in the order of the calls: the recent list, the current count, the
  // previous count, then the current sum and the previous sum.
  rig.requests->pages = {dashPage(10, 42), dashPage(1, 7), dashPage(1, 4), dashPage(7, 7),
                         dashPage(4, 4)};
  std::vector<bool> busy;
  // Notes the busy flag at each state sent out, to show that the loading state came first and not
  // just that it is over at the end.
  auto watch =
      rig.cubit->listen([&](const InventoryDashboardState& s) { busy.push_back(s.isLoading); });
  rig.load();
  ASSERT_FALSE(busy.empty());
  EXPECT_TRUE(busy.front()) << "the loading view first";
  const auto& s = rig.cubit->state();
  EXPECT_FALSE(s.isLoading);
  EXPECT_EQ(s.error, std::nullopt);
  EXPECT_EQ(s.totalSkus, 35);
  // The total adds up the warehouses: 12500000 + 250050.
  EXPECT_DOUBLE_EQ(s.totalStockValue, 12750050);
  ASSERT_EQ(s.warehouseStockTotals.size(), 2u);
  // The figures change places on the way: the report gives the value and then the quantity, the
  // total holds 3 before 250050.
  EXPECT_EQ(s.warehouseStockTotals[1], (WarehouseStockTotal{u"wh-2"_s, u"Quầy"_s, 3, 250050}));
  EXPECT_EQ(s.warningStockSummary->amountOutOfStock, 2);
  EXPECT_EQ(s.alerts.size(), 1u);
  EXPECT_EQ(s.recentTransactions.size(), 10u);
  EXPECT_EQ(s.ingredientStock.size(), 1u);
  // The six reads with their limits.
  ASSERT_EQ(rig.materials->calls.size(), 1u);
  EXPECT_EQ(rig.materials->calls[0].limit, 100);
  EXPECT_EQ(rig.materials->calls[0].filter, std::nullopt);
  ASSERT_EQ(rig.reports->calls.size(), 1u);
  EXPECT_EQ(rig.reports->calls[0].limit, 100);
  EXPECT_EQ(rig.reports->calls[0].query.isActive, std::nullopt) << "no filters";
  EXPECT_EQ(rig.reports->warningCalls, (std::vector<std::pair<int, int>>{{5, 0}}));
  const auto& q = rig.requests->pageQueries;
  // One of the six first reads and four for the comparison go through the request repository.
  ASSERT_EQ(q.size(), 5u);
  EXPECT_EQ(q[0].limit, 10);
  EXPECT_EQ(q[0].sort, u"createdAt:desc"_s);
  EXPECT_EQ(q[0].filter, std::nullopt);
  // The comparison of this month: two counts of one row, the ranking, the two sums.
  EXPECT_EQ(q[1].limit, 1);
  EXPECT_EQ(q[1].filter, u"execDate>=1740783600&execDate<=1743415200"_s);
  EXPECT_EQ(q[2].filter, u"execDate>=1738364400&execDate<=1740783599"_s);
  // The limits 7 and 4 are the counts just read, so the sums cannot be asked for until the counts
  // have answered.
  EXPECT_EQ(q[3].limit, 7);
  EXPECT_EQ(q[4].limit, 4);
  ASSERT_EQ(rig.reports->topCalls.size(), 1u);
  EXPECT_EQ(rig.reports->topCalls[0].second, 10);
  // The ranking takes the range as local texts, while the request filters above take seconds since
  // 1970.
  EXPECT_EQ(rig.reports->topCalls[0].first,
            (std::vector<QString>{u"2025-03-01T00:00:00.000"_s, u"2025-03-31T12:00:00.000"_s}));
  EXPECT_EQ(s.currentPeriodTxCount, 7);
  EXPECT_EQ(s.previousPeriodTxCount, 4);
  EXPECT_DOUBLE_EQ(s.currentPeriodInbound, 7 * 150);
  EXPECT_DOUBLE_EQ(s.previousPeriodInbound, 4 * 150);
  EXPECT_FALSE(s.isComparativeLoading);
  // The period already chosen sends nothing.
  rig.cubit->setPeriod(P::thisMonth);
  QCoreApplication::processEvents();
  // Still five: choosing the current period again starts no comparison.
  EXPECT_EQ(rig.requests->pageQueries.size(), 5u);
}

TEST(InventoryDashboardCubit, FailuresOfSingleReads) {
  {
    SCOPED_TRACE("the stock values fail although five answered");
    DashRig rig;
    rig.reports->failValues = true;
    // The one page is for the recent list. It answers, but the stock values decide: when they
    // fail, none of the other answers is applied and the comparison is not started.
    rig.requests->pages = {dashPage(3, 3)};
    rig.load();
    const auto& s = rig.cubit->state();
    EXPECT_FALSE(s.isLoading);
    EXPECT_EQ(s.error, u"Exception: Failed to fetch warehouse stock values: timed out"_s);
    EXPECT_EQ(s.totalSkus, 0) << "nothing of that load applied";
    EXPECT_TRUE(s.recentTransactions.empty());
    EXPECT_EQ(rig.requests->pageQueries.size(), 1u) << "no comparison";
    EXPECT_TRUE(rig.reports->topCalls.empty());
  }
  {
    SCOPED_TRACE("the request list answers empty, the ranking too");
    DashRig rig;
    // With no pages scripted the fake answers empty, which has to stay distinct from a failed
    // read.
    rig.load();
    const auto& s = rig.cubit->state();
    EXPECT_EQ(s.error, std::nullopt);
    EXPECT_TRUE(s.recentTransactions.empty());
    EXPECT_FALSE(s.recentFailed) << "an empty answer is none yet";
    EXPECT_FALSE(s.comparisonFailed);
    EXPECT_EQ(s.currentPeriodTxCount, 0);
    EXPECT_EQ(s.previousPeriodTxCount, 0);
    EXPECT_TRUE(s.topIngredients.empty());
    EXPECT_FALSE(s.topFailed) << "an empty ranking is no movements";
    EXPECT_EQ(s.totalSkus, 35);
    // The recent list and the two counts. With a count of 0 the sum is known, so its read is
    // saved.
    EXPECT_EQ(rig.requests->pageQueries.size(), 3u) << "no sum read for a count of 0";
  }
  {
    SCOPED_TRACE("the ranking could not be read: empty, said, the rest applied");
    DashRig rig;
    rig.reports->top = {{u"m-1"_s, u"Cà phê hạt"_s, 10, 40, 2.5}};
    rig.reports->topFailed = true;
    // Four pages suffice: the previous count is 0 and has no sum, so the last page is the sum of
    // the current three.
    rig.requests->pages = {dashPage(1, 1), dashPage(1, 3), dashPage(0, 0), dashPage(3, 3)};
    rig.load();
    const auto& s = rig.cubit->state();
    EXPECT_EQ(s.error, std::nullopt);
    // The fake holds a row while it reports the failure, so this shows that the row is not taken
    // over.
    EXPECT_TRUE(s.topIngredients.empty());
    EXPECT_TRUE(s.topFailed);
    EXPECT_FALSE(s.isTopIngredientsLoading);
    EXPECT_FALSE(s.comparisonFailed) << "the request figures were read";
    EXPECT_EQ(s.currentPeriodTxCount, 3);
    // The next comparison that reads the ranking clears it.
    rig.reports->topFailed = false;
    rig.cubit->setPeriod(P::lastMonth);
    // `setPeriod()` returns before its reads are done, so the test waits for the busy flag to
    // fall. The flag is raised before the call returns, or this wait would end at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !rig.cubit->state().isComparativeLoading; }, 2000));
    EXPECT_FALSE(rig.cubit->state().topFailed);
    ASSERT_EQ(rig.cubit->state().topIngredients.size(), 1u);
    EXPECT_EQ(rig.cubit->state().topIngredients[0].ingredientName, u"Cà phê hạt"_s);
  }
  {
    SCOPED_TRACE("the materials could not be counted: 0, said, and the rest applied");
    DashRig rig;
    rig.materials->failWith = "permission_denied";
    rig.reports->summary = {.amountInStock = 20, .amountWarningStock = 3, .amountOutOfStock = 2};
    rig.load();
    const auto& s = rig.cubit->state();
    // Unlike the stock values, the material count may fail without failing the load. Its 0 is then
    // told apart from a real 0 by `skusFailed`.
    EXPECT_EQ(s.error, std::nullopt);
    EXPECT_EQ(s.totalSkus, 0);
    EXPECT_TRUE(s.skusFailed);
    EXPECT_EQ(s.warningStockSummary->amountOutOfStock, 2);
    rig.materials->failWith = nullptr;
    DashRig counted;
    counted.load();
    EXPECT_FALSE(counted.cubit->state().skusFailed);
    EXPECT_EQ(counted.cubit->state().totalSkus, 35);
  }
  {
    SCOPED_TRACE("request reads that could not be made: their zeros, and that they failed");
    DashRig rig;
    const RequestTransactionListResult failed{.hasReachedMax = true, .failed = true};
    // The recent list, the current count; the previous count and its sum answer.
    rig.requests->pages = {failed, failed, dashPage(1, 4), dashPage(4, 4)};
    rig.load();
    const auto& s = rig.cubit->state();
    EXPECT_EQ(s.error, std::nullopt) << "the rest of the dashboard stands";
    EXPECT_EQ(s.totalSkus, 35);
    EXPECT_TRUE(s.recentTransactions.empty());
    EXPECT_TRUE(s.recentFailed);
    EXPECT_EQ(s.currentPeriodTxCount, 0);
    EXPECT_EQ(s.previousPeriodTxCount, 4);
    EXPECT_DOUBLE_EQ(s.previousPeriodInbound, 600);
    // One failed count is enough to set the flag, although the previous period's figures were
    // read.
    EXPECT_TRUE(s.comparisonFailed);
    // The next comparison that reads clears it.
    rig.requests->pages = {dashPage(1, 2), dashPage(1, 1), dashPage(2, 2), dashPage(1, 1)};
    rig.cubit->setPeriod(P::lastMonth);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !rig.cubit->state().isComparativeLoading; }, 2000));
    EXPECT_FALSE(rig.cubit->state().comparisonFailed);
    EXPECT_EQ(rig.cubit->state().currentPeriodTxCount, 2);
  }
  {
    SCOPED_TRACE("an unexpected failure of the comparison clears only the busy flags");
    DashRig rig;
    rig.requests->pages = {dashPage(2, 2), dashPage(1, 5), dashPage(1, 1), dashPage(5, 5),
                           dashPage(1, 1)};
    rig.load();
    ASSERT_EQ(rig.cubit->state().currentPeriodTxCount, 5);
    // An exception instead of a result marked as failed, which takes the path for unexpected
    // errors.
    rig.requests->pageThrows = "socket closed";
    rig.cubit->setPeriod(P::lastMonth);
    QCoreApplication::processEvents();
    const auto& s = rig.cubit->state();
    EXPECT_FALSE(s.isComparativeLoading);
    EXPECT_FALSE(s.isTopIngredientsLoading);
    EXPECT_EQ(s.currentPeriodTxCount, 5) << "the figures before stay";
    // The choice itself is kept although its figures never came.
    EXPECT_EQ(s.selectedPeriod, P::lastMonth);
  }
}

TEST(InventoryDashboardCubit, SumsCoverEveryRequestOfThePeriod) {
  DashRig rig;
  RequestTransactionListResult rest = dashPage(20, 120);
  rest.transactions[3].totalAmount.reset();  // adds 0
  // The previous count of 0 has no sum, so the last two pages both belong to the current period:
  // 100 rows and then the remaining 20.
  rig.requests->pages = {dashPage(0, 0), dashPage(1, 120), dashPage(0, 0), dashPage(100, 120),
                         rest};
  rig.load();
  const auto& s = rig.cubit->state();
  EXPECT_EQ(s.currentPeriodTxCount, 120);
  // 119 * 150 = 17850. Stopping after the first page would give 15000.
  EXPECT_DOUBLE_EQ(s.currentPeriodInbound, 119 * 150.0) << "all 120, one without amount";
  EXPECT_EQ(s.previousPeriodTxCount, 0);
  EXPECT_DOUBLE_EQ(s.previousPeriodInbound, 0);
  const auto& q = rig.requests->pageQueries;
  ASSERT_EQ(q.size(), 5u);
  EXPECT_EQ(std::make_pair(q[3].limit, q[3].start), std::make_pair(100, 0));
  // The second read asks only for what is left, 120 - 100 = 20 rows from row 100 on, and no third
  // read follows.
  EXPECT_EQ(std::make_pair(q[4].limit, q[4].start), std::make_pair(20, 100));
}

TEST(InventoryDashboardCubit, TheLastComparisonStartedWins) {
  // Both orders of finishing are tried, and both must end in the same state.
  for (const bool olderEndsLast : {true, false}) {
    SCOPED_TRACE(olderEndsLast ? "the older comparison ends last" : "the older ends first");
    DashRig rig;
    rig.load();  // this month: every read answers empty
    zelmora_test::CoroGate older, newer;
    // Last month's two counts wait for `older`, the seven days' for `newer`.
    rig.requests->pageGates = {&older, &older, &newer, &newer};
    // Gates and pages are both taken in the order of the calls, so the nines belong to last month
    // and 2 and 1 to the seven days. A 9 in the state can only come from the older comparison.
    rig.requests->pages = {dashPage(1, 9), dashPage(1, 9), dashPage(1, 2), dashPage(1, 1)};
    rig.cubit->setPeriod(P::lastMonth);
    rig.cubit->setPeriod(P::last7Days);
    // Both comparisons are now waiting at their gates.
    EXPECT_TRUE(rig.cubit->state().isComparativeLoading);
    (olderEndsLast ? newer : older).open();
    QCoreApplication::processEvents();
    EXPECT_EQ(rig.cubit->state().selectedPeriod, P::last7Days);
    // When the older one ends first it must not clear the flag, since the newer one is still
    // reading.
    EXPECT_EQ(rig.cubit->state().isComparativeLoading, !olderEndsLast)
        << "busy until the newer one ends";
    EXPECT_NE(rig.cubit->state().currentPeriodTxCount, 9) << "never the older figures";
    (olderEndsLast ? older : newer).open();
    QCoreApplication::processEvents();
    const auto& s = rig.cubit->state();
    EXPECT_EQ(s.selectedPeriod, P::last7Days);
    // When the older one ends last, its answer is dropped and the newer figures stay.
    EXPECT_EQ(s.currentPeriodTxCount, 2);
    EXPECT_EQ(s.previousPeriodTxCount, 1);
    EXPECT_FALSE(s.isComparativeLoading);
    EXPECT_FALSE(s.isTopIngredientsLoading);
  }
}

}  // namespace
}  // namespace zelmora
