// A shop's catalogue of 50,000 products stored through the storage facade, then, per iteration,
// the facade opened afresh (preferences, box store) and every product read back; beside it a
// SQLite table in WAL mode holding the same encoded rows (one row per product, written by the
// same record adapters), opened and read back into products in the same run. Prints the
// facade/SQLite ratio and the peak resident memory at the end (run one benchmark alone with
// --benchmark_filter to see its own peak).
#include <QtCore/QCoreApplication>
#include <cstdio>

#include "bench/support/stored_products.h"

using namespace zelmora;
using namespace zelmora::bench;

namespace {

const QString& facadeDir() {
  static QTemporaryDir dir;
  static const bool stored = [] {
    auto data = openFacade(dir.path());
    QCoro::waitFor(data->saveProducts(products(), kShop));
    return true;
  }();
  (void)stored;
  static const QString path = dir.path();
  return path;
}

void BM_FacadeOpenAndReadAll(benchmark::State& state) {
  const QString& dir = facadeDir();
  for (auto _ : state) {
    auto data = openFacade(dir);
    const std::vector<Product> read = QCoro::waitFor(data->getProducts(kShop));
    if (read.size() != size_t(kProducts) || read.back() != products().back())
      state.SkipWithError("products missing or changed");
    benchmark::DoNotOptimize(read.data());
  }
  state.SetItemsProcessed(state.iterations() * kProducts);
}

BENCHMARK(BM_FacadeOpenAndReadAll)->Unit(benchmark::kMillisecond)->MinTime(2.0);

#ifdef ZELMORA_HAVE_SQLITE

void BM_SqliteOpenAndReadAll(benchmark::State& state) {
  const QString& dir = sqliteDir();
  for (auto _ : state) {
    sqlite3* db = openDb(dir);
    const std::vector<Product> read = readAllRows(db);
    sqlite3_close(db);
    if (read.size() != size_t(kProducts) || read.back() != products().back())
      state.SkipWithError("products missing or changed");
    benchmark::DoNotOptimize(read.data());
  }
  state.SetItemsProcessed(state.iterations() * kProducts);
}

BENCHMARK(BM_SqliteOpenAndReadAll)->Unit(benchmark::kMillisecond)->MinTime(2.0);

#endif

class RatioReporter : public TimesReporter {
 public:
  void printRatio() const {
    const double facade = find("BM_FacadeOpenAndReadAll");
    const double sqlite = find("BM_SqliteOpenAndReadAll");
    if (facade > 0 && sqlite > 0)
      std::printf(
          "open + read %d products: facade %.1f ms, SQLite WAL %.1f ms, ratio %.2f "
          "(target 1.00 or less)\n",
          kProducts, facade, sqlite, facade / sqlite);
    std::printf("peak RSS %.0f MiB\n", peakRssMiB());
  }
};

}  // namespace
int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  return zelmora::bench::runWithSummary<RatioReporter>(argc, argv);
}
