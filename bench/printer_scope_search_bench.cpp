// The product popup of a station's scope over a catalogue of 50,000 products whose names carry
// diacritics: opening it (copy, normalise, sort, first listing) and one keystroke (the filter
// and the model's new rows). The peer, in the same run: SQLite in memory over the same
// pre-normalised names, answering each keystroke with a LIKE query ordered by the lower-cased
// name. Targets: opening under 100 ms, a keystroke under 16 ms.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/presentation/features/settings/widgets/hardware/printers/printer_scope_widgets.h"
#include "bench/support/ratio_reporter.h"
#include "bench/support/stored_products.h"
#include "bench/support/widget_bench.h"

namespace {

using zelmora::Product;

// Built on the first call and kept for the whole run, so the benchmarks share one list by
// reference.
const std::vector<Product>& catalogue() {
  static const std::vector<Product> products = [] {
    std::vector<Product> out;
    out.reserve(zelmora::bench::kProducts);
    for (int i = 0; i < zelmora::bench::kProducts; ++i) out.push_back(zelmora::bench::product(i));
    return out;
  }();
  return products;
}

// What staff type, one keystroke at a time; most of them match every product.
const std::vector<QString>& keystrokes() {
  static const std::vector<QString> typed = [] {
    std::vector<QString> out;
    const QString words = QStringLiteral("Cà phê sữa đá 4912");
    // Each entry is a prefix one character longer than the last: "C", then "Cà", and finally the
    // whole phrase.
    for (qsizetype n = 1; n <= words.size(); ++n) out.push_back(words.left(n));
    return out;
  }();
  return typed;
}

void BM_OpenProductPopup(benchmark::State& state) {
  // Fetched before the loop, so building the products is not counted in the opening time.
  const std::vector<Product>& products = catalogue();
  for (auto _ : state) {
    // The popup lives for one iteration, so its destruction is timed along with its construction.
    zelmora::SelectProductPopup popup(products, {});
    benchmark::DoNotOptimize(popup.model()->rowCount());
  }
}
BENCHMARK(BM_OpenProductPopup)->Unit(benchmark::kMillisecond);

void BM_Keystroke(benchmark::State& state) {
  // One popup serves the whole loop, so each filter starts from the rows the previous keystroke
  // left.
  zelmora::SelectProductPopup popup(catalogue(), {});
  std::size_t at = 0;
  long rows = 0;
  for (auto _ : state) {
    // The index wraps round: after the full phrase the next filter is "C" again, a jump from the
    // narrowest text back to the widest.
    popup.onFilter(keystrokes()[at++ % keystrokes().size()]);
    rows += popup.model()->rowCount();
  }
  // Mean rows listed per keystroke; the SQLite benchmark reports the same counter, so the two can
  // be checked for answering with similar amounts of work.
  state.counters["rows_per_key"] = static_cast<double>(rows) / state.iterations();
}
BENCHMARK(BM_Keystroke)->Unit(benchmark::kMillisecond);

#ifdef ZELMORA_HAVE_SQLITE
void BM_Keystroke_Sqlite(benchmark::State& state) {
  sqlite3* db = nullptr;
  sqlite3_open(":memory:", &db);
  sqlite3_exec(db, "CREATE TABLE scope(id TEXT, key TEXT, lower_name TEXT)", nullptr, nullptr,
               nullptr);
  // One transaction holds all the inserts; without it SQLite would commit after every row.
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO scope VALUES(?1, ?2, ?3)", -1, &insert, nullptr);
  for (const zelmora::ScopeEntry& e : zelmora::scopeEntries(catalogue())) {
    // An entry without an id is stored with an empty one, so it still counts as a row.
    const std::string id = e.id.value_or(QString()).toStdString();
    const std::string key = e.key.toStdString();
    const std::string lower = e.name.toLower().toStdString();
    // SQLITE_TRANSIENT makes SQLite take its own copy, as these strings die at the end of each
    // pass while the bindings outlive the reset.
    sqlite3_bind_text(insert, 1, id.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 2, key.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 3, lower.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(insert);
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_stmt* query = nullptr;
  // A pattern with a leading % cannot use an index to narrow the search, so each keystroke scans
  // the table and sorts the matches.
  sqlite3_prepare_v2(db, "SELECT id FROM scope WHERE key LIKE ?1 ORDER BY lower_name", -1, &query,
                     nullptr);
  std::size_t at = 0;
  long rows = 0;
  for (auto _ : state) {
    const std::string pattern =
        "%" + zelmora::scopeQueryKey(keystrokes()[at++ % keystrokes().size()]).toStdString() + "%";
    sqlite3_bind_text(query, 1, pattern.c_str(), -1, SQLITE_TRANSIENT);
    std::vector<std::string> ids;
    while (sqlite3_step(query) == SQLITE_ROW)
      ids.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(query, 0)));
    // The statement must be reset before the next pass can bind a new pattern to it.
    sqlite3_reset(query);
    rows += static_cast<long>(ids.size());
  }
  state.counters["rows_per_key"] = static_cast<double>(rows) / state.iterations();
  // Finalized before the close, because sqlite3_close refuses with SQLITE_BUSY while a statement
  // is still open.
  sqlite3_finalize(query);
  sqlite3_close(db);
}
BENCHMARK(BM_Keystroke_Sqlite)->Unit(benchmark::kMillisecond);
#endif

}  // namespace

int main(int argc, char** argv) {
  zelmora_bench::WidgetBench bench(argc, argv);
  zelmora_bench::RatioReporter reporter;
  if (!bench.run(reporter)) return 1;
  const double open = reporter.ms("BM_OpenProductPopup");
  const double key = reporter.ms("BM_Keystroke");
  const double peer = reporter.ms("BM_Keystroke_Sqlite");
  if (open > 0) std::printf("opening the product popup: %.1f ms (target < 100 ms)\n", open);
  if (key > 0) std::printf("one keystroke: %.2f ms (target < 16 ms)\n", key);
  // Below 1 the popup is faster: 5 ms against 20 ms prints 0.25 x.
  if (key > 0 && peer > 0)
    std::printf("one keystroke: %.2f x the SQLite peer (%.2f ms)\n", key / peer, peer);
  benchmark::Shutdown();
  return 0;
}
