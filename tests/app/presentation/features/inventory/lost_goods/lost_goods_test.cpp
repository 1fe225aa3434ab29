// Lost goods: the holder over recording repositories (paging, stored filters, the picks, the
// stale page), then the "/lostGoods" screen: the debounced search and the warehouse picker, the
// pages on scrolling, the row texts, the movement sheet, the make-up sheet with its checks and
// ratio, the row pane, the keyboard, the contrast and pictures; and the create sheet over the
// real quick-add panel and count line editors: warehouse, picks, "Completed" and its retry.
#include <gtest/gtest.h>

#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QListView>
#include <QtWidgets/QScrollBar>
#include <deque>
#include <map>
#include <stdexcept>

#include "app/data/repositories/inventory/movement_repositories.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/features/inventory/audit/widgets/audit_quick_add_widget.h"
#include "app/presentation/features/inventory/audit/widgets/ingredient_item_modifier_widget.h"
#include "app/presentation/features/inventory/audit/widgets/scan_panel.h"
#include "app/presentation/features/inventory/common/widgets/search_filter_widgets.h"
#include "app/presentation/features/inventory/common/widgets/select_bottom_sheet_widget.h"
#include "app/presentation/features/inventory/lost_goods/bloc/lost_goods_cubit.h"
#include "app/presentation/features/inventory/lost_goods/screens/inventory_lost_goods_screen.h"
#include "app/presentation/features/inventory/shell/inventory_routes.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/placeholders.h"
#include "app/presentation/kit/pull_to_refresh.h"
#include "app/presentation/kit/row_action_pane.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"
#include "tests/app/presentation/features/inventory/audit_fakes.h"
#include "tests/app/presentation/features/payment/payment_widget_rig.h"
#include "tests/app/presentation/kit/kit_test_support.h"
#include "tests/app/presentation/kit/window_shots.h"
#include "tests/support/coro_gate.h"
#include "tests/support/png_file.h"
#include "tests/support/scoped_time_zone.h"
#include "tests/support/task_runner.h"
#include "tests/support/test_paths.h"

using namespace zelmora_test;
using namespace std::chrono_literals;

namespace zelmora {
namespace lost_goods_test {

using audit_test::FixedWarehouses;
using audit_test::RecordingAuditDetail;

// The arguments as they arrived. Both optionals stay unflattened, so a test can tell a filter that
// was not sent (none) from one that was sent as empty text.
struct LostQuery {
  std::optional<QString> filter;
  int limit = 0;
  QString sort;
  int start = 0;
  std::optional<QString> warehouseId;
};

// Pages over `reports`; a query waits for the next queued gate; `failWith` throws.
class RecordingLostGoods final : public LostGoodsRepository {
 public:
  std::vector<LostReportModel> reports;
  std::vector<LostQuery> queries;
  // Not owned: the gates live in the test. One is taken per query in call order, and an empty
  // queue or a null entry answers without waiting.
  std::deque<CoroGate*> gates;
  const char* failWith = nullptr;
  std::map<QString, TransactionModel> transactions;
  QStringList transactionQueries;
  // Unlike `gates` this one is not used up: movement reads await it for as long as it is set, so a
  // test that wants later reads to run freely sets it back to null.
  CoroGate* transactionGate = nullptr;
  std::vector<LostReportModel> created;
  std::optional<bool> createAnswer = true;  // none: the write throws

  // Replaces the reports with r0 to r(count - 1). The index in the id shows which page a row came
  // from: at ten rows a page, r10 is the first row of page 2.
  void fill(int count) {
    reports.clear();
    for (int i = 0; i < count; ++i)
      reports.push_back({.id = u"r%1"_s.arg(i),
                         .qtyLost = 1,
                         .createdByName = u"Lan"_s,
                         .ingredient = LostReportIngredientModel{.name = u"Material %1"_s.arg(i)}});
  }

  QCoro::Task<LostReportListResult> getLostReports(std::optional<QString> filter, int limit,
                                                   QString sort, int start,
                                                   std::optional<QString> warehouseId) override {
    // Logged before the wait, so a query still held by its gate already counts in `queries`.
    queries.push_back({filter, limit, sort, start, warehouseId});
    CoroGate* gate = nullptr;
    // The gate leaves the queue before the wait starts. Two overlapping queries therefore wait on
    // two different gates, and the test chooses which of them answers first.
    if (!gates.empty()) {
      gate = gates.front();
      gates.pop_front();
    }
    if (gate) co_await gate->wait();
    // Read after the wait: what counts is the value at the moment the gate opens, not when the
    // query was made.
    if (failWith) throw std::runtime_error(failWith);
    LostReportListResult page{.total = static_cast<int>(reports.size())};
    // Copies the window from start up to start + limit, stopping at the end: with 25 reports,
    // start 20 and limit 10 give r20 to r24. Filter, sort and warehouse are recorded but do not
    // narrow the rows, so tests check them in `queries` and not by the rows that come back.
    for (int i = start; i < start + limit && i < page.total; ++i)
      page.reports.push_back(reports[static_cast<std::size_t>(i)]);
    // A page is the last one when its window reaches the total: 20 + 10 >= 25 holds, 0 + 10 >= 25
    // does not. With exactly 10 reports page 1 is already the last.
    page.hasReachedMax = start + limit >= page.total;
    co_return page;
  }
  QCoro::Task<std::optional<TransactionModel>> getLostReportById(QString id) override {
    transactionQueries << id;
    if (transactionGate) co_await transactionGate->wait();
    auto found = transactions.find(id);
    if (found == transactions.end()) co_return std::nullopt;
    co_return std::optional<TransactionModel>(found->second);
  }
  QCoro::Task<bool> createLostReport(LostReportModel report) override {
    // Worked out before the move below, after which the id can no longer be read from `report`.
    // The report is logged even when it is refused or the write throws, so `created` counts
    // attempts, not successes.
    const bool refused = refuse.contains(report.ingredientId.value_or(QString()));
    created.push_back(std::move(report));
    if (!createAnswer) throw std::runtime_error("transport");
    co_return *createAnswer && !refused;
  }
  QStringList refuse;  // materials whose report the server refuses
};

// The holder over three fakes that the test can still reach through their own pointers. `holder`
// is declared last because its initializer uses the other three, and members are initialised in
// declaration order. Closing it in the destructor body happens while the repositories are still
// alive.
struct HolderRig {
  std::shared_ptr<RecordingAuditDetail> detail = std::make_shared<RecordingAuditDetail>();
  std::shared_ptr<FixedWarehouses> stores = std::make_shared<FixedWarehouses>();
  std::shared_ptr<RecordingLostGoods> lost = std::make_shared<RecordingLostGoods>();
  std::shared_ptr<LostGoodsCubit> holder = std::make_shared<LostGoodsCubit>(detail, stores, lost);
  ~HolderRig() { holder->close(); }

