/*
 * Builds synthetic products through their JSON form, opens the app's data facade over a directory,
 * and keeps the same products in a SQLite table for comparison. The products, the adapter registry
 * and the filled table are function-local statics, made at the first call and shared afterwards,
 * so a benchmark that should not time their making has to touch them before its loop. On the
 * SQLite side, sqliteDir() fills the table, openDb() opens that directory and readAllRows()
 * decodes it; rows are written and read with the same registry.
 */
#pragma once

// The stored catalogue the storage benchmarks share: 50,000 products of about a real item's
// size, the facade opened as a fresh process would, and a SQLite (WAL) table holding the same
// encoded rows, with a reporter that keeps each run's time for a ratio at the end.

#include <benchmark/benchmark.h>

#include <QCoro/QCoroTask>
#include <QtCore/QTemporaryDir>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/common/json/json_codec.h"
#include "app/data/datasources/local/box_codec.h"
#include "app/data/datasources/local/data_manager.h"
#include "app/data/datasources/local/record_adapters.h"
#include "app/data/datasources/local/shared_preferences.h"
#include "app/data/models/product.h"
#include "bench/support/times_reporter.h"

#ifdef ZELMORA_HAVE_SQLITE
#include <sqlite3.h>
#endif

namespace zelmora::bench {

inline constexpr int kProducts = 50'000;
// The same value is written out as the shopId in each product's priority entry; change both
// together.
inline const QString kShop = QStringLiteral("s1");

// About what a shop's catalogue item carries: three sizes and two option types of three options.
inline Product product(int i) {
  // The ids of sizes, option types and options are built from this one, so they differ between
  // products: product 7 is p7, its first size p7-S and its first option p7-t0-o1.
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
  // The outer braces are the array's element list, so this is an array holding one object.
  p["priority"] = Json::array({{{"shopId", "s1"}, {"channel", "pos"}, {"priority", i}}});
  return Product::fromJson(p);
}

inline const std::vector<Product>& products() {
  static const std::vector<Product> list = [] {
    std::vector<Product> out;
    out.reserve(kProducts);
    for (int i = 0; i < kProducts; ++i) out.push_back(product(i));
    return out;
  }();
  return list;
}

inline const AdapterRegistry& registry() {
  static const AdapterRegistry r = [] {
    AdapterRegistry out;
    registerRecordAdapters(out);
    return out;
  }();
  return r;
}

inline std::shared_ptr<DataManagerImpl> openFacade(const QString& dir) {
  SharedPreferences::releaseAll();  // a fresh process: nothing of the preferences in memory
  // waitFor blocks until its task is done, so the caller gets a facade whose init() has finished.
  std::shared_ptr<DataManagerImpl> data = QCoro::waitFor(
      DataManagerImpl::create(PreferencesFiles{dir}, dir + "/boxes", QStringLiteral("vi"), false));
  QCoro::waitFor(data->init());
  return data;
}

#ifdef ZELMORA_HAVE_SQLITE

// SQLITE_ROW and SQLITE_DONE are how sqlite3_step reports success, so one check serves steps and
// plain calls alike.
inline void check(int rc, sqlite3* db) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
    throw std::runtime_error(sqlite3_errmsg(db));
}

// The caller owns the handle and must close it. Reopening a directory keeps its rows, as the table
// is created only if absent.
inline sqlite3* openDb(const QString& dir) {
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

inline const QString& sqliteDir() {
  static QTemporaryDir dir;
  static const bool stored = [] {
    sqlite3* db = openDb(dir.path());
    sqlite3_stmt* insert = nullptr;
    check(sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO product (key, value) VALUES (?, ?)", -1,
                             &insert, nullptr),
          db);
    // One transaction for all rows: with synchronous=FULL, separate commits would each wait for a
    // sync to disk, 50,000 times instead of once.
    check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db);
    for (const Product& p : products()) {
      BoxWriter w(registry());
      w.writeValue(BoxValue::of(p));
      const QByteArray key = p.id.value_or(QString()).toUtf8();
      // SQLITE_TRANSIENT makes SQLite copy the bytes. Bindings survive sqlite3_reset, while key
      // and w end with this turn of the loop.
      sqlite3_bind_text(insert, 1, key.constData(), int(key.size()), SQLITE_TRANSIENT);
      sqlite3_bind_blob(insert, 2, w.bytes().data(), int(w.bytes().size()), SQLITE_TRANSIENT);
      check(sqlite3_step(insert), db);
      // A stepped statement must be reset before the next turn can bind new values to it.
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

// Every row of the table decoded into products.
inline std::vector<Product> readAllRows(sqlite3* db) {
  sqlite3_stmt* select = nullptr;
  // Rowid order is insertion order here; ordering by the text key would put p10 before p2.
  check(sqlite3_prepare_v2(db, "SELECT value FROM product ORDER BY rowid", -1, &select, nullptr),
        db);
  std::vector<Product> read;
  read.reserve(kProducts);
  while (sqlite3_step(select) == SQLITE_ROW) {
    // The blob belongs to SQLite and is valid only until the next step, so it is decoded within
    // this turn.
    const auto* blob = static_cast<const uint8_t*>(sqlite3_column_blob(select, 0));
    BoxReader r(blob, size_t(sqlite3_column_bytes(select, 0)), registry());
    const BoxValue value = r.readValue();
    if (const Product* p = value.as<Product>()) read.push_back(*p);
  }
  sqlite3_finalize(select);
  return read;
}

#endif

}  // namespace zelmora::bench
