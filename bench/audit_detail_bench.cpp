// The stock take's page with 2,000 stored lines over a warehouse of 2,000 stock lines,
// offscreen at 1280x800: the first paint of the page from the holder's published state, each
// page-down step of its lines and one line's expansion, beside a QListView over a
// QStringListModel of the same 2,000 names. Targets: the first paint under 100 ms, a page-down
// step and an expansion under 16 ms.
#include <benchmark/benchmark.h>

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QListView>

#include <cstdio>
#include <memory>

#include "app/data/repositories/inventory/audit_repositories.h"
#include "app/data/repositories/inventory/inventory_repository.h"
#include "app/presentation/features/inventory/audit/bloc/audit_detail_cubit.h"
#include "app/presentation/features/inventory/audit/screens/inventory_audit_detail_screen.h"
#include "app/presentation/features/inventory/shell/bloc/inventory_cubit.h"
#include "bench/support/plain_list_bench.h"
#include "bench/support/ratio_reporter.h"
#include "bench/support/widget_bench.h"

namespace {

using namespace zelmora;

// Sizes both the warehouse stock and the take, so every counted item "m-i" has a stock line with
// the same id. The first-paint check and the plain list use it too.
constexpr int kLines = 2000;

IngredientQuantityModel detailStockLine(int i) {
  const QString id = QStringLiteral("m-%1").arg(i);
  LostReportIngredientModel material{.id = id,
                                     .name = QStringLiteral("Nguyên liệu số %1").arg(i),
                                     .sku = QStringLiteral("SKU-%1").arg(i)};
  // The measures are optional and start without a value; emplace() creates the empty list that the
  // -> below needs.
  material.recipeMeasures.emplace();
  // Naming the type in the first pair lets the compiler deduce it for the other two, which are
  // plain braces.
  for (const auto& [code, ratio] : {std::pair{"kg", 1.0}, {"g", 1000.0}, {"bao", 0.04}})
    material.recipeMeasures->push_back(
        {.measureUnitCode = QString::fromLatin1(code),
         .ratio = ratio,
         .measureUnit =
             UnitModel{.name = QString::fromLatin1(code), .code = QString::fromLatin1(code)}});
  return {.inStockQty = 10.0 + i % 40,
          .lostQty = 0.5,
          .defectiveQty = 0.25,
          .requestedQty = 1,
          .ingredient = std::move(material),
          .ingredientId = id,
          .measureUnitCode = QStringLiteral("kg")};
}

InventoryAuditModel detailTake() {
  InventoryAuditModel out{.id = QStringLiteral("au"),
                          .name = QStringLiteral("Kiểm kho tháng 3"),
                          .warehouseId = QStringLiteral("w"),
                          .status = QStringLiteral("success"),
                          .warehouse = WarehouseModel{.name = QStringLiteral("Kho Trung Tâm")}};
  out.inventoryAuditItems.emplace();
  for (int i = 0; i < kLines; ++i)
    out.inventoryAuditItems->push_back({.ingredientId = QStringLiteral("m-%1").arg(i),
                                        .inStockQty = 10.0 + i % 40,
                                        .actualQty = 9.5 + i % 40,
                                        .differenceQty = -0.5,
                                        .measureUnitCode = QStringLiteral("kg")});
  return out;
}

// Answers from memory. No method awaits anything, so each task has its result by the time the call
// returns; LoadedTake relies on this. The writing calls store nothing and answer false.
class DetailAnswers final : public AuditDetailRepository {
 public:
  QCoro::Task<std::optional<InventoryAuditModel>> getInventoryAudit(QString) override {
    co_return std::optional<InventoryAuditModel>(detailTake());
  }
  QCoro::Task<std::vector<IngredientQuantityModel>> getIngredientQuantityByWarehouseId(
      QString) override {
    std::vector<IngredientQuantityModel> out;
    for (int i = 0; i < kLines; ++i) out.push_back(detailStockLine(i));
    co_return out;
  }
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

// Its one warehouse has the id "w" that detailTake() names, so the take's warehouse can be found
// in the shared list.
class DetailWarehouses final : public InventoryRepository {
 public:
  QCoro::Task<std::vector<WarehouseModel>> getAllWarehouses() override {
    co_return std::vector<WarehouseModel>{
        {.id = QStringLiteral("w"), .name = QStringLiteral("Kho Trung Tâm")}};
  }
  QCoro::Task<std::vector<UnitModel>> getAllUnits() override { co_return {}; }
  QCoro::Task<std::vector<VendorModel>> getAllVendors() override { co_return {}; }
};

// A holder that has published the take with its lines, and the shared warehouses.
struct LoadedTake {
  std::shared_ptr<AuditDetailCubit> holder =
      std::make_shared<AuditDetailCubit>(std::make_shared<DetailAnswers>());
  std::shared_ptr<InventoryCubit> inventory =
      std::make_shared<InventoryCubit>(std::make_shared<DetailWarehouses>(), nullptr);
  // Each task is dropped at its closing brace, which works because the answers are complete by
  // then. The event pass afterwards handles whatever the two loads posted, before any screen is
  // built on them.
  LoadedTake() {
    { auto load = inventory->getAllWarehouses(); }
    { auto load = holder->getInventoryAudit(QStringLiteral("au")); }  // answers never suspend
    QCoreApplication::processEvents();
  }
  // Closes both holders, so a screen using them has to be gone first. The benchmarks get this by
  // declaring the take before the screen, as locals are destroyed in reverse order.
  ~LoadedTake() {
    holder->close();
    inventory->close();
  }
};

// The painter ends when the function returns, which frees the canvas for the next round's painter.
void paintScreen(QWidget* widget, QImage& canvas) {
  QPainter painter(&canvas);
  widget->render(&painter);
}

// Loading the take and allocating the canvas stay outside the loop. Each round times building the
// screen, laying it out and painting it, and also destroying it, since it is a local of the loop
// body.
void BM_DetailFirstPaint(benchmark::State& state) {
  LoadedTake take;
  QImage canvas(1280, 800, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    InventoryAuditDetailScreen screen(
        {.auditId = QStringLiteral("au"), .audit = take.holder, .inventory = take.inventory});
    screen.resize(1280, 800);
    screen.show();
    // Delivers the pending layout requests at once. No event loop runs here, and without this call
    // the paint could use geometry from before the layout.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    paintScreen(&screen, canvas);
    // Guards the figure: a page that lost its lines would paint quickly and look like a gain.
    if (screen.model()->rowCount() != kLines) state.SkipWithError("lines lost");
  }
}
// The fixed count becomes part of the reported name, "BM_DetailFirstPaint/iterations:10", which
// main() looks up. Change both together.
BENCHMARK(BM_DetailFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(10);

// The page over the loaded take, laid out at 1280x800.
std::unique_ptr<InventoryAuditDetailScreen> shownDetail(const LoadedTake& take) {
  auto screen = std::make_unique<InventoryAuditDetailScreen>(InventoryAuditDetailScreenDeps{
      .auditId = QStringLiteral("au"), .audit = take.holder, .inventory = take.inventory});
  screen->resize(1280, 800);
  screen->show();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  return screen;
}

// The page is built before the timing helper takes over, so its construction does not count
// towards a step.
void BM_DetailPageDown(benchmark::State& state) {
  LoadedTake take;
  auto screen = shownDetail(take);
  zelmora_bench::pageDownSteps(state, screen->lines());
}
BENCHMARK(BM_DetailPageDown)->Unit(benchmark::kMillisecond)->Iterations(100);

void BM_DetailExpandOneLine(benchmark::State& state) {
  LoadedTake take;
  auto screen = shownDetail(take);
  // Taken after shownDetail() has laid the page out, because the viewport has its final size only
  // then. Just the lines' area is repainted, not the whole screen.
  QImage canvas(screen->lines()->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    screen->toggle(3);
    QPainter painter(&canvas);
    screen->lines()->viewport()->render(&painter);
  }
}
BENCHMARK(BM_DetailExpandOneLine)->Unit(benchmark::kMillisecond)->Iterations(100);

// The same texts as the names in detailStockLine(), so both lists draw equally long strings and
// the ratio compares the lists rather than the text.
QStringList detailNames() {
  QStringList out;
  for (int i = 0; i < kLines; ++i) out << QStringLiteral("Nguyên liệu số %1").arg(i);
  return out;
}

void BM_PlainFirstPaint(benchmark::State& state) {
  zelmora_bench::plainListFirstPaint(state, detailNames());
}
BENCHMARK(BM_PlainFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_PlainPageDown(benchmark::State& state) {
  zelmora_bench::plainListPageDown(state, detailNames());
}
BENCHMARK(BM_PlainPageDown)->Unit(benchmark::kMillisecond)->Iterations(100);

}  // namespace

// Runs the benchmarks, then reads the times back by full name. A ratio is printed only when both
// times are positive, which also rules out a division by zero; 60 ms against 20 ms prints 3.0x.
// The targets are printed for the reader and not enforced: a slow run still returns 0.
int main(int argc, char** argv) {
  zelmora_bench::WidgetBench bench(argc, argv);
  zelmora_bench::RatioReporter reporter;
  if (!bench.run(reporter)) return 1;
  const double paint = reporter.ms("BM_DetailFirstPaint/iterations:10");
  const double plainPaint = reporter.ms("BM_PlainFirstPaint/iterations:10");
  const double page = reporter.ms("BM_DetailPageDown/iterations:100");
  const double plainPage = reporter.ms("BM_PlainPageDown/iterations:100");
  const double expand = reporter.ms("BM_DetailExpandOneLine/iterations:100");
  if (paint > 0 && plainPaint > 0)
    std::printf("first paint: %.1f ms (under 100), %.1fx the plain list\n", paint,
                paint / plainPaint);
  if (page > 0 && plainPage > 0)
    std::printf("page down: %.2f ms (under 16), %.1fx the plain list\n", page, page / plainPage);
  if (expand > 0) std::printf("one line's expansion: %.2f ms (under 16)\n", expand);
  return 0;
}
