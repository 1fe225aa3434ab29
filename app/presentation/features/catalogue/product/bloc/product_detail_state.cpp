/*
 * Gives the product detail state its comparison, its copies with changes and the log names of its
 * status. Copying keeps what a change leaves unset, so clearing the chosen size has a method of
 * its own.
 */
#include "app/presentation/features/catalogue/product/bloc/product_detail_state.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

QString logText(ProductStatus status) {
  switch (status) {
    case ProductStatus::initial:
      return u"ProductStatus.initial"_s;
    case ProductStatus::loading:
      return u"ProductStatus.loading"_s;
    case ProductStatus::success:
      return u"ProductStatus.success"_s;
    case ProductStatus::failure:
      return u"ProductStatus.failure"_s;
  }
  // Reached only by a value outside the four enumerators.
  return u"ProductStatus.unknown"_s;
}

// Lists are compared through sameItems rather than with ==. A new field must be added here, or
// states differing only in it count as equal.
bool ProductDetailState::operator==(const ProductDetailState& other) const {
  return product == other.product && status == other.status && sizeSelected == other.sizeSelected &&
         sameItems(linkedProductGroups, other.linkedProductGroups) && note == other.note &&
         sameItems(productOptionTypes, other.productOptionTypes) &&
         sameItems(productSizes, other.productSizes) &&
         sameItems(productRecipes, other.productRecipes) && statusRecipes == other.statusRecipes;
}

ProductDetailState ProductDetailState::copyWith(const ProductDetailChanges& changes) const {
  ProductDetailState next = *this;
  if (changes.product) next.product = changes.product;
  if (changes.sizeSelected) next.sizeSelected = changes.sizeSelected;
  if (changes.status) next.status = *changes.status;
  // Two tests: the change must be set and its list must not be null. A null list is ignored,
  // because the bloc dereferences these lists without checking.
  if (changes.linkedProductGroups && *changes.linkedProductGroups)
    next.linkedProductGroups = *changes.linkedProductGroups;
  if (changes.productOptionTypes && *changes.productOptionTypes)
    next.productOptionTypes = *changes.productOptionTypes;
  if (changes.productSizes && *changes.productSizes) next.productSizes = *changes.productSizes;
  if (changes.productRecipes && *changes.productRecipes)
    next.productRecipes = *changes.productRecipes;
  if (changes.statusRecipes) next.statusRecipes = *changes.statusRecipes;
  if (changes.note) next.note = *changes.note;
  return next;
}

ProductDetailState ProductDetailState::copyWithoutSelectedSized(
    SharedList<LinkedProductGroup> groups) const {
  ProductDetailState next = *this;
  // copyWith cannot do this, since an unset size there means no change. A null groups argument
  // becomes an empty list for the same reason as above.
  next.sizeSelected.reset();
  next.linkedProductGroups = groups ? std::move(groups) : makeSharedList<LinkedProductGroup>();
  return next;
}

}  // namespace zelmora
