// The stock-take holder over a recording repository: the counted lines rebuilt from a take and
// its warehouse's stock, warehouse choices that overlap, the line list operations and the
// writes passed through unchanged.
#include <gtest/gtest.h>

#include "app/presentation/features/inventory/audit/bloc/audit_detail_cubit.h"
#include "tests/app/presentation/features/inventory/audit_fakes.h"
#include "tests/support/task_runner.h"

using namespace Qt::Literals::StringLiterals;
using namespace zelmora_test;

namespace zelmora {
namespace audit_detail_cubit_test {

using namespace audit_test;

// A warehouse stock line with its material attached. The unit is kg, while stored lines use g, so
// a check can tell which side a rebuilt line took its unit from. The measures are u0 with ratio 1,
// u1 with ratio 2 and so on.
IngredientQuantityModel stockLine(const QString& id, std::optional<double> inStock = 10,
                                  int measures = 1) {
  IngredientQuantityModel line{
      .inStockQty = inStock, .ingredientId = id, .measureUnitCode = u"kg"_s};
  LostReportIngredientModel material{.id = id, .name = u"Name "_s + id, .sku = u"SKU-"_s + id};
  // The measures are optional, so the list has to be created before anything is pushed. With zero
  // measures it is present but empty.
  material.recipeMeasures.emplace();
  for (int i = 0; i < measures; ++i)
    material.recipeMeasures->push_back({.measureUnitCode = u"u%1"_s.arg(i), .ratio = i + 1.0});
  line.ingredient = std::move(material);
  return line;
}

// A line as saved in a take. It has neither name, sku nor measures, so those can reach a rebuilt
// line through the stock alone.
InventoryAuditItemModel storedLine(const QString& id, std::optional<double> inStock,
                                   std::optional<double> actual) {
  return {
      .ingredientId = id, .inStockQty = inStock, .actualQty = actual, .measureUnitCode = u"g"_s};
}

// Keeps order and duplicates, both of which the tests rely on.
QStringList idsOf(const SharedList<IngredientItemModifierDataProps>& lines) {
  QStringList ids;
  for (const auto& line : *lines) ids << line.ingredientId;
  return ids;
}

class AuditDetailCubitTest : public ::testing::Test {
 protected:
  std::shared_ptr<RecordingAuditDetail> repository = std::make_shared<RecordingAuditDetail>();
  std::shared_ptr<AuditDetailCubit> cubit = std::make_shared<AuditDetailCubit>(repository);

