// Writing and reading back 20,000 product-sized records: the box store against SQLite in WAL
// mode doing the same work (same record bytes, one row per record, a commit synced to disk per
// write as the box store syncs each append). Prints box/SQLite time ratios at the end.
#include <benchmark/benchmark.h>

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <cstdio>
#include <map>

#include "app/data/datasources/local/box.h"

#ifdef ZELMORA_HAVE_SQLITE
#include <sqlite3.h>
#endif

using namespace zelmora;

namespace {

// Number of records in every write and read, and the count each read-back must reach to be
// accepted.
constexpr int kRecords = 20000;

// The defaults here are the same values SizeAdapter falls back to when a field is absent.
struct Size {
  QString name;
  double price = 0;
  bool isDefault = false;
  bool operator==(const Size&) const = default;
};

// About the size of a stored catalogue item: texts, prices, flags and a few sizes.
struct BenchProduct {
  QString id, name, description, photo, thumbnail, categoryId;
  double price = 0, tax = 0;
  int64_t quantity = 1, priority = 0;
  bool takeaway = true, isTopping = false, includesTax = false;
  QStringList tags;
  std::vector<Size> sizes;
  bool operator==(const BenchProduct&) const = default;
};

// Writes a record as a field count followed by numbered fields, and reads it back by those
// numbers. The index of a field is thus part of the stored form, and must agree between write and
// read.
class SizeAdapter : public RecordAdapter<Size> {
 public:
  uint8_t typeId() const override { return 3; }
  void write(const Size& s, BoxWriter& w) const override {
    // Must equal the number of fields written below, here 0 to 2.
    w.writeByte(3);
    w.writeString(0, s.name);
    w.writeReal(1, s.price);
    w.writeBool(2, s.isDefault);
  }
  // Collects the fields first and then picks them by index; an absent one gets its default, so a
  // size without a price reads as 0.
  Size read(BoxReader& r) const override {
    RecordFields f = RecordFields::read(r);
    return {f.string(0).value_or(QString()), f.real(1).value_or(0), f.boolean(2).value_or(false)};
  }
};

// Same scheme as SizeAdapter for the larger record. The sizes are records of their own, so
// SizeAdapter has to be registered in the same registry, and the two type ids must differ.
class BenchProductAdapter : public RecordAdapter<BenchProduct> {
 public:
  uint8_t typeId() const override { return 0; }
  void write(const BenchProduct& p, BoxWriter& w) const override {
    // Sixteen fields, 0 to 15, counting the empty last one.
    w.writeByte(16);
    w.writeString(0, p.id);
    w.writeString(1, p.name);
    w.writeString(2, p.description);
    w.writeString(3, p.photo);
    w.writeString(4, p.thumbnail);
    w.writeString(5, p.categoryId);
    w.writeReal(6, p.price);
    w.writeReal(7, p.tax);
    w.writeInteger(8, p.quantity);
    w.writeInteger(9, p.priority);
    w.writeBool(10, p.takeaway);
    w.writeBool(11, p.isTopping);
    w.writeBool(12, p.includesTax);
    w.writeStrings(13, p.tags);
    // Each size goes through the adapter registered for Size.
    w.writeRecords(14, p.sizes);
    // A field with no value: it takes up its index and counts towards the sixteen, and read never
    // asks for it.
    w.writeInteger(15, std::nullopt);
  }
  BenchProduct read(BoxReader& r) const override {
    RecordFields f = RecordFields::read(r);
    BenchProduct p;
    p.id = f.string(0).value_or(QString());
    p.name = f.string(1).value_or(QString());
    p.description = f.string(2).value_or(QString());
    p.photo = f.string(3).value_or(QString());
    p.thumbnail = f.string(4).value_or(QString());
    p.categoryId = f.string(5).value_or(QString());
    p.price = f.real(6).value_or(0);
    p.tax = f.real(7).value_or(0);
    // The fallbacks repeat the member defaults, which are not all zero: quantity is 1 and takeaway
    // is true.
    p.quantity = f.integer(8).value_or(1);
    p.priority = f.integer(9).value_or(0);
    p.takeaway = f.boolean(10).value_or(true);
    p.isTopping = f.boolean(11).value_or(false);
    p.includesTax = f.boolean(12).value_or(false);
    p.tags = f.strings(13).value_or(QStringList());
    p.sizes = f.records<Size>(14).value_or(std::vector<Size>());
    return p;
  }
};

// Fills the registry of a box store and the one used for SQLite alike, which is what gives both
// sides the same record bytes.
void registerBenchAdapters(AdapterRegistry& r) {
  r.registerAdapter(std::make_shared<BenchProductAdapter>());
  r.registerAdapter(std::make_shared<SizeAdapter>());
}

// Builds the records once, on first use, and shares them between all benchmarks, so both stores
// get identical data.
const std::vector<BenchProduct>& products() {
  static const std::vector<BenchProduct> list = [] {
    std::vector<BenchProduct> out;
    out.reserve(kRecords);
    for (int i = 0; i < kRecords; ++i) {
      BenchProduct p;
      // A fixed 14-character prefix and the index padded to ten digits, so i = 42 ends in
      // 0000000042. The padding makes text order equal to numeric order and keeps every id 24
      // characters long.
      p.id = QString("6650f1c2a9e4b3%1").arg(i, 10, 10, QChar('0'));
      p.name = QString::fromUtf8("Cà phê sữa đá %1").arg(i);
      p.description = QString::fromUtf8("Robusta pha phin, sữa đặc, đá viên; ly lớn %1").arg(i);
      p.photo = "https://cdn.example.test/products/" + p.id + "/photo.jpg";
      p.thumbnail = "https://cdn.example.test/products/" + p.id + "/thumb.jpg";
      // Spreads the records over 40 categories, cat-0 to cat-39.
      p.categoryId = QString("cat-%1").arg(i % 40);
      p.price = 2900000 + i;
      p.tax = 8;
      p.priority = i % 17;
      p.tags = {"drink", "coffee", "cold"};
      p.sizes = {{"S", 0, true}, {"M", 500000, false}, {"L", 900000, false}};
      out.push_back(std::move(p));
    }
    return out;
  }();
  return list;
}

QString keyOf(int i) {
  return products()[size_t(i)].id;
}

// --- box store ---

void boxWrite(const QString& dir, bool oneBatch) {
  // The store is opened and left again within the call, so opening it is part of what the write
  // benchmarks time.
  BoxStore store(dir);
  registerBenchAdapters(store.adapters());
  auto box = store.openBox("bench");
  // One putAll hands over all records together, while the other branch calls put 20,000 times and
  // pays for a synced append each time.
  if (oneBatch) {
    std::vector<std::pair<BoxKey, BoxValue>> entries;
    entries.reserve(kRecords);
    for (int i = 0; i < kRecords; ++i)
      entries.emplace_back(keyOf(i), BoxValue::of(products()[size_t(i)]));
    box->putAll(entries);
  } else {
    for (int i = 0; i < kRecords; ++i) box->put(keyOf(i), BoxValue::of(products()[size_t(i)]));
  }
}

// Opens a new store on the directory instead of reusing the writer's, then counts the values that
// come back as a BenchProduct. A value of another type is not counted and makes the total fall
// short.
size_t boxRead(const QString& dir) {
  BoxStore store(dir);
  registerBenchAdapters(store.adapters());
  auto box = store.openBox("bench");
  size_t n = 0;
  for (const BoxValue& v : box->values())
    if (v.as<BenchProduct>()) ++n;
  return n;
}

// Each iteration writes into a new directory, so no run appends to or overwrites the records of an
// earlier one. The directory is removed at the end of the iteration.
void BM_BoxWriteOneBatch(benchmark::State& state) {
  for (auto _ : state) {
    QTemporaryDir dir;
    boxWrite(dir.path(), true);
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}

void BM_BoxWriteEachRecord(benchmark::State& state) {
  for (auto _ : state) {
    QTemporaryDir dir;
    boxWrite(dir.path(), false);
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}

// The records are written once before the loop, so only opening and reading are timed.
void BM_BoxReadBack(benchmark::State& state) {
  QTemporaryDir dir;
  boxWrite(dir.path(), true);
  for (auto _ : state)
    if (boxRead(dir.path()) != size_t(kRecords)) state.SkipWithError("records missing");
  state.SetItemsProcessed(state.iterations() * kRecords);
}

BENCHMARK(BM_BoxWriteOneBatch)->Unit(benchmark::kMillisecond)->MinTime(1.0);
// One iteration is enough, as it already holds 20,000 separately synced writes; the others repeat
// for at least a second.
BENCHMARK(BM_BoxWriteEachRecord)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_BoxReadBack)->Unit(benchmark::kMillisecond)->MinTime(1.0);

#ifdef ZELMORA_HAVE_SQLITE

// --- SQLite, WAL mode, synced commits ---

void check(int rc, sqlite3* db) {
  // Takes the three codes that mean success in this code: OK from plain calls, ROW and DONE from
  // stepping a statement. Anything else is thrown with the connection's own message.
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
    throw std::runtime_error(sqlite3_errmsg(db));
}

sqlite3* openDb(const QString& dir) {
  sqlite3* db = nullptr;
  check(sqlite3_open((dir + "/bench.db").toUtf8().constData(), &db), db);
  // In WAL mode, FULL syncs the log at every commit. NORMAL would leave that to the checkpoints,
  // and the comparison with a store that syncs each append would no longer be fair.
  check(sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;", nullptr, nullptr,
                     nullptr),
        db);
  // Reading opens the same file again through this function, hence IF NOT EXISTS.
  check(
      sqlite3_exec(db, "CREATE TABLE IF NOT EXISTS box (key TEXT PRIMARY KEY, value BLOB NOT NULL)",
                   nullptr, nullptr, nullptr),
      db);
  return db;
}

// Encodes each record with the box store's own BoxWriter and stores the bytes as one row, so the
// two sides differ in storage and not in encoding.
void sqliteWrite(const QString& dir, bool oneBatch, const AdapterRegistry& registry) {
  sqlite3* db = openDb(dir);
  sqlite3_stmt* insert = nullptr;
  check(sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO box (key, value) VALUES (?, ?)", -1, &insert,
                           nullptr),
        db);
  // Without BEGIN every INSERT is a transaction of its own, which gives one synced commit per
  // record.
  if (oneBatch) check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db);
  for (int i = 0; i < kRecords; ++i) {
    // A new writer per record, so that the blob holds this record alone.
    BoxWriter w(registry);
    w.writeValue(BoxValue::of(products()[size_t(i)]));
    const QByteArray key = keyOf(i).toUtf8();
    // SQLITE_TRANSIENT makes SQLite take its own copy of the bytes; key and writer both end with
    // this iteration. The length is that of the UTF-8 bytes, not of the QString.
    sqlite3_bind_text(insert, 1, key.constData(), int(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_blob(insert, 2, w.bytes().data(), int(w.bytes().size()), SQLITE_TRANSIENT);
    check(sqlite3_step(insert), db);
    // A stepped statement has to be reset before new values can be bound to it.
    sqlite3_reset(insert);
  }
  if (oneBatch) check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
  // Statements go before the connection, since sqlite3_close refuses to close while one is still
  // open.
  sqlite3_finalize(insert);
  sqlite3_close(db);
}

// Decodes every row into a map in memory and then counts the products, so that the work goes
// beyond fetching the blobs.
size_t sqliteRead(const QString& dir, const AdapterRegistry& registry) {
  sqlite3* db = openDb(dir);
  sqlite3_stmt* select = nullptr;
  check(sqlite3_prepare_v2(db, "SELECT key, value FROM box ORDER BY key", -1, &select, nullptr),
        db);
  std::map<BoxKey, BoxValue> index;
  while (sqlite3_step(select) == SQLITE_ROW) {
    const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(select, 0));
    // The column pointers hold only until the next step, so the value is decoded within this pass
    // of the loop.
    const auto* blob = static_cast<const uint8_t*>(sqlite3_column_blob(select, 1));
    BoxReader r(blob, size_t(sqlite3_column_bytes(select, 1)), registry);
    index.emplace(QString::fromUtf8(key), r.readValue());
  }
  sqlite3_finalize(select);
  sqlite3_close(db);
  size_t n = 0;
  for (const auto& [k, v] : index)
    if (v.as<BenchProduct>()) ++n;
  return n;
}

