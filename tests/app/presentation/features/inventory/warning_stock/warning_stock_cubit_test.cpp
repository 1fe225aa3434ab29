// The warning stock report's holder over a recording report repository: paging, the filters
// and what each reloads, the unit map, failures, and the last load and the last summary
// request winning.
#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <deque>
#include <functional>

#include "app/common/json/json_codec.h"
#include "app/data/repositories/inventory/inv_report_repository.h"
#include "app/presentation/features/inventory/warning_stock/bloc/warning_stock_cubit.h"
#include "tests/app/presentation/features/inventory/warning_stock_fakes.h"
#include "tests/support/coro_gate.h"
#include "tests/support/task_runner.h"

using namespace Qt::Literals::StringLiterals;
using namespace zelmora_test;

namespace zelmora {
namespace warning_stock_test {

// Runs the cubit over a repository fake that records each request and plays back queued answers,
// so a case can check both what was asked and the state it led to. A case queues rows, failures or
// gates on reports, runs one of the holder's tasks to its end with runTask, then reads calls,
// summaryCalls and s(). Answers are taken in the order queued, and a request with nothing queued
// still succeeds with the fake's default. The table at the end gives each case a rig of its own.
struct WarningRig {
  std::shared_ptr<RecordingWarningReports> reports = std::make_shared<RecordingWarningReports>();
  // Must stay declared after reports: members are initialised in declaration order and this one is
  // built from it.
  std::shared_ptr<WarningStockCubit> holder = std::make_shared<WarningStockCubit>(reports);
  ~WarningRig() { holder->close(); }
  const WarningStockState& s() const { return holder->state(); }
};

TEST(WarningStockHolderTest, Cases) {
  struct Case {
    const char* what;
    // Returns void because the ASSERT macros leave a function with a plain return.
    std::function<void(WarningRig&)> run;
  };
  const Case cases[] = {
      {"the first data: warehouses, page 1 and the summary",
       [](WarningRig& r) {
         runTask(r.holder->loadInitialData());
         EXPECT_EQ(r.s().warehouses.size(), 1u);
         ASSERT_EQ(r.reports->calls.size(), 1u);
         EXPECT_EQ(r.reports->calls[0].limit, 20);
         EXPECT_EQ(r.reports->calls[0].start, 0);
         EXPECT_EQ(r.s().status, WarningStockStatus::success);
         ASSERT_TRUE(r.s().summaryData);
         EXPECT_EQ(r.s().summaryData->amountWarningStock, 2);
         // No answer was queued, so this is the fake's default row: material a, whose first unit
         // is kg.
         EXPECT_EQ(r.s().selectedMeasureUnits.at(u"a"_s), u"kg"_s);
       }},
      {"a page below 1 sends nothing",
       [](WarningRig& r) {
         // Pages count from 1 and the offset is (page - 1) * size, so page 0 would ask for start
         // -20. The status staying at initial shows that no load was begun.
         runTask(r.holder->loadPage(0));
         runTask(r.holder->loadPage(-2));
         EXPECT_TRUE(r.reports->calls.empty());
         EXPECT_EQ(r.s().status, WarningStockStatus::initial);
       }},
      {"empty units give no entry; a later row of the same material wins",
       [](WarningRig& r) {
         // The first row alone would choose g for a. The last row brings the default units, whose
         // first is kg, and overwrites it; b has no unit to choose and so gets no key.
         r.reports->answers.push_back(
             {.rows = {warningRow(u"a"_s, Json{{"g", "Gram"}, {"kg", "Kilogram"}}),
                       warningRow(u"b"_s, Json::object()), warningRow(u"a"_s)},
              .total = 3});
         runTask(r.holder->getWarningStock());
         EXPECT_EQ(r.s().selectedMeasureUnits, (std::map<QString, QString>{{u"a"_s, u"kg"_s}}));
       }},
      {"a name of spaces is none and sends no name; a name is trimmed",
       [](WarningRig& r) {
         runTask(r.holder->filterByIngredientName(u"   "_s));
         EXPECT_FALSE(r.s().ingredientNameFilter);
         // The filter is left out of the query altogether, not sent as an empty text.
         EXPECT_FALSE(r.reports->calls.back().query.ingredientName);
         runTask(r.holder->filterByIngredientName(u"  sữa "_s));
         EXPECT_EQ(r.reports->calls.back().query.ingredientName, u"sữa"_s);
         EXPECT_TRUE(r.reports->summaryCalls.empty()) << "the name leaves the summary";
       }},
      {"statuses go in the order chosen; the last released sends none",
       [](WarningRig& r) {
         using enum WarningStockStatusEnum;
         runTask(r.holder->filterByStatuses({outOfStock, warningStock}));
         ASSERT_TRUE(r.reports->calls.back().query.status);
         EXPECT_EQ(*r.reports->calls.back().query.status,
                   (std::vector<WarningStockStatusEnum>{outOfStock, warningStock}));
         runTask(r.holder->filterByStatuses({}));
         EXPECT_TRUE(r.s().selectedStatuses.empty());
         // The optional is still set and holds an empty list; the dereference relies on that.
         EXPECT_TRUE(r.reports->calls.back().query.status->empty());
         EXPECT_TRUE(r.reports->summaryCalls.empty()) << "the statuses leave the summary";
       }},
      {"every warehouse after one clears it and asks the summary for all",
       [](WarningRig& r) {
         runTask(r.holder->filterByWarehouse(u"w1"_s));
         EXPECT_EQ(r.reports->calls.back().query.warehouseId, u"w1"_s);
         EXPECT_EQ(r.reports->summaryCalls.back(), u"w1"_s);
         runTask(r.holder->filterByWarehouse(std::nullopt));
         EXPECT_FALSE(r.s().selectedWarehouseId);
         EXPECT_FALSE(r.reports->calls.back().query.warehouseId);
         ASSERT_EQ(r.reports->summaryCalls.size(), 2u);
         // An empty optional is recorded for the request over all warehouses, so the size is
         // asserted first to tell it from no request at all.
         EXPECT_FALSE(r.reports->summaryCalls.back());
       }},
      {"a page size changed on page 3 shows page 1 at that size with the summary",
       [](WarningRig& r) {
         runTask(r.holder->loadPage(3));
         // (3 - 1) * 20 = 40.
         EXPECT_EQ(r.reports->calls.back().start, 40);
         // Keeping page 3 would ask for start 100 at the new size, which may lie past the end of
         // the list; the page goes back to 1 instead.
         runTask(r.holder->changePageSize(50));
         EXPECT_EQ(r.reports->calls.back().start, 0);
         EXPECT_EQ(r.reports->calls.back().limit, 50);
         EXPECT_EQ(r.s().currentPage, 1);
         // The one summary request comes from the size change; loadPage by itself asks for none.
         EXPECT_EQ(r.reports->summaryCalls.size(), 1u);
       }},
      {"a failure on page 2 keeps page 1's rows; a refresh loads page 1",
       [](WarningRig& r) {
         r.reports->answers.push_back({.rows = {warningRow(u"p1"_s)}, .total = 30});
         // Taken by the second request, so page 1 succeeds and page 2 fails.
         r.reports->answers.push_back({.fail = true});
         runTask(r.holder->getWarningStock());
         runTask(r.holder->loadPage(2));
         EXPECT_EQ(r.s().status, WarningStockStatus::failure);
         // The page number moves to the page asked for even though the load failed, while the rows
         // and the total stay those of page 1.
         EXPECT_EQ(r.s().currentPage, 2);
         EXPECT_EQ(r.s().errorMessage, u"Failed to fetch warning stock: down"_s);
         ASSERT_EQ(r.s().warningStocks.size(), 1u);
         EXPECT_EQ(r.s().warningStocks[0].ingredientId, u"p1"_s);
         EXPECT_EQ(r.s().total, 30);
         // Both queued answers are used up, so this load gets the default answer; its success must
         // also clear the old error message.
         runTask(r.holder->refreshData());
         EXPECT_EQ(r.reports->calls.back().start, 0);
         EXPECT_EQ(r.s().status, WarningStockStatus::success);
         EXPECT_FALSE(r.s().errorMessage);
         EXPECT_EQ(r.reports->summaryCalls.size(), 1u);
       }},
      {"the unit a row shows chosen again is an equal state",
       [](WarningRig& r) {
         runTask(r.holder->getWarningStock());
         int redraws = 0;
         // Registered after the load, so the count covers the unit changes alone. Zero after the
         // first change shows that neither listening nor an equal state calls the listener.
         auto sub = r.holder->listen([&](const WarningStockState&) { ++redraws; });
         r.holder->updateMeasureUnit(u"a"_s, u"kg"_s);
         EXPECT_EQ(redraws, 0);
         r.holder->updateMeasureUnit(u"a"_s, u"g"_s);
         EXPECT_EQ(redraws, 1);
         EXPECT_EQ(r.s().selectedMeasureUnits.at(u"a"_s), u"g"_s);
       }},
      {"a failed summary leaves it unknown, a summary of zeros is known",
       [](WarningRig& r) {
         // Default counts are all zero, yet the optional must be set: zeros from the server differ
         // from no answer.
         r.reports->summaries.push_back({.counts = {}});
         runTask(r.holder->getSummaryData());
         ASSERT_TRUE(r.s().summaryData);
         EXPECT_EQ(*r.s().summaryData, WarningStockSummaryModel::zero());
         // Queued after a success, so the case proves that a failure removes a summary already
         // known and does not leave the old one standing.
         r.reports->summaries.push_back({.fail = true});
         runTask(r.holder->getSummaryData());
         EXPECT_FALSE(r.s().summaryData);
       }},
      {"a failed warehouse list leaves none",
       [](WarningRig& r) {
         r.reports->failWarehouses = true;
         runTask(r.holder->loadWarehouses());
         EXPECT_TRUE(r.s().warehouses.empty());
       }},
      {"only the last load and the last summary started apply",
       [](WarningRig& r) {
         // The gates are held by pointer in the queued answers, so they are declared first and
         // live until the case ends.
         CoroGate slowPage, slowSummary;
         r.reports->answers.push_back(
             {.rows = {warningRow(u"old"_s)}, .total = 1, .gate = &slowPage});
         r.reports->answers.push_back({.rows = {warningRow(u"new"_s)}, .total = 1});
         r.reports->summaries.push_back({.counts = {.amountInStock = 9}, .gate = &slowSummary});
         r.reports->summaries.push_back({.counts = {.amountInStock = 1}});
         // Has to start before the second refresh in order to take the gated answers at the head
         // of the queues; it then waits while the newer refresh runs to its end.
         auto first = start(r.holder->refreshData());
         runTask(r.holder->refreshData());
         // Opened once the newer results are in place, so "old" and the count of 9 arrive late and
         // must be dropped.
         slowPage.open();
         slowSummary.open();
         // Without waiting for the first refresh to finish, the checks below could pass before its
         // stale answers had even arrived.
         ASSERT_TRUE(QTest::qWaitFor([&] { return first->done; }, 2000));
         ASSERT_EQ(r.s().warningStocks.size(), 1u);
         EXPECT_EQ(r.s().warningStocks[0].ingredientId, u"new"_s);
         EXPECT_EQ(r.s().summaryData->amountInStock, 1);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh rig keeps queued answers and recorded calls from reaching the next case. A failed
    // ASSERT leaves just that case's lambda, so the remaining cases still run.
    WarningRig rig;
    c.run(rig);
  }
}

}  // namespace warning_stock_test
}  // namespace zelmora