  // Sets up a take in warehouse w1 together with that warehouse's stock, replacing what an earlier
  // call gave. A nullopt for stored means that the take carries no line list at all, which the
  // holder treats as not counted yet.
  void give(std::optional<std::vector<InventoryAuditItemModel>> stored,
            std::vector<IngredientQuantityModel> stockLines) {
    repository->audit = InventoryAuditModel{.id = u"au1"_s,
                                            .name = u"March"_s,
                                            .warehouseId = u"w1"_s,
                                            .inventoryAuditItems = std::move(stored)};
    repository->stock[u"w1"_s] = std::move(stockLines);
  }
};

TEST_F(AuditDetailCubitTest, CountedLinesFollowTheStockOrderAndKeepEveryStoredLine) {
  using Stored = std::optional<std::vector<InventoryAuditItemModel>>;
  // The line expected after the rebuild. An empty name stands for a line whose material was not
  // found in the stock, and an empty actual for one not counted.
  struct Expected {
    QString id;
    double inStock;
    std::optional<double> actual;
    QString unit;
    QString name;
    std::size_t measures;
  };
  struct Case {
    const char* what;
    Stored stored;
    std::vector<IngredientQuantityModel> stock;
    std::vector<Expected> lines;
  };
  // In the first case the stock order B, C, A decides the order, so B comes before A, and C is
  // left out because the take has lines but none for C. The quantities are the stored ones: B
  // keeps 2 in stock, not the 10 of its stock line. D in the second case has no stock line to take
  // a position or a name from, so it goes to the end without name, sku or measures.
  const std::vector<Case> cases = {
      {"stored A, B over stock B, C, A",
       Stored({storedLine(u"A"_s, 5, 4), storedLine(u"B"_s, 2, 3)}),
       {stockLine(u"B"_s), stockLine(u"C"_s), stockLine(u"A"_s)},
       {{u"B"_s, 2, 3, u"g"_s, u"Name B"_s, 1}, {u"A"_s, 5, 4, u"g"_s, u"Name A"_s, 1}}},
      {"a stored line the warehouse no longer lists is kept last",
       Stored({storedLine(u"A"_s, 5, 4), storedLine(u"B"_s, 2, 3), storedLine(u"D"_s, 1, 0.5)}),
       {stockLine(u"B"_s), stockLine(u"C"_s), stockLine(u"A"_s)},
       {{u"B"_s, 2, 3, u"g"_s, u"Name B"_s, 1},
        {u"A"_s, 5, 4, u"g"_s, u"Name A"_s, 1},
        {u"D"_s, 1, 0.5, u"g"_s, QString(), 0}}},
      {"a stored line without in-stock takes the stock's, else 0",
       Stored({storedLine(u"A"_s, std::nullopt, 1), storedLine(u"B"_s, std::nullopt, 2)}),
       {stockLine(u"A"_s, 7), stockLine(u"B"_s, std::nullopt)},
       {{u"A"_s, 7, 1, u"g"_s, u"Name A"_s, 1}, {u"B"_s, 0, 2, u"g"_s, u"Name B"_s, 1}}},
      {"absent stored lines give one uncounted line per stock line in the stock's unit",
       std::nullopt,
       {stockLine(u"A"_s, 3, 2), stockLine(u"B"_s, 4)},
       {{u"A"_s, 3, std::nullopt, u"kg"_s, u"Name A"_s, 2},
        {u"B"_s, 4, std::nullopt, u"kg"_s, u"Name B"_s, 1}}},
      {"the first stored line of a material counts",
       Stored({storedLine(u"A"_s, 1, 1), storedLine(u"A"_s, 9, 9)}),
       {stockLine(u"A"_s)},
       {{u"A"_s, 1, 1, u"g"_s, u"Name A"_s, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new holder for each case, so lines rebuilt for an earlier one cannot be mistaken for this
    // one's.
    auto holder = std::make_shared<AuditDetailCubit>(repository);
    give(c.stored, c.stock);
    runTask(holder->getInventoryAudit(u"au1"_s));
    const AuditDetailState& state = holder->state();
    EXPECT_EQ(state.status, AuditDetailStatus::success);
    EXPECT_EQ(state.warehouseId, u"w1"_s);
    ASSERT_TRUE(state.audit);
    EXPECT_EQ(state.audit->name, u"March"_s);
    // The whole stock is kept beside the counted lines, including materials such as C that the
    // take does not count.
    EXPECT_EQ(state.ingredientQuantities->size(), c.stock.size());
    // The sizes must match before the loop indexes both lists.
    ASSERT_EQ(state.selectedIngredientQuantities->size(), c.lines.size());
    for (std::size_t i = 0; i < c.lines.size(); ++i) {
      const IngredientItemModifierDataProps& line = (*state.selectedIngredientQuantities)[i];
      const Expected& want = c.lines[i];
      SCOPED_TRACE(want.id.toStdString());
      EXPECT_EQ(line.ingredientId, want.id);
      EXPECT_DOUBLE_EQ(line.inStockQty, want.inStock);
      EXPECT_EQ(line.actualQty, want.actual);
      EXPECT_EQ(line.measureUnitCode, want.unit);
      EXPECT_EQ(line.name, want.name);
      EXPECT_EQ(line.recipeMeasures.size(), want.measures);
      // The sku comes from the same stock material as the name, so a line has both or neither.
      EXPECT_EQ(line.sku.has_value(), !want.name.isEmpty());
    }
  }
}

TEST_F(AuditDetailCubitTest, ARebuildOfFourteenLinesPublishesTheCountedLinesOnce) {
  std::vector<InventoryAuditItemModel> stored;
  std::vector<IngredientQuantityModel> stock;
  for (int i = 0; i < 14; ++i) {
    stored.push_back(storedLine(u"m%1"_s.arg(i), i, i + 1));
    stock.push_back(stockLine(u"m%1"_s.arg(i)));
  }
  give(stored, stock);
  std::vector<std::size_t> sizes;
  // Starts from the list the holder has now and records a size when the list differs from the last
  // one seen, so states that change other fields are passed over. The lambda is mutable because it
  // updates its own copy of last.
  auto listening = cubit->listen(
      [&, last = cubit->state().selectedIngredientQuantities](const AuditDetailState& s) mutable {
        if (s.selectedIngredientQuantities == last) return;
        last = s.selectedIngredientQuantities;
        sizes.push_back(last->size());
      });
  runTask(cubit->getInventoryAudit(u"au1"_s));
  // The braces make one element with the value 14, not fourteen elements. Publishing after each
  // line would give 1, 2, 3 and so on up to 14.
  EXPECT_EQ(sizes, std::vector<std::size_t>{14});
  EXPECT_EQ(cubit->state().ingredientQuantities->size(), 14u);
}

TEST_F(AuditDetailCubitTest, ATakeWithoutWarehouseLoadsNoStockAndAFailedQueryClearsTheTake) {
  // A line placed beforehand. It has to survive the load below, because without a warehouse there
  // is no stock to rebuild the lines from.
  cubit->initSelectedIngredientQuantities({{.inStockQty = 1, .ingredientId = u"X"_s}});
  repository->audit = InventoryAuditModel{.id = u"au1"_s, .name = u"No warehouse"_s};
  runTask(cubit->getInventoryAudit(u"au1"_s));
  EXPECT_TRUE(repository->stockQueries.isEmpty());
  EXPECT_EQ(idsOf(cubit->state().selectedIngredientQuantities), QStringList{u"X"_s});
  EXPECT_EQ(cubit->state().status, AuditDetailStatus::success);
  ASSERT_TRUE(cubit->state().audit);

  CoroGate gate;
  // Holds the query so that the loading status can be seen before the failure arrives.
  repository->auditGate = &gate;
  repository->auditThrows = true;
  auto load = start(cubit->getInventoryAudit(u"au1"_s));
  EXPECT_EQ(cubit->state().status, AuditDetailStatus::loading);
  gate.open();
  ASSERT_TRUE(load->done);
  EXPECT_EQ(cubit->state().status, AuditDetailStatus::error);
  // The take from the first load is dropped, so the error is not shown with an older take still in
  // the state.
  EXPECT_FALSE(cubit->state().audit);
}

TEST_F(AuditDetailCubitTest, AWarehouseChoiceAppliesOnlyWhileItIsStillTheChoice) {
  repository->stock[u"w1"_s] = {stockLine(u"A"_s)};
  repository->stock[u"w2"_s] = {stockLine(u"B"_s), stockLine(u"C"_s)};
  CoroGate first, second;
  // Gates are keyed by warehouse, so the two loads can be answered in either order.
  repository->stockGates = {{u"w1"_s, &first}, {u"w2"_s, &second}};
  cubit->addSelectedIngredientQuantity({.ingredientId = u"K"_s});

  // The choice is stored at once and its stock is loaded in the background, which is why
  // warehouseId() can be read while the load still waits.
  cubit->setWarehouseId(u"w1"_s);
  EXPECT_EQ(cubit->warehouseId(), u"w1"_s);
  cubit->setWarehouseId(u"w2"_s);
  // The later choice answers first and the earlier one after it. The late stock of w1 has one line
  // and must be dropped, leaving the two lines of w2.
  second.open();
  first.open();
  EXPECT_EQ(cubit->state().ingredientQuantities->size(), 2u);
  EXPECT_EQ(cubit->warehouseId(), u"w2"_s);
  // The counted lines stay across a choice.
  EXPECT_EQ(idsOf(cubit->state().selectedIngredientQuantities), QStringList{u"K"_s});

  // Called directly, the load still publishes its own answer.
  repository->stockGates.clear();
  // A direct call is not tied to an earlier choice: it returns the lines and also makes w1 the
  // current warehouse, replacing w2.
  const auto answered = runTask(cubit->getIngredientQuantityByWarehouseId(u"w1"_s));
  EXPECT_EQ(answered.size(), 1u);
  EXPECT_EQ(cubit->warehouseId(), u"w1"_s);
  EXPECT_EQ(cubit->state().ingredientQuantities->size(), 1u);
  // A failure empties the stock and keeps the warehouse.
  EXPECT_TRUE(runTask(cubit->getIngredientQuantityByWarehouseId(u"gone"_s)).empty());
  EXPECT_TRUE(cubit->state().ingredientQuantities->empty());
  EXPECT_EQ(cubit->warehouseId(), u"w1"_s);

  cubit->setWarehouseId(u"w2"_s);
  // Taking the warehouse away clears the stock and the counted lines too, whereas changing to
  // another warehouse keeps the counted lines.
  cubit->setWarehouseId(std::nullopt);
  EXPECT_FALSE(cubit->warehouseId());
  EXPECT_TRUE(cubit->state().ingredientQuantities->empty());
  EXPECT_TRUE(cubit->state().selectedIngredientQuantities->empty());
}

TEST_F(AuditDetailCubitTest, LinesAreAppendedAndRemovedByMaterial) {
  // A appears twice on purpose: adding does not merge lines, and removing by material takes out
  // both of them, not just the first.
  cubit->initSelectedIngredientQuantities(
      {{.ingredientId = u"A"_s}, {.ingredientId = u"B"_s}, {.ingredientId = u"A"_s}});
  cubit->addSelectedIngredientQuantity({.ingredientId = u"C"_s});
  EXPECT_EQ(idsOf(cubit->state().selectedIngredientQuantities),
            QStringList({u"A"_s, u"B"_s, u"A"_s, u"C"_s}));
  cubit->removeSelectedIngredientQuantity(u"A"_s);
  EXPECT_EQ(idsOf(cubit->state().selectedIngredientQuantities), QStringList({u"B"_s, u"C"_s}));

  // When both are given, the clear flag wins over the new take.
  const AuditDetailState copy =
      cubit->state().copyWith({.audit = InventoryAuditModel{.id = u"x"_s}, .clearAudit = true});
  EXPECT_FALSE(copy.audit);
  // A copy cannot take a counted quantity back to none.
  const IngredientItemModifierDataProps counted{.actualQty = 4};
  EXPECT_EQ(counted.copyWith({.inStockQty = 2}).actualQty, 4);
}

TEST_F(AuditDetailCubitTest, WritesPassTheirValuesUnchangedAndAnswerTheServer) {
  // The difference, 3 - 5 = -2, comes from the caller. The holder passes it on as it is.
  const std::vector<InventoryAuditItemModel> items = {{.ingredientId = u"A"_s,
                                                       .inStockQty = 5,
                                                       .actualQty = 3,
                                                       .differenceQty = -2,
                                                       .measureUnitCode = u"kg"_s}};
  // The spaces around the name must reach the repository, since the holder does not trim it.
  EXPECT_TRUE(
      runTask(cubit->onCreateAudit(items, u" Kiểm kho "_s, StatusAuditEnum::draft, u"w1"_s)));
  EXPECT_TRUE(runTask(
      cubit->onUpdateAudit(u"au1"_s, items, u"Tháng 3"_s, StatusAuditEnum::success, u"w2"_s)));
  ASSERT_EQ(repository->creates.size(), 1u);
  EXPECT_EQ(repository->creates[0].items, items);
  EXPECT_EQ(repository->creates[0].name, u" Kiểm kho "_s);
  EXPECT_EQ(repository->creates[0].status, StatusAuditEnum::draft);
  EXPECT_EQ(repository->creates[0].warehouseId, u"w1"_s);
  ASSERT_EQ(repository->updates.size(), 1u);
  EXPECT_EQ(repository->updates[0].id, u"au1"_s);
  EXPECT_EQ(repository->updates[0].items, items);
  EXPECT_EQ(repository->updates[0].status, StatusAuditEnum::success);
  EXPECT_EQ(repository->updates[0].warehouseId, u"w2"_s);

  // A refusal and a missing answer both come back as false, for all three writes.
  for (const std::optional<bool> server : {std::optional(false), std::optional<bool>()}) {
    repository->writeAnswer = server;
    EXPECT_FALSE(runTask(cubit->onCreateAudit(items, u"n"_s, StatusAuditEnum::draft, u"w"_s)));
    EXPECT_FALSE(
        runTask(cubit->onUpdateAudit(u"i"_s, items, u"n"_s, StatusAuditEnum::draft, u"w"_s)));
    EXPECT_FALSE(runTask(cubit->updateBalanceAudit(u"au1"_s)));
  }
  // The count also covers the accepted create and update above, so neither of those reloads the
  // take.
  EXPECT_EQ(repository->auditQueries, 0);  // a refused balance reloads nothing
  // The holder still has its default state, so writes leave neither a status nor an error behind.
  EXPECT_EQ(cubit->state(), AuditDetailState{});
}

TEST_F(AuditDetailCubitTest, ABalanceAnswersBeforeTheReloadItStarted) {
  give(std::nullopt, {stockLine(u"A"_s)});
  CoroGate gate;
  // Stops the reload at its query, which separates the balance's own answer from the end of the
  // reload.
  repository->auditGate = &gate;
  // Gives true while the reload still waits at the gate, so the balance starts it without waiting
  // for it. A caller that needs the fresh take has to follow the state.
  EXPECT_TRUE(runTask(cubit->updateBalanceAudit(u"au1"_s)));
  EXPECT_EQ(repository->balances, QStringList{u"au1"_s});
  EXPECT_EQ(repository->auditQueries, 1);
  EXPECT_EQ(cubit->state().status, AuditDetailStatus::loading);
  gate.open();
  EXPECT_EQ(cubit->state().status, AuditDetailStatus::success);
  // The take has no stored lines, so the single line comes from the stock of w1, not counted yet.
  EXPECT_EQ(cubit->state().selectedIngredientQuantities->size(), 1u);
}

TEST_F(AuditDetailCubitTest, AClosedHolderPublishesNothingAfterItsAnswer) {
  give(std::nullopt, {stockLine(u"A"_s)});
  CoroGate gate;
  repository->auditGate = &gate;
  int emits = 0;
  auto listening = cubit->listen([&](const AuditDetailState&) { ++emits; });
  auto load = start(cubit->getInventoryAudit(u"au1"_s));
  // Read after the load has started, so the loading state it published is already in the count.
  const int before = emits;
  cubit->close();
  // Drops the test's own reference while the load waits. The load must still run to its end, but
  // without publishing.
  cubit.reset();
  gate.open();
  ASSERT_TRUE(load->done);
  EXPECT_EQ(emits, before);
}

}  // namespace audit_detail_cubit_test
}  // namespace zelmora
