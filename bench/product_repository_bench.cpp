// The catalogue as the home screen asks for it: 50,000 products of the current shop stored
// through the storage facade, then the time from ProductRepository::getProducts to its first
// emission (the stored list; no request is made). Measured with the facade already open (the
// app running) and with the facade opened afresh first (a cold start), beside SQLite in WAL
// mode reading the same encoded rows, in the same run. Prints the figures and the ratio.
#include <benchmark/benchmark.h>

#include <QCoro/QCoroTask>
#include <QtCore/QCoreApplication>
#include <QtCore/QTemporaryDir>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "app/common/json/json_codec.h"
#include "app/data/datasources/local/box_codec.h"
#include "app/data/datasources/local/data_manager.h"
#include "app/data/datasources/local/record_adapters.h"
#include "app/data/datasources/local/shared_preferences.h"
#include "app/data/datasources/remote/product_api.h"
#include "app/data/models/product.h"
#include "app/data/repositories/product_repository_impl.h"

#ifdef ZELMORA_HAVE_SQLITE
#include <sqlite3.h>
#endif

using namespace zelmora;

namespace {

constexpr int kProducts = 50'000;
const QString kShop = QStringLiteral("s1");

// About what a shop's catalogue item carries: three sizes and two option types of three options.
Product product(int i) {
  const std::string id = "p" + std::to_string(i);
  Json p = Json::object();
  p["id"] = id;
  p["name"] = "Cà phê sữa đá " + std::to_string(i);
  p["price"] = 25000.0 + i;
  p["photo"] = "https://img.test/" + id + ".png";
  p["visibility"] = "visible";
  p["tax"] = 8.0;
  p["type"] = "configurable";
  Json sizes = Json::array();
  for (const char* size : {"S", "M", "L"})
    sizes.push_back(
        {{"id", id + "-" + size}, {"productId", id}, {"size", size}, {"price", 25000.0}});
  p["productSizes"] = sizes;
  Json types = Json::array();
  for (int t = 0; t < 2; ++t) {
    const std::string typeId = id + "-t" + std::to_string(t);
    Json options = Json::array();
    for (int o = 1; o <= 3; ++o)
      options.push_back({{"id", typeId + "-o" + std::to_string(o)},
                         {"productOptionTypeId", typeId},
                         {"name", std::to_string(o * 25) + "%"}});
    types.push_back({{"id", typeId}, {"productId", id}, {"productOptions", options}});
  }
  p["productOptionTypes"] = types;
  p["priority"] = Json::array({{{"shopId", "s1"}, {"channel", "pos"}, {"priority", i}}});
  return Product::fromJson(p);
}

const std::vector<Product>& products() {
  static const std::vector<Product> list = [] {
    std::vector<Product> out;
    out.reserve(kProducts);
    for (int i = 0; i < kProducts; ++i) out.push_back(product(i));
    return out;
  }();
  return list;
}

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

std::shared_ptr<DataManagerImpl> openFacade(const QString& dir) {
  SharedPreferences::releaseAll();  // a fresh process: nothing of the preferences in memory
  std::shared_ptr<DataManagerImpl> data = QCoro::waitFor(
      DataManagerImpl::create(PreferencesFiles{dir}, dir + "/boxes", QStringLiteral("vi"), false));
  QCoro::waitFor(data->init());
  return data;
}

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

void measureFirstEmission(benchmark::State& state, bool cold) {
  const QString& dir = facadeDir();
  std::shared_ptr<DataManagerImpl> warm = cold ? nullptr : openFacade(dir);
  auto api = std::make_shared<UnusedProductApi>();
  for (auto _ : state) {
    std::shared_ptr<DataManagerImpl> data = cold ? openFacade(dir) : warm;
    ProductRepositoryImpl repository(api, data);
    if (QCoro::waitFor(firstEmission(repository)) != size_t(kProducts))
      state.SkipWithError("stored products missing");
  }
}

void BM_FirstEmissionFacadeOpen(benchmark::State& state) {
  measureFirstEmission(state, false);
}
void BM_FirstEmissionColdStart(benchmark::State& state) {
  measureFirstEmission(state, true);
}
BENCHMARK(BM_FirstEmissionFacadeOpen)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_FirstEmissionColdStart)->Unit(benchmark::kMillisecond)->MinTime(2.0);

