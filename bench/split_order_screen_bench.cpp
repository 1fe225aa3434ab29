// The split order screen over an order of 200 lines of 3 units each (600 units, on four seats and
// none: five panels), offscreen: building the screen until its panels are shown and painted, and
// one move (a unit selected, then moved to the next panel by a tap on its highlight, each state
// painted). The phone's single column at 390x844 beside the desktop's grid at 1280x800 in the same
// run; the phone stays within 1.5x of the desktop.
#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtGui/QImage>

#include <cstdio>
#include <memory>
#include <string>

#include "app/common/di/app_handler.h"
#include "app/presentation/features/split_order/bloc/split_order_cubit.h"
#include "app/presentation/features/split_order/screens/mobile_split_order_screen.h"
#include "app/presentation/features/split_order/screens/split_order_screen.h"
#include "app/presentation/theme/scale.h"
#include "bench/support/ratio_reporter.h"
#include "bench/support/widget_bench.h"

namespace {

using namespace zelmora;

constexpr int kLines = 200;

Order bigOrder() {
  Order order;
  order.id = QStringLiteral("o1");
  order.incrementId = 101;
  for (int i = 0; i < kLines; ++i) {
    OrderItem item;
    item.id = QStringLiteral("l%1").arg(i);
    item.productId = item.id;
    item.productName = QStringLiteral("Product %1").arg(i);
    item.qty = 3;
    item.price = 2500;
    item.total = 7500;
    if (i % 5 != 0) item.seat = QString::number(i % 5);
    order.orderItems.push_back(item);
  }
  return order;
}

void paint(QWidget& widget) {
  QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
  widget.render(&image);
  benchmark::DoNotOptimize(image.constBits());
}

SplitOrderScreenDeps depsOver(std::shared_ptr<SplitOrderCubit> cubit) {
  SplitOrderScreenDeps deps;
  deps.split = std::move(cubit);
  deps.currency = [] { return std::optional(Currency::usd); };
  return deps;
}

// The screen built, shown and laid out with its panels (the split holder is filled after the
// first layout), then painted.
template <class Screen>
std::unique_ptr<Screen> built(const Order& order, std::shared_ptr<SplitOrderCubit> cubit,
                              QSize size) {
  auto screen = std::make_unique<Screen>(order, depsOver(cubit));
  screen->resize(size);
  screen->show();
  while (cubit->state().splitOrders.empty()) QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  paint(*screen);
  return screen;
}

template <class Screen>
void buildScreen(benchmark::State& state, QSize size) {
  Scale::instance().setWindowSize(size);
  const Order order = bigOrder();
  for (auto _ : state) {
    auto cubit = std::make_shared<SplitOrderCubit>(nullptr);
    auto screen = built<Screen>(order, cubit, size);
    benchmark::DoNotOptimize(screen.get());
    screen.reset();
    cubit->close();
  }
}

// A unit of the second panel selected, then moved to the third; back again on the next turn.
template <class Screen>
void moveOne(benchmark::State& state, QSize size) {
  Scale::instance().setWindowSize(size);
  auto cubit = std::make_shared<SplitOrderCubit>(nullptr);
  auto screen = built<Screen>(bigOrder(), cubit, size);
  int turn = 0;
  for (auto _ : state) {
    // Copies: each call replaces the state these come from.
    const std::vector<SplitOrder> splits = cubit->state().splitOrders;
    const SplitOrder& from = splits[static_cast<std::size_t>(1 + turn % 2)];
    const QString toId = splits[static_cast<std::size_t>(1 + (turn + 1) % 2)].id;
    cubit->onSelectOrderItem(from.orderItems.front().splitId.value_or(QString()), from.id);
    paint(*screen);
    cubit->onMovedOrderItems(toId);
    paint(*screen);
    ++turn;
  }
  screen.reset();
  cubit->close();
}

const QSize kDesk{1280, 800};
const QSize kPhone{390, 844};

void BM_DeskSplitBuild(benchmark::State& state) {
  buildScreen<SplitOrderScreen>(state, kDesk);
}
BENCHMARK(BM_DeskSplitBuild)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_PhoneSplitBuild(benchmark::State& state) {
  const AppHandler::ScopedSmallDevice phone(true);
  buildScreen<MobileSplitOrderScreen>(state, kPhone);
}
BENCHMARK(BM_PhoneSplitBuild)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_DeskSplitMove(benchmark::State& state) {
  moveOne<SplitOrderScreen>(state, kDesk);
}
BENCHMARK(BM_DeskSplitMove)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_PhoneSplitMove(benchmark::State& state) {
  const AppHandler::ScopedSmallDevice phone(true);
  moveOne<MobileSplitOrderScreen>(state, kPhone);
}
BENCHMARK(BM_PhoneSplitMove)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
  zelmora_bench::WidgetBench bench(argc, argv);
  zelmora_bench::RatioReporter reporter;
  if (!bench.run(reporter)) return 1;
  for (const auto& [what, iterations] :
       {std::pair<const char*, const char*>{"Build", "10"}, {"Move", "20"}}) {
    const double desk =
        reporter.ms("BM_DeskSplit" + std::string(what) + "/iterations:" + iterations);
    const double phone =
        reporter.ms("BM_PhoneSplit" + std::string(what) + "/iterations:" + iterations);
    if (desk > 0 && phone > 0)
      std::printf("%s: the phone screen takes %.2fx the desktop screen's time (at most 1.5x)\n",
                  what, phone / desk);
  }
  return 0;
}
