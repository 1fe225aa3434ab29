#pragma once

// A list whose items are shared, immutably, with the lists it was built from: a new list that
// adds or replaces a few items copies pointers for the others, not the items. Readers see each
// item as a const T, as in a std::vector<T>; an item is never changed in place, only replaced,
// so a list once handed out never changes under its reader.

#include <compare>
#include <cstddef>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

namespace zelmora {

template <class T>
class SharedItems {
 public:
  using Item = std::shared_ptr<const T>;
  using value_type = T;
  using size_type = std::size_t;
  using difference_type = std::ptrdiff_t;
  using reference = const T&;
  using const_reference = const T&;

  class const_iterator {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using iterator_concept = std::random_access_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = const T*;
    using reference = const T&;

    const_iterator() = default;
    explicit const_iterator(typename std::vector<Item>::const_iterator at) : at_(at) {}

    reference operator*() const { return **at_; }
    pointer operator->() const { return at_->get(); }
    reference operator[](difference_type n) const { return *at_[n]; }
    const_iterator& operator++() {
      ++at_;
      return *this;
    }
    const_iterator operator++(int) { return const_iterator(at_++); }
    const_iterator& operator--() {
      --at_;
      return *this;
    }
    const_iterator operator--(int) { return const_iterator(at_--); }
    const_iterator& operator+=(difference_type n) {
      at_ += n;
      return *this;
    }
    const_iterator& operator-=(difference_type n) {
      at_ -= n;
      return *this;
    }
    friend const_iterator operator+(const_iterator i, difference_type n) { return i += n; }
    friend const_iterator operator+(difference_type n, const_iterator i) { return i += n; }
    friend const_iterator operator-(const_iterator i, difference_type n) { return i -= n; }
    friend difference_type operator-(const const_iterator& a, const const_iterator& b) {
      return a.at_ - b.at_;
    }
    bool operator==(const const_iterator& other) const { return at_ == other.at_; }
    std::strong_ordering operator<=>(const const_iterator& other) const {
      return at_ <=> other.at_;
    }
    // The shared item this iterator stands on.
    const Item& item() const { return *at_; }

   private:
    typename std::vector<Item>::const_iterator at_;
  };
  using iterator = const_iterator;
  using const_reverse_iterator = std::reverse_iterator<const_iterator>;
  using reverse_iterator = const_reverse_iterator;

  SharedItems() = default;
  // Each item moved into a shared item of its own.
  explicit SharedItems(std::vector<T> items) {
    items_.reserve(items.size());
    for (T& item : items) items_.push_back(std::make_shared<const T>(std::move(item)));
  }
  explicit SharedItems(std::vector<Item> items) : items_(std::move(items)) {}

  size_type size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  const T& operator[](size_type i) const { return *items_[i]; }
  const T& at(size_type i) const {
    if (i >= items_.size()) throw std::out_of_range("SharedItems::at");
    return *items_[i];
  }
  const T& front() const { return *items_.front(); }
  const T& back() const { return *items_.back(); }
  const_iterator begin() const { return const_iterator(items_.cbegin()); }
  const_iterator end() const { return const_iterator(items_.cend()); }
  const_iterator cbegin() const { return begin(); }
  const_iterator cend() const { return end(); }
  const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
  const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }

  const std::vector<Item>& items() const { return items_; }
  // The items copied out, for a caller that wants a list of its own.
  std::vector<T> toVector() const { return {begin(), end()}; }

  void reserve(size_type n) { items_.reserve(n); }
  void push_back(T item) { items_.push_back(std::make_shared<const T>(std::move(item))); }
  void push_back(Item item) { items_.push_back(std::move(item)); }
  void replace(size_type i, T item) { items_[i] = std::make_shared<const T>(std::move(item)); }
  void replace(size_type i, Item item) { items_[i] = std::move(item); }
  void erase(size_type i) { items_.erase(items_.begin() + static_cast<difference_type>(i)); }

  // Item by item: the same shared item, or equal values.
  bool operator==(const SharedItems& other) const {
    if (items_.size() != other.items_.size()) return false;
    for (size_type i = 0; i < items_.size(); ++i)
      if (items_[i] != other.items_[i] && !(*items_[i] == *other.items_[i])) return false;
    return true;
  }

 private:
  std::vector<Item> items_;
};

// A list of shared items held in a state: replaced, never changed, compared by identity.
template <class T>
using SharedItemList = std::shared_ptr<const SharedItems<T>>;

template <class T>
SharedItemList<T> makeSharedItems(SharedItems<T> items = {}) {
  return std::make_shared<const SharedItems<T>>(std::move(items));
}

template <class T>
SharedItemList<T> makeSharedItems(std::vector<T> items) {
  return makeSharedItems(SharedItems<T>(std::move(items)));
}

}  // namespace zelmora
