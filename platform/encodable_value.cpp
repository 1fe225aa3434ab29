#include "platform/encodable_value.h"

namespace platform {

EncodableMap::EncodableMap(std::initializer_list<Entry> entries) {
  for (const auto& e : entries) set(e.first, e.second);
}

void EncodableMap::set(EncodableValue key, EncodableValue value) {
  for (auto& e : entries_) {
    if (e.first == key) {
      e.second = std::move(value);
      return;
    }
  }
  entries_.emplace_back(std::move(key), std::move(value));
}

const EncodableValue* EncodableMap::find(const EncodableValue& key) const {
  for (const auto& e : entries_) {
    if (e.first == key) return &e.second;
  }
  return nullptr;
}

const EncodableValue* EncodableMap::find(const std::string& key) const {
  return find(EncodableValue(key));
}

bool EncodableMap::operator==(const EncodableMap& other) const {
  return entries_ == other.entries_;
}

}  // namespace platform
