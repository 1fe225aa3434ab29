// The ingredient stock report's holder over a repository that records its calls and answers
// them from a queue, some held by gates.

#include <gtest/gtest.h>

#include <QtCore/QString>

#include <deque>
#include <memory>
#include <stdexcept>

#include "app/common/json/json_codec.h"
#include "app/data/repositories/inventory/inv_report_repository.h"
#include "app/presentation/features/inventory/ingredient/bloc/ingredient_stock_cubit.h"
#include "tests/app/presentation/features/inventory/ingredient_stock_fakes.h"
#include "tests/support/coro_gate.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/scoped_time_zone.h"
#include "tests/support/task_runner.h"

namespace zelmora {
namespace {

using namespace Qt::Literals::StringLiterals;
using stock_test::ScriptedReportRepository;
using stock_test::stockRow;

// 2025-12-07T09:30:00Z.
constexpr qint64 kStockNow = 1765099800LL * 1000000;

// The cubit is made from repo and clock, so both must be declared before it. The destructor body
// runs before any member is destroyed, so the cubit is closed while its repository and clock still
// exist.
struct StockRig {
  std::shared_ptr<ScriptedReportRepository> repo = std::make_shared<ScriptedReportRepository>();
  FixedClock clock{kStockNow};
  std::shared_ptr<IngredientStockCubit> cubit = std::make_shared<IngredientStockCubit>(repo, clock);
  ~StockRig() { cubit->close(); }
};

TEST(IngredientStockCubit, PagingAndPageSize) {
  const struct {
    const char* what;
    int pageSize;  // 0: keep 20
    int page;
    bool sent;
    // For a page that is sent, start is (page - 1) * limit, so page 3 at 50 asks from row 100.
    // Cases that send nothing leave start and limit unchecked.
    int start, limit, currentPage;
  } cases[] = {
      {"page 0 sends nothing", 0, 0, false, 0, 0, 1},
      {"page -1 sends nothing", 0, -1, false, 0, 0, 1},
      {"page 3 at 50", 50, 3, true, 100, 50, 3},
      {"page 2 at 20", 0, 2, true, 20, 20, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    StockRig rig;
    if (c.pageSize) {
      zelmora_test::runTask(rig.cubit->changePageSize(c.pageSize));
      // changePageSize loads by itself. Its call is dropped here so that calls[0] below is the one
      // made by loadPage.
      rig.repo->calls.clear();
    }
    zelmora_test::runTask(rig.cubit->loadPage(c.page));
    ASSERT_EQ(rig.repo->calls.size(), c.sent ? 1u : 0u);
    if (c.sent) {
      EXPECT_EQ(rig.repo->calls[0].start, c.start);
      EXPECT_EQ(rig.repo->calls[0].limit, c.limit);
      EXPECT_EQ(rig.repo->calls[0].query.isActive, true);
    }
    // A page below 1 must leave the current page at 1 as well as send nothing.
    EXPECT_EQ(rig.cubit->state().currentPage, c.currentPage);
  }
  // A new size on page 4 goes back to the first page.
  StockRig rig;
  zelmora_test::runTask(rig.cubit->loadPage(4));
  zelmora_test::runTask(rig.cubit->changePageSize(50));
  // One call for page 4 and one for the new size. Had the page been kept, the second would start
  // at 150 instead of 0.
  ASSERT_EQ(rig.repo->calls.size(), 2u);
  EXPECT_EQ(rig.repo->calls[1].start, 0);
  EXPECT_EQ(rig.repo->calls[1].limit, 50);
  EXPECT_EQ(rig.cubit->state().currentPage, 1);
  EXPECT_EQ(rig.cubit->state().pageSize, 50);
}

TEST(IngredientStockCubit, UnitMapFollowsEveryLoad) {
  StockRig rig;
  Json kgFirst = Json::object();
  kgFirst["kg"] = "Kilogram";
  kgFirst["g"] = "Gram";
  // This row has units but no id, so there is no key under which a choice could be stored.
  IngredientStockModel noId = stockRow({}, kgFirst);
  noId.ingredientId.reset();
  // The opposite gap: an id to store under, but no units to choose from.
  IngredientStockModel noUnits = stockRow(u"b"_s);
  noUnits.measureUnits.reset();
  const std::vector<IngredientStockModel> rows = {stockRow(u"a"_s, kgFirst), noId, noUnits,
                                                  stockRow(u"c"_s)};
  // One answer for each load below: the first, page 2 and the ingredient filter. The rows are the
  // same each time, so a change in the unit map comes from the cubit and not from the data.
  rig.repo->answers = {{rows, 30}, {rows, 30}, {rows, 30}};
  zelmora_test::runTask(rig.cubit->getIngredientStock());
  // Only row a qualifies. Its first unit is kg although g sorts before it, so a map ordered by key
  // would fail here.
  const std::map<QString, QString> expected = {{u"a"_s, u"kg"_s}};
  EXPECT_EQ(rig.cubit->state().selectedMeasureUnits, expected)
      << "the first key as delivered; rows without id or units get none";
  EXPECT_EQ(rig.cubit->state().status, IngredientStockStatus::success);
  EXPECT_EQ(rig.cubit->state().total, 30);

  // Moving away from the default first is what makes the reset visible after the next load.
  rig.cubit->updateMeasureUnit(u"a"_s, u"g"_s);
  EXPECT_EQ(rig.cubit->state().selectedMeasureUnits.at(u"a"_s), u"g"_s);
  EXPECT_EQ(rig.repo->calls.size(), 1u) << "a unit choice sends nothing";
  zelmora_test::runTask(rig.cubit->loadPage(2));
  EXPECT_EQ(rig.cubit->state().selectedMeasureUnits, expected) << "a page change resets it";
  rig.cubit->updateMeasureUnit(u"a"_s, u"g"_s);
  zelmora_test::runTask(rig.cubit->filterByIngredient(u"a"_s));
  EXPECT_EQ(rig.cubit->state().selectedMeasureUnits, expected) << "a filter change resets it";
  EXPECT_EQ(rig.repo->calls.back().query.ingredientId, u"a"_s);
}

TEST(IngredientStockCubit, FiltersFailuresAndLists) {
  StockRig rig;
  rig.repo->failWarehouses = true;
  // Taken in order: the initial load succeeds with row a, the wh-1 filter fails, and clearing that
  // filter succeeds with row b.
  rig.repo->answers = {{{stockRow(u"a"_s)}, 1}, {{}, 0, true}, {{stockRow(u"b"_s)}, 1}};
  {
    // In this POSIX form the sign is reversed, so ICT-7 is seven hours ahead of UTC and 09:30Z
    // reads 16:30. The zone is needed only while loadInitialData builds the period; later checks
    // compare texts already made.
    zelmora_test::ScopedTimeZone zone("ICT-7");
    zelmora_test::runTask(rig.cubit->loadInitialData());
  }
  const IngredientStockState& s = rig.cubit->state();
  EXPECT_TRUE(s.warehouses.empty()) << "a failed warehouse list is empty";
  EXPECT_EQ(s.ingredients.size(), 1u);
  EXPECT_EQ(s.status, IngredientStockStatus::success) << "the list failure leaves status alone";
  // Seven days back from the clock's 7 December, at the same time of day: the initial period runs
  // from moment to moment and is not widened to whole days.
  const std::vector<QString> period = {u"2025-11-30T16:30:00.000"_s, u"2025-12-07T16:30:00.000"_s};
  EXPECT_EQ(s.selectedDateRange, period) << "local texts without zone";
  ASSERT_EQ(rig.repo->calls.size(), 1u);
  EXPECT_EQ(rig.repo->calls[0].query.dateRange, period) << "the first page carries the period";

  zelmora_test::runTask(rig.cubit->filterByWarehouse(u"wh-1"_s));
  EXPECT_EQ(rig.repo->calls.back().query.warehouseId, u"wh-1"_s);
  EXPECT_EQ(rig.cubit->state().status, IngredientStockStatus::failure);
  EXPECT_EQ(rig.cubit->state().errorMessage, u"Failed to fetch ingredient stock: down"_s);
  // The rows of the first load must survive the failed one, so the page still has something to
  // show beside the error.
  ASSERT_EQ(rig.cubit->state().ingredientStocks.size(), 1u) << "the rows stay after a failure";
  EXPECT_EQ(rig.cubit->state().ingredientStocks[0].ingredientId, u"a"_s);

  // An unset id removes the criterion, and the next call must leave it out instead of repeating
  // wh-1.
  zelmora_test::runTask(rig.cubit->filterByWarehouse(std::nullopt));
  EXPECT_FALSE(rig.repo->calls.back().query.warehouseId) << "cleared: not sent";
  EXPECT_FALSE(rig.cubit->state().selectedWarehouseId);
  EXPECT_FALSE(rig.cubit->state().errorMessage) << "a success clears the error";
  EXPECT_EQ(rig.cubit->state().ingredientStocks[0].ingredientId, u"b"_s);

  zelmora_test::runTask(rig.cubit->filterByWarehouseType(WarehouseTypesEnum::cold));
  EXPECT_EQ(rig.cubit->state().selectedWarehouseType, WarehouseTypesEnum::cold);
  // The initial load, wh-1, the cleared warehouse and now the type make four calls.
  EXPECT_EQ(rig.repo->calls.size(), 4u) << "the type is kept and page 1 reloaded";
}

TEST(IngredientStockCubit, RecreateOutcomes) {
  const struct {
    const char* what;
    // Unset makes the repository throw, which the cubit must turn into a failed outcome with a
    // text instead of letting it escape.
    std::optional<bool> answer;
    RecreateOutcome outcome;
    const char* error;
    // How many stock loads follow. Only an accepted recreate changes what the report would show,
    // so only that one reloads.
    std::size_t loads;
  } cases[] = {
      {"accepted: page 1 again", true, RecreateOutcome::accepted, "", 1},
      {"refused: no reload", false, RecreateOutcome::refused, "", 0},
      {"thrown: the text", std::nullopt, RecreateOutcome::failed,
       "Failed to recreate stock report: gone", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    StockRig rig;
    rig.repo->recreateAnswer = c.answer;
    const std::optional<RecreateResult> result =
        zelmora_test::runTask(rig.cubit->recreateStockReport(u"a"_s));
    EXPECT_EQ(result->outcome, c.outcome);
    EXPECT_EQ(result->error, QString::fromUtf8(c.error));
    // The rig is new for each case and nothing was loaded beforehand, so any call counted here
    // comes from the recreate itself.
    EXPECT_EQ(rig.repo->calls.size(), c.loads);
    if (c.loads) {
      EXPECT_EQ(rig.repo->calls[0].start, 0);
    }
  }
}

TEST(IngredientStockCubit, OnlyTheLastLoadStartedApplies) {
  StockRig rig;
  auto first = std::make_shared<zelmora_test::CoroGate>();
  auto second = std::make_shared<zelmora_test::CoroGate>();
  // Answers are handed out in call order: the wh-1 load gets the old row behind the first gate,
  // the wh-2 load the new row behind the second.
  rig.repo->answers = {{{stockRow(u"old"_s)}, 1, false, first},
                       {{stockRow(u"new"_s)}, 1, false, second}};
  // Both loads are started without waiting for their end, so they are in flight together.
  auto older = zelmora_test::start(rig.cubit->filterByWarehouse(u"wh-1"_s));
  auto newer = zelmora_test::start(rig.cubit->filterByWarehouse(u"wh-2"_s));
  // The newer load is released first, so the older answer arrives last. If the cubit simply
  // applied answers as they came, the old row would overwrite the new one.
  second->open();
  first->open();
  // The overtaken load must still run to its end; only its result is dropped.
  EXPECT_TRUE(older->done && newer->done);
  ASSERT_EQ(rig.cubit->state().ingredientStocks.size(), 1u);
  EXPECT_EQ(rig.cubit->state().ingredientStocks[0].ingredientId, u"new"_s);
  EXPECT_EQ(rig.cubit->state().selectedWarehouseId, u"wh-2"_s);
  EXPECT_EQ(rig.cubit->state().status, IngredientStockStatus::success);
}

}  // namespace
}  // namespace zelmora
