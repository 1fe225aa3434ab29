// The kitchen ticket board over 500 open orders of four lines each, offscreen at 1280 x 800:
// - one clock tick with the warning filter on: the colour state of all 500 and the repaint of
//   the visible tickets;
// - the merge of one changed order: the holder's sync, its emit and the board's model update
//   by id, against replacing one element of a plain copy of a 500-element vector;
// - a filter change with a full relayout and its frame;
// - first paint of the board, with a QListView over a QStringListModel of the same 500 titles
//   and Qt's default delegate beside it.
// Targets: tick under 4 ms, merge under 2 ms, filter change under 16 ms, first paint under
// 50 ms; the ratios are printed at the end.
#include <benchmark/benchmark.h>

#include <QtCore/QStringListModel>
#include <QtGui/QImage>
#include <QtWidgets/QApplication>
#include <QtWidgets/QListView>

#include <memory>
#include <vector>

#include "app/common/json/json_codec.h"
#include "app/presentation/features/kds/bloc/kds_config_cubit.h"
#include "app/presentation/features/kds/bloc/kds_order_bloc.h"
#include "app/presentation/features/kds/time_service.h"
#include "app/presentation/features/kds/widgets/kds_order_list_widget.h"
#include "app/presentation/features/kds/widgets/kds_ticket_list_view.h"
#include "bench/support/ratio_reporter.h"
#include "bench/support/widget_bench.h"
#include "tests/app/presentation/features/kds/kds_fake_repository.h"
#include "tests/support/manual_timer_scheduler.h"

namespace {

using namespace zelmora;
using namespace std::chrono_literals;

constexpr int kOrders = 500;
const QSize kWindow(1280, 800);

std::vector<KdsOrder> generated() {
  std::vector<KdsOrder> out;
  const qint64 now = QDateTime::currentMSecsSinceEpoch();
  for (int i = 0; i < kOrders; ++i) {
    KdsOrder o;
    o.id = QStringLiteral("o-%1").arg(i);
    o.incrementId = 1000 + i;
    o.toGo = i % 2 == 0;
    o.tableName = QStringLiteral("T%1").arg(i % 20);
    o.createdAt = DateTime::fromMillisecondsSinceEpoch(now - (3600 - i) * 1000LL, true);
    std::vector<KdsOrderItem> items;
    for (int l = 0; l < 4; ++l) {
      KdsOrderItem item;
      item.id = QStringLiteral("%1-%2").arg(i).arg(l);
      item.productName = QStringLiteral("Milk tea %1").arg(l);
      item.productSizeName = QStringLiteral("L");
      item.qty = 1 + l;
      item.deliveryQty = 0;
      items.push_back(item);
    }
    o.orderItems = items;
    out.push_back(std::move(o));
  }
  return out;
}

void settle() {
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
}

// The holders loaded with the 500 orders and the board in its window.
struct Board {
  std::shared_ptr<zelmora_test::FakeKdsRepository> repo =
      std::make_shared<zelmora_test::FakeKdsRepository>();
  std::shared_ptr<zelmora_test::ManualTimerScheduler> timers =
      std::make_shared<zelmora_test::ManualTimerScheduler>();
  TimeService clock{nullptr, timers};
  std::shared_ptr<KdsOrderBloc> bloc = std::make_shared<KdsOrderBloc>(repo, timers);
  std::shared_ptr<KdsConfigCubit> config = std::make_shared<KdsConfigCubit>(repo, nullptr);
  std::unique_ptr<KDSOrderListWidget> board;
  QImage frame{kWindow, QImage::Format_ARGB32_Premultiplied};

