// The check sheet of a stock take of 2,000 counted lines opened for editing, offscreen at
// 1280x800: from the holder's published take to the first painted frame of the form, and
// "Completed" from the press to the request handed to the repository (pending counts applied,
// the check of every line, 2,000 items built). Targets: the first frame under 300 ms, the save
// under 20 ms.
#include <benchmark/benchmark.h>

#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <cstdio>
#include <memory>

#include "app/data/repositories/inventory/audit_repositories.h"
#include "app/data/repositories/inventory/inventory_repository.h"
#include "app/presentation/features/inventory/audit/bloc/audit_detail_cubit.h"
#include "app/presentation/features/inventory/audit/screens/inventory_audit_modify_screen.h"
#include "app/presentation/features/inventory/shell/bloc/inventory_cubit.h"
#include "bench/support/ratio_reporter.h"
#include "bench/support/widget_bench.h"

namespace {

using namespace zelmora;

// The number of items in the take, of stock lines behind them, and of items a save is expected to
// send.
constexpr int kLines = 2000;

// Plays the server from memory and notes how many items an update carried. As no method awaits,
// loads and saves finish within the call that starts them.
class FormAnswers final : public AuditDetailRepository {
 public:
  // The size of the latest update, overwritten by each save rather than summed; 0 until the first
  // one.
  std::size_t sentItems = 0;

