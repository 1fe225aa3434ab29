#pragma once

// Readers of fields that records keep as raw JSON but whose JSON type is still checked.

#include <optional>
#include <string>
#include <string_view>

#include "app/common/json/json_codec.h"

namespace zelmora::raw_json {

namespace detail {
template <class Check>
std::optional<Json> read(const JsonReader& r, std::string_view key, Check isOfType,
                         const char* expected) {
  const Json* value = r.find(key);
  if (!value) return std::nullopt;
  if (!isOfType(*value))
    throw JsonError(JsonError::Kind::type,
                    std::string("expected ") + expected + ", got " + value->type_name(),
                    std::string(key));
  return *value;
}
}  // namespace detail

// Absent or null -> none; a value of another JSON type throws JsonError (type) at `key`.
inline std::optional<Json> object(const JsonReader& r, std::string_view key) {
  return detail::read(
      r, key, [](const Json& v) { return v.is_object(); }, "an object");
}
inline std::optional<Json> array(const JsonReader& r, std::string_view key) {
  return detail::read(
      r, key, [](const Json& v) { return v.is_array(); }, "a list");
}
inline std::optional<Json> number(const JsonReader& r, std::string_view key) {
  return detail::read(
      r, key, [](const Json& v) { return v.is_number(); }, "a number");
}

}  // namespace zelmora::raw_json
