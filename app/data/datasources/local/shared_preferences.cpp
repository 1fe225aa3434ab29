/*
 * Holds preferences as one JSON object in memory and mirrors it to a file. Opening looks in a
 * process-wide table keyed by path, and a path not yet there is loaded and then adopted into the
 * table. Reads go through find and check the stored JSON type; changes alter the document and end
 * in persist, which rewrites the whole file. Neither the table nor a document is guarded by a
 * lock, so use them from one thread.
 */
#include "app/data/datasources/local/shared_preferences.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>

#include "app/common/json/json_codec.h"
#include "app/common/utils/logger.h"

namespace zelmora {

namespace {

std::string prefixed(const QString& key) {
  return SharedPreferences::kKeyPrefix + key.toStdString();
}

// A function-local static is built at the first call, so it is ready even for code that runs
// during static initialisation.
QHash<QString, std::shared_ptr<SharedPreferences>>& openStores() {
  static QHash<QString, std::shared_ptr<SharedPreferences>> stores;
  return stores;
}

// Different spellings of one path must share a store: "/a/./p.json" and "/a/p.json" both give
// "/a/p.json".
QString storeKey(const QString& path) {
  return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

}  // namespace

SharedPreferences::SharedPreferences(QString path, Json document, DeviceWriter writer)
    : path_(std::move(path)), document_(std::move(document)), writer_(std::move(writer)) {}

std::unique_ptr<SharedPreferences> SharedPreferences::load(const QString& path,
                                                           DeviceWriter writer) {
  Json document = Json::object();
  QFile file(path);
  if (file.exists()) {
    // A file that exists but cannot be opened must not count as empty, or the next change would
    // write over its content.
    if (!file.open(QIODevice::ReadOnly)) {
      throw PreferencesOpenError("cannot read " + path.toStdString() + ": " +
                                 file.errorString().toStdString());
    }
    const QByteArray bytes = file.readAll();
    if (!bytes.trimmed().isEmpty()) {
      Json parsed;
      try {
        parsed = parseJson(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
      } catch (const JsonError& e) {
        // The codec kit's reason gives the place only, never the input, which may hold secrets.
        throw PreferencesOpenError("not valid JSON: " + e.reason());
      }
      // find and put address members by name, so any other root, such as [1, 2], leaves the empty
      // object in place.
      if (parsed.is_object()) document = std::move(parsed);
    }
  }
  return std::unique_ptr<SharedPreferences>(
      new SharedPreferences(path, std::move(document), std::move(writer)));
}

std::unique_ptr<SharedPreferences> SharedPreferences::empty(const QString& path,
                                                            DeviceWriter writer) {
  return std::unique_ptr<SharedPreferences>(
      new SharedPreferences(path, Json::object(), std::move(writer)));
}

std::shared_ptr<SharedPreferences> SharedPreferences::getInstance(const QString& path) {
  auto& stores = openStores();
  const QString key = storeKey(path);
  if (auto it = stores.find(key); it != stores.end()) return *it;
  // load throws before adopt touches the table, so a failed open leaves no entry behind.
  return adopt(load(path));
}

std::shared_ptr<SharedPreferences> SharedPreferences::adopt(
    std::unique_ptr<SharedPreferences> store) {
  // Indexing inserts a null slot for a new path, and only a null slot is filled. If the path is
  // already open, the store passed in is destroyed and the earlier one returned, so callers must
  // go on with the result.
  auto& slot = openStores()[storeKey(store->path())];
  if (!slot) slot = std::move(store);
  return slot;
}

void SharedPreferences::releaseAll() {
  openStores().clear();
}

// The pointer leads into document_ and holds only until the next change, since an ordered_json
// object keeps its members in a vector.
const Json* SharedPreferences::find(const QString& key) const {
  const auto it = document_.find(prefixed(key));
  return it == document_.end() ? nullptr : &*it;
}

bool SharedPreferences::containsKey(const QString& key) const {
  return find(key) != nullptr;
}

QStringList SharedPreferences::getKeys() const {
  QStringList keys;
  const std::string_view prefix = kKeyPrefix;
  for (const auto& [name, value] : document_.items()) {
    if (std::string_view(name).starts_with(prefix)) {
      // The eight characters of the prefix are cut, so "zelmora.theme" is listed as "theme" and
      // can be passed straight to the getters.
      keys.push_back(QString::fromStdString(name.substr(prefix.size())));
    }
  }
  return keys;
}

std::optional<QString> SharedPreferences::getString(const QString& key) const {
  const Json* value = find(key);
  if (!value || !value->is_string()) return std::nullopt;
  return QString::fromStdString(value->get<std::string>());
}

std::optional<bool> SharedPreferences::getBool(const QString& key) const {
  const Json* value = find(key);
  if (!value || !value->is_boolean()) return std::nullopt;
  return value->get<bool>();
}

std::optional<qint64> SharedPreferences::getInt(const QString& key) const {
  const Json* value = find(key);
  if (!value || !value->is_number_integer()) return std::nullopt;
  return value->get<qint64>();
}

std::optional<double> SharedPreferences::getDouble(const QString& key) const {
  const Json* value = find(key);
  // Takes integers too: a stored 5 is read by both getInt and getDouble, a stored 5.5 by getDouble
  // alone.
  if (!value || !value->is_number()) return std::nullopt;
  return value->get<double>();
}

std::optional<QStringList> SharedPreferences::getStringList(const QString& key) const {
  const Json* value = find(key);
  if (!value || !value->is_array()) return std::nullopt;
  QStringList out;
  for (const Json& element : *value) {
    // One foreign element voids the whole list: ["a", 1] gives nullopt, not ["a"]. An empty array
    // gives an empty list.
    if (!element.is_string()) return std::nullopt;
    out.push_back(QString::fromStdString(element.get<std::string>()));
  }
  return out;
}

bool SharedPreferences::setString(const QString& key, const QString& value) {
  return put(key, value.toStdString());
}
bool SharedPreferences::setBool(const QString& key, bool value) {
  return put(key, value);
}
bool SharedPreferences::setInt(const QString& key, qint64 value) {
  return put(key, value);
}
bool SharedPreferences::setDouble(const QString& key, double value) {
  return put(key, value);
}

bool SharedPreferences::setStringList(const QString& key, const QStringList& values) {
  Json list = Json::array();
  for (const QString& v : values) list.push_back(v.toStdString());
  return put(key, std::move(list));
}

bool SharedPreferences::put(const QString& key, Json value) {
  document_[prefixed(key)] = std::move(value);
  return persist();
}

bool SharedPreferences::remove(const QString& key) {
  // Erasing an absent key does nothing, yet the file is still rewritten; the result tells about
  // the write, not whether the key existed.
  document_.erase(prefixed(key));
  return persist();
}

bool SharedPreferences::clear() {
  Json kept = Json::object();
  const std::string_view prefix = kKeyPrefix;
  // Copying the foreign members into a new object avoids erasing during iteration and keeps their
  // order.
  for (auto& [name, value] : document_.items()) {
    if (!std::string_view(name).starts_with(prefix)) kept[name] = value;
  }
  document_ = std::move(kept);
  return persist();
}

QByteArray SharedPreferences::encode() const {
  return QByteArray::fromStdString(dumpJson(document_));
}

bool SharedPreferences::persist() {
  // The whole document is written each time, so a later successful write also saves changes whose
  // own write failed.
  if (writeFileAtomically(path_, encode(), std::nullopt, writer_)) return true;
  logger().e(QStringLiteral("Preferences write error: %1").arg(path_));
  return false;
}

}  // namespace zelmora
