// The stock take's counted lines and quick-add search over 2,000 stock lines and 2,000 counted
// lines, offscreen at 1280x800: one keystroke's search with the keys made once per candidate
// list, beside the same search making them again; the counted-lines list's first paint, a
// page-down step and one accepted edit (a new list, one row changed), beside a QListView over a
// QStringListModel of the same names. Targets: the search under 2 ms, the first paint under
// 100 ms, a page-down step under 16 ms, an edit under 2 ms.
#include <benchmark/benchmark.h>

#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <cstdio>
#include <memory>

#include "app/presentation/features/inventory/audit/bloc/audit_quick_add_rules.h"
#include "app/presentation/features/inventory/audit/widgets/ingredient_item_modifier_list.h"
#include "bench/support/plain_list_bench.h"
#include "bench/support/ratio_reporter.h"
#include "bench/support/widget_bench.h"

namespace {

using namespace zelmora;

// The length of the candidate list, of the counted lines and of the plain list, which keeps their
// times comparable.
constexpr int kLines = 2000;

// Built on the first call and then shared by reference, so the search benchmarks index the same
// list and later calls cost next to nothing.
const SharedList<IngredientQuantityModel>& candidates() {
  static const auto lines = [] {
    std::vector<IngredientQuantityModel> out;
    for (int i = 0; i < kLines; ++i)
      out.push_back(
          {.inStockQty = 10.0 + i % 40,
           .ingredient =
               LostReportIngredientModel{.id = QStringLiteral("m-%1").arg(i),
                                         .name = QStringLiteral("Nguyên liệu số %1").arg(i),
                                         .sku = QStringLiteral("SKU-%1").arg(i)},
           .ingredientId = QStringLiteral("m-%1").arg(i),
           .measureUnitCode = QStringLiteral("kg")});
    return makeSharedList(std::move(out));
  }();
  return lines;
}

std::vector<IngredientItemModifierDataProps> countedLines() {
  std::vector<IngredientItemModifierDataProps> out;
  for (int i = 0; i < kLines; ++i) {
    IngredientItemModifierDataProps line{.inStockQty = 10.0 + i % 40,
                                         .actualQty = 9.5 + i % 40,
                                         .measureUnitCode = QStringLiteral("kg"),
                                         .name = QStringLiteral("Nguyên liệu số %1").arg(i),
                                         .ingredientId = QStringLiteral("m-%1").arg(i),
                                         .sku = QStringLiteral("SKU-%1").arg(i)};
    for (const auto& [code, ratio] : {std::pair{"kg", 1.0}, {"g", 1000.0}, {"bao", 0.04}})
      line.recipeMeasures.push_back({.measureUnitCode = QString::fromLatin1(code), .ratio = ratio});
    out.push_back(std::move(line));
  }
  return out;
}

// The queries typed one key after another.
const QString kQueries[] = {QStringLiteral("n"), QStringLiteral("ngu"),
                            QStringLiteral("nguyen lieu so 19"), QStringLiteral("sku-199")};

// The index is built before the loop, so a round costs one search over keys that already exist.
void BM_SearchKeysMadeOnce(benchmark::State& state) {
  const QuickAddIndex index(candidates());
  std::size_t at = 0;
  for (auto _ : state) {
    // The 4 is the number of entries in kQueries and has to follow it. With 200 rounds each query
    // runs 50 times, so the mean weighs short and long queries equally. DoNotOptimize keeps the
    // compiler from dropping a search whose result nobody uses.
    benchmark::DoNotOptimize(index.search(kQueries[at++ % 4]).size());
  }
}
BENCHMARK(BM_SearchKeysMadeOnce)->Unit(benchmark::kMillisecond)->Iterations(200);

// The same searches with the index built inside the loop. The difference from
// BM_SearchKeysMadeOnce is the price of making the keys again; 20 rounds still give each query an
// equal share, five runs.
void BM_SearchKeysMadeEachKeystroke(benchmark::State& state) {
  std::size_t at = 0;
  for (auto _ : state) {
    const QuickAddIndex index(candidates());
    benchmark::DoNotOptimize(index.search(kQueries[at++ % 4]).size());
  }
}
BENCHMARK(BM_SearchKeysMadeEachKeystroke)->Unit(benchmark::kMillisecond)->Iterations(20);

// Paints the rows' area alone, without the view's frame. The painter ends on return, so the canvas
// can be painted again in the next round.
void paintViewport(QAbstractItemView* view, QImage& canvas) {
  QPainter painter(&canvas);
  view->viewport()->render(&painter);
}

// The lines are made once outside the loop. Each round times a new list widget from construction
// through layout and paint to destruction.
void BM_LinesFirstPaint(benchmark::State& state) {
  const auto lines = makeSharedList(countedLines());
  QImage canvas(1280, 800, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    IngredientItemModifierList list({});
    list.resize(1280, 800);
    list.setLines(lines);
    list.show();
    // Applies the posted layout requests before painting; otherwise the view might not have its
    // final size yet.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    paintViewport(list.view(), canvas);
    // Stops an empty or shortened list from being reported as a fast one.
    if (list.model()->rowCount() != kLines) state.SkipWithError("lines lost");
  }
}
BENCHMARK(BM_LinesFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(10);

// The list is filled, shown and laid out before the steps begin, so they are timed on a finished
// view.
void BM_LinesPageDown(benchmark::State& state) {
  IngredientItemModifierList list({});
  list.resize(1280, 800);
  list.setLines(makeSharedList(countedLines()));
  list.show();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  zelmora_bench::pageDownSteps(state, list.view());
}
BENCHMARK(BM_LinesPageDown)->Unit(benchmark::kMillisecond)->Iterations(100);

// Measures how the list takes in a new set of lines that differs from the last in one row, and
// checks that it reports just that change.
void BM_LinesOneAcceptedEdit(benchmark::State& state) {
  IngredientItemModifierList list({});
  list.resize(1280, 800);
  std::vector<IngredientItemModifierDataProps> lines = countedLines();
  list.setLines(makeSharedList(lines));
  list.show();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  int changed = 0;
  // Connected after the first setLines(), so filling the list is not counted.
  QObject::connect(list.model(), &QAbstractItemModel::dataChanged, [&changed] { ++changed; });
  double actual = 1;
  for (auto _ : state) {
    // Making the edited list handles all 2,000 lines and would swamp the figure, so the clock
    // stands still until the list is ready to hand over.
    state.PauseTiming();
    lines[1000].actualQty = actual;
    // Alternates 1 and 2 so that every round brings a real change. Row 1000 starts at 9.5, then
    // goes to 1, 2, 1 and so on; a repeated value would leave nothing to report.
    actual = actual == 1 ? 2 : 1;
    auto next = makeSharedList(lines);
    state.ResumeTiming();
    list.setLines(std::move(next));
  }
  // One signal a round is expected, 100 for 100 rounds. A full model reset emits no dataChanged
  // and would fail here, as would a signal for every row.
  if (changed != static_cast<int>(state.iterations())) state.SkipWithError("not one row a change");
}
BENCHMARK(BM_LinesOneAcceptedEdit)->Unit(benchmark::kMillisecond)->Iterations(100);

// The same names as the counted lines, so the plain list draws the same text. They are made before
// the timing helpers are entered.
QStringList names() {
  QStringList out;
  for (int i = 0; i < kLines; ++i) out << QStringLiteral("Nguyên liệu số %1").arg(i);
  return out;
}

void BM_PlainListFirstPaint(benchmark::State& state) {
  zelmora_bench::plainListFirstPaint(state, names());
}
BENCHMARK(BM_PlainListFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_PlainListPageDown(benchmark::State& state) {
  zelmora_bench::plainListPageDown(state, names());
}
BENCHMARK(BM_PlainListPageDown)->Unit(benchmark::kMillisecond)->Iterations(100);

}  // namespace

// Looks the times up by registered name including the iteration count, so both places must agree.
// The search ratio is the slow way over the fast one: 5 ms against 0.5 ms prints 10.0x. Other
// ratios put the counted-lines list over the plain one. Each line needs positive times, which
// keeps zero out of the divisions.
int main(int argc, char** argv) {
  zelmora_bench::WidgetBench bench(argc, argv);
  zelmora_bench::RatioReporter reporter;
  if (!bench.run(reporter)) return 1;
  const double once = reporter.ms("BM_SearchKeysMadeOnce/iterations:200");
  const double each = reporter.ms("BM_SearchKeysMadeEachKeystroke/iterations:20");
  const double paint = reporter.ms("BM_LinesFirstPaint/iterations:10");
  const double plainPaint = reporter.ms("BM_PlainListFirstPaint/iterations:10");
  const double page = reporter.ms("BM_LinesPageDown/iterations:100");
  const double plainPage = reporter.ms("BM_PlainListPageDown/iterations:100");
  const double edit = reporter.ms("BM_LinesOneAcceptedEdit/iterations:100");
  if (once > 0 && each > 0)
    std::printf("search: %.3f ms (under 2); making the keys each keystroke: %.1fx\n", once,
                each / once);
  if (paint > 0 && plainPaint > 0)
    std::printf("first paint: %.1f ms (under 100), %.1fx the plain list\n", paint,
                paint / plainPaint);
  if (page > 0 && plainPage > 0)
    std::printf("page down: %.2f ms (under 16), %.1fx the plain list\n", page, page / plainPage);
  if (edit > 0) std::printf("one accepted edit: %.3f ms (under 2)\n", edit);
  return 0;
}
