#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/export.h"

namespace platform {

class EncodableValue;

using EncodableList = std::vector<EncodableValue>;

// A map that keeps insertion order, so that a message encodes the same way every time.
class PLATFORM_EXPORT EncodableMap {
 public:
  using Entry = std::pair<EncodableValue, EncodableValue>;

  EncodableMap() = default;
  EncodableMap(std::initializer_list<Entry> entries);

  // Replaces the value of an existing key, or appends the pair.
  void set(EncodableValue key, EncodableValue value);
  // The map that calling set() on each pair in turn would give (a repeated key keeps its first
  // place and takes its last value), in n·log n time instead of set()'s quadratic time.
  static EncodableMap fromEntries(std::vector<Entry> entries);
  const EncodableValue* find(const EncodableValue& key) const;
  const EncodableValue* find(const std::string& key) const;

  // Defined below EncodableValue: they need the entry type complete.
  size_t size() const;
  bool empty() const;
  std::vector<Entry>::const_iterator begin() const;
  std::vector<Entry>::const_iterator end() const;

  bool operator==(const EncodableMap& other) const;

 private:
  std::vector<Entry> entries_;
};

using EncodableValueVariant =
    std::variant<std::monostate, bool, int32_t, int64_t, double, std::string, std::vector<uint8_t>,
                 std::vector<int32_t>, std::vector<int64_t>, std::vector<double>, EncodableList,
                 EncodableMap, std::vector<float>>;

// One value of the standard message codec.
class PLATFORM_EXPORT EncodableValue : public EncodableValueVariant {
 public:
  using EncodableValueVariant::EncodableValueVariant;
  EncodableValue() = default;
  // Without these a string literal would pick bool.
  EncodableValue(const char* text) : EncodableValueVariant(std::string(text)) {}
  EncodableValue(const std::string& text) : EncodableValueVariant(text) {}

  bool isNull() const { return std::holds_alternative<std::monostate>(*this); }

  template <typename T>
  const T* get() const {
    return std::get_if<T>(static_cast<const EncodableValueVariant*>(this));
  }

  bool operator==(const EncodableValue& other) const {
    return static_cast<const EncodableValueVariant&>(*this) ==
           static_cast<const EncodableValueVariant&>(other);
  }
};

inline size_t EncodableMap::size() const {
  return entries_.size();
}
inline bool EncodableMap::empty() const {
  return entries_.empty();
}
inline std::vector<EncodableMap::Entry>::const_iterator EncodableMap::begin() const {
  return entries_.begin();
}
inline std::vector<EncodableMap::Entry>::const_iterator EncodableMap::end() const {
  return entries_.end();
}

}  // namespace platform