  // Runs one load and returns what its callback was given: none for success, a text for a failure.
  // The starting marker stays when the callback was not called at all, so a missing answer cannot
  // pass for a success. An empty FilterFn stands for "no function given", which is not the same as
  // a function that yields none.
  std::optional<QString> load(std::optional<int> page, FilterFn<QString> filter = {},
                              FilterFn<QString> warehouse = {}) {
    std::optional<QString> answer = u"(not answered)"_s;
    runTask(holder->fetchLostReports(page, std::move(filter), std::move(warehouse),
                                     [&](std::optional<QString> error) { answer = error; }));
    return answer;
  }
  QStringList ids() const {
    QStringList out;
    for (const auto& r : *holder->state().lostReportsList) out << r.id.value_or(QString());
    return out;
  }
};

// A stock line of 5 kg at ratio 1 whose name follows from the id. The id is set both on the line
// and on its ingredient, so the two agree whichever one is read.
IngredientQuantityModel stockOf(const QString& id) {
  return {.inStockQty = 5,
          .ingredient = LostReportIngredientModel{.id = id, .name = u"Stock "_s + id},
          .ingredientId = id,
          .measureUnitCode = u"kg"_s,
          .ratio = 1};
}

// Paging, stored filters, failures and overtaken loads, one case each. The cases run as functions
// over a fresh rig, so a filter or page index stored by one case cannot reach the next.
TEST(LostGoodsHolderTest, PagesAndFilters) {
  struct Case {
    const char* what;
    std::function<void(HolderRig&)> run;
  };
  const Case cases[] = {
      {"a load without page after page 2 starts at 20 and appends",
       [](HolderRig& r) {
         // With ten rows a page, page 2 starts at (2 - 1) * 10 = 10 and the load without a page
         // goes on to page 3 at 20. That one brings the last 5 of the 25 rows, so the list grows
         // from 10 to 15 and ends with r24.
         r.lost->fill(25);
         r.load(2);
         EXPECT_EQ(r.lost->queries.back().start, 10);
         EXPECT_EQ(r.ids().size(), 10) << "a page other than 1 after none appends to nothing";
         r.load(std::nullopt);
         EXPECT_EQ(r.lost->queries.back().start, 20);
         EXPECT_EQ(r.lost->queries.back().limit, 10);
         EXPECT_EQ(r.lost->queries.back().sort, u"createdAt:desc"_s);
         EXPECT_EQ(r.ids().size(), 15);
         EXPECT_EQ(r.ids().back(), u"r24"_s);
         EXPECT_EQ(r.holder->state().pageIndex, 3);
         EXPECT_TRUE(r.holder->state().hasReachMax);
         EXPECT_EQ(r.holder->state().total, 25);
         // Going back to page 1 drops the 15 rows for r0 to r9. The end mark has to fall as well,
         // or scrolling could not load page 2 again.
         r.load(1);
         EXPECT_EQ(r.ids().size(), 10) << "page 1 replaces";
         EXPECT_FALSE(r.holder->state().hasReachMax);
       }},
      {"a search yielding the empty text sends and stores it",
       [](HolderRig& r) {
         // The function returns a filled optional that holds an empty text. That is a filter of
         // its own and has to reach both the repository and the state as such, not as none.
         r.load(1, [] { return std::optional<QString>(QString()); });
         ASSERT_TRUE(r.lost->queries.back().filter.has_value());
         EXPECT_EQ(*r.lost->queries.back().filter, QString());
         ASSERT_TRUE(r.holder->state().filterString.has_value());
       }},
      {"a warehouse function yielding none clears the stored warehouse",
       [](HolderRig& r) {
         // Three loads: one stores w1, one has a function that yields none, one has no function.
         // The last shows that the clearing itself was stored, because a load without functions
         // repeats what the state holds.
         r.load(1, {}, [] { return std::optional<QString>(u"w1"_s); });
         EXPECT_EQ(r.lost->queries.back().warehouseId, u"w1"_s);
         r.load(1, {}, [] { return std::optional<QString>(); });
         EXPECT_FALSE(r.lost->queries.back().warehouseId);
         EXPECT_FALSE(r.holder->state().warehouseIdFilter);
         r.load(1);
         EXPECT_FALSE(r.lost->queries.back().warehouseId);
       }},
      {"a call without functions repeats the stored filters",
       [](HolderRig& r) {
         r.load(
             1, [] { return std::optional<QString>(u"bo "_s); },
             [] { return std::optional<QString>(u"w2"_s); });
         r.load(1);
         EXPECT_EQ(r.lost->queries.back().filter, u"bo "_s) << "as typed";
         EXPECT_EQ(r.lost->queries.back().warehouseId, u"w2"_s);
       }},
      {"a thrown read keeps the rows, marks the failure and answers its text",
       [](HolderRig& r) {
         r.lost->fill(3);
         r.load(1);
         // The expected state is the one from before the failure with a single flag changed.
         // Comparing whole states also shows that the filter "x" of the failed load was not stored
         // and that the rows, page and total stayed.
         LostGoodsState failed = r.holder->state();
         failed.loadFailed = true;
         r.lost->failWith = "server down";
         EXPECT_EQ(r.load(1, [] { return std::optional<QString>(u"x"_s); }), u"server down"_s);
         EXPECT_TRUE(r.holder->state() == failed);
         r.lost->failWith = nullptr;
         EXPECT_EQ(r.load(1), std::nullopt) << "answered on success too";
         EXPECT_FALSE(r.holder->state().loadFailed);
       }},
      {"a page answered after a newer load started is not applied",
       [](HolderRig& r) {
         r.lost->fill(25);
         CoroGate slow, quick;
         // Gates are taken in call order: the load of page 1 waits on `slow`, the load of page 2
         // on `quick`. Opening `quick` first lets the newer load answer before the older one.
         r.lost->gates = {&slow, &quick};
         QStringList answers;
         auto first = start(r.holder->fetchLostReports(
             1, [] { return std::optional<QString>(u"old"_s); }, {},
             [&](std::optional<QString> e) { answers << e.value_or(u"ok-old"_s); }));
         auto second = start(r.holder->fetchLostReports(
             2, [] { return std::optional<QString>(u"new"_s); }, {},
             [&](std::optional<QString> e) { answers << e.value_or(u"ok-new"_s); }));
         quick.open();
         ASSERT_TRUE(QTest::qWaitFor([&] { return second->done; }, 2000));
         slow.open();
         ASSERT_TRUE(QTest::qWaitFor([&] { return first->done; }, 2000));
         // Both callbacks run, and the overtaken load reports no error either. Its page is dropped
         // all the same: the state stays at page 2 with filter "new" and starts with r10, where
         // page 1 would have started with r0.
         EXPECT_EQ(answers, (QStringList{u"ok-new"_s, u"ok-old"_s}));
         EXPECT_EQ(r.holder->state().pageIndex, 2);
         EXPECT_EQ(r.holder->state().filterString, u"new"_s);
         EXPECT_EQ(r.ids().front(), u"r10"_s);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HolderRig rig;
    c.run(rig);
  }
}

// The rest of the holder's calls: warehouses, a warehouse's stock, the list of picks, a single
// write and a movement read. As above, a case starts from a fresh rig, so the picks begin empty.
TEST(LostGoodsHolderTest, WarehousesStockPicksAndWrites) {
  struct Case {
    const char* what;
    std::function<void(HolderRig&)> run;
  };
  const Case cases[] = {
      {"every warehouse is stored",
       [](HolderRig& r) {
         // Before the read the state holds no list at all, which is not the same as a list that
         // was read and is empty.
         EXPECT_FALSE(r.holder->state().warehouses) << "none before the read";
         r.stores->warehouses = {{.id = u"w1"_s}, {.id = u"w2"_s}};
         runTask(r.holder->onGetWarehouseList());
         ASSERT_TRUE(r.holder->state().warehouses);
         EXPECT_EQ((*r.holder->state().warehouses)->size(), 2u);
       }},
      {"a warehouse's stock is stored and the picks emptied",
       [](HolderRig& r) {
         r.detail->stock[u"w1"_s] = {stockOf(u"a"_s), stockOf(u"b"_s)};
         // A pick made before the load, so that the emptying below is visible. Picks belong to the
         // stock of one warehouse, and loading another's must not leave them behind.
         r.holder->addSelectedIngredientQuantity(stockOf(u"z"_s));
         const auto stock = runTask(r.holder->getIngredientQuantityByWarehouseId(u"w1"_s));
         EXPECT_EQ(stock.size(), 2u);
         EXPECT_EQ(r.holder->state().ingredientQuantities->size(), 2u);
         EXPECT_TRUE(r.holder->state().selectedIngredientQuantities->empty());
       }},
      {"a warehouse's stock failing empties stock and picks",
       [](HolderRig& r) {
         // Stock is loaded and picked first, so that the failing read of "gone" has something to
         // empty. The failure reaches the caller as an empty list and not as an exception.
         r.detail->stock[u"w1"_s] = {stockOf(u"a"_s)};
         runTask(r.holder->getIngredientQuantityByWarehouseId(u"w1"_s));
         r.holder->addSelectedIngredientQuantity(stockOf(u"a"_s));
         const auto stock = runTask(r.holder->getIngredientQuantityByWarehouseId(u"gone"_s));
         EXPECT_TRUE(stock.empty());
         EXPECT_TRUE(r.holder->state().ingredientQuantities->empty());
         EXPECT_TRUE(r.holder->state().selectedIngredientQuantities->empty());
       }},
      {"updating a material that is not picked changes nothing",
       [](HolderRig& r) {
         r.holder->addSelectedIngredientQuantity(stockOf(u"a"_s));
         // The whole state is compared, so an update for b must neither add a pick nor touch the
         // one of a. The second half updates a itself and sees its quantity become 2, which shows
         // that the update does work for a picked material.
         const LostGoodsState before = r.holder->state();
         IngredientItemModifierDataProps other;
         other.ingredientId = u"b"_s;
         other.actualQty = 3;
         r.holder->updateSelectedIngredientQuantity(other);
         EXPECT_TRUE(r.holder->state() == before);
         IngredientItemModifierDataProps same = (*before.selectedIngredientQuantities)[0];
         same.actualQty = 2;
         r.holder->updateSelectedIngredientQuantity(same);
         EXPECT_EQ((*r.holder->state().selectedIngredientQuantities)[0].actualQty, 2);
       }},
      {"removing an id picked twice removes both; clearing empties",
       [](HolderRig& r) {
         // The holder accepts the same material twice, and removal goes by id and not by position:
         // from a, b, a, removing a leaves b alone.
         r.holder->addSelectedIngredientQuantity(stockOf(u"a"_s));
         r.holder->addSelectedIngredientQuantity(stockOf(u"b"_s));
         r.holder->addSelectedIngredientQuantity(stockOf(u"a"_s));
         r.holder->removeSelectedIngredientQuantity(u"a"_s);
         ASSERT_EQ(r.holder->state().selectedIngredientQuantities->size(), 1u);
         EXPECT_EQ((*r.holder->state().selectedIngredientQuantities)[0].ingredientId, u"b"_s);
         r.holder->clearSelectedIngredientQuantities();
         EXPECT_TRUE(r.holder->state().selectedIngredientQuantities->empty());
       }},
      {"a report without status is sent as lost; a thrown write answers false",
       [](HolderRig& r) {
         EXPECT_TRUE(runTask(r.holder->onCreateLostReport(u"m1"_s, u"g"_s, u"w1"_s, 300, 1000)));
         ASSERT_EQ(r.lost->created.size(), 1u);
         const LostReportModel& sent = r.lost->created[0];
         EXPECT_EQ(sent.status, u"lost"_s);
         EXPECT_EQ(sent.ingredientId, u"m1"_s);
         EXPECT_EQ(sent.measureUnitCode, u"g"_s);
         EXPECT_EQ(sent.warehouseId, u"w1"_s);
         EXPECT_EQ(sent.qtyLost, 300);
         EXPECT_EQ(sent.ratio, 1000);
         // A thrown write is turned into the answer false, and the state stays equal as a whole:
         // the caller learns of the failure from the return value.
         const LostGoodsState before = r.holder->state();
         r.lost->createAnswer = std::nullopt;
         EXPECT_FALSE(runTask(r.holder->onCreateLostReport(u"m1"_s, u"g"_s, u"w1"_s, 1, 1)));
         EXPECT_TRUE(r.holder->state() == before);
       }},
      {"the movement behind a report, none without one",
       [](HolderRig& r) {
         r.lost->transactions[u"r1"_s] = {.code = u"TR-1"_s};
         EXPECT_EQ(runTask(r.holder->getLostTransactionById(u"r1"_s))->code, u"TR-1"_s);
         EXPECT_FALSE(runTask(r.holder->getLostTransactionById(u"r2"_s)));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HolderRig rig;
    c.run(rig);
  }
}

// A pick with its quantity, unit and measures set directly. A quantity of none stands for a field
// not filled in; 0 is a filled one, though createLostReports refuses both.
IngredientItemModifierDataProps pickOf(
    const QString& id, std::optional<double> quantity, QString unit = u"kg"_s,
    std::vector<IngredientRecipeMeasureDetailModel> measures = {}) {
  IngredientItemModifierDataProps pick;
  pick.ingredientId = id;
  pick.name = u"Material "_s + id;
  pick.measureUnitCode = std::move(unit);
  pick.actualQty = quantity;
  pick.recipeMeasures = std::move(measures);
  return pick;
}

// The ratio comes from the first measure whose unit code is the pick's own. With kg 1, g 1000 and
// g 5, a pick in g gets 1000 and not 5. When no measure matches, or the matching one has no ratio,
// the result is 1, so the quantity is taken as it stands.
TEST(LostGoodsHolderTest, ThePickRatioIsItsUnitsMeasure) {
  const struct {
    const char* what;
    IngredientItemModifierDataProps pick;
    double ratio;
  } cases[] = {
      {"a pick in g with a measure of ratio 1000",
       pickOf(u"a"_s, 1, u"g"_s,
              {{.measureUnitCode = u"kg"_s, .ratio = 1},
               {.measureUnitCode = u"g"_s, .ratio = 1000},
               {.measureUnitCode = u"g"_s, .ratio = 5}}),
       1000},
      {"a unit not among the measures",
       pickOf(u"a"_s, 1, u"ml"_s, {{.measureUnitCode = u"g"_s, .ratio = 1000}}), 1},
      {"a measure without ratio", pickOf(u"a"_s, 1, u"g"_s, {{.measureUnitCode = u"g"_s}}), 1},
      {"no measures", pickOf(u"a"_s, 1), 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(lostPickRatio(c.pick), c.ratio);
  }
}

TEST(LostGoodsHolderTest, ReportsOnePerPickAndKeepsOnlyTheRefused) {
  // Picking takes two steps: a stock line is added first, then the update sets quantity, unit and
  // measures on the pick with the same ingredient id. The order matters, because an update for a
  // material that is not picked yet changes nothing.
  const auto pickAll = [](HolderRig& r, std::vector<IngredientItemModifierDataProps> picks) {
    for (const auto& p : picks) {
      r.holder->addSelectedIngredientQuantity(stockOf(p.ingredientId));
      r.holder->updateSelectedIngredientQuantity(p);
    }
  };
  {
    SCOPED_TRACE("nothing is sent without a warehouse, a pick or a quantity above 0");
    HolderRig r;
    // One holder is led through one missing thing at a time: no pick, b without a quantity, b at
    // 0, and at last two complete picks but no warehouse. One bad pick stops the whole batch: a
    // with quantity 2 would do, yet it is not sent either, as the empty `created` shows at the
    // end.
    EXPECT_EQ(runTask(r.holder->createLostReports(u"w1"_s)), LostReportsOutcome::invalid);
    pickAll(r, {pickOf(u"a"_s, 2), pickOf(u"b"_s, std::nullopt)});
    EXPECT_EQ(runTask(r.holder->createLostReports(u"w1"_s)), LostReportsOutcome::invalid);
    r.holder->updateSelectedIngredientQuantity(pickOf(u"b"_s, 0));
    EXPECT_EQ(runTask(r.holder->createLostReports(u"w1"_s)), LostReportsOutcome::invalid);
    r.holder->updateSelectedIngredientQuantity(pickOf(u"b"_s, 1));
    EXPECT_EQ(runTask(r.holder->createLostReports(std::nullopt)), LostReportsOutcome::invalid);
    EXPECT_TRUE(r.lost->created.empty());
  }
  {
    SCOPED_TRACE("the second refused: the first reported once, the second kept for a retry");
    HolderRig r;
    // a is sent as 1.5 with unit g and ratio 1000: the quantity goes out as typed and the ratio
    // travels beside it, nothing is multiplied here. b has no measures and falls back to ratio 1.
    pickAll(r, {pickOf(u"a"_s, 1.5, u"g"_s, {{.measureUnitCode = u"g"_s, .ratio = 1000}}),
                pickOf(u"b"_s, 4)});
    r.lost->refuse = {u"b"_s};
    EXPECT_EQ(runTask(r.holder->createLostReports(u"w1"_s)), LostReportsOutcome::failed);
    ASSERT_EQ(r.lost->created.size(), 2u) << "every pick is sent";
    EXPECT_EQ(r.lost->created[0].ingredientId, u"a"_s);
    EXPECT_EQ(r.lost->created[0].ratio, 1000);
    EXPECT_EQ(r.lost->created[0].measureUnitCode, u"g"_s);
    EXPECT_EQ(r.lost->created[0].qtyLost, 1.5);
    EXPECT_EQ(r.lost->created[0].status, u"lost"_s);
    EXPECT_EQ(r.lost->created[0].warehouseId, u"w1"_s);
    // An accepted pick leaves the list at once, even though the batch as a whole failed. This is
    // what keeps a retry from reporting a twice: the next call sends b alone, as the third entry
    // of `created`.
    ASSERT_EQ(r.holder->state().selectedIngredientQuantities->size(), 1u);
    const auto& left = (*r.holder->state().selectedIngredientQuantities)[0];
    EXPECT_EQ(left.ingredientId, u"b"_s);
    EXPECT_EQ(left.actualQty, 4) << "with its quantity";
    r.lost->refuse.clear();
    EXPECT_EQ(runTask(r.holder->createLostReports(u"w1"_s)), LostReportsOutcome::created);
    ASSERT_EQ(r.lost->created.size(), 3u);
    EXPECT_EQ(r.lost->created[2].ingredientId, u"b"_s) << "only the refused one again";
    EXPECT_TRUE(r.holder->state().selectedIngredientQuantities->empty());
  }
}

// ---- screen -------------------------------------------------------------------------------------

LostReportModel reportOf(const QString& id, const QString& name, double lost,
                         std::optional<QString> unitName = u"Kilogram"_s) {
  // Created at 08:30 UTC, which the tests' zone Asia/Ho_Chi_Minh (UTC+7) shows as 15:30 on the
  // same day. Without a unit name the unit object is left out while the unit code stays kg.
  LostReportModel r{.id = id,
                    .ingredientId = u"m-"_s + id,
                    .warehouseId = u"w1"_s,
                    .qtyLost = lost,
                    .createdByName = u"Nguyễn Lan"_s,
                    .measureUnitCode = u"kg"_s,
                    .ratio = 1,
                    .status = u"lost"_s,
                    .createdAt = DateTime::parse("2026-03-02T08:30:00Z"),
                    .warehouse = WarehouseModel{.id = u"w1"_s, .name = u"Kho Trung Tâm"_s},
                    .ingredient = LostReportIngredientModel{.name = name}};
  if (unitName) r.unit = UnitModel{.name = *unitName};
  return r;
}

// The screen inside a navigator, over the fakes of HolderRig, with the tap throttle, the scale,
// the time zone and the timers in the test's hands. `root` is a plain pointer deleted in the
// destructor body, so the widgets go before the members they use. The search delay and the toasts
// run on `timers` and move on when the test advances it.
struct LostScreenRig {
  ScopedThrottleClock throttle;
  ScopedDesignScale scale;
  ScopedTimeZone zone{"Asia/Ho_Chi_Minh"};
  std::shared_ptr<ManualTimerScheduler> timers = std::make_shared<ManualTimerScheduler>();
  HolderRig data;
  Navigator* root = new Navigator;
  InventoryLostGoodsScreen* screen = nullptr;

  // `windowScale`: the screen is built at the scale of a window of `size`, as the program builds
  // it; else at the design scale.
  explicit LostScreenRig(QSize size = QSize(1280, 800), bool windowScale = false) {
    data.stores->warehouses = {{.id = u"w1"_s, .name = u"Kho Trung Tâm"_s},
                               {.id = u"w2"_s, .name = u"Quầy bar"_s}};
    ToastHost::setScheduler(timers);
    root->setStyleSheet(Theme::styleSheet());
    if (windowScale)
      zelmora_test::useWindowSize(root, size);
    else
      root->resize(size);
    root->open(std::make_unique<Route>(RouteSettings{InventoryRouteName::lostGoods}, [this] {
      return screen = new InventoryLostGoodsScreen({.holder = data.holder, .timers = timers});
    }));
  }
  // The widgets go first, toasts included, while the scheduler they were given is still set. It is
  // set through a static call and would outlive this rig, so it is cleared for the next test.
  ~LostScreenRig() {
    delete root;
    ToastHost::setScheduler(nullptr);
  }
  // Tests fill the fakes between the constructor and this call, since the first load runs here and
  // the events processed at the end let it answer. The window has to be active for focus and key
  // presses to reach its widgets.
  void show() {
    root->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(root));
    root->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(root));
    QCoreApplication::processEvents();
  }
  // Several rounds, because handling one event can post the next, as when an answered read updates
  // the list. No time passes here: animations are waited for with waitUntilSettled, delays with
  // `timers`.
  void settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  }
  void tap(QWidget* w) {
    // ASSERT_NE leaves this helper alone, not the test that called it; the test goes on with the
    // failure recorded and no tap made.
    ASSERT_NE(w, nullptr);
    tapAt(w, w->rect().center());
  }
  // The throttle's clock moves on by 300 ms before the click and again after it, so that neither
  // this tap nor the following one is dropped for coming too soon after another.
  void tapAt(QWidget* w, QPoint at) {
    throttle.clock->advance(300ms);
    QTest::mouseClick(w, Qt::LeftButton, {}, at);
    throttle.clock->advance(300ms);
    settle();
  }
  // The text of the last toast in the host's list, empty when there is none. Tests wait for it to
  // become non-empty before they compare, so a toast that does not come fails the wait and not the
  // comparison.
  QString toastText() const {
    auto toasts = ToastHost::of(screen)->toasts();
    return toasts.empty() ? QString() : toasts.back()->messageLabel()->fullText();
  }
  QString toastTitle() const {
    auto toasts = ToastHost::of(screen)->toasts();
    return toasts.empty() || !toasts.back()->titleLabel() ? QString()
                                                          : toasts.back()->titleLabel()->fullText();
  }
  // A drag from the top of the list down past the threshold.
  void pullDown() {
    PullToRefresh* pull = screen->refresher();
    QWidget* surface = pull->view()->viewport();
    pull->view()->verticalScrollBar()->setValue(0);
    const QPoint from(surface->width() / 2, 10);
    QTest::mousePress(surface, Qt::LeftButton, {}, from);
    // The finger moves in steps of 20 up to at most 60 past the threshold, then lets go. The moves
    // are built by hand with no button as their cause and the left one held, which is how Qt
    // describes a move during a drag.
    for (int dy = 20; dy <= PullToRefresh::kThreshold + 60; dy += 20) {
      const QPointF at = from + QPoint(0, dy);
      QMouseEvent move(QEvent::MouseMove, at, surface->mapToGlobal(at), Qt::NoButton,
                       Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(surface, &move);
    }
    QTest::mouseRelease(surface, Qt::LeftButton, {},
                        from + QPoint(0, PullToRefresh::kThreshold + 60));
    settle();
  }
  // Searches the whole tree under the root, so a sheet that is still sliding out is found too. A
  // test that needs it gone therefore waits for null, and one that reopens a sheet waits before it
  // taps.
  template <class T>
  T* sheet() const {
    return root->findChild<T*>();
  }
  // Waits for running transitions first, so that the picture does not catch a sheet halfway in.
  // The picture is written for people to look at; it is compared with nothing.
  void shoot(const QString& name) {
    EXPECT_TRUE(zelmora_test::waitUntilSettled(root));
    QDir().mkpath(binPath(u"screenshots"_s));
    zelmora_test::writePng(root->grab(), binPath(u"screenshots/"_s + name + u".png"_s));
  }
};

// The search box and the warehouse picker drive the same load, and changing one must leave the
// other's filter in place. The number of queries is checked after each step, so a load too many
// fails as well as a missing one.
TEST(LostGoodsScreenTest, TheSearchWaitsForTheLastKeyAndTheWarehouseKeepsTheName) {
  LostScreenRig rig;
  rig.data.lost->fill(3);
  rig.show();
  ASSERT_EQ(rig.data.lost->queries.size(), 1u) << "page 1 after the warehouses";
  ASSERT_TRUE(rig.data.holder->state().warehouses);
  EXPECT_EQ(rig.screen->model()->rowCount(), 3);

  QLineEdit* input = rig.screen->filters()->search()->field()->input();
  input->setFocus();
  QTest::keyClicks(input, u"bo"_s);
  // The blank typed after 300 ms starts the 500 ms wait anew. 499 ms later nothing has been sent,
  // though 799 ms have passed since "bo"; one more millisecond sends the text once.
  rig.timers->advance(300ms);
  QTest::keyClick(input, Qt::Key_Space);
  rig.timers->advance(499ms);
  EXPECT_EQ(rig.data.lost->queries.size(), 1u);
  rig.timers->advance(1ms);
  ASSERT_EQ(rig.data.lost->queries.size(), 2u);
  EXPECT_EQ(rig.data.lost->queries.back().filter, u"bo "_s) << "as typed, untrimmed";
  EXPECT_EQ(rig.data.lost->queries.back().start, 0);
  // Emptying the field is a search too: it goes through the same 500 ms and sends an empty text,
  // not none.
  input->selectAll();
  QTest::keyClick(input, Qt::Key_Backspace);
  rig.timers->advance(500ms);
  ASSERT_EQ(rig.data.lost->queries.size(), 3u);
  ASSERT_TRUE(rig.data.lost->queries.back().filter.has_value());
  EXPECT_EQ(*rig.data.lost->queries.back().filter, QString());
  QTest::keyClicks(input, u"ca"_s);
  rig.timers->advance(500ms);
  ASSERT_EQ(rig.data.lost->queries.size(), 4u);

  // A warehouse, then its clearing: the name filter stays.
  rig.screen->filters()->warehousePicker()->open();
  SelectOptionBottomContent* options = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return options = rig.root->findChild<SelectOptionBottomContent*>(); }, 3000));
  EXPECT_EQ(options->search(), nullptr) << "no search in the warehouse picker";
  // Index 1 is the second warehouse of the rig, w2. The load that follows has to carry both the
  // new warehouse and the "ca" typed before.
  options->choose(1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return rig.data.lost->queries.size() == 5u; }, 3000));
  EXPECT_EQ(rig.data.lost->queries.back().warehouseId, u"w2"_s);
  EXPECT_EQ(rig.data.lost->queries.back().filter, u"ca"_s);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return rig.screen->filters()->warehousePicker()->selectedLabel() == u"Quầy bar"_s; },
      3000));
  EXPECT_EQ(rig.screen->filters()->warehousePicker()->parentWidget()->width(), 140);
  // The clear button loads at once, without a search delay: the sixth query has no warehouse,
  // still has "ca", and the picker falls back to its hint.
  rig.tap(rig.screen->filters()->warehousePicker()->clearButton());
  ASSERT_EQ(rig.data.lost->queries.size(), 6u);
  EXPECT_FALSE(rig.data.lost->queries.back().warehouseId);
  EXPECT_EQ(rig.data.lost->queries.back().filter, u"ca"_s);
  EXPECT_TRUE(rig.screen->filters()->warehousePicker()->showsHint());
}

