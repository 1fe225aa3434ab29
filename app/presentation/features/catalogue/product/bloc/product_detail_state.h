#pragma once

// What the cashier has chosen for one catalogue item before it becomes a cart line: the item
// (which also carries the line quantity and, for an edited line, its identity), the size, the
// linked product groups with their quantities, the option types with their selection flags, the
// item's sizes, the recipe lines of the recipe sheet and the note.

#include <QtCore/QString>

#include <optional>

#include "app/common/bloc/shared_list.h"
#include "app/data/models/product.h"
#include "app/data/models/recipe.h"
#include "app/presentation/features/catalogue/product/bloc/product_status.h"

namespace zelmora {

// "ProductStatus.loading".
QString logText(ProductStatus status);

// The fields a copy replaces; a field left out (none) keeps the current value, so a copy never
// clears anything.
struct ProductDetailChanges {
  std::optional<Product> product;
  std::optional<ProductSize> sizeSelected;
  std::optional<ProductStatus> status;
  std::optional<SharedList<LinkedProductGroup>> linkedProductGroups;
  std::optional<SharedList<ProductOptionType>> productOptionTypes;
  std::optional<SharedList<ProductSize>> productSizes;
  std::optional<SharedList<Recipe>> productRecipes;
  std::optional<ProductStatus> statusRecipes;
  std::optional<QString> note;
};

struct ProductDetailState {
  std::optional<Product> product;
  std::optional<ProductSize> sizeSelected;  // always a copy with isSelected true
  ProductStatus status = ProductStatus::initial;
  SharedList<LinkedProductGroup> linkedProductGroups = makeSharedList<LinkedProductGroup>();
  SharedList<ProductOptionType> productOptionTypes = makeSharedList<ProductOptionType>();
  SharedList<ProductSize> productSizes = makeSharedList<ProductSize>();
  SharedList<Recipe> productRecipes = makeSharedList<Recipe>();
  ProductStatus statusRecipes = ProductStatus::initial;
  QString note;

  // Item by item over product, status, size, groups, note, option types, sizes, recipes and
  // recipe status, in that order.
  bool operator==(const ProductDetailState& other) const;

  ProductDetailState copyWith(const ProductDetailChanges& changes) const;
  // No size chosen, the given groups, every other field kept.
  ProductDetailState copyWithoutSelectedSized(SharedList<LinkedProductGroup> groups) const;
};

}  // namespace zelmora