#ifdef ZELMORA_HAVE_SQLITE

void check(int rc, sqlite3* db) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
    throw std::runtime_error(sqlite3_errmsg(db));
}

const AdapterRegistry& registry() {
  static const AdapterRegistry r = [] {
    AdapterRegistry out;
    registerRecordAdapters(out);
    return out;
  }();
  return r;
}

sqlite3* openDb(const QString& dir) {
  sqlite3* db = nullptr;
  check(sqlite3_open((dir + "/products.db").toUtf8().constData(), &db), db);
  check(sqlite3_exec(db, "PRAGMA journal_mode=WAL;", nullptr, nullptr, nullptr), db);
  check(sqlite3_exec(db, "CREATE TABLE IF NOT EXISTS product (key TEXT PRIMARY KEY, value BLOB)",
                     nullptr, nullptr, nullptr),
        db);
  return db;
}

const QString& sqliteDir() {
  static QTemporaryDir dir;
  static const bool stored = [] {
    sqlite3* db = openDb(dir.path());
    sqlite3_stmt* insert = nullptr;
    check(sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO product (key, value) VALUES (?, ?)", -1,
                             &insert, nullptr),
          db);
    check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db);
    for (const Product& p : products()) {
      BoxWriter w(registry());
      w.writeValue(BoxValue::of(p));
      const QByteArray key = p.id.value_or(QString()).toUtf8();
      sqlite3_bind_text(insert, 1, key.constData(), int(key.size()), SQLITE_TRANSIENT);
      sqlite3_bind_blob(insert, 2, w.bytes().data(), int(w.bytes().size()), SQLITE_TRANSIENT);
      check(sqlite3_step(insert), db);
      sqlite3_reset(insert);
    }
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
    sqlite3_finalize(insert);
    sqlite3_close(db);
    return true;
  }();
  (void)stored;
  static const QString path = dir.path();
  return path;
}

// The same rows read and decoded into products; with `cold`, the database opened each time.
void measureSqlite(benchmark::State& state, bool cold) {
  const QString& dir = sqliteDir();
  sqlite3* warm = cold ? nullptr : openDb(dir);
  for (auto _ : state) {
    sqlite3* db = cold ? openDb(dir) : warm;
    sqlite3_stmt* select = nullptr;
    check(sqlite3_prepare_v2(db, "SELECT value FROM product ORDER BY rowid", -1, &select, nullptr),
          db);
    std::vector<Product> read;
    read.reserve(kProducts);
    while (sqlite3_step(select) == SQLITE_ROW) {
      const auto* blob = static_cast<const uint8_t*>(sqlite3_column_blob(select, 0));
      BoxReader r(blob, size_t(sqlite3_column_bytes(select, 0)), registry());
      const BoxValue value = r.readValue();
      if (const Product* p = value.as<Product>()) read.push_back(*p);
    }
    sqlite3_finalize(select);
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

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) times_[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void printSummary() const {
    for (const auto& [label, ours, sqlite] :
         {std::tuple{"facade open", "BM_FirstEmissionFacadeOpen", "BM_SqliteReadAllOpen"},
          std::tuple{"cold start", "BM_FirstEmissionColdStart", "BM_SqliteReadAllColdStart"}}) {
      const double t = find(ours);
      const double s = find(sqlite);
      if (t <= 0) continue;
      std::printf("first emission of %d stored products, %s: %.1f ms (target under 300 ms)",
                  kProducts, label, t);
      if (s > 0) std::printf("; SQLite WAL read of the same rows %.1f ms, ratio %.2f", s, t / s);
      std::printf("\n");
    }
  }

 private:
  double find(const std::string& prefix) const {
    for (const auto& [name, t] : times_)
      if (name.rfind(prefix, 0) == 0) return t;
    return 0;
  }
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printSummary();
  benchmark::Shutdown();
  return 0;
}
