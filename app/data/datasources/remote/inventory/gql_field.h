#pragma once

// A variable or input field as the key map holds it: absent, present with null, or a value.
// Built from a value or an optional, a missing one is absent (never sent); a present null is only
// made on purpose (presentNull) and is sent as null. Equality counts presence.

#include <QtCore/QString>
#include <optional>
#include <utility>
#include <vector>

#include "app/common/json/date_time.h"
#include "app/common/json/json_view.h"

namespace zelmora::inventory_gql {

template <class T>
class GqlField {
 public:
  GqlField() = default;
  GqlField(std::nullopt_t) {}  // NOLINT(google-explicit-constructor)
  GqlField(T value) : value_(std::move(value)), present_(true) {}  // NOLINT
  GqlField(std::optional<T> value)  // NOLINT(google-explicit-constructor)
      : value_(std::move(value)), present_(value_.has_value()) {}

  static GqlField presentNull() {
    GqlField field;
    field.present_ = true;
    return field;
  }

  bool isPresent() const { return present_; }
  bool isNull() const { return present_ && !value_; }
  // The value; none when absent or null.
  const std::optional<T>& value() const { return value_; }

  bool operator==(const GqlField&) const = default;

 private:
  std::optional<T> value_;
  bool present_ = false;
};

// The wire form of one value: texts, integers, booleans, Floats as doubles, date-times as
// DateTime writes them ("…Z" for UTC), inputs by their own encoding, lists element by element.
inline Json gqlEncode(const QString& value) {
  return value.toStdString();
}
inline Json gqlEncode(int value) {
  return value;
}
inline Json gqlEncode(bool value) {
  return value;
}
inline Json gqlEncode(double value) {
  return value;
}
inline Json gqlEncode(const DateTime& value) {
  return value.toIso8601String();
}
template <class T>
Json gqlEncode(const T& value) requires requires {
  value.toJson();
}
{ return value.toJson(); }
template <class T>
Json gqlEncode(const std::vector<T>& values) {
  Json out = Json::array();
  for (const T& value : values) out.push_back(gqlEncode(value));
  return out;
}

// Writes a required field.
template <class T>
void putRequired(Json& out, const char* key, const T& value) {
  out[key] = gqlEncode(value);
}
// Writes an optional field only when present; a present null as null.
template <class T>
void putPresent(Json& out, const char* key, const GqlField<T>& field) {
  if (!field.isPresent()) return;
  out[key] = field.value() ? gqlEncode(*field.value()) : Json();
}

}  // namespace zelmora::inventory_gql
