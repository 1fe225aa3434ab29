#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>

#include "app/data/datasources/local/atomic_file.h"

namespace zelmora {

class PreferencesOpenError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The preferences file: one JSON object whose members are preferences. Keys written here carry
// `kKeyPrefix`; members without it belong to someone else and are kept untouched. Reads come from
// memory; every change updates memory at once and then rewrites the whole file atomically.
// A failed rewrite is logged and the value stays changed in memory.
class SharedPreferences {
 public:
  static constexpr const char* kKeyPrefix = "zelmora.";

  // Reads the file at `path`: missing or empty gives no preferences, valid JSON that is not an
  // object gives none either, anything else throws PreferencesOpenError.
  static std::unique_ptr<SharedPreferences> load(const QString& path, DeviceWriter writer = {});
  // A store with no preferences over `path`; the file is written at the first change.
  static std::unique_ptr<SharedPreferences> empty(const QString& path, DeviceWriter writer = {});

  // The process-wide store of `path`: the first successful open is kept and returned from then
  // on without reading the file again; after a failed open the next call reads it again.
  // Holders share the store: it outlives releaseAll for as long as anyone still holds it.
  static std::shared_ptr<SharedPreferences> getInstance(const QString& path);
  // Keeps `store` as the process-wide store of its path (replacing nothing already open).
  static std::shared_ptr<SharedPreferences> adopt(std::unique_ptr<SharedPreferences> store);
  // Forgets every process-wide store, so the next open reads the files again (a fresh start).
  // Stores still held live on for their holders.
  static void releaseAll();

  const QString& path() const { return path_; }

  bool containsKey(const QString& key) const;
  QStringList getKeys() const;
  std::optional<QString> getString(const QString& key) const;
  std::optional<bool> getBool(const QString& key) const;
  std::optional<qint64> getInt(const QString& key) const;
  std::optional<double> getDouble(const QString& key) const;
  std::optional<QStringList> getStringList(const QString& key) const;

  // Each returns whether the file was rewritten.
  bool setString(const QString& key, const QString& value);
  bool setBool(const QString& key, bool value);
  bool setInt(const QString& key, qint64 value);
  bool setDouble(const QString& key, double value);
  bool setStringList(const QString& key, const QStringList& values);
  bool remove(const QString& key);
  // Removes every prefixed key; members without the prefix stay in the file.
  bool clear();

  // The file's bytes for the current content.
  QByteArray encode() const;

 private:
  SharedPreferences(QString path, nlohmann::ordered_json document, DeviceWriter writer);
  const nlohmann::ordered_json* find(const QString& key) const;
  bool put(const QString& key, nlohmann::ordered_json value);
  bool persist();

  QString path_;
  nlohmann::ordered_json document_;  // the whole file object, foreign members included
  DeviceWriter writer_;
};

}  // namespace zelmora