// Scrolling to the end asks for pages 2 and 3 of 25 rows, after that for nothing, and a pull goes
// back to page 1. The model tester checks the model's signals and indexes along the way and aborts
// on a breach.
TEST(LostGoodsScreenTest, TheEndInViewLoadsTheNextPagesAndAPullPageOne) {
  LostScreenRig rig;
  rig.data.lost->fill(25);
  rig.show();
  QAbstractItemModelTester tester(rig.screen->model(),
                                  QAbstractItemModelTester::FailureReportingMode::Fatal);
  ASSERT_EQ(rig.screen->model()->rowCount(), 10);
  QScrollBar* bar = rig.screen->list()->verticalScrollBar();
  for (int page = 2; page <= 3; ++page) {
    SCOPED_TRACE(page);
    rig.settle();
    // The rows have to overflow the view. With nothing to scroll, setting the bar to its maximum
    // would change nothing and the next page would not be asked for.
    ASSERT_GT(bar->maximum(), 0);
    bar->setValue(bar->maximum());
    rig.settle();
    EXPECT_EQ(rig.data.lost->queries.back().start, (page - 1) * 10);
  }
  EXPECT_EQ(rig.screen->model()->rowCount(), 25);
  EXPECT_TRUE(rig.screen->footer()->isVisible());
  EXPECT_EQ(rig.screen->footer()->status(), LoadStatus::noMore);
  const std::size_t asked = rig.data.lost->queries.size();
  // Off the end and back again, because setting a scroll bar to the value it already has emits no
  // signal, and the check below would then hold without testing anything.
  bar->setValue(bar->maximum() - 1);
  bar->setValue(bar->maximum());
  rig.settle();
  EXPECT_EQ(rig.data.lost->queries.size(), asked) << "nothing after the last page";

  rig.pullDown();
  // The pull presses and releases on the same surface that opens a row when tapped, so a drag must
  // not end as a tap.
  EXPECT_EQ(rig.sheet<LostGoodsTransactionWidget>(), nullptr) << "a pull opens no row";
  EXPECT_EQ(rig.data.lost->queries.back().start, 0);
  EXPECT_EQ(rig.screen->model()->rowCount(), 10);
  EXPECT_EQ(rig.screen->refresher()->controller()->status(), RefreshController::Status::completed);
  EXPECT_FALSE(rig.screen->footer()->isVisible());

  rig.data.lost->failWith = "offline";
  // Takes the outcome of the first pull off the screen before the second begins. Then the status
  // read below is that of the failing load and not what was left of the completed one.
  rig.timers->advance(PullToRefresh::kOutcomeShown);
  rig.pullDown();
  EXPECT_EQ(rig.screen->refresher()->controller()->status(), RefreshController::Status::failed);
  EXPECT_EQ(rig.screen->model()->rowCount(), 10) << "the rows stay";
}

