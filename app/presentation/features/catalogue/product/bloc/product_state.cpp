/*
 * Builds the next catalogue state by copying the current one and replacing only the given fields;
 * the source state stays untouched.
 */
#include "app/presentation/features/catalogue/product/bloc/product_state.h"

#include "app/presentation/features/catalogue/product/bloc/product_state_ext.h"

namespace zelmora {

// Allocated even for a default state, because derived() dereferences the pointer without a check.
ProductState::ProductState() : derived_(std::make_shared<product_state_detail::Derived>()) {}

ProductState ProductState::copyWith(Changes c) const {
  ProductState next = *this;
  // The plain copy above still shares the source's store; without a fresh one both states would
  // overwrite each other's lists.
  next.derived_ = std::make_shared<product_state_detail::Derived>();
  if (c.products) next.products = std::move(*c.products);
  if (c.status) next.status = *c.status;
  if (c.categories) next.categories = std::move(*c.categories);
  if (c.menus) next.menus = std::move(*c.menus);
  if (c.category) next.category = std::move(*c.category);
  if (c.menu) next.menu = std::move(*c.menu);
  if (c.filter) next.filter = std::move(*c.filter);
  if (c.sort) next.sort = *c.sort;
  if (c.categoryFilter) next.categoryFilter = std::move(*c.categoryFilter);
  if (c.isV2) next.isV2 = *c.isV2;
  return next;
}

ProductState ProductState::removeCategory(std::optional<SharedList<Category>> categories,
                                          std::optional<QString> filter) const {
  Changes changes;
  changes.categories = std::move(categories);
  changes.filter = std::move(filter);
  // An outer value holding an inner none: copyWith clears the category, whereas assigning nullopt
  // here would keep it.
  changes.category = std::optional<Category>();
  return copyWith(std::move(changes));
}

}  // namespace zelmora
