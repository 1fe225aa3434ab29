#pragma once

// Lists held in states: replaced, never changed in place, so that a listener detects a change
// by identity. A state's equality still compares them item by item, so that a holder does not
// publish a state equal to its current one.

#include <memory>
#include <vector>

namespace zelmora {

template <class T>
using SharedList = std::shared_ptr<const std::vector<T>>;

template <class T>
SharedList<T> makeSharedList(std::vector<T> items = {}) {
  return std::make_shared<const std::vector<T>>(std::move(items));
}

// The same list object, or lists with equal items; a null list reads as an empty one. Serves
// the shared-item lists as well (which skip the items both lists share).
template <class List>
bool sameItems(const std::shared_ptr<const List>& a, const std::shared_ptr<const List>& b) {
  if (a == b) return true;
  const bool aEmpty = !a || a->empty();
  const bool bEmpty = !b || b->empty();
  if (aEmpty || bEmpty) return aEmpty && bEmpty;
  return *a == *b;
}

}  // namespace zelmora
