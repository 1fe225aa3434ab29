// The table screen's grid with 500 generated tables in 6 columns, offscreen at 1280x800: the list
// set and first paint; an answer of the same tables with 20 changed (dataChanged and repaint);
// the minute repaint of the visible cards. Beside them, a QListView in icon mode over a
// QStringListModel of the names with Qt's default delegate. Targets: first paint under 50 ms,
// update under 8 ms, minute repaint under 8 ms. The phone's sideways grid of two rows at 390x844
// beside the desktop grid: a full model reset (a list of other tables) and one table changed
// (one dataChanged); the phone stays within 1.5x of the desktop.
#include <benchmark/benchmark.h>

#include <QtCore/QStringListModel>
#include <QtGui/QImage>
#include <QtWidgets/QListView>

#include <cstdio>
#include <memory>
#include <string>

#include "app/common/di/app_handler.h"
#include "app/presentation/features/table/screens/mobile_table_screen.h"
#include "app/presentation/features/table/screens/table_screen.h"
#include "app/presentation/widgets/order/table_card_host.h"
#include "bench/support/ratio_reporter.h"
#include "bench/support/widget_bench.h"

namespace {

using namespace zelmora;

constexpr int kWidth = 1280;
constexpr int kHeight = 800;
constexpr int kTables = 500;

class NoHost final : public TableCardHost {
 protected:
  QCoro::Task<bool> pushTableOrder(TableInfo) override { co_return false; }
  void reloadTables() override {}
};

std::vector<TableInfo> generated(int generation, const QString& idPrefix = QStringLiteral("t")) {
  std::vector<TableInfo> tables;
  for (int i = 0; i < kTables; ++i) {
    TableInfo t;
    t.id = idPrefix + QString::number(i);
    t.name = QStringLiteral("T%1").arg(i + 1);
    t.pax = 4;
    // 20 tables spread over the list change state with each generation.
    const int kind = (i + (i % 25 == 0 ? generation : 0)) % 4;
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

void paint(QWidget& widget) {
  QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
  widget.render(&image);
  benchmark::DoNotOptimize(image.constBits());
}

std::unique_ptr<TableSimpleListWidget> shownGrid() {
  auto grid = std::make_unique<TableSimpleListWidget>(makeSharedList<TableInfo>(generated(0)),
                                                      std::make_shared<NoHost>(), 80);
  grid->resize(kWidth, kHeight);
  grid->show();
  paint(*grid);
  return grid;
}

void BM_GridFirstPaint(benchmark::State& state) {
  for (auto _ : state) {
    auto grid = std::make_unique<TableSimpleListWidget>(makeSharedList<TableInfo>(generated(0)),
                                                        std::make_shared<NoHost>(), 80);
    grid->resize(kWidth, kHeight);
    grid->show();
    paint(*grid);
  }
}
BENCHMARK(BM_GridFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_GridTwentyChanged(benchmark::State& state) {
  auto grid = shownGrid();
  int generation = 0;
  std::vector<SharedList<TableInfo>> lists;
  for (int i = 0; i < 40; ++i) lists.push_back(makeSharedList<TableInfo>(generated(i + 1)));
  for (auto _ : state) {
    grid->setTables(lists[static_cast<std::size_t>(generation++ % 40)]);
    paint(*grid);
  }
}
BENCHMARK(BM_GridTwentyChanged)->Unit(benchmark::kMillisecond)->Iterations(40);

void BM_GridMinuteRepaint(benchmark::State& state) {
  auto grid = shownGrid();
  for (auto _ : state) paint(*grid);
}
BENCHMARK(BM_GridMinuteRepaint)->Unit(benchmark::kMillisecond)->Iterations(40);

void BM_DefaultIconList(benchmark::State& state) {
  QStringList names;
  for (int i = 0; i < kTables; ++i) names << QStringLiteral("T%1").arg(i + 1);
  for (auto _ : state) {
    QStringListModel model(names);
    QListView view;
    view.setViewMode(QListView::IconMode);
    view.setGridSize(QSize(kWidth / 6, kWidth / 6));
    view.setModel(&model);
    view.resize(kWidth, kHeight);
    view.show();
    paint(view);
  }
}
BENCHMARK(BM_DefaultIconList)->Unit(benchmark::kMillisecond)->Iterations(10);

// The two grids over the same lists: `reset` swaps in other tables (a model reset), else one
// table changes (one dataChanged); each followed by a paint.
template <class Grid>
void gridUpdate(benchmark::State& state, std::unique_ptr<Grid> grid, bool reset) {
  grid->show();
  paint(*grid);
  std::vector<SharedList<TableInfo>> lists;
  for (int i = 0; i < 2; ++i) {
    auto tables = generated(0, reset ? QStringLiteral("g%1-").arg(i) : QStringLiteral("t"));
    if (!reset) tables[3].pendingItems = i + 1;
    lists.push_back(makeSharedList<TableInfo>(std::move(tables)));
  }
  int turn = 0;
  for (auto _ : state) {
    grid->setTables(lists[static_cast<std::size_t>(turn++ % 2)]);
    // A reset lays the items out on the next pass: here, before the paint.
    grid->doItemsLayout();
    paint(*grid);
  }
}

std::unique_ptr<TableSimpleListWidget> deskGrid() {
  auto grid = std::make_unique<TableSimpleListWidget>(makeSharedList<TableInfo>(generated(0)),
                                                      std::make_shared<NoHost>(), 80);
  grid->resize(kWidth, kHeight);
  return grid;
}

std::unique_ptr<TableSimpleListMobileWidget> phoneGrid() {
  auto grid = std::make_unique<TableSimpleListMobileWidget>(makeSharedList<TableInfo>(generated(0)),
                                                            std::make_shared<NoHost>());
  grid->resize(390, 520);
  return grid;
}

void BM_DeskGridReset(benchmark::State& state) {
  gridUpdate(state, deskGrid(), true);
}
BENCHMARK(BM_DeskGridReset)->Unit(benchmark::kMillisecond)->Iterations(40);

void BM_DeskGridOneChanged(benchmark::State& state) {
  gridUpdate(state, deskGrid(), false);
}
BENCHMARK(BM_DeskGridOneChanged)->Unit(benchmark::kMillisecond)->Iterations(40);

void BM_PhoneGridReset(benchmark::State& state) {
  const AppHandler::ScopedSmallDevice phone(true);
  gridUpdate(state, phoneGrid(), true);
}
BENCHMARK(BM_PhoneGridReset)->Unit(benchmark::kMillisecond)->Iterations(40);

void BM_PhoneGridOneChanged(benchmark::State& state) {
  const AppHandler::ScopedSmallDevice phone(true);
  gridUpdate(state, phoneGrid(), false);
}
BENCHMARK(BM_PhoneGridOneChanged)->Unit(benchmark::kMillisecond)->Iterations(40);

}  // namespace

int main(int argc, char** argv) {
  zelmora_bench::WidgetBench bench(argc, argv);
  zelmora_bench::RatioReporter reporter;
  if (!bench.run(reporter)) return 1;
  const double grid = reporter.ms("BM_GridFirstPaint/iterations:10");
  const double plain = reporter.ms("BM_DefaultIconList/iterations:10");
  if (grid > 0 && plain > 0)
    std::printf("first paint: the card grid takes %.1fx the default icon list's time\n",
                grid / plain);
  for (const char* what : {"Reset", "OneChanged"}) {
    const double desk = reporter.ms("BM_DeskGrid" + std::string(what) + "/iterations:40");
    const double phone = reporter.ms("BM_PhoneGrid" + std::string(what) + "/iterations:40");
    if (desk > 0 && phone > 0)
      std::printf("%s: the phone grid takes %.2fx the desktop grid's time (at most 1.5x)\n", what,
                  phone / desk);
  }
  return 0;
}
