// A shop's catalogue of 50,000 products stored through the storage facade, then, per iteration,
// the facade opened afresh (preferences, box store) and every product read back; beside it a
// SQLite table in WAL mode holding the same encoded rows (one row per product, written by the
// same record adapters), opened and read back into products in the same run. Prints the
// facade/SQLite ratio at the end.
#include <benchmark/benchmark.h>

#include <QCoro/QCoroTask>
#include <QtCore/QCoreApplication>
#include <QtCore/QTemporaryDir>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "app/common/json/json_codec.h"
#include "app/data/datasources/local/box_codec.h"
#include "app/data/datasources/local/data_manager.h"
#include "app/data/datasources/local/record_adapters.h"
#include "app/data/datasources/local/shared_preferences.h"
#include "app/data/models/product.h"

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
  p["isInventoryTracking"] = true;
  p["skuCode"] = "SKU-" + std::to_string(i);
  Json sizes = Json::array();
  for (const char* size : {"S", "M", "L"})
    sizes.push_back({{"id", id + "-" + size},
                     {"productId", id},
                     {"size", size},
                     {"price", 25000.0},
                     {"visibility", "visible"}});
  p["productSizes"] = sizes;
  Json types = Json::array();
  for (int t = 0; t < 2; ++t) {
    const std::string typeId = id + "-t" + std::to_string(t);
    Json options = Json::array();
    for (int o = 1; o <= 3; ++o)
      options.push_back({{"id", typeId + "-o" + std::to_string(o)},
                         {"productOptionTypeId", typeId},
                         {"optionId", "o" + std::to_string(o)},
                         {"name", std::to_string(o * 25) + "%"}});
    types.push_back({{"id", typeId},
                     {"productId", id},
                     {"optionTypeId", "t" + std::to_string(t)},
                     {"name", t == 0 ? "Sugar" : "Ice"},
                     {"isMultiChoice", t == 1},
                     {"productOptions", options},
                     {"maximum", 2}});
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

const AdapterRegistry& registry() {
  static const AdapterRegistry r = [] {
    AdapterRegistry out;
    registerRecordAdapters(out);
    return out;
  }();
  return r;
}

template <class T>
T wait(QCoro::Task<T> task) {
  return QCoro::waitFor(std::move(task));
}

// --- the storage facade ---

std::unique_ptr<DataManagerImpl> openFacade(const QString& dir) {
  // A fresh process: nothing of the preferences kept in memory.
  SharedPreferences::releaseAll();
  auto data = wait(
      DataManagerImpl::create(PreferencesFiles{dir}, dir + "/boxes", QStringLiteral("vi"), false));
  QCoro::waitFor(data->init());
  return data;
}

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
    const std::vector<Product> read = wait(data->getProducts(kShop));
    if (read.size() != size_t(kProducts) || read.back() != products().back())
      state.SkipWithError("products missing or changed");
    benchmark::DoNotOptimize(read.data());
  }
  state.SetItemsProcessed(state.iterations() * kProducts);
}

BENCHMARK(BM_FacadeOpenAndReadAll)->Unit(benchmark::kMillisecond)->MinTime(2.0);

#ifdef ZELMORA_HAVE_SQLITE

// --- SQLite, WAL mode, the same encoded rows ---

void check(int rc, sqlite3* db) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
    throw std::runtime_error(sqlite3_errmsg(db));
}

sqlite3* openDb(const QString& dir) {
  sqlite3* db = nullptr;
  check(sqlite3_open((dir + "/products.db").toUtf8().constData(), &db), db);
  check(sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;", nullptr, nullptr,
                     nullptr),
        db);
  check(sqlite3_exec(db,
                     "CREATE TABLE IF NOT EXISTS product (key TEXT PRIMARY KEY, value BLOB NOT "
                     "NULL)",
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

void BM_SqliteOpenAndReadAll(benchmark::State& state) {
  const QString& dir = sqliteDir();
  for (auto _ : state) {
    sqlite3* db = openDb(dir);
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
    sqlite3_close(db);
    if (read.size() != size_t(kProducts) || read.back() != products().back())
      state.SkipWithError("products missing or changed");
    benchmark::DoNotOptimize(read.data());
  }
  state.SetItemsProcessed(state.iterations() * kProducts);
}

BENCHMARK(BM_SqliteOpenAndReadAll)->Unit(benchmark::kMillisecond)->MinTime(2.0);

#endif

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) times_[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void printRatio() const {
    const double facade = find("BM_FacadeOpenAndReadAll");
    const double sqlite = find("BM_SqliteOpenAndReadAll");
    if (facade > 0 && sqlite > 0)
      std::printf(
          "open + read %d products: facade %.1f ms, SQLite WAL %.1f ms, ratio %.2f "
          "(target 1.50 or less)\n",
          kProducts, facade, sqlite, facade / sqlite);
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
  reporter.printRatio();
  benchmark::Shutdown();
  return 0;
}
