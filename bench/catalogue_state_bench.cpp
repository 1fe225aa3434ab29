// The sale catalogue holder over 50,000 stored products (the sample shop's generator): the time
// from InitProductEvent to its first success (the stored list), and the product search a
// cashier types ("c" ... "caphe"), with and without a selected category, each keystroke a new
// state whose filtered list is computed afresh. Beside it, in the same run, SQLite FTS5
// (trigram) over the same normalised names answers the same substring queries. Target: each
// keystroke under 16 ms (one frame). Prints the figures and the ratios.
#include <QtCore/QCoreApplication>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "app/presentation/features/catalogue/product/bloc/product_bloc.h"
#include "app/presentation/features/catalogue/product/bloc/product_interactor.h"
#include "app/presentation/features/catalogue/product/bloc/product_state_ext.h"
#include "bench/support/generated_catalogue.h"

#ifdef ZELMORA_HAVE_SQLITE
#include <sqlite3.h>
#endif

using namespace zelmora;
using namespace zelmora::bench;

namespace {

// Each entry extends the one before by a letter, as typing does. The benchmarks take an index into
// this array, so its length has to match the 0 to 4 in both ArgsProduct lists and the k < 5 in
// printRatio.
const char* const kKeys[] = {"c", "ca", "cap", "caph", "caphe"};

// The repositories' cache-first read of a stored catalogue: the stored lists, no server.
class StoredCatalogue final : public CatalogueStreams {
 public:
  explicit StoredCatalogue(std::shared_ptr<DataManager> data) : data_(std::move(data)) {}
  // Each call reads the products from the store again, then yields them as a single answer and
  // ends. The read is therefore part of what BM_InitToFirstSuccess times.
  Stream<BaseResponse<std::vector<Product>>> getProducts(std::optional<bool>) override {
    auto read = data_->getProducts(catalogue().shopId);
    std::vector<Product> stored = co_await std::move(read);
    auto answer = productsAnswer(std::move(stored));
    co_yield std::move(answer);
  }
  // Reads for the id it is given, while getProducts uses the generated catalogue's. storedFacade
  // saved the categories under that same id, so the caller has to ask for it.
  Stream<BaseListResponse<Category>> getCategories(QString shopId) override {
    auto read = data_->getCategories(shopId);
    std::vector<Category> stored = co_await std::move(read);
    auto answer = categoriesAnswer(std::move(stored));
    co_yield std::move(answer);
  }