// A first page that could not be read is said so, with a retry; rows already shown stay.
TEST(LostGoodsScreenTest, AFailedFirstLoadShowsTheErrorViewAndRetryLoadsAgain) {
  // The failure is set before the screen is shown, so the very first load meets it. With no rows
  // to keep, the error view takes the place of the list; this differs from a failed pull, where
  // the rows stay. The failure is lifted before the retry, which brings the 3 rows and swaps the
  // views back.
  LostScreenRig rig;
  rig.data.lost->fill(3);
  rig.data.lost->failWith = "offline";
  rig.show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return rig.screen->loadErrorView()->isVisible(); }, 2000));
  EXPECT_FALSE(rig.screen->refresher()->isVisible());
  rig.data.lost->failWith = nullptr;
  rig.tap(rig.screen->findChild<QWidget*>(u"lostGoodsRetry"_s));
  ASSERT_TRUE(QTest::qWaitFor([&] { return rig.screen->model()->rowCount() == 3; }, 2000));
  EXPECT_FALSE(rig.screen->loadErrorView()->isVisible());
  EXPECT_TRUE(rig.screen->refresher()->isVisible());
}

// The texts and the make-up rule as plain functions, without a screen, which is why the test sets
// the time zone itself. 1234 is shortened to "1.23K", 2.5 keeps its decimal and a missing unit
// gives an empty text. A deleted warehouse still shows its name but sets the flag beside it and
// rules out a make-up.
TEST(LostGoodsScreenTest, RowTexts) {
  ScopedTimeZone zone("Asia/Ho_Chi_Minh");
  LostReportModel gone = reportOf(u"g"_s, u"Bơ"_s, 2.5);
  gone.warehouse->deletedAt = DateTime::parse("2026-01-01T00:00:00Z");
  const struct {
    const char* what;
    LostReportModel report;
    LostReportRowTexts texts;
    bool makeUp;
  } cases[] = {
      {"a plain report",
       reportOf(u"a"_s, u"Sữa tươi"_s, 3),
       {u"Sữa tươi"_s, u"Kho Trung Tâm"_s, false, u"03/02/2026, 15:30"_s, u"By Nguyễn Lan"_s,
        u"3"_s, u"Kilogram"_s},
       true},
      {"a compact quantity, no unit",
       reportOf(u"b"_s, u"Đường"_s, 1234, std::nullopt),
       {u"Đường"_s, u"Kho Trung Tâm"_s, false, u"03/02/2026, 15:30"_s, u"By Nguyễn Lan"_s,
        u"1.23K"_s, QString()},
       true},
      {"a deleted warehouse",
       gone,
       {u"Bơ"_s, u"Kho Trung Tâm"_s, true, u"03/02/2026, 15:30"_s, u"By Nguyễn Lan"_s, u"2.5"_s,
        u"Kilogram"_s},
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(lostReportRowTexts(c.report), c.texts);
    EXPECT_EQ(canMakeUp(c.report), c.makeUp);
  }
  // The painted inks against the row's surface.
  for (QRgb ink : {AppColors::text, AppColors::secondaryText, AppColors::error})
    EXPECT_GE(contrastRatio(ink, AppColors::surface), 4.5);
}

// Opens the movement of a row by keyboard, then that of a row without one by tap. The gate keeps
// the first answer back, so the sheet can be seen with its loader and without values or a close
// button before the movement fills it.
TEST(LostGoodsScreenTest, TheMovementSheetShowsItsCellsOrStaysEmpty) {
  LostScreenRig rig;
  rig.data.lost->reports = {reportOf(u"r1"_s, u"Sữa tươi"_s, 2), reportOf(u"r2"_s, u"Bơ"_s, 1)};
  TransactionModel movement{.createdAt = DateTime::parse("2026-03-02T08:30:00Z"),
                            .code = u"LOST-0001"_s,
                            .transactionType = u"lost_item"_s};
  // Two lines with different quantities: the sheet shows "2.0", that of the first line, and not
  // the sum 9.
  movement.ingredients = {{.requestQuantity = 2}, {.requestQuantity = 7}};
  rig.data.lost->transactions[u"r1"_s] = movement;
  CoroGate answer;
  rig.data.lost->transactionGate = &answer;
  rig.show();

  QListView* list = rig.screen->list();
  list->setFocus();
  list->setCurrentIndex(rig.screen->model()->index(0));
  QTest::keyClick(list, Qt::Key_Return);
  LostGoodsTransactionWidget* sheet = nullptr;
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return sheet = rig.sheet<LostGoodsTransactionWidget>(); }, 3000));
  EXPECT_TRUE(sheet->loaderVisible()) << "the overlay while the movement is read";
  EXPECT_TRUE(sheet->values().isEmpty());
  EXPECT_EQ(sheet->closeButton(), nullptr);
  answer.open();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet->values().isEmpty(); }, 3000));
  EXPECT_FALSE(sheet->loaderVisible());
  EXPECT_EQ(sheet->values(),
            (QStringList{u"LOST-0001"_s, u"lost_item"_s, u"2.0"_s, u"03/02/2026, 15:30"_s}));
  ASSERT_NE(sheet->closeButton(), nullptr);
  EXPECT_EQ(sheet->closeButton()->text(), u"Close"_s);
  QWidget* frame = rig.root->findChild<QWidget*>(u"sheet"_s);
  ASSERT_NE(frame, nullptr);
  // The spare pixel allows for rounding the 70 % to whole pixels.
  EXPECT_LE(frame->height(), Scale::sh(0.7) + 1) << "at most 70 % of the height";
  EXPECT_EQ(payment_test::lowContrastTexts(rig.root), QStringList());
  rig.shoot(u"lost_goods_transaction_1280x800"_s);
  rig.root->resize(960, 640);
  rig.shoot(u"lost_goods_transaction_960x640"_s);
  rig.root->resize(1280, 800);
  rig.tap(sheet->closeButton());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !rig.sheet<LostGoodsTransactionWidget>(); }, 3000));

  // The second report has no movement: the sheet stays empty, without "Close".
  rig.data.lost->transactionGate = nullptr;
  rig.tapAt(list->viewport(), list->visualRect(rig.screen->model()->index(1)).center());
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return sheet = rig.sheet<LostGoodsTransactionWidget>(); }, 3000));
  rig.settle();
  EXPECT_EQ(rig.data.lost->transactionQueries, (QStringList{u"r1"_s, u"r2"_s}));
  EXPECT_TRUE(sheet->values().isEmpty());
  EXPECT_EQ(sheet->closeButton(), nullptr);
  EXPECT_FALSE(sheet->loaderVisible());
}

