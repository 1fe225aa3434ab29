// A stock take of 2,000 stored lines over a warehouse of 2,000 stock lines (three units each):
// `getInventoryAudit` from the repository's answers to the one published state, beside the same
// rebuild publishing the growing list after every line (2,000 lists copied and delivered), and
// the removal of one material's lines from 2,000 counted lines. Targets: the rebuild under
// 20 ms, the removal under 1 ms.
#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>

#include <cstdio>
#include <memory>

#include "app/data/repositories/inventory/audit_repositories.h"
#include "app/presentation/features/inventory/audit/bloc/audit_detail_cubit.h"
#include "bench/support/ratio_reporter.h"

namespace {

using namespace zelmora;

// Sets the stored lines, the stock lines and the size each check expects, so changing it moves the
// checks too. The material removed in BM_RemoveOneMaterial, m-1000, must stay below it.
constexpr int kLines = 2000;

// Builds stock line i under the id "m-i", the same id storedAudit gives its line i, so each stored
// line has exactly one match. Quantities repeat every 40 lines: i = 1999 gives 10 + 39 = 49 kg.
IngredientQuantityModel stockLine(int i) {
  const QString id = QStringLiteral("m-%1").arg(i);
  LostReportIngredientModel material{.id = id,
                                     .name = QStringLiteral("Nguyên liệu số %1").arg(i),
                                     .sku = QStringLiteral("SKU-%1").arg(i)};
  // The measures are an optional list, so it has to be engaged before the loop can push into it.
  material.recipeMeasures.emplace();
  // The first element spells out std::pair so that the list has a deducible type; the bare braces
  // after it convert to that type.
  for (const auto& [code, ratio] : {std::pair{"kg", 1.0}, {"g", 0.001}, {"bao", 25.0}})
    material.recipeMeasures->push_back(
        {.measureUnitCode = QString::fromLatin1(code), .ratio = ratio});
  // Moving the material is harmless to the id below, because the material received its own copy of
  // it.
  return {.inStockQty = 10.0 + i % 40,
          .ingredient = std::move(material),
          .ingredientId = id,
          .measureUnitCode = QStringLiteral("kg")};
}

// The answers handed over by move, prepared outside the timed part.
class PreparedAnswers final : public AuditDetailRepository {
 public:
  // Both answers can be given once: the getters move them out, and a second call would hand over
  // whatever the move left behind. Each timed rebuild therefore gets a new object.
  std::optional<InventoryAuditModel> audit;
  std::vector<IngredientQuantityModel> stock;

  // Completes without awaiting anything, so the caller gets its answer without an event loop.
  QCoro::Task<std::optional<InventoryAuditModel>> getInventoryAudit(QString) override {
    co_return std::move(audit);
  }
  QCoro::Task<std::vector<IngredientQuantityModel>> getIngredientQuantityByWarehouseId(
      QString) override {
    co_return std::move(stock);
  }
  // The three writing calls only complete the interface and answer false; the benchmarks here
  // rebuild and remove lines without saving them.
  QCoro::Task<bool> createAudit(std::vector<InventoryAuditItemModel>, QString, StatusAuditEnum,
                                QString) override {
    co_return false;
  }
  QCoro::Task<bool> updateAudit(QString, std::vector<InventoryAuditItemModel>, QString,
                                StatusAuditEnum, QString) override {
    co_return false;
  }
  QCoro::Task<bool> updateBalanceAudit(QString) override { co_return false; }
};

// Built on the first call and shared afterwards. Callers that need to give the list away copy it,
// as BM_RebuildPublishedOnce does.
const std::vector<IngredientQuantityModel>& warehouseStock() {
  static const auto lines = [] {
    std::vector<IngredientQuantityModel> out;
    for (int i = 0; i < kLines; ++i) out.push_back(stockLine(i));
    return out;
  }();
  return lines;
}

// Each line is counted half a unit short of the stock: for i = 1999 the stock is 49, the count
// 48.5 and the difference -0.5. Like the stock, it is built once and handed out by const
// reference.
const InventoryAuditModel& storedAudit() {
  static const auto audit = [] {
    InventoryAuditModel out{.id = QStringLiteral("au"), .warehouseId = QStringLiteral("w")};
    out.inventoryAuditItems.emplace();
    // Stored in the reverse of the stock order, so that every match is a lookup.
    for (int i = kLines - 1; i >= 0; --i)
      out.inventoryAuditItems->push_back({.ingredientId = QStringLiteral("m-%1").arg(i),
                                          .inStockQty = 10.0 + i % 40,
                                          .actualQty = 9.5 + i % 40,
                                          .differenceQty = -0.5,
                                          .measureUnitCode = QStringLiteral("kg")});
    return out;
  }();
  return audit;
}

// Times one rebuild through the cubit per iteration. Answers, cubit and listener are made anew
// while the clock is paused, since a rebuild uses up the prepared answers.
void BM_RebuildPublishedOnce(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto answers = std::make_shared<PreparedAnswers>();
    // The copying of 2,000 lines happens here, off the clock, so that the repository can answer
    // with a plain move inside the timed part.
    answers->audit = storedAudit();
    answers->stock = warehouseStock();
    auto holder = std::make_shared<AuditDetailCubit>(answers);
    int published = 0;
    auto listening = holder->listen([&](const AuditDetailState& s) {
      // Counts only states that carry lines, so a state published with an empty list adds nothing.
      published += static_cast<int>(s.selectedIngredientQuantities->size() > 0);
    });
    state.ResumeTiming();
    // The state is checked straight after this call with no event loop in between, so the whole
    // rebuild has to finish inside it.
    auto task = holder->getInventoryAudit(QStringLiteral("au"));  // answers never suspend
    benchmark::DoNotOptimize(published);
    state.PauseTiming();
    // Guards against timing a rebuild that did less work: a missing match would leave fewer than
    // 2,000 lines and mark the run as failed.
    if (holder->state().selectedIngredientQuantities->size() != kLines)
      state.SkipWithError("the rebuild lost lines");
    state.ResumeTiming();
  }
}
// The fixed count becomes part of the reported name, "/iterations:20", which main looks up
// literally. Change both together.
BENCHMARK(BM_RebuildPublishedOnce)->Unit(benchmark::kMillisecond)->Iterations(20);

