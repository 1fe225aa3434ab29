// A list of 50,000 product rows in a QListView with the kit's model and row delegate, offscreen:
// the time to the first paint (rows handed over, view shown, first frame rendered) and the time
// of one scroll step (a page down and its frame), over the whole list from top to bottom. The
// same is measured for a QStringListModel with Qt's default delegate in the same run; the
// ratios are printed at the end with the targets (first paint under 100 ms, a step under 16 ms).
#include <benchmark/benchmark.h>

#include <QtCore/QStringListModel>
#include <QtGui/QImage>
#include <QtWidgets/QApplication>
#include <QtWidgets/QListView>
#include <QtWidgets/QScrollBar>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/presentation/kit/list_rows.h"
#include "app/presentation/theme/theme.h"
#include "bench/support/ratio_reporter.h"
#include "bench/support/widget_bench.h"

namespace {

constexpr int kRows = 50'000;

struct Product {
  QString id;
  QString name;
  QString sku;
  double priceCents = 0;
  bool operator==(const Product&) const = default;
};

using Rows = std::shared_ptr<const std::vector<Product>>;

const Rows& products() {
  static const Rows rows = [] {
    auto v = std::make_shared<std::vector<Product>>();
    v->reserve(kRows);
    for (int i = 0; i < kRows; ++i) {
      v->push_back({QString::number(i), QStringLiteral("Product %1 with a longer name").arg(i),
                    QStringLiteral("SKU-%1").arg(i, 6, 10, QLatin1Char('0')), 100.0 + i});
    }
    return Rows(std::move(v));
  }();
  return rows;
}

using Model = zelmora::RecordListModel<Product>;

std::unique_ptr<Model> productModel() {
  return std::make_unique<Model>(
      [](const Product& p, int role) -> QVariant {
        switch (role) {
          case zelmora::TitleRole:
            return p.name;
          case zelmora::SubtitleRole:
            return p.sku;
          case zelmora::TrailingRole:
            return QString::number(p.priceCents / 100.0, 'f', 2);
          default:
            return {};
        }
      },
      [](const Product& p) { return p.id; });
}

void paintOnce(QListView& view, QImage& frame) {
  view.viewport()->render(&frame);
}

std::unique_ptr<QListView> makeView(QAbstractItemModel* model, bool kitDelegate) {
  auto view = std::make_unique<QListView>();
  view->setUniformItemSizes(true);
  view->resize(1280, 900);
  if (kitDelegate) view->setItemDelegate(new zelmora::ListRowDelegate(view.get()));
  view->setModel(model);
  return view;
}

void BM_FirstPaint_Kit(benchmark::State& state) {
  QImage frame(1280, 900, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    auto model = productModel();
    model->setRows(products());
    auto view = makeView(model.get(), true);
    view->show();
    paintOnce(*view, frame);
    benchmark::DoNotOptimize(frame.bits());
  }
}
BENCHMARK(BM_FirstPaint_Kit)->Unit(benchmark::kMillisecond);

void BM_FirstPaint_Plain(benchmark::State& state) {
  QImage frame(1280, 900, QImage::Format_ARGB32_Premultiplied);
  QStringList names;
  for (const auto& p : *products()) names << p.name;
  for (auto _ : state) {
    QStringListModel model(names);
    auto view = makeView(&model, false);
    view->show();
    paintOnce(*view, frame);
    benchmark::DoNotOptimize(frame.bits());
  }
}
BENCHMARK(BM_FirstPaint_Plain)->Unit(benchmark::kMillisecond);

// One iteration is one page down and its frame; at the bottom it starts again from the top.
void scrollSteps(benchmark::State& state, QListView& view) {
  QImage frame(1280, 900, QImage::Format_ARGB32_Premultiplied);
  view.show();
  paintOnce(view, frame);
  QScrollBar* bar = view.verticalScrollBar();
  long steps = 0;
  for (auto _ : state) {
    if (bar->value() >= bar->maximum()) bar->setValue(0);
    bar->setValue(bar->value() + bar->pageStep());
    paintOnce(view, frame);
    ++steps;
  }
  state.counters["pages"] = static_cast<double>(bar->maximum() / std::max(1, bar->pageStep()));
  benchmark::DoNotOptimize(steps);
}

void BM_ScrollStep_Kit(benchmark::State& state) {
  auto model = productModel();
  model->setRows(products());
  auto view = makeView(model.get(), true);
  scrollSteps(state, *view);
}
BENCHMARK(BM_ScrollStep_Kit)->Unit(benchmark::kMillisecond);

void BM_ScrollStep_Plain(benchmark::State& state) {
  QStringList names;
  for (const auto& p : *products()) names << p.name;
  QStringListModel model(names);
  auto view = makeView(&model, false);
  scrollSteps(state, *view);
}
BENCHMARK(BM_ScrollStep_Plain)->Unit(benchmark::kMillisecond);

// The whole list from top to bottom, page by page, with each step's frame; the slowest step is
// reported beside the mean.
void BM_ScrollTopToBottom_Kit(benchmark::State& state) {
  auto model = productModel();
  model->setRows(products());
  auto view = makeView(model.get(), true);
  QImage frame(1280, 900, QImage::Format_ARGB32_Premultiplied);
  view->show();
  QScrollBar* bar = view->verticalScrollBar();
  double slowest = 0;
  long steps = 0;
  for (auto _ : state) {
    bar->setValue(0);
    paintOnce(*view, frame);
    while (bar->value() < bar->maximum()) {
      const auto start = std::chrono::steady_clock::now();
      bar->setValue(bar->value() + bar->pageStep());
      paintOnce(*view, frame);
      const std::chrono::duration<double, std::milli> took =
          std::chrono::steady_clock::now() - start;
      slowest = std::max(slowest, took.count());
      ++steps;
    }
  }
  state.counters["steps"] = static_cast<double>(steps);
  state.counters["slowest_step_ms"] = slowest;
}
BENCHMARK(BM_ScrollTopToBottom_Kit)->Unit(benchmark::kMillisecond)->Iterations(1);

using zelmora_bench::RatioReporter;

}  // namespace

int main(int argc, char** argv) {
  zelmora_bench::WidgetBench bench(argc, argv);
  RatioReporter reporter;
  if (!bench.run(reporter)) return 1;
  const double first = reporter.ms("BM_FirstPaint_Kit");
  const double firstPlain = reporter.ms("BM_FirstPaint_Plain");
  const double step = reporter.ms("BM_ScrollStep_Kit");
  const double stepPlain = reporter.ms("BM_ScrollStep_Plain");
  if (first > 0 && firstPlain > 0)
    std::printf("%d rows, first paint: %.1f ms (target < 100 ms), %.2f x the plain list\n", kRows,
                first, first / firstPlain);
  if (step > 0 && stepPlain > 0)
    std::printf("%d rows, one scroll step: %.2f ms (target < 16 ms), %.2f x the plain list\n",
                kRows, step, step / stepPlain);
  benchmark::Shutdown();
  return 0;
}
