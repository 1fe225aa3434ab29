// The shift's stock view with 1,000 ingredients in each list, two units each, offscreen at
// 1280x800: "More" on both panels (the rows' model reset, layout and first paint); a unit
// chosen on a row and its row repainted. Beside them, a QListView over a QStringListModel of the
// same 2,000 names with Qt's default delegate (model set, layout, first paint). Targets: "More"
// under 50 ms, a unit choice under 2 ms.
#include <benchmark/benchmark.h>

#include <QtCore/QStringListModel>
#include <QtGui/QImage>
#include <QtWidgets/QListView>

#include <cstdio>
#include <memory>

#include "app/common/utils/money_utils.h"
#include "app/presentation/features/shift/widgets/stock_management_widget.h"
#include "app/presentation/kit/buttons.h"
#include "bench/support/ratio_reporter.h"
#include "bench/support/widget_bench.h"

namespace {

using namespace zelmora;

constexpr int kWidth = 1280;
constexpr int kHeight = 800;
constexpr int kIngredients = 1000;

// Answers from memory filled once in the constructor: never loading and with a log present, so the
// view has its data at the first layout.
class StaticStock final : public StockSource {
 public:
  StaticStock() {
    std::vector<IngredientStock> list;
    for (int i = 0; i < kIngredients; ++i) {
      const QString id = QStringLiteral("i%1").arg(i);
      // Amounts cycle through 40 values from 0.25 to 10 kg: ingredient 41 gets 0.25 * 2 = 0.5 kg,
      // or 500 under its second unit.
      const double kg = 0.25 * (i % 40 + 1);
      list.push_back(
          {.ingredientId = id,
           .ingredientName = QStringLiteral("Ingredient %1").arg(i),
           .stockDetail = std::vector<StockDetail>{
               {.unitName = QStringLiteral("kg"), .unitCode = QStringLiteral("kg"), .amount = kg},
               {.unitName = QStringLiteral("g"),
                .unitCode = QStringLiteral("g"),
                .amount = kg * 1000}}});
      rows_.push_back({id, QStringLiteral("Ingredient %1").arg(i), QStringLiteral("kg"),
                       QStringLiteral("kg"), Ex::toQuantityFormat(kg), Ex::toQuantityFormat(kg)});
    }
    log_ = StockLog{.startStock = list, .currentStock = list};
  }
  bool loading() const override { return false; }
  std::optional<StockLog> stockLog() const override { return log_; }
  const std::vector<IngredientStockToPrint>& stockPrint() const override { return rows_; }
  void replaceStockPrintRow(std::size_t index, IngredientStockToPrint row) override {
    rows_[index] = std::move(row);
  }
  // Drops the callback, so replacing a row notifies nobody from here.
  void listen(QObject*, std::function<void()>) override {}

 private:
  std::optional<StockLog> log_;
  std::vector<IngredientStockToPrint> rows_;
};

// An empty region makes QWidget::render draw the whole widget, which the default argument relies
// on. The image has the widget's full size even when one row is drawn, so timed calls also pay for
// allocating 1280 x 800 x 4 bytes, about 4 MB.
void paint(QWidget& widget, const QRegion& region = {}) {
  QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
  widget.render(&image, QPoint(), region);
  benchmark::DoNotOptimize(image.constBits());
}

// The first paint happens here, before the callers' timed loops, so the one-off costs of showing
// the widget stay out of their results.
std::unique_ptr<StockManagementWidget> shownView() {
  auto view = std::make_unique<StockManagementWidget>(std::make_shared<StaticStock>());
  view->resize(kWidth, kHeight);
  view->show();
  paint(*view);
  return view;
}

void BM_MoreOnBothPanels(benchmark::State& state) {
  auto view = shownView();
  for (auto _ : state) {
    view->startPanel()->toggleAll();
    view->currentPanel()->toggleAll();
    // Delivers only the queued layout requests, for all objects, without running an event loop, so
    // the paint below sees the new geometry.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    paint(*view);
    // Toggles both panels back off the clock; without this, every second iteration would time the
    // opposite change.
    state.PauseTiming();
    view->startPanel()->toggleAll();
    view->currentPanel()->toggleAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    paint(*view);
    state.ResumeTiming();
  }
}
// The fixed count becomes part of the reported name, "/iterations:20", which main looks up; change
// both together.
BENCHMARK(BM_MoreOnBothPanels)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_UnitChoiceRepaintsItsRow(benchmark::State& state) {
  auto view = shownView();
  view->currentPanel()->toggleAll();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  paint(*view);
  StockItemList* list = view->currentPanel()->list();
  // Flips between 1 and 0, so each turn picks a different unit from the turn before.
  std::size_t detail = 1;
  for (auto _ : state) {
    view->currentPanel()->pickUnit(500, detail);
    const QRect row = list->rowRect(500);
    paint(*view, QRegion(QRect(list->viewport()->mapTo(view.get(), row.topLeft()), row.size())));
    detail = 1 - detail;
  }
}
BENCHMARK(BM_UnitChoiceRepaintsItsRow)->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_DefaultList(benchmark::State& state) {
  QStringList names;
  for (int i = 0; i < 2 * kIngredients; ++i)
    names << QStringLiteral("Ingredient %1").arg(i % kIngredients);
  for (auto _ : state) {
    // Model and view are made and destroyed inside the timed body. The model is declared first so
    // that it outlives the view using it.
    QStringListModel model(names);
    QListView view;
    view.setModel(&model);
    view.resize(kWidth, kHeight);
    view.show();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    paint(view);
  }
}
BENCHMARK(BM_DefaultList)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
  zelmora_bench::WidgetBench bench(argc, argv);
  zelmora_bench::RatioReporter reporter;
  if (!bench.run(reporter)) return 1;
  const double more = reporter.ms("BM_MoreOnBothPanels/iterations:20");
  const double plain = reporter.ms("BM_DefaultList/iterations:20");
  // ms() gives -1 for a benchmark that was filtered out, so the ratio is printed only when both
  // ran.
  if (more > 0 && plain > 0)
    std::printf("\"More\" on both panels takes %.1fx the default list's first paint\n",
                more / plain);
  return 0;
}