  explicit Board(bool show = true) {
    repo->orders.answer(generated());
    bloc->add(KdsOrderGetOrders{});
    while (bloc->state().status != KdsOrderStatus::success) QCoreApplication::processEvents();
    clock.startTimer();
    if (show) open();
  }
  void open() {
    board = std::make_unique<KDSOrderListWidget>(
        KDSOrderListWidget::Deps{.orders = bloc,
                                 .config = config,
                                 .tables = nullptr,
                                 .printer = nullptr,
                                 .clock = &clock,
                                 .animationMs = [] { return qint64{100000}; }});
    board->resize(kWindow);
    board->show();
    paint();
  }
  void paint() { board->render(&frame); }
  ~Board() {
    board.reset();
    bloc->close();
  }
};

void BM_Tick_Board(benchmark::State& state) {
  Board b;
  // Every order is past its red time: the filter judges all 500 on each tick.
  b.config->syncSetting(
      {.shopId = QStringLiteral("shop"),
       .settingKey = KdsShopSettingKeyEnum::transition_times,
       .settingValue = parseJson(
           R"({"dineIn":{"turnYellowAfter":60,"turnRedAfter":120},"toGo":{"turnYellowAfter":60,"turnRedAfter":120}})")});
  b.config->setPriorityFilter(KdsPriorityFilter::warningOnly);
  b.paint();
  for (auto _ : state) {
    b.timers->advance(1s);
    b.paint();
    benchmark::DoNotOptimize(b.frame.bits());
  }
  state.counters["shown"] = static_cast<double>(b.board->shown().size());
}
BENCHMARK(BM_Tick_Board)->Unit(benchmark::kMillisecond);

void BM_Merge_Board(benchmark::State& state) {
  Board b;
  KdsOrder changed = (*b.bloc->state().orders)[250];
  std::int64_t served = 0;
  KdsTicketModel* model = b.board->flatView()->ticketModel();
  for (auto _ : state) {
    served = (served + 1) % 2;
    (*changed.orderItems)[3].deliveryQty = served;
    state.PauseTiming();
    b.repo->byIds.answer({changed});
    state.ResumeTiming();
    b.bloc->add(KdsSyncServingOrderEvent{{*changed.id}});
    while ((*model->order(250).orderItems)[3].deliveryQty != served)
      QCoreApplication::processEvents();
  }
}
BENCHMARK(BM_Merge_Board)->Unit(benchmark::kMillisecond);

void BM_Merge_PlainVector(benchmark::State& state) {
  const std::vector<KdsOrder> listed = generated();
  KdsOrder changed = listed[250];
  for (auto _ : state) {
    std::vector<KdsOrder> next = listed;
    next[250] = changed;
    benchmark::DoNotOptimize(next.data());
  }
}
BENCHMARK(BM_Merge_PlainVector)->Unit(benchmark::kMillisecond);

void BM_FilterChange_Board(benchmark::State& state) {
  Board b;
  bool dineIn = false;
  for (auto _ : state) {
    dineIn = !dineIn;
    b.config->setServiceTypeFilter(dineIn ? KdsServiceTypeFilter::dineIn
                                          : KdsServiceTypeFilter::all);
    b.board->flatView()->doItemsLayout();
    b.paint();
    benchmark::DoNotOptimize(b.frame.bits());
  }
}
BENCHMARK(BM_FilterChange_Board)->Unit(benchmark::kMillisecond);

void BM_FirstPaint_Board(benchmark::State& state) {
  Board b(false);
  for (auto _ : state) {
    b.open();
    benchmark::DoNotOptimize(b.frame.bits());
    state.PauseTiming();
    b.board.reset();
    settle();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FirstPaint_Board)->Unit(benchmark::kMillisecond);

void BM_FirstPaint_Plain(benchmark::State& state) {
  QStringList rows;
  for (const KdsOrder& o : generated()) rows << QStringLiteral("#%1").arg(*o.incrementId);
  QImage frame(kWindow, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    QStringListModel model(rows);
    QListView view;
    view.setFlow(QListView::LeftToRight);
    view.resize(kWindow);
    view.setModel(&model);
    view.show();
    view.render(&frame);
    benchmark::DoNotOptimize(frame.bits());
  }
}
BENCHMARK(BM_FirstPaint_Plain)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  zelmora_bench::WidgetBench bench(argc, argv);
  zelmora_bench::RatioReporter reporter;
  if (!bench.run(reporter)) return 1;
  reporter.printLine("one clock tick over 500 tickets", "BM_Tick_Board", nullptr, 4);
  reporter.printLine("merge of one changed order", "BM_Merge_Board", "BM_Merge_PlainVector", 2);
  reporter.printLine("filter change with a full relayout", "BM_FilterChange_Board", nullptr, 16);
  reporter.printLine("first paint of 500 tickets", "BM_FirstPaint_Board", "BM_FirstPaint_Plain",
                     50);
  benchmark::Shutdown();
  return 0;
}