// The movement sheet stays inside the window at both edge sizes, at most 70 % of its height,
// and scrolls what does not fit.
TEST(LostGoodsScreenTest, TheMovementSheetFitsTheWindowAndScrolls) {
  for (const QSize size : {QSize(1360, 839), QSize(960, 640)}) {
    SCOPED_TRACE(size.height());
    LostScreenRig rig(size);
    rig.data.lost->reports = {reportOf(u"r1"_s, u"Sữa tươi"_s, 2)};
    TransactionModel movement{.createdAt = DateTime::parse("2026-03-02T08:30:00Z"),
                              .code = u"LOST-0001"_s,
                              .transactionType = u"lost_item"_s};
    movement.ingredients = {{.requestQuantity = 2}};
    rig.data.lost->transactions[u"r1"_s] = movement;
    rig.show();
    rig.tapAt(rig.screen->list()->viewport(),
              rig.screen->list()->visualRect(rig.screen->model()->index(0)).center());
    LostGoodsTransactionWidget* sheet = nullptr;
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return sheet = rig.sheet<LostGoodsTransactionWidget>(); }, 3000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet->values().isEmpty(); }, 3000));
    // Waits out the slide in real time, since the frame's geometry is read next and would still be
    // on its way in. The extra 50 ms are room for the last frame of the animation.
    QTest::qWait(ModalRoute::kSheetEnterMs + 50);
    rig.settle();
    QWidget* frame = rig.root->findChild<QWidget*>(u"sheet"_s);
    ASSERT_NE(frame, nullptr);
    const QRect box = frame->geometry();
    EXPECT_GE(box.top(), 0);
    EXPECT_LE(box.bottom(), size.height() - 1) << "the sheet ends inside the window";
    EXPECT_LE(box.height(), 0.7 * size.height() + 1) << "at most 70 % of the height";
    auto* scroll = sheet->findChild<QScrollArea*>(u"lostTransactionScroll"_s);
    ASSERT_NE(scroll, nullptr);
    EXPECT_TRUE(scroll->isAncestorOf(sheet->closeButton()));
    // Content taller than the room scrolls to its close button.
    scroll->widget()->setMinimumHeight(2 * size.height());
    rig.settle();
    // Content twice as high as the window must make the scroll area scroll, not the sheet grow:
    // its lower edge stays inside and the bar gets a range.
    EXPECT_LE(frame->geometry().bottom(), size.height() - 1);
    ASSERT_GT(scroll->verticalScrollBar()->maximum(), 0);
    scroll->ensureWidgetVisible(sheet->closeButton());
    rig.settle();
    // An empty visible region would mean that the button is clipped away completely, so any height
    // shows that scrolling brought it into view.
    EXPECT_TRUE(sheet->closeButton()->visibleRegion().boundingRect().height() > 0);
  }
}

// The whole way of a make-up, from the row's pane through the typed quantity to the server's
// answer. The limit is inclusive: with 300 g lost, 300 passes and 300.5 does not, and 0 and
// letters are refused like an empty field. Refused input stays in the sheet and sends nothing.
TEST(LostGoodsScreenTest, AMakeUpIsCheckedAgainstTheLostQuantityAndSentWithTheReportsRatio) {
  const struct {
    const char* what;
    QString typed;
    std::optional<bool> server;  // none: nothing is sent
    const char* toast;
  } cases[] = {
      {"equal to the lost quantity", u"300"_s, true, "Update successfully"},
      {"part of it", u"120.5"_s, true, "Update successfully"},
      {"above it", u"300.5"_s, std::nullopt, "Please fill in all required fields"},
      {"zero", u"0"_s, std::nullopt, "Please fill in all required fields"},
      {"letters", u"abc"_s, std::nullopt, "Please fill in all required fields"},
      {"refused by the server", u"100"_s, false, "Update failed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LostScreenRig rig;
    LostReportModel grams = reportOf(u"g1"_s, u"Bột mì"_s, 300, u"Gram"_s);
    grams.measureUnitCode = u"g"_s;
    grams.ratio = 1000;
    rig.data.lost->reports = {grams};
    // Where nothing may be sent, the fake would accept. An empty `created` then shows that the
    // sheet's own check stopped the report and not the server.
    rig.data.lost->createAnswer = c.server.value_or(true);
    rig.show();
    const std::size_t loads = rig.data.lost->queries.size();
    rig.screen->list()->setFocus();
    rig.screen->list()->setCurrentIndex(rig.screen->model()->index(0));
    // Left on the current row opens its action pane, the keyboard's way to the actions that a
    // swipe shows.
    QTest::keyClick(rig.screen->list(), Qt::Key_Left);
    RowActionPane* pane = rig.screen->pane();
    ASSERT_TRUE(pane->isOpen());
    ASSERT_EQ(pane->buttons().size(), 1u) << "the make-up only; a report cannot be deleted";
    EXPECT_FALSE(pane->buttons()[0]->options().disabled);
    rig.tap(pane->buttons()[0]);
    EditLostGoodsRequestSheet* sheet = nullptr;
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return sheet = rig.sheet<EditLostGoodsRequestSheet>(); }, 3000));
    EXPECT_EQ(sheet->findChild<ThemedLabel*>(u"lostMakeUpName"_s)->text(), u"Bột mì"_s);
    EXPECT_EQ(sheet->findChild<ThemedLabel*>(u"lostMakeUpLost"_s)->text(), u"Lost: 300 Gram"_s);
    QLineEdit* input = sheet->quantityField()->input();
    input->setFocus();
    QTest::keyClicks(input, c.typed);
    // Contrast and pictures are taken in one of the cases only, with 300 already in the field; in
    // the others the sheet looks alike.
    if (QString::fromLatin1(c.what) == u"equal to the lost quantity"_s) {
      // The sheet's texts once it has slid in (the page behind lies under its scrim).
      ASSERT_TRUE(zelmora_test::waitUntilSettled(rig.root));
      EXPECT_EQ(payment_test::lowContrastTexts(rig.root->top()->widget()), QStringList());
      rig.shoot(u"lost_goods_make_up_1280x800"_s);
      rig.root->resize(960, 640);
      rig.shoot(u"lost_goods_make_up_960x640"_s);
    }
    QTest::keyClick(input, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !rig.toastText().isEmpty(); }, 3000));
    EXPECT_EQ(rig.toastText(), QString::fromUtf8(c.toast));
    // Input refused by the sheet ends here: an error toast, nothing in `created` and the sheet
    // still open for a correction. What follows holds for reports that reached the server.
    if (!c.server) {
      EXPECT_EQ(rig.toastTitle(), u"Error"_s);
      EXPECT_TRUE(rig.data.lost->created.empty());
      EXPECT_NE(rig.sheet<EditLostGoodsRequestSheet>(), nullptr) << "the sheet stays open";
      continue;
    }
    ASSERT_EQ(rig.data.lost->created.size(), 1u);
    // A make-up is a lost report with another status: the same material, warehouse, unit and ratio
    // as the report it settles, with the typed number as quantity. 120.5 typed in grams is sent as
    // 120.5 with ratio 1000, not converted.
    const LostReportModel& sent = rig.data.lost->created[0];
    EXPECT_EQ(sent.status, u"make_up"_s);
    EXPECT_EQ(sent.ratio, 1000) << "typed in grams, sent with the gram ratio";
    EXPECT_EQ(sent.measureUnitCode, u"g"_s);
    EXPECT_EQ(sent.ingredientId, u"m-g1"_s);
    EXPECT_EQ(sent.warehouseId, u"w1"_s);
    EXPECT_EQ(sent.qtyLost, c.typed.toDouble());
    // An accepted make-up closes the sheet and loads page 1 once more. A refused one leaves both
    // the sheet and the list as they were, so the user can try again without typing anew.
    if (*c.server) {
      EXPECT_EQ(rig.toastTitle(), u"Success"_s);
      ASSERT_TRUE(QTest::qWaitFor([&] { return !rig.sheet<EditLostGoodsRequestSheet>(); }, 3000));
      EXPECT_EQ(rig.data.lost->queries.size(), loads + 1) << "page 1 again";
      EXPECT_EQ(rig.data.lost->queries.back().start, 0);
    } else {
      EXPECT_EQ(rig.toastTitle(), u"Error"_s);
      EXPECT_NE(rig.sheet<EditLostGoodsRequestSheet>(), nullptr);
      EXPECT_EQ(rig.data.lost->queries.size(), loads);
    }
  }
}

