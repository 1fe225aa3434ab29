/*
 * Converts product options and their types to and from JSON and applies the selection rules.
 * Parsing a type and replacing its option list both end in sortOptions, so later reads find one
 * order. The counting and checking methods work on the isSelected flags, which JSON does not
 * carry.
 */
#include "app/data/models/product_option.h"

#include <algorithm>

namespace zelmora {

ProductOption ProductOption::fromJson(JsonView json) {
  const JsonReader r(json);
  ProductOption o;
  o.id = r.opt<QString>("id");
  o.productOptionTypeId = r.opt<QString>("productOptionTypeId");
  o.optionId = r.opt<QString>("optionId");
  o.name = r.opt<QString>("name");
  return o;
}

Json ProductOption::toJson() const {
  return JsonWriter()
      .put("id", id)
      .put("productOptionTypeId", productOptionTypeId)
      .put("optionId", optionId)
      .put("name", name)
      .take();
}

ProductOptionType ProductOptionType::fromJson(JsonView json) {
  const JsonReader r(json);
  ProductOptionType t;
  t.id = r.opt<QString>("id");
  t.productId = r.opt<QString>("productId");
  t.optionTypeId = r.opt<QString>("optionTypeId");
  t.name = r.opt<QString>("name");
  // A missing flag makes the type single-choice, so validate then demands exactly one selected
  // option.
  t.isMultiChoice = r.get<bool>("isMultiChoice", false);
  t.productOptions = r.opt<std::vector<ProductOption>>("productOptions");
  t.maximum = r.opt<std::int64_t>("maximum");
  t.sortOptions();
  return t;
}

Json ProductOptionType::toJson() const {
  return JsonWriter()
      .put("id", id)
      .put("productId", productId)
      .put("optionTypeId", optionTypeId)
      .put("name", name)
      .put("isMultiChoice", isMultiChoice)
      .put("productOptions", productOptions)
      .put("maximum", maximum)
      .take();
}

ProductOptionType ProductOptionType::withOptions(
    std::optional<std::vector<ProductOption>> options) const {
  ProductOptionType copy = *this;
  copy.productOptions = std::move(options);
  copy.sortOptions();
  return copy;
}

void ProductOptionType::sortOptions() {
  // An absent list stays absent and is not turned into an empty one.
  if (productOptions) sortByName(*productOptions);
}

std::int64_t ProductOptionType::selectedCount() const {
  if (!productOptions) return 0;
  return std::count_if(productOptions->begin(), productOptions->end(),
                       [](const ProductOption& o) { return o.isSelected; });
}

bool ProductOptionType::maxChoice() const {
  if (!isMultiChoice || !productOptions || productOptions->empty()) return false;
  // Without a maximum this stays false. With maximum 2, two selected options give true here while
  // validate still accepts them; a third makes validate fail.
  return maximum && selectedCount() >= *maximum;
}

bool ProductOptionType::validate() const {
  // A type with nothing to choose counts as complete; otherwise a single-choice type without
  // options could not be satisfied.
  if (!productOptions || productOptions->empty()) return true;
  if (isMultiChoice) return !(maximum && selectedCount() > *maximum);
  return selectedCount() == 1;
}

}  // namespace zelmora
