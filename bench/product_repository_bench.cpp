// The catalogue as the home screen asks for it: 50,000 products of the current shop stored
// through the storage facade, then the time from ProductRepository::getProducts to its first
// emission (the stored list; no request is made). Measured three ways: the facade opened
// beforehand, outside the timing (the app running: the store opened at start-up, then the
// sale screen's first read); the same read repeated on a facade that has been read before
// (a refresh without a server answer in between); and the facade opened afresh first (a cold
// start). Beside them SQLite in WAL mode reading the same encoded rows, in the same run.
// Prints the figures, the ratios and the peak resident memory (run one benchmark alone with
// --benchmark_filter to see its own peak).
#include <QtCore/QCoreApplication>
#include <cstdio>
#include <tuple>

#include "app/data/datasources/remote/product_api.h"
#include "app/data/repositories/product_repository_impl.h"
#include "bench/support/stored_products.h"

using namespace zelmora;
using namespace zelmora::bench;

namespace {

// Never asked: a stored list without a forced refresh makes no request.
class UnusedProductApi final : public ProductApi {
  [[noreturn]] static void fail() { throw std::logic_error("the catalogue was fetched"); }

 public:
  QCoro::Task<BaseResponse<std::vector<Product>>> getProducts() override { fail(); }
  QCoro::Task<BaseResponse<Product>> getProductById(QString, QString) override { fail(); }
  QCoro::Task<BaseResponse<std::vector<Product>>> getProductsByIds(std::optional<QString>,
                                                                   std::vector<QString>) override {
    fail();
  }
  QCoro::Task<BaseResponse<Product>> createProduct(Json) override { fail(); }
  QCoro::Task<BaseResponse<bool>> updateProductVisibility(Json) override { fail(); }
  QCoro::Task<BaseResponse<std::vector<Recipe>>> getProductRecipes(QString) override { fail(); }
};

const QString& facadeDir() {
  static QTemporaryDir dir;
  static const bool stored = [] {
    auto data = openFacade(dir.path());
    Shop shop;
    shop.shopId = kShop;
    QCoro::waitFor(data->saveShop(shop));
    QCoro::waitFor(data->saveProducts(products(), kShop));
    return true;
  }();
  (void)stored;
  static const QString path = dir.path();
  return path;
}

QCoro::Task<size_t> firstEmission(ProductRepository& repository) {
  auto stream = repository.getProducts(false);
  auto it = co_await stream.begin();
  if (it == stream.end() || !(*it).data) co_return size_t{0};
  co_return (*it).data->size();
}

enum class Facade { openedBefore, readBefore, openedInTheTiming };

void measureFirstEmission(benchmark::State& state, Facade facade) {
  const QString& dir = facadeDir();
  std::shared_ptr<DataManagerImpl> read = facade == Facade::readBefore ? openFacade(dir) : nullptr;
  auto api = std::make_shared<UnusedProductApi>();
  if (read) {
    ProductRepositoryImpl repository(api, read);
    QCoro::waitFor(firstEmission(repository));
  }
  for (auto _ : state) {
    std::shared_ptr<DataManagerImpl> data = read;
    if (facade == Facade::openedBefore) {
      state.PauseTiming();
      data = openFacade(dir);
      state.ResumeTiming();
    } else if (facade == Facade::openedInTheTiming) {
      data = openFacade(dir);
    }
    ProductRepositoryImpl repository(api, data);
    if (QCoro::waitFor(firstEmission(repository)) != size_t(kProducts))
      state.SkipWithError("stored products missing");
    if (facade == Facade::openedBefore) {
      state.PauseTiming();  // closing the store is not part of the read
      data.reset();
      state.ResumeTiming();
    }
  }
}

void BM_FirstEmissionFacadeOpen(benchmark::State& state) {
  measureFirstEmission(state, Facade::openedBefore);
}
void BM_FirstEmissionReadBefore(benchmark::State& state) {
  measureFirstEmission(state, Facade::readBefore);
}
void BM_FirstEmissionColdStart(benchmark::State& state) {
  measureFirstEmission(state, Facade::openedInTheTiming);
}
BENCHMARK(BM_FirstEmissionFacadeOpen)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_FirstEmissionReadBefore)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_FirstEmissionColdStart)->Unit(benchmark::kMillisecond)->MinTime(2.0);

#ifdef ZELMORA_HAVE_SQLITE

// The same rows read and decoded into products; with `cold`, the database opened each time.
void measureSqlite(benchmark::State& state, bool cold) {
  const QString& dir = sqliteDir();
  sqlite3* warm = cold ? nullptr : openDb(dir);
  for (auto _ : state) {
    sqlite3* db = cold ? openDb(dir) : warm;
    const std::vector<Product> read = readAllRows(db);
    if (cold) sqlite3_close(db);
    if (read.size() != size_t(kProducts)) state.SkipWithError("rows missing");
    benchmark::DoNotOptimize(read.data());
  }
  if (warm) sqlite3_close(warm);
}

void BM_SqliteReadAllOpen(benchmark::State& state) {
  measureSqlite(state, false);
}
void BM_SqliteReadAllColdStart(benchmark::State& state) {
  measureSqlite(state, true);
}
BENCHMARK(BM_SqliteReadAllOpen)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_SqliteReadAllColdStart)->Unit(benchmark::kMillisecond)->MinTime(2.0);

#endif

class RatioReporter : public TimesReporter {
 public:
  void printRatio() const {
    for (const auto& [label, ours, sqlite, target] :
         {std::tuple{"facade open", "BM_FirstEmissionFacadeOpen", "BM_SqliteReadAllOpen", 150},
          std::tuple{"facade read before", "BM_FirstEmissionReadBefore", "BM_SqliteReadAllOpen",
                     150},
          std::tuple{"cold start", "BM_FirstEmissionColdStart", "BM_SqliteReadAllColdStart",
                     300}}) {
      const double t = find(ours);
      const double s = find(sqlite);
      if (t <= 0) continue;
      std::printf("first emission of %d stored products, %s: %.1f ms (target under %d ms)",
                  kProducts, label, t, target);
      if (s > 0) std::printf("; SQLite WAL read of the same rows %.1f ms, ratio %.2f", s, t / s);
      std::printf("\n");
    }
    std::printf("peak RSS %.0f MiB\n", peakRssMiB());
  }
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  return zelmora::bench::runWithSummary<RatioReporter>(argc, argv);
}