// The panel on its own, without screen or holder: its callbacks write into local lists. `query` is
// handed over by pointer and is declared before the panel, so it is destroyed after it.
TEST(LostGoodsScreenTest, TheSelectedPanelListsEditsAndRemovesPicks) {
  ScopedThrottleClock throttle;
  ScopedDesignScale scale;
  auto timers = std::make_shared<ManualTimerScheduler>();
  QStringList removed;
  std::vector<IngredientItemModifierDataProps> updated;
  TextController query;
  LostGoodsSelectedPanel panel(
      {.onRemove = [&](const QString& id) { removed << id; },
       .onUpdate = [&](const IngredientItemModifierDataProps& p) { updated.push_back(p); },
       .timers = timers},
      &query);
  panel.resize(600, 500);
  panel.show();
  EXPECT_TRUE(panel.showsEmpty());
  EXPECT_TRUE(panel.search()->isHidden()) << "no search without picks";

  auto milk = pickOf(u"m1"_s, 2);
  milk.name = u"Sữa Tươi"_s;
  auto sugar = pickOf(u"m2"_s, std::nullopt);
  sugar.name = u"Đường cát"_s;
  panel.setPicks(makeSharedList(std::vector{milk, sugar}));
  ASSERT_EQ(panel.lines().size(), 2u);
  // A line's key is the material id joined with its position, so m1 in first place is "m1-0". The
  // position keeps keys apart when one material is picked twice.
  EXPECT_EQ(panel.lines()[0]->key(), u"m1-0"_s);
  EXPECT_EQ(panel.lines()[1]->key(), u"m2-1"_s);
  EXPECT_FALSE(panel.showsEmpty());
  EXPECT_FALSE(panel.search()->isHidden());

  // The same picks with a new quantity keep their editors.
  IngredientItemModifierWidget* first = panel.lines()[0];
  milk.actualQty = 3;
  // Same ids in the same order, so the same keys: the panel must update the editor it has. A new
  // widget would take the focus and the cursor away from a user who is typing the quantity.
  panel.setPicks(makeSharedList(std::vector{milk, sugar}));
  EXPECT_EQ(panel.lines()[0], first);

  // The search in any case; nothing matching: "Select ingredient", the search still there.
  query.setText(u"SỮA"_s);
  // "SỮA" finds "Sữa Tươi": the comparison ignores case for accented letters too. The search box
  // stays when nothing matches, otherwise the text that emptied the list could not be changed.
  ASSERT_EQ(panel.lines().size(), 1u);
  EXPECT_EQ(panel.lines()[0]->data().ingredientId, u"m1"_s);
  query.setText(u"bơ"_s);
  EXPECT_TRUE(panel.lines().empty());
  EXPECT_TRUE(panel.showsEmpty());
  EXPECT_FALSE(panel.search()->isHidden());
  query.setText(QString());

  // An accepted edit and a remove go to the holder.
  panel.lines()[1]->onChangeActualQuantity(1.5);
  // flush() passes the edit on at once, so the virtual timers need not be advanced. The line
  // reports the whole pick and not just the number, which is why the id can be checked as well.
  panel.lines()[1]->flush();
  ASSERT_FALSE(updated.empty());
  EXPECT_EQ(updated.back().ingredientId, u"m2"_s);
  EXPECT_EQ(updated.back().actualQty, 1.5);
  // Moves the throttle's clock on so that the click on the remove button counts.
  throttle.clock->advance(300ms);
  QTest::mouseClick(panel.lines()[0]->removeButton(), Qt::LeftButton);
  EXPECT_EQ(removed, QStringList{u"m1"_s});
  // The filter behind the panel, called directly: upper-case "ĐƯỜNG" matches one of the two names,
  // "Đường cát".
  EXPECT_EQ(listedLostPicks({milk, sugar}, u"ĐƯỜNG"_s).size(), 1u);
}

// A report whose warehouse is deleted can be looked at but not made up, whichever way it is tried.
// The same run checks the tab order, the arrow keys and Escape at the narrow window, then the
// contrast at the wide one.
TEST(LostGoodsScreenTest, ADeletedWarehouseIsInertAndTheKeyboardWalks) {
  LostScreenRig rig(QSize(960, 640));
  LostReportModel gone = reportOf(u"d1"_s, u"Bơ lạt"_s, 2);
  gone.warehouse->deletedAt = DateTime::parse("2026-01-01T00:00:00Z");
  rig.data.lost->reports = {reportOf(u"a1"_s, u"Sữa tươi không đường loại lớn"_s, 1234), gone};
  rig.show();
  QListView* list = rig.screen->list();
  QAbstractItemModelTester tester(rig.screen->model(),
                                  QAbstractItemModelTester::FailureReportingMode::Fatal);

  // Three tab stops from the search field on: the search itself, the warehouse field and the list.
  // The list is a single stop; inside it the arrow keys move.
  const QStringList walk =
      payment_test::WidgetRig::tabWalk(rig.screen->filters()->search()->field()->input(), 3);
  EXPECT_EQ(walk.mid(0, 3),
            (QStringList{u"lostGoodsSearch"_s, u"lostGoodsWarehouseField"_s, u"lostGoodsList"_s}));
  EXPECT_TRUE(rig.screen->addButton()->isVisible());
  EXPECT_EQ(rig.screen->addButton()->width(), rig.screen->addButton()->height()) << "round";

  // Down to the deleted warehouse's report, Left: the pane with an inert make-up.
  list->setFocus();
  list->setCurrentIndex(rig.screen->model()->index(0));
  QTest::keyClick(list, Qt::Key_Down);
  EXPECT_EQ(list->currentIndex().row(), 1);
  QTest::keyClick(list, Qt::Key_Left);
  RowActionPane* pane = rig.screen->pane();
  // The pane opens for this row as for others and holds its one button, but disabled. The tap then
  // has to do nothing at all.
  ASSERT_TRUE(pane->isOpen());
  EXPECT_EQ(pane->row().row(), 1);
  ASSERT_EQ(pane->buttons().size(), 1u);
  EXPECT_TRUE(pane->buttons()[0]->options().disabled);
  rig.tap(pane->buttons()[0]);
  EXPECT_EQ(rig.sheet<EditLostGoodsRequestSheet>(), nullptr);
  // The screen's own method is called past the disabled button, to show that the rule is also kept
  // there and does not hang on the button alone.
  runTask(rig.screen->balanceItem(gone));
  EXPECT_EQ(rig.sheet<EditLostGoodsRequestSheet>(), nullptr) << "nor by a direct call";
  // The key goes to whatever holds the focus at this moment, as a real one would, and closes the
  // pane.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  EXPECT_FALSE(pane->isOpen());
  rig.shoot(u"lost_goods_list_960x640"_s);
  rig.root->resize(1280, 800);
  rig.settle();
  EXPECT_EQ(payment_test::lowContrastTexts(rig.root), QStringList());
  rig.shoot(u"lost_goods_list_1280x800"_s);

  // Escape closes an open sheet.
  list->setFocus();
  QTest::keyClick(list, Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitFor([&] { return rig.sheet<LostGoodsTransactionWidget>(); }, 3000));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !rig.sheet<LostGoodsTransactionWidget>(); }, 3000));
}

// The filter row at the narrow and a common window, each built at its scale, in both languages:
// the warehouse picker shows its whole hint, and its whole choice once one is picked, and nothing
// of the page is cut.
TEST(LostGoodsScreenTest, TheWarehouseFilterKeepsItsWholeLabel) {
  // Puts English back when the test ends, also when an ASSERT leaves it early. The locale belongs
  // to one shared instance, and other tests here compare English texts.
  struct EnglishAfter {
    ~EnglishAfter() { runTask(LocaleSettings::instance().setLocaleRaw(u"en"_s)); }
  } english;
  for (const char* language : {"en", "vi"}) {
    runTask(LocaleSettings::instance().setLocaleRaw(QString::fromLatin1(language)));
    for (const QSize size : {QSize(960, 640), QSize(1280, 800)}) {
      SCOPED_TRACE(std::string(language) + " " + std::to_string(size.width()));
      LostScreenRig rig(size, true);
      // Added before the screen is shown, so the first read of the warehouses already brings it.
      // Its name is longer than those of the other two and is what the picker has to show uncut.
      rig.data.stores->warehouses.push_back({.id = u"w3"_s, .name = u"Kho nguyên liệu chính"_s});
      rig.data.lost->fill(3);
      rig.show();
      // The hint comes first because both passes share one rig: once a warehouse is chosen, it
      // stays stored and the hint is gone.
      for (const char* chosen : {"", "w3"}) {
        SCOPED_TRACE(*chosen ? "chosen" : "hint");
        if (*chosen) {
          // The choice is made through the holder, with page 1 and no name function, so the picker
          // has to take its label from the state and not from a tap on itself.
          runTask(rig.data.holder->fetchLostReports(
              1, {}, [chosen] { return std::optional(QString::fromLatin1(chosen)); }));
          rig.settle();
        }
        SelectBottomSheetWidget* picker = rig.screen->filters()->warehousePicker();
        ThemedLabel* label = picker->text();
        EXPECT_EQ(label->text(),
                  *chosen ? u"Kho nguyên liệu chính"_s : t().inventory().selectWarehouse());
        // The room inside the label is at least as wide as the text drawn in its font, so nothing
        // is elided. The next check maps the label into the picker's coordinates, since a label
        // wide enough could still stick out of its parent.
        EXPECT_GE(label->contentsRect().width(),
                  label->fontMetrics().horizontalAdvance(label->text()));
        const QRect inPicker(label->mapTo(picker, QPoint(0, 0)), label->size());
        EXPECT_TRUE(picker->rect().contains(inPicker));
        EXPECT_GE(rig.screen->filters()->search()->width(), picker->width())
            << "the search keeps the larger share";
        const QString stem = u"lost_goods_filters_%1%2"_s.arg(QString::fromLatin1(language),
                                                              *chosen ? u"_chosen"_s : QString());
        zelmora_test::edgeShot(rig.root, stem);
      }
    }
  }
}

