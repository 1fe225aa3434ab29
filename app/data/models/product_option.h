#pragma once

// The option types of a product (sugar level, milk kind) with their options, kept in the fixed
// order by name, and the selection rules of the product detail.

#include <QtCore/QString>

#include <cstdint>
#include <optional>
#include <vector>

#include "app/common/json/json_codec.h"
#include "app/data/models/catalogue_enums.h"
#include "app/data/models/order_line_parts.h"

namespace zelmora {

struct ProductOption {
  std::optional<QString> id;
  std::optional<QString> productOptionTypeId;
  std::optional<QString> optionId;  // the ids in ProductSize.sizeDescription refer to it
  std::optional<QString> name;
  // Line state, never in JSON.
  bool isSelected = false;
  ItemVisibilityEnum visibility = ItemVisibilityEnum::visible;

  bool operator==(const ProductOption&) const = default;
  static ProductOption fromJson(JsonView json);
  Json toJson() const;

  OptionRequest orderRequest() const { return {id, name}; }
};

struct ProductOptionType {
  std::optional<QString> id;
  std::optional<QString> productId;
  std::optional<QString> optionTypeId;
  std::optional<QString> name;
  bool isMultiChoice = false;
  std::optional<std::vector<ProductOption>> productOptions;  // in the fixed order
  std::optional<std::int64_t> maximum;

  bool operator==(const ProductOptionType&) const = default;
  static ProductOptionType fromJson(JsonView json);
  Json toJson() const;

  // A copy with a new option list, brought into the fixed order.
  ProductOptionType withOptions(std::optional<std::vector<ProductOption>> options) const;
  // Puts the options into the fixed order; every way of building a type goes through it.
  void sortOptions();

  std::int64_t selectedCount() const;
  // The multi-choice maximum is reached: no further option may be chosen.
  bool maxChoice() const;
  // The choice is complete: exactly one for a single-choice type, at most `maximum` otherwise.
  bool validate() const;
};

}  // namespace zelmora
