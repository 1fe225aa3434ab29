// The order history list over 10,000 generated orders (3 lines each, over 30 days), offscreen:
// - one page of 10 appended to 9,990 listed orders: the holder's merge and emit and the flat
//   model's update, against appending the same orders to a copy of a plain 9,990-element vector;
// - a filter change with 10,000 listed and painted: the first page's reset and its first frame,
//   with a QListView over a QStringListModel going from 10,000 rows to 10 beside it;
// - the list view over 10,000 rows with the history's model and painting delegate: first paint
//   and one page-down step, with a QListView over a QStringListModel and Qt's default delegate
//   measured beside it.
// - 2,000 orders in day sections laid out and painted in a phone window (360 x 640, the phone
//   layout) beside the same list in a desktop window (1280 x 800), in the same run.
// Targets: append under 2 ms, filter change under 16 ms, first paint under 100 ms, a step under
// 16 ms, the phone list within 1.3 x the desktop one; the ratios are printed at the end.
#include <benchmark/benchmark.h>

#include <QtCore/QStringListModel>
#include <QtGui/QImage>
#include <QtWidgets/QApplication>
#include <QtWidgets/QListView>

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "app/common/di/app_handler.h"
#include "app/common/utils/background_release.h"
#include "app/presentation/features/pos_order/bloc/pos_order_cubit.h"
#include "app/presentation/features/pos_order/widgets/pos_order_management_widget.h"
#include "app/presentation/theme/scale.h"
#include "bench/support/list_steps.h"
#include "bench/support/ratio_reporter.h"
#include "bench/support/widget_bench.h"
#include "tests/app/presentation/features/pos_order/unexpected_pos_order_interactor.h"