// Each row's make-up button, beside the swipe: by pointer and by keyboard, for a report that
// can be made up and one whose warehouse is gone, with its frame and its glyph's contrast.
TEST(LostGoodsScreenTest, TheRowsMakeUpButtonWorksByPointerAndKeyboard) {
  LostReportModel gone = reportOf(u"d1"_s, u"Bơ lạt"_s, 2);
  gone.warehouse->deletedAt = DateTime::parse("2026-01-01T00:00:00Z");
  const struct {
    const char* what;
    bool keyboard;
    int row;
    bool opens;
  } cases[] = {
      {"pointer, offered", false, 0, true},
      {"pointer, warehouse deleted", false, 1, false},
      {"keyboard, offered", true, 0, true},
      {"keyboard, warehouse deleted", true, 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LostScreenRig rig(QSize(960, 640));
    rig.data.lost->reports = {reportOf(u"a1"_s, u"Sữa tươi"_s, 3), gone};
    rig.show();
    QListView* list = rig.screen->list();
    const QRect row = list->visualRect(rig.screen->model()->index(c.row));
    // The button is painted by the delegate and is no widget, so its place is computed from the
    // row's rectangle and the taps below aim at that. It has to lie within the row and be large
    // enough for a finger.
    const QRect button = LostReportItemDelegate::makeUpRect(row);
    EXPECT_TRUE(row.contains(button));
    EXPECT_GE(button.width(), Theme::kMinTouchTarget);
    EXPECT_GE(button.height(), Theme::kMinTouchTarget);
    if (c.keyboard) {
      list->setFocus();
      list->setCurrentIndex(rig.screen->model()->index(c.row));
      // Two pixels above the button's upper edge, where the focus frame is drawn. The check reads
      // this pixel and its neighbours above and below, so a frame that lands one pixel off at some
      // scale still counts.
      const QPoint frameAt(button.center().x(), button.top() - 2);
      // The keyboard's frame: drawn round the button only once Right moved onto it.
      const auto framed = [&] {
        const QImage shot = list->viewport()->grab().toImage();
        for (int dy = -1; dy <= 1; ++dy) {
          const QColor at = shot.pixelColor(frameAt + QPoint(0, dy));
          if (contrastRatio(at.rgba(), AppColors::surface) >= 3.0) return true;
        }
        return false;
      };
      EXPECT_FALSE(framed());
      // Right moves the focus from the row to its button, and Return then acts on the button.
      // Without that step Return would open the row's movement.
      QTest::keyClick(list, Qt::Key_Right);
      EXPECT_TRUE(rig.screen->rowDelegate()->makeUpFocused());
      EXPECT_TRUE(framed());
      QTest::keyClick(list, Qt::Key_Return);
    } else {
      rig.tapAt(list->viewport(), button.center());
    }
    rig.settle();
    if (c.opens)
      EXPECT_TRUE(QTest::qWaitFor([&] { return rig.sheet<EditLostGoodsRequestSheet>(); }, 3000));
    else
      EXPECT_EQ(rig.sheet<EditLostGoodsRequestSheet>(), nullptr) << "inert";
    EXPECT_EQ(rig.sheet<LostGoodsTransactionWidget>(), nullptr) << "not the row's movement";
    EXPECT_FALSE(rig.screen->pane()->isOpen());
    // The way back is tried where the keyboard stood on an inert button. In the other cases a
    // sheet now covers the list, or the pointer was used and the button did not get the focus.
    if (c.opens || !c.keyboard) continue;
    // Left goes back to the row, the next Left opens the swipe's pane as before.
    QTest::keyClick(list, Qt::Key_Left);
    EXPECT_FALSE(rig.screen->rowDelegate()->makeUpFocused());
    EXPECT_FALSE(rig.screen->pane()->isOpen());
    QTest::keyClick(list, Qt::Key_Left);
    EXPECT_TRUE(rig.screen->pane()->isOpen());
  }

  // The glyph of the offered button reads against the row at 3:1; a tap beside it is the row's.
  LostScreenRig rig(QSize(1360, 839));
  rig.data.lost->reports = {reportOf(u"a1"_s, u"Sữa tươi"_s, 3)};
  rig.show();
  QListView* list = rig.screen->list();
  const QRect row = list->visualRect(rig.screen->model()->index(0));
  const QRect button = LostReportItemDelegate::makeUpRect(row);
  const QImage shot = list->viewport()->grab().toImage();
  // Starts at 1, the lowest contrast ratio there is, and keeps the highest found over the button's
  // pixels. One pixel at 3:1 is enough, because most of the rectangle is the row's own surface and
  // smoothed edges come out weaker.
  double strongest = 1;
  for (int y = button.top(); y <= button.bottom(); ++y)
    for (int x = button.left(); x <= button.right(); ++x)
      strongest =
          std::max(strongest, contrastRatio(shot.pixelColor(x, y).rgba(), AppColors::surface));
  EXPECT_GE(strongest, 3.0);
  // Four button widths to the left at the same height: well away from the button but still in the
  // same row, so the movement opens and not the make-up.
  rig.tapAt(list->viewport(), QPoint(button.left() - 4 * button.width(), button.center().y()));
  EXPECT_TRUE(QTest::qWaitFor([&] { return rig.sheet<LostGoodsTransactionWidget>(); }, 3000));
  EXPECT_EQ(rig.sheet<EditLostGoodsRequestSheet>(), nullptr);
}

// ---- create sheet -------------------------------------------------------------------------------

IngredientQuantityModel lostStock(const QString& id, const QString& name) {
  // A stock line fit for the quick-add panel: a SKU such as "SKU-A" for the scan field and two
  // measures, so that a pick can be switched from kg (ratio 1) to g (ratio 1000).
  IngredientQuantityModel line = stockOf(id);
  line.ingredient->name = name;
  line.ingredient->sku = u"SKU-"_s + id;
  line.ingredient->recipeMeasures = std::vector<IngredientRecipeMeasureDetailModel>{
      {.measureUnitCode = u"kg"_s, .ratio = 1, .measureUnit = UnitModel{.name = u"Kilogram"_s}},
      {.measureUnitCode = u"g"_s, .ratio = 1000, .measureUnit = UnitModel{.name = u"Gram"_s}}};
  return line;
}

// Adds to the screen rig a deleted warehouse and stock for the two live ones, then shows the
// window at once. w1 has three materials and w2 one, so the number of tiles tells whose stock is
// on view. Since the window is shown in here, tests do not call show() again.
struct CreateSheetRig : LostScreenRig {
  explicit CreateSheetRig(QSize size = QSize(1280, 800)) : LostScreenRig(size) {
    data.stores->warehouses.push_back(
        {.id = u"w3"_s, .name = u"Kho cũ"_s, .deletedAt = DateTime::parse("2026-01-01T00:00:00Z")});
    data.detail->stock[u"w1"_s] = {lostStock(u"A"_s, u"Sữa Tươi"_s),
                                   lostStock(u"B"_s, u"Đường cát"_s),
                                   lostStock(u"C"_s, u"Bột mì"_s)};
    data.detail->stock[u"w2"_s] = {lostStock(u"D"_s, u"Trà xanh"_s)};
    show();
  }
  CreateLostGoodsRequestSheet* open() {
    // A closing sheet stays a child until it is deleted: wait for it to go first.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !sheet<CreateLostGoodsRequestSheet>(); }, 3000));
    tap(screen->addButton());
    CreateLostGoodsRequestSheet* found = nullptr;
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return found = sheet<CreateLostGoodsRequestSheet>(); }, 3000));
    settle();
    return found;
  }
  // Goes straight to the handler of a warehouse change, without the select and its options sheet.
  // Only one step of the first test takes the way through the select.
  void choose(CreateLostGoodsRequestSheet* s, const QString& id) {
    runTask(s->onWarehouseChanged(id));
    settle();
  }
  // Typing alone does not reach the holder: the line waits before it hands the quantity on, and
  // the 400 ms on the virtual timers let that wait run out. The old text is selected first, so the
  // typed one replaces it.
  void typeQuantity(IngredientItemModifierWidget* line, const QString& typed) {
    QLineEdit* input = line->actualField()->input();
    input->setFocus();
    input->selectAll();
    QTest::keyClicks(input, typed);
    timers->advance(400ms);
    settle();
  }
  // Texts of the sheet's frame below the contrast bar; the page behind its barrier is dimmed
  // on purpose.
  QStringList sheetLowContrast(CreateLostGoodsRequestSheet* s) const {
    QWidget* frame = s;
    while (frame && !qobject_cast<BaseBottomSheet*>(frame)) frame = frame->parentWidget();
    EXPECT_NE(frame, nullptr);
    return frame ? payment_test::lowContrastTexts(static_cast<BaseBottomSheet*>(frame)->box())
                 : QStringList{u"(no sheet)"_s};
  }
  // The picks as the holder has them, not as the panel paints them, so a test can compare both
  // sides.
  QStringList pickIds() const {
    QStringList ids;
    for (const auto& p : *data.holder->state().selectedIngredientQuantities) ids << p.ingredientId;
    return ids;
  }
};