 private:
  std::shared_ptr<DataManager> data_;
};

// The store is filled once, on the first call, and each write is waited for, so callers get a
// complete catalogue. The folder is declared first and so is removed only after this function's
// pointer to the facade is released.
std::shared_ptr<DataManagerImpl> storedFacade() {
  static QTemporaryDir dir;
  static std::shared_ptr<DataManagerImpl> data = [] {
    auto facade = openFacade(dir.path());
    Shop shop;
    shop.shopId = catalogue().shopId;
    QCoro::waitFor(facade->saveShop(shop));
    QCoro::waitFor(facade->saveProducts(catalogue().products, catalogue().shopId));
    QCoro::waitFor(facade->saveCategories(catalogue().categories, catalogue().shopId));
    return facade;
  }();
  return data;
}

void BM_InitToFirstSuccess(benchmark::State& state) {
  // Taken before the loop, so that filling the store is not timed.
  auto data = storedFacade();
  auto interactor = std::make_shared<StoredCatalogue>(data);
  for (auto _ : state) {
    // A new holder for each iteration over the same store: the holder starts empty every time, but
    // the database is already open.
    auto bloc = std::make_shared<ProductBloc>(data, interactor, nullptr, [] { return false; });
    bool done = false;
    // Subscribed before the event is added, so the first success cannot be missed. The callback
    // writes to done, which is declared earlier and so outlives the subscription.
    auto subscription = bloc->listen([&](const ProductState& s) {
      if (s.status == ProductStatus::success) done = true;
    });
    bloc->add(InitProductEvent{catalogue().shopId});
    while (!done) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Guards the figure: a success with only part of the catalogue would look fast, so it is
    // reported as an error instead.
    if (bloc->state().products->size() != size_t(catalogueSize())) state.SkipWithError("missing");
    bloc->close();
  }
}
BENCHMARK(BM_InitToFirstSuccess)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// A loaded state made directly from the generated lists, without a holder or a store. It is built
// once and never changed; the filter benchmarks derive their own states from it with copyWith.
const ProductState& loaded() {
  static const ProductState s =
      ProductState{}.copyWith({.products = makeSharedList(catalogue().products),
                               .status = ProductStatus::success,
                               .categories = makeSharedList(catalogue().categories)});
  return s;
}

PriceSession session() {
  PriceSession s;
  s.shopId = catalogue().shopId;
  return s;
}

// The first filter of a newly loaded list: builds its search keys once.
void BM_FirstFilterOfAList(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    // makeSharedList creates a new list object each time, so the search keys built for an earlier
    // list cannot be reused. Copying the products is setup and stays outside the clock.
    const ProductState fresh =
        loaded().copyWith({.products = makeSharedList(catalogue().products)});
    state.ResumeTiming();
    benchmark::DoNotOptimize(ProductStateExt::filterProducts(fresh, session()));
  }
}
BENCHMARK(BM_FirstFilterOfAList)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_Keystroke(benchmark::State& state) {
  const char* key = kKeys[state.range(0)];
  const bool withCategory = state.range(1) != 0;
  std::optional<Category> chosen;
  // Without a category the optional stays empty, and the copyWith below gets no selection to
  // apply.
  if (withCategory) chosen = catalogue().categories.front();
  ProductStateExt::filterProducts(loaded(), session());  // the list's keys, built on display
  size_t shown = 0;
  for (auto _ : state) {
    // The new state keeps loaded()'s product list, whose keys are already built, and changes only
    // category and text. Making this state is part of the timed keystroke.
    const ProductState typed =
        loaded().copyWith({.category = chosen, .filter = QString::fromUtf8(key)});
    shown = ProductStateExt::filterProducts(typed, session())->size();
  }
  // The number of matches in the last iteration. The FTS5 run reports a counter of the same name,
  // so the two result sizes can be compared.
  state.counters["shown"] = double(shown);
}
// Five keys by two category settings give ten runs. The names become part of each run's name, as
// in /key:2/category:1, which printRatio puts together again for its lookup.
BENCHMARK(BM_Keystroke)
    ->ArgsProduct({{0, 1, 2, 3, 4}, {0, 1}})
    ->ArgNames({"key", "category"})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

#ifdef ZELMORA_HAVE_SQLITE

// An in-memory database, filled on the first call and kept for the rest of the process, so no
// query pays for building the index.
sqlite3* ftsDb() {
  static sqlite3* db = [] {
    sqlite3* d = nullptr;
    check(sqlite3_open(":memory:", &d), d);
    check(sqlite3_exec(d,
                       "CREATE VIRTUAL TABLE names USING fts5(key, category UNINDEXED, "
                       "tokenize='trigram')",
                       nullptr, nullptr, nullptr),
          d);
    sqlite3_stmt* insert = nullptr;
    check(sqlite3_prepare_v2(d, "INSERT INTO names (key, category) VALUES (?, ?)", -1, &insert,
                             nullptr),
          d);
    // Holds one category per product: if two categories list the same id, the later one wins. A
    // product in none gets an empty string from operator[].
    std::map<QString, QString> categoryOf;
    for (const Category& c : catalogue().categories)
      for (const QString& id : c.itemIds) categoryOf[id] = c.id.value_or(QString());
    // One transaction around all the inserts; otherwise SQLite would commit after every row.
    check(sqlite3_exec(d, "BEGIN", nullptr, nullptr, nullptr), d);
    for (const Product& p : catalogue().products) {
      // The same key function the catalogue's own search uses, so both sides match against the
      // same normalised text.
      const QByteArray key = ProductStateExt::searchKey(p.name.value_or(QString())).toUtf8();
      const QByteArray category = categoryOf[p.id.value_or(QString())].toUtf8();
      // SQLITE_TRANSIENT makes SQLite copy the bytes. Bindings survive sqlite3_reset, and these
      // buffers end with the loop iteration.
      sqlite3_bind_text(insert, 1, key.constData(), int(key.size()), SQLITE_TRANSIENT);
      sqlite3_bind_text(insert, 2, category.constData(), int(category.size()), SQLITE_TRANSIENT);
      check(sqlite3_step(insert), d);
      // A statement that has been stepped must be reset before it can be bound again.
      sqlite3_reset(insert);
    }
    check(sqlite3_exec(d, "COMMIT", nullptr, nullptr, nullptr), d);
    sqlite3_finalize(insert);
    return d;
  }();
  return db;
}

