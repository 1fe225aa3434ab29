// A page change of the ingredient stock report over a report of 10,000 materials at 100 a page:
// the page's answer decoded by the client's path, the holder's states published, the page's
// 100 cards laid out and the list painted offscreen as a 1280 x 800 window shows it; beside it
// the same change with all 100 cards painted, and the bare tree parse of the same answer. The
// pages are served from memory by a repository in the process.
#include <benchmark/benchmark.h>

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractItemDelegate>
#include <QtWidgets/QListView>
#include <QtWidgets/QStyleOptionViewItem>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/common/json/json_codec.h"
#include "app/data/datasources/remote/inventory/gql_client.h"
#include "app/data/datasources/remote/inventory/inventory_operations.h"
#include "app/data/repositories/inventory/inv_report_repository.h"
#include "app/presentation/features/inventory/ingredient/bloc/ingredient_stock_cubit.h"
#include "app/presentation/features/inventory/ingredient/screens/ingredient_stock_screen.h"
#include "app/presentation/features/inventory/ingredient/widgets/ingredient_stock_item_widget.h"
#include "bench/support/ratio_reporter.h"
#include "bench/support/widget_bench.h"

namespace {

using zelmora::Json;
namespace gql = zelmora::inventory_gql;

constexpr int kReportRows = 10'000;
constexpr int kPageSize = 100;

Json benchUnits(double kg) {
  return Json{{"kg", kg}, {"g", kg * 1000}};
}

QByteArray pageAnswer(int page) {
  std::string out = R"({"data":{"getIngredientStock":{"data":[)";
  for (int i = (page - 1) * kPageSize; i < page * kPageSize; ++i) {
    const double end = 10 + i % 50;
    const Json row = {{"ingredientId", "m-" + std::to_string(i)},
                      {"ingredientName", "Nguyên liệu số " + std::to_string(i)},
                      {"inStock", benchUnits(end)},
                      {"inStockBegin", benchUnits(end - 2)},
                      {"inStockImport", benchUnits(4)},
                      {"inStockLost", benchUnits(0.5)},
                      {"inStockExport", benchUnits(1.5)},
                      {"inStockEnd", benchUnits(end)},
                      {"amountBegin", (end - 2) * 2'500'000},
                      {"amountImport", 10'000'000},
                      {"amountLost", 1'250'000},
                      {"amountExport", 3'750'000},
                      {"amountEnd", end * 2'500'000},
                      {"measureUnits", {{"kg", "Kilogram"}, {"g", "Gram"}}},
                      {"__typename", "IngredientStock"}};
    if (i > (page - 1) * kPageSize) out += ',';
    out += zelmora::dumpJson(row);
  }
  out += R"(],"total":)" + std::to_string(kReportRows) +
         R"(,"__typename":"IngredientStockPage"},"__typename":"Query"}})";
  return QByteArray::fromStdString(out);
}

// Each request decodes the bytes of the page it asks for, as the client does with an answer.
class InMemoryReport final : public zelmora::InvReportRepository {
 public:
  InMemoryReport() {
    for (int p = 1; p <= 4; ++p) pages.push_back(pageAnswer(p));
  }
  std::vector<QByteArray> pages;
  QCoro::Task<zelmora::IngredientStockListModel> getIngredientStock(
      int limit, int start, zelmora::IngredientStockQuery) override {
    const QByteArray& body = pages[static_cast<std::size_t>(start / limit) % pages.size()];
    const gql::GqlOperationResult result(gql::GetIngredientStock::operation(),
                                         zelmora::GqlClient::readAnswer(body));
    co_return zelmora::inv_report::ingredientStockAnswer(result);
  }
  QCoro::Task<std::vector<zelmora::IngredientModel>> getIngredientsInStockReport() override {
    co_return {};
  }
  QCoro::Task<std::vector<zelmora::WarehouseModel>> getWarehousesInStockReport() override {
    co_return {};
  }
  QCoro::Task<zelmora::WarningStockSummaryModel> getSummaryWarningStock(
      std::optional<QString>) override {
    co_return {};
  }
  QCoro::Task<zelmora::WarningStockListModel> getWarningStock(int, int,
                                                              zelmora::WarningStockQuery) override {
    co_return {};
  }
  QCoro::Task<std::vector<zelmora::WarehouseStockValueModel>> getWarehouseStockValues() override {
    co_return {};
  }
  QCoro::Task<zelmora::IngredientTransactionStatListModel> getTopIngredientsByTransactions(
      std::vector<QString>, int) override {
    co_return {};
  }
  QCoro::Task<bool> updateRecreateStockReport(QString) override { co_return true; }
};

// Every card of the page, each painted into a card-sized image.
void paintEveryCard(QListView* view, QImage& card) {
  QStyleOptionViewItem option;
  option.initFrom(view->viewport());
  QAbstractItemModel* model = view->model();
  for (int row = 0; row < model->rowCount(); ++row) {
    const QModelIndex index = model->index(row, 0);
    option.rect = QRect(QPoint(0, 0), card.size());
    QPainter painter(&card);
    view->itemDelegate()->paint(&painter, option, index);
  }
}

struct StockBenchScreen {
  StockBenchScreen() {
    { auto size = holder->changePageSize(kPageSize); }
    // The window the report is designed for.
    screen.resize(1280, 800);
    screen.show();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  }
  ~StockBenchScreen() { holder->close(); }
  void nextPage() {
    page = page % 100 + 1;
    { auto load = holder->loadPage(page); }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  }
  std::shared_ptr<InMemoryReport> repo = std::make_shared<InMemoryReport>();
  std::shared_ptr<zelmora::IngredientStockCubit> holder =
      std::make_shared<zelmora::IngredientStockCubit>(repo);
  zelmora::IngredientStockScreen screen{holder};
  QListView* view = screen.cards()->view();
  int page = 1;
};

// What a page change costs the person waiting: the answer decoded, the states published, the
// page's 100 cards laid out and the list painted as the window shows it (the cards in view).
void BM_PageChange(benchmark::State& state) {
  StockBenchScreen bench;
  QImage window(bench.view->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    bench.nextPage();
    QPainter painter(&window);
    bench.view->viewport()->render(&painter);
  }
  if (static_cast<int>(bench.view->model()->rowCount()) != kPageSize)
    state.SkipWithError("a page is not 100 cards");
}

// For comparison: the same change with every card of the page painted, none of which but the
// first few is in view.
void BM_PageChangePaintingEveryCard(benchmark::State& state) {
  StockBenchScreen bench;
  const QModelIndex first = bench.view->model()->index(0, 0);
  QImage card(bench.view->visualRect(first).size(), QImage::Format_ARGB32_Premultiplied);
  if (card.isNull()) {
    state.SkipWithError("the cards were not laid out");
    return;
  }
  for (auto _ : state) {
    bench.nextPage();
    paintEveryCard(bench.view, card);
  }
}
BENCHMARK(BM_PageChangePaintingEveryCard)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_PageChange)->Unit(benchmark::kMillisecond)->Iterations(40);

void BM_TreeParseOfAPage(benchmark::State& state) {
  const QByteArray body = pageAnswer(1);
  const std::string_view text(body.constData(), static_cast<std::size_t>(body.size()));
  for (auto _ : state) benchmark::DoNotOptimize(Json::parse(text));
}
BENCHMARK(BM_TreeParseOfAPage)->Unit(benchmark::kMillisecond)->Iterations(40);

}  // namespace

int main(int argc, char** argv) {
  zelmora_bench::WidgetBench bench(argc, argv);
  zelmora_bench::RatioReporter reporter;
  if (!bench.run(reporter)) return 1;
  const double change = reporter.ms("BM_PageChange/iterations:40");
  const double every = reporter.ms("BM_PageChangePaintingEveryCard/iterations:20");
  const double parse = reporter.ms("BM_TreeParseOfAPage/iterations:40");
  if (change > 0 && parse > 0)
    std::printf(
        "a page change of 100 cards: %.1f ms (under 30), %.1fx the tree parse alone "
        "(%.2f ms); with every card painted %.1f ms\n",
        change, change / parse, parse, every);
  return 0;
}
