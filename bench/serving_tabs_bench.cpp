// The serving screen's by-items tab with 200 products holding 1,000 rows over 300 orders,
// offscreen at 1280x800: a serve by item through the holder (count up, prune, emit, relayout
// of the masonry) and a sync of one order's four rows into the view (the order topic's path:
// answer, regroup, emit, relayout), each against rebuilding a plain vector of the same 1,000
// rows; the masonry's first paint against a QListView over a QStringListModel of the 200
// names with Qt's default delegate. Targets: a serve under 8 ms, a sync under 2 ms, first
// paint under 50 ms.
#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QStringListModel>
#include <QtGui/QImage>
#include <QtWidgets/QListView>

#include <cstdio>
#include <memory>

#include "app/presentation/features/serving_order/bloc/serving_order_bloc.h"
#include "app/presentation/features/serving_order/widgets/serving_tab_item_widget.h"
#include "bench/support/ratio_reporter.h"
#include "bench/support/widget_bench.h"
#include "tests/app/presentation/features/serving_order/serving_fake_interactor.h"

namespace {

using namespace zelmora;

constexpr int kWidth = 1280;
constexpr int kHeight = 800;
constexpr int kProducts = 200;
constexpr int kRows = 1000;
constexpr int kOrders = 300;

std::vector<ServingItemProduct> generated() {
  std::vector<ServingItemProduct> products(kProducts);
  for (int p = 0; p < kProducts; ++p) {
    products[std::size_t(p)].productId = QStringLiteral("p%1").arg(p);
    products[std::size_t(p)].productName = QStringLiteral("Product %1").arg(p);
    products[std::size_t(p)].orders = std::vector<ServingOrderByItems>{};
  }
  for (int r = 0; r < kRows; ++r) {
    ServingOrderByItems row;
    const int order = r % kOrders;
    row.id = QStringLiteral("o%1").arg(order);
    row.incrementId = order + 1;
    row.tableName = QStringLiteral("T%1").arg(order % 40 + 1);
    ServingOrderItemByItems item;
    item.id = QStringLiteral("l%1").arg(r);
    item.qty = 100000;  // never served to the end: every serve counts up
    item.deliveryQty = 0;
    item.productSizeName = QStringLiteral("L");
    row.item = item;
    products[std::size_t(r % kProducts)].orders->push_back(std::move(row));
  }
  return products;
}

void paint(QWidget& widget) {
  QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
  widget.render(&image);
  benchmark::DoNotOptimize(image.constBits());
}

struct Board {
  Board() {
    api->byItem.answer({.unservedItems = 0, .delayedItems = 0, .data = generated()});
    api->serveItem.answer(ServedOrderPrint{.id = QStringLiteral("o0")});
    bloc->add(GetServingOrderByItemEvent{QStringLiteral("shop")});
    QCoreApplication::processEvents();
    tab = std::make_unique<ServingTabItemWidget>(ServingStripDeps{.bloc = bloc});
    tab->resize(kWidth, kHeight);
    tab->show();
    QCoreApplication::processEvents();
    paint(*tab);
  }
  ~Board() {
    tab.reset();
    bloc->close();
  }
  std::shared_ptr<zelmora_test::FakeServingInteractor> api =
      std::make_shared<zelmora_test::FakeServingInteractor>();
  std::shared_ptr<ServingOrderBloc> bloc = std::make_shared<ServingOrderBloc>(api);
  std::unique_ptr<ServingTabItemWidget> tab;
};

void BM_ServeByItem(benchmark::State& state) {
  Board board;
  int next = 0;
  for (auto _ : state) {
    bool answered = false;
    board.bloc->add(ServedItemByItemEvent{QStringLiteral("l%1").arg(next++ % kRows),
                                          [&](const ServingServedOutcome&) { answered = true; }});
    while (!answered) QCoreApplication::processEvents();
  }
}
BENCHMARK(BM_ServeByItem)->Unit(benchmark::kMillisecond)->Iterations(50);

// Order o5 as the shop answers it: its four rows (l5, l305, l605, l905 of p5 and p105), one
// more unit served on each sync, so that every sync changes what the view shows.
Order syncedOrder(int served) {
  Order order;
  order.id = QStringLiteral("o5");
  order.incrementId = 6;
  order.tableName = QStringLiteral("T6");
  order.status = OrderStatusEnum::processing;
  for (int r = 5; r < kRows; r += kOrders) {
    OrderItem line;
    line.id = QStringLiteral("l%1").arg(r);
    line.productId = QStringLiteral("p%1").arg(r % kProducts);
    line.productName = QStringLiteral("Product %1").arg(r % kProducts);
    line.productSizeName = QStringLiteral("L");
    line.qty = 100000;
    line.deliveryQty = served;
    order.orderItems.push_back(line);
  }
  return order;
}

void BM_SyncOneOrder(benchmark::State& state) {
  Board board;
  int served = 0;
  for (auto _ : state) {
    board.api->byIds.answer(std::vector<Order>{syncedOrder(++served)});
    const auto before = board.bloc->state().servingOrderItems;
    board.bloc->add(SyncServingOrderEvent{{QStringLiteral("o5")}});
    while (board.bloc->state().servingOrderItems == before) QCoreApplication::processEvents();
  }
}
BENCHMARK(BM_SyncOneOrder)->Unit(benchmark::kMillisecond)->Iterations(50);

void BM_PlainRowsRebuild(benchmark::State& state) {
  const auto products = generated();
  for (auto _ : state) {
    std::vector<ServingOrderByItems> rows;
    rows.reserve(kRows);
    for (const auto& p : products)
      for (const auto& r : *p.orders) rows.push_back(r);
    benchmark::DoNotOptimize(rows.data());
  }
}
BENCHMARK(BM_PlainRowsRebuild)->Unit(benchmark::kMillisecond)->Iterations(50);

void BM_MasonryFirstPaint(benchmark::State& state) {
  const auto products = makeSharedList(generated());
  for (auto _ : state) {
    ServingItemMasonry masonry(ServingStripDeps{});
    masonry.resize(kWidth, kHeight);
    masonry.setProducts(products);
    masonry.show();
    paint(masonry);
  }
}
BENCHMARK(BM_MasonryFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_DefaultList(benchmark::State& state) {
  QStringList names;
  for (int i = 0; i < kProducts; ++i) names << QStringLiteral("Product %1").arg(i);
  for (auto _ : state) {
    QStringListModel model(names);
    QListView view;
    view.setModel(&model);
    view.resize(kWidth, kHeight);
    view.show();
    paint(view);
  }
}
BENCHMARK(BM_DefaultList)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
  zelmora_bench::WidgetBench bench(argc, argv);
  zelmora_bench::RatioReporter reporter;
  if (!bench.run(reporter)) return 1;
  const double serve = reporter.ms("BM_ServeByItem/iterations:50");
  const double plain = reporter.ms("BM_PlainRowsRebuild/iterations:50");
  if (serve > 0 && plain > 0)
    std::printf("a serve by item takes %.1fx a plain rebuild of the 1,000 rows\n", serve / plain);
  const double sync = reporter.ms("BM_SyncOneOrder/iterations:50");
  if (sync > 0 && plain > 0)
    std::printf("a sync of one order takes %.1fx a plain rebuild of the 1,000 rows\n",
                sync / plain);
  const double masonry = reporter.ms("BM_MasonryFirstPaint/iterations:10");
  const double list = reporter.ms("BM_DefaultList/iterations:10");
  if (masonry > 0 && list > 0)
    std::printf("first paint: the masonry takes %.1fx the default list's time\n", masonry / list);
  return 0;
}