// One long run through the create sheet: no warehouse, choosing one, picking by SKU and by tile,
// searching the picks, a refused "Completed", the tab order, changing and clearing the warehouse,
// and closing. The steps build on each other, so an added step has to leave the picks as the next
// one expects them.
TEST(LostGoodsCreateSheetTest, AWarehouseShowsItsStockAndPicksComeFromScanOrTile) {
  CreateSheetRig rig;
  ASSERT_TRUE(rig.screen->addButton()->isVisible());
  CreateLostGoodsRequestSheet* sheet = rig.open();
  ASSERT_NE(sheet, nullptr);
  EXPECT_TRUE(sheet->noWarehouse()->isVisible());
  EXPECT_FALSE(sheet->panes()->isVisible()) << "only \"Select warehouse\" without a warehouse";
  EXPECT_EQ(static_cast<QLabel*>(sheet->noWarehouse())->text(), u"Select warehouse"_s);
  EXPECT_EQ(sheet->offeredWarehouseIds(), (std::vector<QString>{u"w1"_s, u"w2"_s}))
      << "the deleted one is not offered";
  EXPECT_EQ(rig.sheetLowContrast(sheet), QStringList());
  rig.shoot(u"lost_goods_create_empty_1280x800"_s);
  rig.root->resize(960, 640);
  rig.shoot(u"lost_goods_create_empty_960x640"_s);
  rig.root->resize(1280, 800);

  // The warehouse through its select; the overlay while its stock loads, the picks emptied.
  rig.data.holder->addSelectedIngredientQuantity(stockOf(u"stale"_s));
  CoroGate gate;
  // Holds back the stock of w1, so the sheet can be seen while it loads. Without the gate the
  // answer would be there before the overlay could be checked.
  rig.data.detail->stockGates[u"w1"_s] = &gate;
  sheet->warehouseSelect()->open();
  SelectOptionBottomContent* options = nullptr;
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return options = rig.sheet<SelectOptionBottomContent>(); }, 3000));
  // Two options though the rig has three warehouses: the deleted w3 is left out here as it is in
  // offeredWarehouseIds().
  EXPECT_EQ(options->model()->rowCount(), 2);
  options->choose(0);
  // Waits until the read has reached the gate. Before that the choice is still on its way through
  // the closing options sheet, and the overlay need not be up yet.
  ASSERT_TRUE(QTest::qWaitFor([&] { return gate.hasWaiters(); }, 3000));
  EXPECT_TRUE(sheet->loaderVisible());
  gate.open();
  rig.settle();
  EXPECT_FALSE(sheet->loaderVisible());
  EXPECT_EQ(sheet->warehouseId(), u"w1"_s);
  EXPECT_TRUE(sheet->panes()->isVisible());
  EXPECT_FALSE(sheet->noWarehouse()->isVisible());
  EXPECT_EQ(sheet->quickAdd()->tileModel()->rowCount(), 3);
  EXPECT_TRUE(rig.pickIds().isEmpty());

  // A SKU typed with Return, then a tile tapped: both on the right.
  QLineEdit* scan = sheet->quickAdd()->scanPanel()->field()->input();
  scan->setFocus();
  QTest::keyClicks(scan, u"SKU-A"_s);
  QTest::keyClick(scan, Qt::Key_Return);
  rig.settle();
  EXPECT_EQ(rig.pickIds(), QStringList{u"A"_s});
  QListView* tiles = sheet->quickAdd()->tiles();
  // The second tile is B, since the tiles follow the order of the stock; A was picked by its SKU
  // just before.
  rig.tapAt(tiles->viewport(), tiles->visualRect(tiles->model()->index(1, 0)).center());
  EXPECT_EQ(rig.pickIds(), (QStringList{u"A"_s, u"B"_s}));
  ASSERT_EQ(sheet->selectedPanel()->lines().size(), 2u);

  // The panel's search in any case; nothing matching: "Select ingredient", the search kept.
  QLineEdit* find = sheet->selectedPanel()->search()->field()->input();
  const auto typeFind = [&](const QString& text) {
    find->setFocus();
    find->selectAll();
    QTest::keyClick(find, Qt::Key_Backspace);
    for (QChar c : text)  // QTest's key table has no key for "Đ"
      QTest::sendKeyEvent(QTest::Click, find, Qt::Key_unknown, QString(c), Qt::NoModifier);
    rig.settle();
  };
  typeFind(u"ĐƯỜNG"_s);
  ASSERT_EQ(sheet->selectedPanel()->lines().size(), 1u);
  EXPECT_EQ(sheet->selectedPanel()->lines()[0]->data().ingredientId, u"B"_s);
  typeFind(u"zz"_s);
  EXPECT_TRUE(sheet->selectedPanel()->showsEmpty());
  EXPECT_TRUE(sheet->selectedPanel()->search()->isVisible());
  typeFind(QString());
  ASSERT_EQ(sheet->selectedPanel()->lines().size(), 2u);

  // One quantity left empty: refused, nothing sent.
  rig.typeQuantity(sheet->selectedPanel()->lines()[0], u"2"_s);
  rig.tap(sheet->completeButton());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !rig.toastText().isEmpty(); }, 3000));
  EXPECT_EQ(rig.toastText(), u"Please fill in all required fields"_s);
  EXPECT_EQ(rig.toastTitle(), u"Error"_s);
  EXPECT_TRUE(rig.data.lost->created.empty());
  rig.timers->advance(10s);  // the toast gone from over the sheet
  ASSERT_TRUE(zelmora_test::waitUntilSettled(rig.root));

  // The keyboard: warehouse, the quick-add panel, each line's unit, quantity and remove, the
  // panel's search, "Completed".
  AuditQuickAddWidget* quick = sheet->quickAdd();
  // The expected order is put together from the widgets themselves. The three toggles are left out
  // when they are missing or hidden, which depends on the layout, and so is a unit select that a
  // line does not have.
  std::vector<QWidget*> expected = {sheet->warehouseSelect()->field(),
                                    quick->scanPanel()->field()->input(),
                                    quick->scanPanel()->cameraButton()};
  for (QWidget* w :
       {static_cast<QWidget*>(quick->scanPanel()->listButton()),
        static_cast<QWidget*>(quick->searchToggle()), static_cast<QWidget*>(quick->arrowToggle())})
    if (w && w->isVisible()) expected.push_back(w);
  expected.push_back(quick->searchField()->input());
  expected.push_back(quick->tiles());
  for (IngredientItemModifierWidget* line : sheet->selectedPanel()->lines()) {
    if (line->unitSelect()) expected.push_back(line->unitSelect()->field());
    expected.push_back(line->actualField()->input());
    expected.push_back(line->removeButton());
  }
  expected.push_back(sheet->selectedPanel()->search()->field()->input());
  expected.push_back(sheet->completeButton());
  sheet->warehouseSelect()->field()->setFocus(Qt::TabFocusReason);
  std::vector<QWidget*> walked{QApplication::focusWidget()};
  // Starts at 1 because the first stop is the widget focused above; one Tab follows for each
  // further entry. Comparing the widgets themselves also catches an extra stop in between, as all
  // later ones would be shifted.
  for (std::size_t i = 1; i < expected.size(); ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    walked.push_back(QApplication::focusWidget());
  }
  EXPECT_EQ(walked, expected);
  EXPECT_EQ(rig.sheetLowContrast(sheet), QStringList());
  rig.shoot(u"lost_goods_create_two_picks_1280x800"_s);
  rig.root->resize(960, 640);
  rig.shoot(u"lost_goods_create_two_picks_960x640"_s);

  // Another warehouse empties the picks; none clears them and hides the panes.
  rig.choose(sheet, u"w2"_s);
  EXPECT_TRUE(rig.pickIds().isEmpty());
  EXPECT_EQ(sheet->quickAdd()->tileModel()->rowCount(), 1);
  // Picked again so that taking the warehouse away has something to clear.
  rig.data.holder->addSelectedIngredientQuantity(lostStock(u"D"_s, u"Trà xanh"_s));
  runTask(sheet->onWarehouseChanged(std::nullopt));
  EXPECT_TRUE(rig.pickIds().isEmpty());
  EXPECT_FALSE(sheet->panes()->isVisible());

  // Escape closes; the next opening starts without picks or warehouse.
  rig.choose(sheet, u"w1"_s);
  sheet->quickAdd()->onSkuScanned(u"SKU-C"_s);
  ASSERT_EQ(rig.pickIds(), QStringList{u"C"_s});
  // Becomes null when the sheet is deleted. The plain pointer would go on pointing at freed
  // memory, so the end of the closing can only be waited for through this one.
  QPointer<CreateLostGoodsRequestSheet> closing(sheet);
  // Escape goes to the focused widget, so the focus is first put inside the sheet.
  sheet->completeButton()->setFocus();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !closing; }, 3000));
  // The holder outlives the sheet and belongs to the screen, so the picks have to be emptied on
  // closing; otherwise the next opening would start with C.
  EXPECT_TRUE(rig.pickIds().isEmpty());
  sheet = rig.open();
  ASSERT_NE(sheet, nullptr);
  EXPECT_FALSE(sheet->warehouseId());
  EXPECT_TRUE(sheet->selectedPanel()->lines().empty());
}

// Two picks, of which the server first refuses the second, then a retry. The first "Completed" is
// pressed by keyboard and the second by pointer. The list behind the sheet is loaded again after
// the retry and not after the partial failure.
TEST(LostGoodsCreateSheetTest, CompletedReportsEachPickOnceAndKeepsOnlyTheRefused) {
  CreateSheetRig rig;
  CreateLostGoodsRequestSheet* sheet = rig.open();
  ASSERT_NE(sheet, nullptr);
  rig.choose(sheet, u"w1"_s);
  sheet->quickAdd()->onSkuScanned(u"SKU-A"_s);
  sheet->quickAdd()->onSkuScanned(u"SKU-B"_s);
  rig.settle();
  ASSERT_EQ(sheet->selectedPanel()->lines().size(), 2u);
  // The first in grams: sent with the gram measure's ratio.
  ASSERT_TRUE(sheet->selectedPanel()->lines()[0]->onChangeMeasureUnit(u"g"_s));
  rig.settle();
  rig.typeQuantity(sheet->selectedPanel()->lines()[0], u"250"_s);
  rig.typeQuantity(sheet->selectedPanel()->lines()[1], u"1.5"_s);
  rig.data.lost->refuse = {u"B"_s};
  // The number of list loads so far. The later checks count from here, so they do not depend on
  // how many loads opening the screen took.
  const std::size_t loads = rig.data.lost->queries.size();

  sheet->completeButton()->setFocus();
  QTest::keyClick(sheet->completeButton(), Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !rig.toastText().isEmpty(); }, 3000));
  EXPECT_EQ(rig.toastText(), u"Create failed"_s);
  EXPECT_EQ(rig.toastTitle(), u"Error"_s);
  ASSERT_EQ(rig.data.lost->created.size(), 2u);
  const LostReportModel& grams = rig.data.lost->created[0];
  EXPECT_EQ(grams.ingredientId, u"A"_s);
  EXPECT_EQ(grams.measureUnitCode, u"g"_s);
  EXPECT_EQ(grams.ratio, 1000);
  EXPECT_EQ(grams.qtyLost, 250);
  EXPECT_EQ(grams.warehouseId, u"w1"_s);
  EXPECT_EQ(grams.status, u"lost"_s);
  // B was left in kg, so it goes out with ratio 1 beside the 1000 of A: the ratio belongs to each
  // pick and not to the request.
  EXPECT_EQ(rig.data.lost->created[1].ratio, 1);
  EXPECT_EQ(rig.sheet<CreateLostGoodsRequestSheet>(), sheet) << "the sheet stays open";
  // A was accepted and is gone from the panel, while B keeps the 1.5 that was typed, so a retry
  // needs no new input.
  ASSERT_EQ(sheet->selectedPanel()->lines().size(), 1u);
  EXPECT_EQ(sheet->selectedPanel()->lines()[0]->data().ingredientId, u"B"_s);
  EXPECT_EQ(sheet->selectedPanel()->lines()[0]->actualField()->input()->text(), u"1.5"_s);
  EXPECT_EQ(rig.data.lost->queries.size(), loads) << "no reload yet";

  rig.data.lost->refuse.clear();
  rig.timers->advance(10s);  // the refusal's toast gone
  ASSERT_TRUE(zelmora_test::waitUntilSettled(rig.root));
  QPointer<CreateLostGoodsRequestSheet> closing(sheet);
  rig.tap(sheet->completeButton());
  // Waits for this very text and not just for any toast, and prints what was shown instead when it
  // does not come.
  ASSERT_TRUE(QTest::qWaitFor([&] { return rig.toastText() == u"Create successfully"_s; }, 3000))
      << rig.toastText().toStdString();
  EXPECT_EQ(rig.toastTitle(), u"Success"_s);
  // Three writes in all for two picks: A once, B refused and then accepted.
  ASSERT_EQ(rig.data.lost->created.size(), 3u);
  EXPECT_EQ(rig.data.lost->created[2].ingredientId, u"B"_s) << "only the refused one again";
  ASSERT_TRUE(QTest::qWaitFor([&] { return !closing; }, 3000));
  ASSERT_EQ(rig.data.lost->queries.size(), loads + 1) << "page 1 again";
  EXPECT_EQ(rig.data.lost->queries.back().start, 0);
}

}  // namespace lost_goods_test
}  // namespace zelmora
