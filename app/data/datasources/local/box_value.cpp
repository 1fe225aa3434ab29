/*
 * Compares box values by content: lists and maps sit behind shared pointers, whose own equality
 * would only compare addresses.
 */
#include "app/data/datasources/local/box_value.h"

namespace zelmora {

bool BoxValue::operator==(const BoxValue& other) const {
  if (data_.index() != other.data_.index()) return false;
  switch (kind()) {
    case Kind::list:
      return *asList() == *other.asList();
    case Kind::map:
      return *asMap() == *other.asMap();
    default:
      return data_ == other.data_;
  }
}

}  // namespace zelmora
