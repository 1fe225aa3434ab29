#pragma once

// Readers of fields that records keep as raw JSON but whose JSON type is still checked.

#include <optional>
#include <string>
#include <string_view>

#include "app/common/json/json_codec.h"

namespace zelmora::raw_json {

namespace detail {
// The JSON type's own name, as the tree names it.
inline const char* typeName(JsonView value) {
  switch (value.kind()) {
    case JsonView::Kind::null:
      return "null";
    case JsonView::Kind::boolean:
      return "boolean";
    case JsonView::Kind::string:
      return "string";
    case JsonView::Kind::array:
      return "array";
    case JsonView::Kind::object:
      return "object";
    default:
      return "number";
  }
}

template <class Check>
std::optional<Json> read(const JsonReader& r, std::string_view key, Check isOfType,
                         const char* expected) {
  const std::optional<JsonView> value = r.value(key);
  if (!value) return std::nullopt;
  if (!isOfType(*value))
    throw JsonError(JsonError::Kind::type,
                    std::string("expected ") + expected + ", got " + typeName(*value),
                    std::string(key));
  return value->toJson();
}
}  // namespace detail

// Absent or null -> none; a value of another JSON type throws JsonError (type) at `key`.
inline std::optional<Json> object(const JsonReader& r, std::string_view key) {
  return detail::read(
      r, key, [](JsonView v) { return v.isObject(); }, "an object");
}
inline std::optional<Json> array(const JsonReader& r, std::string_view key) {
  return detail::read(
      r, key, [](JsonView v) { return v.isArray(); }, "a list");
}
inline std::optional<Json> number(const JsonReader& r, std::string_view key) {
  return detail::read(
      r, key, [](JsonView v) { return v.isNumber(); }, "a number");
}

}  // namespace zelmora::raw_json