// One registry for all SQLite runs, so setting up the adapters is not repeated per iteration.
const AdapterRegistry& benchRegistry() {
  static const AdapterRegistry registry = [] {
    AdapterRegistry r;
    registerBenchAdapters(r);
    return r;
  }();
  return registry;
}

void BM_SqliteWriteOneBatch(benchmark::State& state) {
  for (auto _ : state) {
    QTemporaryDir dir;
    sqliteWrite(dir.path(), true, benchRegistry());
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}

void BM_SqliteWriteEachRecord(benchmark::State& state) {
  for (auto _ : state) {
    QTemporaryDir dir;
    sqliteWrite(dir.path(), false, benchRegistry());
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}

void BM_SqliteReadBack(benchmark::State& state) {
  QTemporaryDir dir;
  sqliteWrite(dir.path(), true, benchRegistry());
  for (auto _ : state)
    if (sqliteRead(dir.path(), benchRegistry()) != size_t(kRecords))
      state.SkipWithError("records missing");
  state.SetItemsProcessed(state.iterations() * kRecords);
}

BENCHMARK(BM_SqliteWriteOneBatch)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_SqliteWriteEachRecord)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SqliteReadBack)->Unit(benchmark::kMillisecond)->MinTime(1.0);

#endif

// Keeps the times of this run to print the ratios after the table.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Remembers each time under its full name and passes the runs on, so the usual table is still
  // printed. A later run of the same name replaces the earlier one.
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) times_[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  // Below 1 the box store is faster: 300 ms against 600 ms prints 0.50. A pair with a missing side
  // is left out, as in a build without SQLite.
  void printRatios() const {
    const char* pairs[][3] = {
        {"write, one batch", "BM_BoxWriteOneBatch", "BM_SqliteWriteOneBatch"},
        {"write, one commit per record", "BM_BoxWriteEachRecord", "BM_SqliteWriteEachRecord"},
        {"read back", "BM_BoxReadBack", "BM_SqliteReadBack"}};
    for (const auto& p : pairs) {
      auto box = find(p[1]), sql = find(p[2]);
      if (box > 0 && sql > 0) std::printf("%-30s box store / SQLite WAL = %.2f\n", p[0], box / sql);
    }
  }

 private:
  // Matches the start of the name because the library appends settings to it, as in
  // "BM_BoxWriteEachRecord/iterations:1". Returns 0 when nothing matches.
  double find(const std::string& prefix) const {
    for (const auto& [name, t] : times_)
      if (name.rfind(prefix, 0) == 0) return t;
    return 0;
  }
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printRatios();
  benchmark::Shutdown();
  return 0;
}
