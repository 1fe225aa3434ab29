// The table screen's floor plan with 200 generated tables, offscreen at 1280x800: the first
// paint of a new plan (start pass included), a new list with 10 tables changed brought in and
// repainted, and a resize with its rescale and the window's repaint; beside them, in the same run,
// a QGraphicsScene of 200 rotated rectangle and text items in a view of the same size. Targets:
// first paint under 100 ms (the start pass's deliberate 50 ms included), update under 16 ms,
// resize under 16 ms. The plan's cards are all of one size and show few different texts; a
// drag beside the resize narrows a plan of mixed sizes, names, amounts and seat times.
#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QThread>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QGraphicsRectItem>
#include <QtWidgets/QGraphicsScene>
#include <QtWidgets/QGraphicsSimpleTextItem>
#include <QtWidgets/QGraphicsView>

#include <cstdio>
#include <memory>
#include <utility>

#include "app/common/utils/clock.h"
#include "app/presentation/widgets/order/flow_chart.h"
#include "app/presentation/widgets/order/table_card_host.h"
#include "app/presentation/widgets/order/table_visualize_widget.h"
#include "bench/support/ratio_reporter.h"
#include "bench/support/widget_bench.h"

namespace {

using namespace zelmora;

constexpr int kWidth = 1280;
constexpr int kHeight = 800;
constexpr int kTables = 200;

class NoHost final : public TableCardHost {
 protected:
  QCoro::Task<bool> pushTableOrder(TableInfo) override { co_return false; }
  void reloadTables() override {}
};

std::vector<TableInfo> generated(int generation) {
  std::vector<TableInfo> tables;
  for (int i = 0; i < kTables; ++i) {
    TableInfo t;
    t.id = QStringLiteral("t%1").arg(i);
    t.name = QStringLiteral("T%1").arg(i + 1);
    t.pax = 4;
    t.isVisualize = true;
    t.ratioX = (i % 20) * 0.05;
    t.ratioY = (i / 20) * 0.1;
    t.ratioWidth = 0.045;
    t.ratioHeight = 0.09;
    t.rotation = (i % 7) * 15;
    t.shape = i % 3 ? TableShapeEnum::rectangle : TableShapeEnum::circle;
    const int kind = (i + (i < 10 ? generation : 0)) % 4;
    t.status = kind == 0   ? TableStatusEnum::empty
               : kind == 1 ? TableStatusEnum::occupied
               : kind == 2 ? TableStatusEnum::done
                           : TableStatusEnum::booked;
    t.totalItems = 6;
    t.pendingItems = kind == 1 ? 2 : 0;
    t.totalAmount = 12'500;
    tables.push_back(std::move(t));
  }
  return tables;
}

std::vector<TableInfo> mixed() {
  std::vector<TableInfo> tables = generated(0);
  const qint64 now = Clock::instance().nowMicroseconds();
  const QString rooms[] = {QStringLiteral("Terrace "), QStringLiteral("Garden "),
                           QStringLiteral("Window "), QStringLiteral("Bar ")};
  for (int i = 0; i < kTables; ++i) {
    TableInfo& t = tables[i];
    t.name = rooms[i % 4] + QString::number(i + 1);
    t.ratioWidth = 0.035 + (i % 5) * 0.005;
    t.ratioHeight = 0.07 + (i % 3) * 0.01;
    t.totalAmount = 1'000 + i * 1'375;
    t.paxCount = i % 5;
    if (t.status == TableStatusEnum::occupied)
      t.seatTime = DateTime::fromMicrosecondsSinceEpoch(now - (i * 7 + 3) * 60'000'000LL);
  }
  return tables;
}

// Runs events until `done` or 5 s.
template <typename F>
void waitFor(F done) {
  QElapsedTimer timer;
  timer.start();
  while (!done() && timer.elapsed() < 5000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    if (!done()) QThread::msleep(1);
  }
}

void paint(QWidget& widget) {
  QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
  widget.render(&image);
  benchmark::DoNotOptimize(image.constBits());
}

std::unique_ptr<TableVisualizeWidget> filledPlan(std::vector<TableInfo> tables = generated(0)) {
  auto plan = std::make_unique<TableVisualizeWidget>(makeSharedList<TableInfo>(std::move(tables)),
                                                     std::make_shared<NoHost>());
  plan->resize(kWidth, kHeight);
  plan->show();
  waitFor([&] { return plan->dashboard().elements().size() == kTables; });
  return plan;
}

void BM_PlanFirstPaint(benchmark::State& state) {
  // From the view's construction to the painted plan, the start pass's 50 ms wait included.
  for (auto _ : state) {
    QElapsedTimer timer;
    timer.start();
    auto plan = std::make_unique<TableVisualizeWidget>(makeSharedList<TableInfo>(generated(0)),
                                                       std::make_shared<NoHost>());
    plan->resize(kWidth, kHeight);
    plan->show();
    waitFor([&] { return plan->dashboard().elements().size() == kTables; });
    paint(*plan);
    state.SetIterationTime(timer.nsecsElapsed() / 1e9);
  }
}
BENCHMARK(BM_PlanFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_PlanTenChanged(benchmark::State& state) {
  auto plan = filledPlan();
  int generation = 0;
  for (auto _ : state) {
    plan->setTables(makeSharedList<TableInfo>(generated(++generation)));
    paint(*plan);
  }
}
BENCHMARK(BM_PlanTenChanged)->Unit(benchmark::kMillisecond)->Iterations(20);

// The parts of the update: the list brought in alone, and a repaint alone.
void BM_PlanTenChangedNoPaint(benchmark::State& state) {
  auto plan = filledPlan();
  int generation = 0;
  for (auto _ : state) plan->setTables(makeSharedList<TableInfo>(generated(++generation)));
}
BENCHMARK(BM_PlanTenChangedNoPaint)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_PlanRepaint(benchmark::State& state) {
  auto plan = filledPlan();
  for (auto _ : state) paint(*plan);
}
BENCHMARK(BM_PlanRepaint)->Unit(benchmark::kMillisecond)->Iterations(20);

// Counts the paints of the plan's viewport.
class PaintCount final : public QObject {
 public:
  explicit PaintCount(TableVisualizeWidget& plan) {
    plan.chart()->viewport()->installEventFilter(this);
  }
  int take() { return std::exchange(count_, 0); }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++count_;
    return false;
  }

 private:
  int count_ = 0;
};

// One resize step as the program lives it: the resize, then the posted events, which carry the
// window's own repaint (one paint of the plan; a render of our own after it would be a second).
bool resizeStep(benchmark::State& state, TableVisualizeWidget& plan, PaintCount& paints,
                int width) {
  plan.resize(width, kHeight);
  QCoreApplication::sendPostedEvents();
  if (const int n = paints.take(); n != 1) {
    state.SkipWithError(n ? "the plan painted more than once" : "the plan did not paint");
    return false;
  }
  return true;
}

void BM_PlanResize(benchmark::State& state) {
  auto plan = filledPlan();
  PaintCount paints(*plan);
  bool wide = false;
  for (auto _ : state) {
    wide = !wide;
    if (!resizeStep(state, *plan, paints, wide ? kWidth - 100 : kWidth)) break;
  }
}
BENCHMARK(BM_PlanResize)->Unit(benchmark::kMillisecond)->Iterations(20);

// The mixed plan narrowed 3 px at each step, as a drag does: no width comes twice.
void BM_PlanDragMixed(benchmark::State& state) {
  auto plan = filledPlan(mixed());
  PaintCount paints(*plan);
  int width = kWidth;
  for (auto _ : state) {
    width -= 3;
    if (!resizeStep(state, *plan, paints, width)) break;
  }
}
BENCHMARK(BM_PlanDragMixed)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_SceneOfRotatedItems(benchmark::State& state) {
  for (auto _ : state) {
    QGraphicsScene scene(0, 0, kWidth, kHeight);
    for (int i = 0; i < kTables; ++i) {
      auto* box =
          scene.addRect(0, 0, 0.045 * kWidth, 0.09 * kHeight, QPen(Qt::gray), QBrush(Qt::white));
      box->setPos((i % 20) * 0.05 * kWidth, (i / 20) * 0.1 * kHeight);
      box->setTransformOriginPoint(box->rect().center());
      box->setRotation((i % 7) * 15);
      auto* text = new QGraphicsSimpleTextItem(QStringLiteral("T%1").arg(i + 1), box);
      text->setPos(4, 4);
    }
    QGraphicsView view(&scene);
    view.resize(kWidth, kHeight);
    view.show();
    paint(view);
  }
}
BENCHMARK(BM_SceneOfRotatedItems)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  zelmora_bench::WidgetBench bench(argc, argv);
  zelmora_bench::RatioReporter reporter;
  if (!bench.run(reporter)) return 1;
  const double plan = reporter.ms("BM_PlanFirstPaint/iterations:5/manual_time");
  const double scene = reporter.ms("BM_SceneOfRotatedItems/iterations:5");
  if (plan > 0 && scene > 0)
    std::printf("first paint: the card plan takes %.1fx the plain scene's time\n", plan / scene);
  return 0;
}