  QCoro::Task<std::optional<InventoryAuditModel>> getInventoryAudit(QString) override {
    InventoryAuditModel take{.id = QStringLiteral("au"),
                             .name = QStringLiteral("Kiểm kho tháng 3"),
                             .warehouseId = QStringLiteral("w"),
                             .status = QStringLiteral("draft")};
    take.inventoryAuditItems.emplace();
    for (int i = 0; i < kLines; ++i)
      take.inventoryAuditItems->push_back({.ingredientId = QStringLiteral("m-%1").arg(i),
                                           .inStockQty = 10.0 + i % 40,
                                           .actualQty = 9.5 + i % 40,
                                           .differenceQty = -0.5,
                                           .measureUnitCode = QStringLiteral("kg")});
    co_return std::optional<InventoryAuditModel>(std::move(take));
  }
  // The warehouse's stock, with the ids and stock figures of the take's items, so each counted
  // line finds its ingredient and its three measures.
  QCoro::Task<std::vector<IngredientQuantityModel>> getIngredientQuantityByWarehouseId(
      QString) override {
    std::vector<IngredientQuantityModel> out;
    for (int i = 0; i < kLines; ++i) {
      LostReportIngredientModel material{.id = QStringLiteral("m-%1").arg(i),
                                         .name = QStringLiteral("Nguyên liệu số %1").arg(i),
                                         .sku = QStringLiteral("SKU-%1").arg(i)};
      // Creates the empty list first; the optional holds none until then, and -> needs one.
      material.recipeMeasures.emplace();
      for (const auto& [code, ratio] : {std::pair{"kg", 1.0}, {"g", 1000.0}, {"bao", 0.04}})
        material.recipeMeasures->push_back(
            {.measureUnitCode = QString::fromLatin1(code), .ratio = ratio});
      out.push_back({.inStockQty = 10.0 + i % 40,
                     .ingredient = std::move(material),
                     .ingredientId = QStringLiteral("m-%1").arg(i),
                     .measureUnitCode = QStringLiteral("kg")});
    }
    co_return out;
  }
  // Leaves sentItems alone, so a save that went out as a new take would fail the check in
  // BM_CompletedToRequest.
  QCoro::Task<bool> createAudit(std::vector<InventoryAuditItemModel>, QString, StatusAuditEnum,
                                QString) override {
    co_return false;
  }
  QCoro::Task<bool> updateAudit(QString, std::vector<InventoryAuditItemModel> items, QString,
                                StatusAuditEnum, QString) override {
    sentItems = items.size();
    co_return false;  // the form stays for the next press
  }
  QCoro::Task<bool> updateBalanceAudit(QString) override { co_return false; }
};

class FormWarehouses final : public InventoryRepository {
 public:
  QCoro::Task<std::vector<WarehouseModel>> getAllWarehouses() override {
    co_return std::vector<WarehouseModel>{
        {.id = QStringLiteral("w"), .name = QStringLiteral("Kho Trung Tâm")}};
  }
  QCoro::Task<std::vector<UnitModel>> getAllUnits() override { co_return {}; }
  QCoro::Task<std::vector<VendorModel>> getAllVendors() override { co_return {}; }
};

// A loaded take to edit. The repository is kept beside the holder so that a benchmark can read
// sentItems; it must stay declared before the holder, whose initializer uses it.
struct EditedTake {
  std::shared_ptr<FormAnswers> answers = std::make_shared<FormAnswers>();
  std::shared_ptr<AuditDetailCubit> holder = std::make_shared<AuditDetailCubit>(answers);
  std::shared_ptr<InventoryCubit> inventory =
      std::make_shared<InventoryCubit>(std::make_shared<FormWarehouses>(), nullptr);
  // The event pass handles what the loads posted, so a form built later starts from the published
  // take.
  EditedTake() {
    { auto load = inventory->getAllWarehouses(); }
    { auto load = holder->getInventoryAudit(QStringLiteral("au")); }  // answers never suspend
    QCoreApplication::processEvents();
  }
  ~EditedTake() {
    holder->close();
    inventory->close();
  }
  // Gives the caller a form that is laid out but not yet painted. The caller owns it and must
  // destroy it before this struct, whose destructor closes the holders the form uses; declaring
  // the form after the take is enough.
  std::unique_ptr<InventoryAuditModifyScreen> form() const {
    auto screen = std::make_unique<InventoryAuditModifyScreen>(InventoryAuditModifyScreenDeps{
        .auditId = QStringLiteral("au"), .audit = holder, .inventory = inventory});
    screen->resize(1280, 800);
    screen->show();
    // Settles the layout now, since no event loop runs between here and the first paint.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    return screen;
  }
};

// Times building, laying out, painting and destroying a form; the take is loaded once beforehand.
// The painter is declared after the form and so ends before the form goes.
void BM_FormFirstFrame(benchmark::State& state) {
  EditedTake take;
  QImage canvas(1280, 800, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    auto screen = take.form();
    QPainter painter(&canvas);
    // A member of the same name in the screen class hides QWidget's, and the cast brings the
    // painting one back into reach.
    static_cast<QWidget*>(screen.get())->render(&painter);  // not the screen's own render()
  }
}
BENCHMARK(BM_FormFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(10);

// One form serves all 20 presses, since the false answer leaves it open. Building it is not timed.
void BM_CompletedToRequest(benchmark::State& state) {
  EditedTake take;
  auto screen = take.form();
  for (auto _ : state) {
    auto save = screen->onSave(false);  // the answer never suspends
  }
  // Checked once, after the loop, so it covers the last save. A save stopped by the form's own
  // checks would otherwise pass for a very fast one.
  if (take.answers->sentItems != kLines) state.SkipWithError("not every line sent");
}
BENCHMARK(BM_CompletedToRequest)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

// The names carry the iteration counts given at registration, so a changed count must be changed
// here too. A time that is not positive is left out of the printout, and exceeding a target does
// not alter the exit code.
int main(int argc, char** argv) {
  zelmora_bench::WidgetBench bench(argc, argv);
  zelmora_bench::RatioReporter reporter;
  if (!bench.run(reporter)) return 1;
  const double frame = reporter.ms("BM_FormFirstFrame/iterations:10");
  const double save = reporter.ms("BM_CompletedToRequest/iterations:20");
  if (frame > 0) std::printf("first frame: %.1f ms (under 300)\n", frame);
  if (save > 0) std::printf("completed to request: %.2f ms (under 20)\n", save);
  return 0;
}