namespace {

using namespace zelmora;

constexpr int kOrders = 10'000;
constexpr int kPage = 10;

const std::vector<PosOrder>& generated() {
  static const std::vector<PosOrder> orders = [] {
    std::vector<PosOrder> out;
    out.reserve(kOrders);
    const std::int64_t now = DateTime::parse("2026-03-02T12:00:00Z").microsecondsSinceEpoch();
    const std::int64_t step = std::int64_t{30} * 24 * 3600 * 1000000 / kOrders;
    for (int i = 0; i < kOrders; ++i) {
      PosOrder o;
      o.id = QStringLiteral("o-%1").arg(i);
      o.incrementId = kOrders - i;
      o.createdAt = DateTime::fromMicrosecondsSinceEpoch(now - step * i, true);
      o.status = i % 3 ? OrderStatusEnum::completed : OrderStatusEnum::confirm;
      o.toGo = i % 2 == 0;
      o.tableName = QStringLiteral("T%1").arg(i % 20);
      o.ticketNumber = i % 100;
      o.grandTotal = 1000 + i;
      o.itemQuantity = 3;
      o.employeeFirstName = QStringLiteral("Lan");
      for (int l = 0; l < 3; ++l) {
        OrderItem line;
        line.id = QStringLiteral("%1-%2").arg(i).arg(l);
        line.productName = QStringLiteral("Milk tea %1").arg(l);
        line.qty = 1 + l;
        line.productSizeName = QStringLiteral("L");
        line.optionTypes = std::vector<OrderOptionType>{
            {.name = QStringLiteral("Sugar"), .options = {{.name = QStringLiteral("50%")}}}};
        o.orderItems.push_back(line);
      }
      out.push_back(std::move(o));
    }
    return out;
  }();
  return orders;
}

// Answers page 1 with `first` orders at once and later pages of 10 after them.
class BenchInteractor final : public UnexpectedPosOrderInteractor {
 public:
  int first = kOrders - kPage;
  QCoro::Task<BaseResponse<PaginationResponse<PosOrder>>> getPosOrders(
      std::optional<DateTime>, std::optional<QString>, std::optional<QString> filter,
      std::optional<bool>, std::optional<QString>, std::optional<std::int64_t> pageIndex,
      std::optional<std::int64_t>, std::optional<QString>, std::optional<QString>,
      std::optional<std::vector<QString>>, std::optional<QString>) override {
    const auto& all = generated();
    std::size_t from = 0;
    std::size_t count = static_cast<std::size_t>(first);
    if (filter && !filter->isEmpty()) count = kPage;  // a filtered first page
    if (pageIndex.value_or(1) > 1) {
      from = static_cast<std::size_t>(first + (*pageIndex - 2) * kPage);
      count = kPage;
    }
    BaseResponse<PaginationResponse<PosOrder>> page;
    page.isSuccess = true;
    page.data = PaginationResponse<PosOrder>{
        .data = std::vector<PosOrder>(
            all.begin() + static_cast<std::ptrdiff_t>(from),
            all.begin() + static_cast<std::ptrdiff_t>(std::min(all.size(), from + count))),
        .total = kOrders};
    co_return page;
  }
};

void runNow(QCoro::Task<> task) {
  // The bench interactor never suspends: the load is done when the call returns.
  auto started = std::move(task);
  QCoreApplication::processEvents();
}

GetPosOrdersArgs firstPage(std::optional<QString> filter = std::nullopt) {
  GetPosOrdersArgs args;
  args.pageIndex = 1;
  args.filter = std::move(filter);
  return args;
}

void BM_AppendPage_History(benchmark::State& state) {
  auto interactor = std::make_shared<BenchInteractor>();
  auto cubit = std::make_shared<PosOrderCubit>(interactor);
  PosOrderListModel model([] { return Currency::usd; });
  for (auto _ : state) {
    state.PauseTiming();
    runNow(cubit->onGetPosOrders(QStringLiteral("shop"), firstPage()));
    model.setDays(cubit->state().mapOrders);
    state.ResumeTiming();
    runNow(cubit->onGetPosOrders(QStringLiteral("shop")));
    model.setDays(cubit->state().mapOrders);
    benchmark::DoNotOptimize(model.rowCount());
  }
  cubit->close();
}
BENCHMARK(BM_AppendPage_History)->Unit(benchmark::kMillisecond);

void BM_AppendPage_PlainVector(benchmark::State& state) {
  const auto& all = generated();
  const std::vector<PosOrder> listed(all.begin(), all.begin() + (kOrders - kPage));
  for (auto _ : state) {
    std::vector<PosOrder> next = listed;
    for (int i = kOrders - kPage; i < kOrders; ++i)
      next.push_back(all[static_cast<std::size_t>(i)]);
    benchmark::DoNotOptimize(next.data());
  }
}
BENCHMARK(BM_AppendPage_PlainVector)->Unit(benchmark::kMillisecond);

std::unique_ptr<QListView> historyView(PosOrderListModel& model, QSize size = {1280, 800}) {
  auto view = std::make_unique<QListView>();
  view->setUniformItemSizes(false);
  view->setLayoutMode(QListView::Batched);
  view->setBatchSize(200);
  view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  view->resize(size);
  auto* delegate = new PosOrderListDelegate(&model, {}, view.get());
  delegate->setWidth(view->viewport()->width());
  view->setItemDelegate(delegate);
  view->setModel(&model);
  return view;
}

// From 10,000 listed, laid out and painted: a filter's first page of 10 replaces them and its
// frame is painted. The lists it replaced are freed on the worker; "worker_ms" is how long the
// loop then still waited for them (not timed).
void BM_FilterChange_History(benchmark::State& state) {
  auto interactor = std::make_shared<BenchInteractor>();
  interactor->first = kOrders;
  auto cubit = std::make_shared<PosOrderCubit>(interactor);
  PosOrderListModel model([] { return Currency::usd; });
  auto view = historyView(model);
  view->show();
  QImage frame(1280, 800, QImage::Format_ARGB32_Premultiplied);
  double waited = 0;
  for (auto _ : state) {
    state.PauseTiming();
    runNow(cubit->onGetPosOrders(QStringLiteral("shop"), firstPage(QString())));
    model.setDays(cubit->state().mapOrders);
    zelmora_bench::settleList(*view, frame);
    state.ResumeTiming();
    runNow(cubit->onGetPosOrders(QStringLiteral("shop"), firstPage(QStringLiteral("T1"))));
    model.setDays(cubit->state().mapOrders);
    view->viewport()->render(&frame);
    benchmark::DoNotOptimize(frame.bits());
    state.PauseTiming();
    const auto from = std::chrono::steady_clock::now();
    background_release::flush();
    waited +=
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from).count();
    state.ResumeTiming();
  }
  state.counters["worker_ms"] = benchmark::Counter(waited, benchmark::Counter::kAvgIterations);
  cubit->close();
}
// A fixed count: each step first loads, lays out and paints 10,000 orders, untimed.
BENCHMARK(BM_FilterChange_History)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_FilterChange_Plain(benchmark::State& state) {
  QStringList all;
  for (const PosOrder& o : generated()) all << QStringLiteral("#%1").arg(*o.incrementId);
  const QStringList filtered = all.mid(0, kPage);
  QStringListModel model;
  QListView view;
  view.resize(1280, 800);
  view.setModel(&model);
  view.show();
  QImage frame(1280, 800, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    state.PauseTiming();
    model.setStringList(all);
    zelmora_bench::settleList(view, frame);
    state.ResumeTiming();
    model.setStringList(filtered);
    view.viewport()->render(&frame);
    benchmark::DoNotOptimize(frame.bits());
  }
}
BENCHMARK(BM_FilterChange_Plain)->Unit(benchmark::kMillisecond);

