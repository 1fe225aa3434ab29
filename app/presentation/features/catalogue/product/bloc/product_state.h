#pragma once

// The sale catalogue of the current shop: products, categories, menus, the selection, the search
// texts and the sort order. A state has no equality on purpose: every emitted copy reaches the
// listeners, so a re-emit with no field changed still makes the views recompute what is on sale
// now. Each copy carries its own store of derived lists (product_state_ext.h), computed at
// most once for that copy and shared by every view that reads it.

#include <QtCore/QString>

#include <memory>
#include <optional>

#include "app/common/bloc/shared_list.h"
#include "app/data/models/cart_type.h"
#include "app/data/models/category.h"
#include "app/data/models/product.h"
#include "app/presentation/features/catalogue/product/bloc/product_status.h"

namespace zelmora {

namespace product_state_detail {
struct Derived;
}

struct ProductState {
  ProductState();

  SharedList<Product> products = makeSharedList<Product>();  // unfiltered, as stored or fetched
  ProductStatus status = ProductStatus::initial;
  SharedList<Category> categories = makeSharedList<Category>();  // visible or unavailable
  SharedList<HomeMenu> menus = makeSharedList<HomeMenu>();       // empty below two visible
  std::optional<Category> category;
  std::optional<HomeMenu> menu;
  QString filter;
  Sort sort = Sort::asc;
  QString categoryFilter;
  bool isV2 = false;

  // Fields to replace; an absent field keeps its value. `category` and `menu` hold an inner
  // none to clear the selection.
  struct Changes {
    std::optional<SharedList<Product>> products;
    std::optional<ProductStatus> status;
    std::optional<SharedList<Category>> categories;
    std::optional<SharedList<HomeMenu>> menus;
    std::optional<std::optional<Category>> category;
    std::optional<std::optional<HomeMenu>> menu;
    std::optional<QString> filter;
    std::optional<Sort> sort;
    std::optional<QString> categoryFilter;
    std::optional<bool> isV2;
  };

  ProductState copyWith(Changes changes) const;
  // A copy without a selected category, with the categories and the search text replaced when
  // given: the one way a handler clears the selected category.
  ProductState removeCategory(std::optional<SharedList<Category>> categories = std::nullopt,
                              std::optional<QString> filter = std::nullopt) const;

  // The derived lists of this state (filled on first use). Plain copies share them; copyWith
  // and removeCategory start afresh.
  product_state_detail::Derived& derived() const { return *derived_; }

 private:
  std::shared_ptr<product_state_detail::Derived> derived_;
};

}  // namespace zelmora