// The same lines, the growing list published after each one.
class PerLineHolder final : public Cubit<AuditDetailState> {
 public:
  // Starts from a default state and opens emitState to the benchmark, which can then publish lists
  // without going through AuditDetailCubit.
  PerLineHolder() : Cubit(AuditDetailState{}) {}
  void publish(AuditDetailState next) { emitState(std::move(next)); }
};

void BM_RebuildPublishedPerLine(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    PerLineHolder holder;
    std::size_t seen = 0;
    auto listening = holder.listen(
        [&](const AuditDetailState& s) { seen = s.selectedIngredientQuantities->size(); });
    state.ResumeTiming();
    // The matching itself is timed here too, so the difference from the single publication comes
    // from the lists published below.
    const AuditLineRebuild rebuilt = rebuildAuditLines(storedAudit(), warehouseStock());
    std::vector<IngredientItemModifierDataProps> growing;
    for (const IngredientItemModifierDataProps& line : rebuilt.lines) {
      // Every step publishes a list of all lines so far: 1, then 2, up to 2,000, which adds up to
      // 2,001,000 line copies where one publication needs a single list.
      growing.push_back(line);
      holder.publish(
          holder.state().copyWith({.selectedIngredientQuantities = makeSharedList(growing)}));
    }
    benchmark::DoNotOptimize(seen);
  }
}
BENCHMARK(BM_RebuildPublishedPerLine)->Unit(benchmark::kMillisecond)->Iterations(5);

// Times the removal alone. The repository behind this cubit stays empty because the lines are put
// in directly.
void BM_RemoveOneMaterial(benchmark::State& state) {
  auto holder = std::make_shared<AuditDetailCubit>(std::make_shared<PreparedAnswers>());
  const std::vector<IngredientItemModifierDataProps> lines =
      rebuildAuditLines(storedAudit(), warehouseStock()).lines;
  for (auto _ : state) {
    state.PauseTiming();
    // Puts all 2,000 lines back off the clock; otherwise the second iteration would look for a
    // material that is already gone.
    holder->initSelectedIngredientQuantities(lines);
    state.ResumeTiming();
    holder->removeSelectedIngredientQuantity(QStringLiteral("m-1000"));
  }
  // Looks at the state left by the last iteration: one material has one line, so 1,999 must
  // remain.
  if (holder->state().selectedIngredientQuantities->size() != kLines - 1)
    state.SkipWithError("the removal missed its line");
}
BENCHMARK(BM_RemoveOneMaterial)->Unit(benchmark::kMillisecond)->Iterations(200);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  // Initialize has taken out the flags it knows, so anything left is a mistyped argument and ends
  // the run.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  zelmora_bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // These names must match the registrations above, including their iteration counts.
  const double once = reporter.ms("BM_RebuildPublishedOnce/iterations:20");
  const double perLine = reporter.ms("BM_RebuildPublishedPerLine/iterations:5");
  const double remove = reporter.ms("BM_RemoveOneMaterial/iterations:200");
  if (once > 0) std::printf("rebuild: %.2f ms (target under 20 ms)\n", once);
  // Needs both times, so a filtered run does not divide by a time it never measured.
  if (once > 0 && perLine > 0)
    std::printf("publishing after every line takes %.1fx the single publication\n", perLine / once);
  if (remove > 0) std::printf("removal: %.3f ms (target under 1 ms)\n", remove);
  return 0;
}