PosOrderDays allDays() {
  static const PosOrderDays days = [] {
    auto interactor = std::make_shared<BenchInteractor>();
    interactor->first = kOrders;
    auto cubit = std::make_shared<PosOrderCubit>(interactor);
    runNow(cubit->onGetPosOrders(QStringLiteral("shop"), firstPage()));
    PosOrderDays out = cubit->state().mapOrders;
    cubit->close();
    return out;
  }();
  return days;
}

void BM_FirstPaint_History(benchmark::State& state) {
  QImage frame(1280, 800, QImage::Format_ARGB32_Premultiplied);
  const PosOrderDays days = allDays();
  for (auto _ : state) {
    PosOrderListModel model([] { return Currency::usd; });
    model.setDays(days);
    auto view = historyView(model);
    view->show();
    view->viewport()->render(&frame);
    benchmark::DoNotOptimize(frame.bits());
  }
}
BENCHMARK(BM_FirstPaint_History)->Unit(benchmark::kMillisecond);

QStringList plainRows() {
  QStringList rows;
  for (const PosOrder& o : generated()) rows << QStringLiteral("#%1").arg(*o.incrementId);
  return rows;
}

void BM_FirstPaint_Plain(benchmark::State& state) {
  zelmora_bench::plainFirstPaint(state, plainRows());
}
BENCHMARK(BM_FirstPaint_Plain)->Unit(benchmark::kMillisecond);

void BM_ScrollStep_History(benchmark::State& state) {
  PosOrderListModel model([] { return Currency::usd; });
  model.setDays(allDays());
  auto view = historyView(model);
  zelmora_bench::pageDownSteps(state, *view);
}
BENCHMARK(BM_ScrollStep_History)->Unit(benchmark::kMillisecond);

void BM_ScrollStep_Plain(benchmark::State& state) {
  QStringListModel model(plainRows());
  QListView view;
  view.resize(1280, 800);
  view.setModel(&model);
  zelmora_bench::pageDownSteps(state, view);
}
BENCHMARK(BM_ScrollStep_Plain)->Unit(benchmark::kMillisecond);

// The days of the first `count` orders.
PosOrderDays daysOf(int count) {
  auto interactor = std::make_shared<BenchInteractor>();
  interactor->first = count;
  auto cubit = std::make_shared<PosOrderCubit>(interactor);
  runNow(cubit->onGetPosOrders(QStringLiteral("shop"), firstPage()));
  PosOrderDays out = cubit->state().mapOrders;
  cubit->close();
  return out;
}

// 2,000 orders laid out and painted in a window of `size`, at that window's scale.
void layoutAt(benchmark::State& state, QSize size, bool phone) {
  AppHandler::ScopedSmallDevice layout(phone);
  Scale::instance().setWindowSize(size);
  const PosOrderDays days = daysOf(2000);
  QImage frame(size, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    PosOrderListModel model([] { return Currency::usd; });
    model.setDays(days);
    auto view = historyView(model, size);
    view->show();
    view->viewport()->render(&frame);
    benchmark::DoNotOptimize(frame.bits());
  }
  Scale::instance().setWindowSize(Scale::kDesignSize);
}

void BM_Layout2000_Phone(benchmark::State& state) {
  layoutAt(state, QSize(360, 640), true);
}
BENCHMARK(BM_Layout2000_Phone)->Unit(benchmark::kMillisecond);

void BM_Layout2000_Desktop(benchmark::State& state) {
  layoutAt(state, QSize(1280, 800), false);
}
BENCHMARK(BM_Layout2000_Desktop)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  zelmora_bench::WidgetBench bench(argc, argv);
  zelmora_bench::RatioReporter reporter;
  if (!bench.run(reporter)) return 1;
  reporter.printLine("append a page of 10 to 9,990 orders", "BM_AppendPage_History",
                     "BM_AppendPage_PlainVector", 2);
  reporter.printLine("filter change with 10,000 listed", "BM_FilterChange_History/iterations:20",
                     "BM_FilterChange_Plain", 16);
  reporter.printLine("first paint of 10,000 rows", "BM_FirstPaint_History", "BM_FirstPaint_Plain",
                     100);
  reporter.printLine("one page-down step", "BM_ScrollStep_History", "BM_ScrollStep_Plain", 16);
  const double phone = reporter.ms("BM_Layout2000_Phone");
  const double desktop = reporter.ms("BM_Layout2000_Desktop");
  if (phone > 0 && desktop > 0)
    std::printf(
        "2,000 orders at 360 x 640: %.3f ms, %.2f x the same list at 1280 x 800 (target < "
        "1.3 x)\n",
        phone, phone / desktop);
  benchmark::Shutdown();
  return 0;
}
