#pragma once

// The lists the catalogue views show, derived from a ProductState: no view filters or sorts the
// raw lists itself. Each list is computed once per state (and kept with it), so every view of
// one state shares the same list object; a newly emitted state computes afresh, which is how
// the scheduled re-emit brings items into and out of their selling hours.

#include <QtCore/QString>

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <vector>

#include "app/common/bloc/shared_list.h"
#include "app/data/models/category.h"
#include "app/data/models/product.h"
#include "app/data/models/product_ext.h"
#include "app/presentation/features/catalogue/product/bloc/product_state.h"

namespace zelmora {

// Rows of a product list, in display order, without copying the items: a keystroke over a large
// catalogue must not copy thousands of records. Holds the list it points into.
class ProductRows {
 public:
  ProductRows() = default;
  ProductRows(SharedList<Product> source, std::vector<std::uint32_t> rows)
      : source_(std::move(source)), rows_(std::move(rows)) {}

  std::size_t size() const { return rows_.size(); }
  bool empty() const { return rows_.empty(); }
  const Product& operator[](std::size_t i) const { return (*source_)[rows_[i]]; }
  const Product& front() const { return (*this)[0]; }

  class const_iterator {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = Product;
    using difference_type = std::ptrdiff_t;
    using pointer = const Product*;
    using reference = const Product&;
    const_iterator() = default;
    const_iterator(const ProductRows* rows, std::size_t at) : rows_(rows), at_(at) {}
    reference operator*() const { return (*rows_)[at_]; }
    pointer operator->() const { return &(*rows_)[at_]; }
    const_iterator& operator++() {
      ++at_;
      return *this;
    }
    const_iterator operator++(int) {
      auto before = *this;
      ++at_;
      return before;
    }
    difference_type operator-(const const_iterator& other) const {
      return difference_type(at_) - difference_type(other.at_);
    }
    bool operator==(const const_iterator& other) const { return at_ == other.at_; }

   private:
    const ProductRows* rows_ = nullptr;
    std::size_t at_ = 0;
  };
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, rows_.size()}; }

  // Copies of the rows, for a holder that keeps them.
  std::vector<Product> toVector() const { return {begin(), end()}; }

 private:
  SharedList<Product> source_;
  std::vector<std::uint32_t> rows_;
};
using FilteredProducts = std::shared_ptr<const ProductRows>;

// Categories of the picker under one initial ("#" for names that do not start with a Latin
// letter or digit).
struct CategoryGroup {
  QString key;
  std::vector<Category> categories;
  bool operator==(const CategoryGroup&) const = default;
};
using CategoryGroups = std::shared_ptr<const std::vector<CategoryGroup>>;

struct ProductStateExt {
  // The items on sale now (not hidden, not toppings, inside their selling hours), of the
  // selected category, matching the search text; ordered by the category's priorities when a
  // category is selected, then by name, both following `sort`.
  static FilteredProducts filterProducts(const ProductState& state, const PriceSession& session);
  // The selected menu's categories by priority, then name; all categories when no menu is
  // selected.
  static SharedList<Category> categoriesByMenu(const ProductState& state,
                                               const PriceSession& session);
  // Every category by priority, then name.
  static SharedList<Category> sortedCategories(const ProductState& state,
                                               const PriceSession& session);
  // The categories matching the picker's search text, grouped by initial, groups in order.
  static CategoryGroups mapCategories(const ProductState& state);

  // The priority of the category's entry for the point of sale of the session's shop.
  static std::optional<std::int64_t> categoryPriority(const Category& category,
                                                      const PriceSession& session);
  // The product search key: blanks (U+0020) removed, lower-cased, diacritics removed.
  static QString searchKey(const QString& text);
};

namespace product_state_detail {

// What one state has computed, with what it was computed from: a state whose fields were
// changed in place after a copy is recomputed rather than served a stale list.
struct Derived {
  struct Filtered {
    SharedList<Product> products;
    std::optional<Category> category;
    QString filter;
    Sort sort = Sort::asc;
    std::optional<QString> shopId;
    std::optional<QString> timeZone;
    FilteredProducts result;
  };
  struct ByMenu {
    SharedList<Category> categories;
    std::optional<HomeMenu> menu;
    std::optional<QString> shopId;
    SharedList<Category> result;
  };
  struct Groups {
    SharedList<Category> categories;
    QString categoryFilter;
    CategoryGroups result;
  };
  std::optional<Filtered> filtered;
  std::optional<ByMenu> byMenu;
  std::optional<ByMenu> sorted;
  std::optional<Groups> groups;
};

}  // namespace product_state_detail

}  // namespace zelmora