// The same substring query; the trigram index serves patterns of three characters or more,
// shorter ones scan.
void BM_Fts5Keystroke(benchmark::State& state) {
  const std::string pattern = std::string("%") + kKeys[state.range(0)] + "%";
  const bool withCategory = state.range(1) != 0;
  const QByteArray category = catalogue().categories.front().id.value_or(QString()).toUtf8();
  sqlite3* db = ftsDb();
  sqlite3_stmt* query = nullptr;
  // Prepared once, outside the timing; each iteration only binds, steps through the rows and
  // resets.
  check(
      sqlite3_prepare_v2(db,
                         withCategory ? "SELECT rowid FROM names WHERE key LIKE ? AND category = ?"
                                      : "SELECT rowid FROM names WHERE key LIKE ?",
                         -1, &query, nullptr),
      db);
  size_t shown = 0;
  for (auto _ : state) {
    // SQLITE_STATIC avoids a copy, which is allowed because pattern and category both live until
    // after the statement is finalized.
    sqlite3_bind_text(query, 1, pattern.c_str(), int(pattern.size()), SQLITE_STATIC);
    // The second parameter exists only in the statement that has the category condition.
    if (withCategory)
      sqlite3_bind_text(query, 2, category.constData(), int(category.size()), SQLITE_STATIC);
    // Reset for each query, so the counter gives one query's matches and not a running total.
    shown = 0;
    while (sqlite3_step(query) == SQLITE_ROW) ++shown;
    sqlite3_reset(query);
  }
  sqlite3_finalize(query);
  state.counters["shown"] = double(shown);
}
BENCHMARK(BM_Fts5Keystroke)
    ->ArgsProduct({{0, 1, 2, 3, 4}, {0, 1}})
    ->ArgNames({"key", "category"})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

#endif

class RatioReporter : public TimesReporter {
 public:
  void printRatio() const {
    std::printf("InitProductEvent to the first success over %d stored products: %.1f ms\n",
                catalogueSize(), find("BM_InitToFirstSuccess"));
    std::printf("first filter of a newly loaded list (search keys built): %.1f ms\n",
                find("BM_FirstFilterOfAList"));
    for (int category = 0; category < 2; ++category)
      for (int k = 0; k < 5; ++k) {
        const std::string args =
            "/key:" + std::to_string(k) + "/category:" + std::to_string(category);
        const double ours = find("BM_Keystroke" + args);
        const double fts = find("BM_Fts5Keystroke" + args);
        std::printf("keystroke \"%s\"%s: %.2f ms (target under 16 ms)", kKeys[k],
                    category ? " in a category" : "", ours);
        // Printed only with an FTS5 figure above zero, which also guards the division; a build
        // without SQLite shows the keystroke time alone. A ratio below 1 means the catalogue's
        // search is the faster: 4 ms against 8 ms prints 0.50.
        if (fts > 0) std::printf("; FTS5 %.2f ms, ratio %.2f", fts, ours / fts);
        std::printf("\n");
      }
  }
};

}  // namespace

int main(int argc, char** argv) {
  // Has to exist before the benchmarks run, since they process Qt events and wait on coroutines.
  // No widgets are used, so the core application is enough.
  QCoreApplication app(argc, argv);
  return zelmora::bench::runWithSummary<RatioReporter>(argc, argv);
}
