/*
 * Reads optional fields out of JSON objects into Qt types and turns Qt values back into JSON. The
 * typed readers look their key up through one lookup that yields a null pointer for a missing or
 * null value, then check the JSON type before converting. A mismatch leaves as an exception, so a
 * caller gets either a usable value or a failed decode.
 */
#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>

// Small readers for the few records the preferences keep, until the shared codec kit replaces them:
// absent or null take the default, a value of the wrong JSON type fails the decode with its key.
namespace zelmora::record_json {

using Json = nlohmann::ordered_json;

class DecodeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The returned pointer refers into the given object, so it is valid only while that object lives
// and is not changed.
inline const Json* field(const Json& object, const char* key) {
  // Needed before the lookup: find on a JSON array or number reports "not found", which would pass
  // for an absent key.
  if (!object.is_object()) throw DecodeError("expected a JSON object");
  const auto it = object.find(key);
  if (it == object.end() || it->is_null()) return nullptr;
  return &*it;
}

inline std::optional<QString> optionalText(const Json& object, const char* key) {
  const Json* value = field(object, key);
  if (!value) return std::nullopt;
  if (!value->is_string()) throw DecodeError(std::string(key) + ": expected a string");
  return QString::fromStdString(value->get<std::string>());
}

inline QString text(const Json& object, const char* key, const QString& fallback = {}) {
  return optionalText(object, key).value_or(fallback);
}

inline bool boolean(const Json& object, const char* key, bool fallback) {
  const Json* value = field(object, key);
  if (!value) return fallback;
  if (!value->is_boolean()) throw DecodeError(std::string(key) + ": expected a boolean");
  return value->get<bool>();
}

inline QStringList textList(const Json& object, const char* key) {
  const Json* value = field(object, key);
  if (!value) return {};
  if (!value->is_array()) throw DecodeError(std::string(key) + ": expected a list");
  QStringList out;
  for (const Json& element : *value) {
    // One element that is not a string, null included, fails the whole list.
    if (!element.is_string()) throw DecodeError(std::string(key) + ": expected a list of strings");
    out.push_back(QString::fromStdString(element.get<std::string>()));
  }
  return out;
}

inline Json toJson(const std::optional<QString>& value) {
  return value ? Json(value->toStdString()) : Json(nullptr);
}

inline Json toJson(const QStringList& values) {
  // A default-constructed Json is null; starting from an array makes an empty list come out as [].
  Json out = Json::array();
  for (const QString& v : values) out.push_back(v.toStdString());
  return out;
}

}  // namespace zelmora::record_json
