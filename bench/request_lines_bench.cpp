// The request editor's line column with 200 lines, offscreen at 1280x800: its opening (shown in
// a scroll area as the editor hosts it, the cards in view built, laid out and the first screen
// painted; "cards_built" counts them) and the opening until every card is built, beside a
// QListView over a QStringListModel of the 200 names; and one line's
// quantity changed in a new state of the editor's holder (the cards follow in place), beside a
// rebuild of all 200 cards from the same state. Targets: the opening under 100 ms, the change
// under 16 ms.
#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QScrollArea>

#include <cstdio>
#include <memory>

#include "app/data/repositories/inventory/request_inbound_repository.h"
#include "app/presentation/features/inventory/inbound/bloc/request_inbound_edit_bloc.h"
#include "app/presentation/features/inventory/inbound/widgets/transaction_ingredient_item_widget.h"
#include "app/presentation/kit/themed_label.h"
#include "bench/support/plain_list_bench.h"
#include "bench/support/ratio_reporter.h"
#include "bench/support/widget_bench.h"

namespace {

using namespace zelmora;

constexpr int kLines = 200;

// Answers the editor's start-up reads with 200 materials and a request holding them all.
class BenchRequestRepository final : public RequestInboundRepository {
 public:
  QCoro::Task<RequestTransactionListResult> getRequestTransactions(
      int, QString, int, std::optional<QString>, std::optional<QString>,
      std::optional<inventory::RequestTransactionStatusEnum>,
      std::optional<inventory::TransactionTypeEnum>) override {
    co_return RequestTransactionListResult{};
  }
  QCoro::Task<RequestTransactionDetailModel> getRequestTransactionDetail(QString) override {
    co_return RequestTransactionDetailModel{};
  }
  QCoro::Task<std::vector<IngredientModel>> getAllIngredients() override {
    std::vector<IngredientModel> out;
    for (int i = 0; i < kLines; ++i)
      out.push_back({.id = QStringLiteral("m%1").arg(i),
                     .name = QStringLiteral("Material %1").arg(i),
                     .recipeMeasures =
                         std::vector<IngredientRecipeMeasureModel>{
                             {.measureUnitCode = QStringLiteral("kg"),
                              .ratio = 1,
                              .measureUnit = UnitModel{.name = QStringLiteral("Kilogram")}},
                             {.measureUnitCode = QStringLiteral("g"),
                              .ratio = 1000,
                              .measureUnit = UnitModel{.name = QStringLiteral("Gram")}}},
                     .active = true});
    co_return out;
  }
  QCoro::Task<std::vector<WarehouseModel>> getAllWarehouses() override {
    co_return std::vector<WarehouseModel>{{.id = QStringLiteral("w1")}};
  }
  QCoro::Task<std::vector<VendorModel>> getAllVendors() override {
    co_return std::vector<VendorModel>{{.id = QStringLiteral("v1")}};
  }
  QCoro::Task<bool> createRequestTransaction(inventory_gql::CreateTransactionRequest) override {
    co_return true;
  }
  QCoro::Task<bool> updateRequestTransaction(
      inventory_gql::UpdateRequestTransactionRequest) override {
    co_return true;
  }
  QCoro::Task<bool> updateRequestTransactionStatus(
      QString, inventory::RequestTransactionStatusEnum) override {
    co_return true;
  }
  QCoro::Task<bool> confirmQuantityRequestTransaction(
      inventory_gql::ConfirmQuantityRequestTransactionRequest) override {
    co_return true;
  }
  QCoro::Task<std::vector<IngredientQuantityItemModel>> getIngredientQuantityByWarehouseId(
      QString, int, int) override {
    co_return std::vector<IngredientQuantityItemModel>{};
  }
  QCoro::Task<bool> deleteRequestTransaction(QString) override { co_return true; }
  QCoro::Task<ReportResult> getReportPath(QString, QString) override { co_return ReportResult{}; }
};

TransactionItemModel benchLine(int i, double quantity) {
  return {.ingredientId = QStringLiteral("m%1").arg(i),
          .unitCost = 1250,
          .requestQuantity = quantity,
          .measureUnitCode = QStringLiteral("kg"),
          .ratio = 1,
          .sku = QStringLiteral("SKU-%1").arg(i)};
}

std::shared_ptr<RequestInboundEditBloc> loadedHolder() {
  auto bloc = std::make_shared<RequestInboundEditBloc>(std::make_shared<BenchRequestRepository>());
  std::vector<TransactionItemModel> lines;
  for (int i = 0; i < kLines; ++i) lines.push_back(benchLine(i, 1 + i % 7));
  bloc->add(inbound_edit::InitRequestInboundEvent{
      RequestTransactionDetailModel{
          .id = QStringLiteral("req-1"),
          .transactionType = inventory::TransactionTypeEnum::importFromVendorsToWarehouses,
          .sourceId = QStringLiteral("v1"),
          .destinationId = QStringLiteral("w1"),
          .ingredients = std::move(lines)},
      std::nullopt});
  QCoreApplication::processEvents();
  return bloc;
}

// The editor's column opened in `area` up to its first frame, drawn into `canvas`.
request_form::TransactionIngredientColumn* openToFirstFrame(
    QScrollArea& area, const std::shared_ptr<RequestInboundEditBloc>& bloc, QImage& canvas) {
  area.setWidgetResizable(true);
  area.resize(1280, 800);
  auto* column = new request_form::TransactionIngredientColumn(bloc);
  area.setWidget(column);
  area.show();
  // What the event loop delivers before the first frame (polish, layout), as in the editor.
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  QPainter painter(&canvas);
  area.viewport()->render(&painter);
  return column;
}

void BM_OpenWith200Lines(benchmark::State& state) {
  auto bloc = loadedHolder();
  QImage canvas(1280, 800, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    QScrollArea area;
    auto* column = openToFirstFrame(area, bloc, canvas);
    // The cards in view are there; the others come after this frame.
    if (column->builtCount() < 1 || column->countBadge()->text() != QString::number(kLines))
      state.SkipWithError("lines lost");
    state.counters["cards_built"] = column->builtCount();
  }
  bloc->close();
}
BENCHMARK(BM_OpenWith200Lines)->Unit(benchmark::kMillisecond)->Iterations(5);

// The opening and then the event loop until every card is built (the editor stays usable in
// between: one card per turn).
void BM_OpenUntilAllCardsBuilt(benchmark::State& state) {
  auto bloc = loadedHolder();
  QImage canvas(1280, 800, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    QScrollArea area;
    auto* column = openToFirstFrame(area, bloc, canvas);
    for (int turn = 0; turn < 10 * kLines && column->builtCount() < kLines; ++turn)
      QCoreApplication::processEvents();
    if (column->builtCount() != kLines) state.SkipWithError("cards not built");
  }
  bloc->close();
}
BENCHMARK(BM_OpenUntilAllCardsBuilt)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PlainListFirstPaint(benchmark::State& state) {
  QStringList names;
  for (int i = 0; i < kLines; ++i) names << QStringLiteral("Material %1").arg(i);
  zelmora_bench::plainListFirstPaint(state, names);
}
BENCHMARK(BM_PlainListFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_OneQuantityInANewState(benchmark::State& state) {
  auto bloc = loadedHolder();
  auto column = std::make_unique<request_form::TransactionIngredientColumn>(bloc);
  column->resize(1280, 800);
  // The column builds its cards once shown or asked for them.
  if (column->cards().size() != kLines) state.SkipWithError("lines lost");
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  double quantity = 2;
  for (auto _ : state) {
    bloc->add(inbound_edit::UpdateIngredientInboundEvent{benchLine(100, quantity)});
    quantity = quantity == 2 ? 3 : 2;
  }
  bloc->close();
}
BENCHMARK(BM_OneQuantityInANewState)->Unit(benchmark::kMillisecond)->Iterations(50);

void BM_AllCardsRebuilt(benchmark::State& state) {
  auto bloc = loadedHolder();
  for (auto _ : state) {
    auto column = std::make_unique<request_form::TransactionIngredientColumn>(bloc);
    column->resize(1280, 800);
    benchmark::DoNotOptimize(column->cards().size());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  }
  bloc->close();
}
BENCHMARK(BM_AllCardsRebuilt)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  zelmora_bench::WidgetBench bench(argc, argv);
  zelmora_bench::RatioReporter reporter;
  if (!bench.run(reporter)) return 1;
  const double open = reporter.ms("BM_OpenWith200Lines/iterations:5");
  const double plain = reporter.ms("BM_PlainListFirstPaint/iterations:5");
  if (open > 0 && plain > 0)
    std::printf("opening with %d lines takes %.1fx a plain list's first paint\n", kLines,
                open / plain);
  const double change = reporter.ms("BM_OneQuantityInANewState/iterations:50");
  const double rebuild = reporter.ms("BM_AllCardsRebuilt/iterations:5");
  if (change > 0 && rebuild > 0)
    std::printf("a rebuild of all %d cards takes %.1fx one line's change\n", kLines,
                rebuild / change);
  return 0;
}
