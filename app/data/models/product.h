#pragma once

// The catalogue item and, at the same time, the cart line (a copy that also carries quantity,
// note, line id, seat, manual discount, billing state and computed amounts); its sizes; the
// comparison form by which the cart merges equal lines; the item handed to the total
// calculation.

#include <QtCore/QString>

#include <cstdint>
#include <optional>
#include <vector>

#include "app/common/json/json_codec.h"
#include "app/data/models/billable_metadata.h"
#include "app/data/models/catalogue_enums.h"
#include "app/data/models/category.h"
#include "app/data/models/discount.h"
#include "app/data/models/linked_product_group.h"
#include "app/data/models/opening_hour.h"
#include "app/data/models/product_option.h"

namespace zelmora {

struct ProductSize {
  std::optional<QString> id;
  std::optional<QString> productId;
  std::optional<QString> size;  // name shown
  double price = 0;
  // The groups of this size when the product applies toppings by size; none when not sent.
  std::optional<std::vector<LinkedProductGroup>> linkedProductGroups;
  std::optional<DiscountModel> discount;
  // For a configurable product: the optionIds making up this variant, joined by "_".
  std::optional<QString> sizeDescription;
  std::optional<ItemVisibilityEnum> visibility;  // an unknown text fails the decode
  std::vector<DiscountModel> discounts;
  // Line state, never in JSON.
  bool isSelected = false;
  std::optional<DiscountModel> manualDiscount;

  bool operator==(const ProductSize&) const = default;
  static ProductSize fromJson(JsonView json);
  Json toJson() const;
};

struct Product {
  std::optional<QString> id;
  std::optional<QString> name;
  double price = 0;
  std::optional<QString> photo;
  std::optional<ItemVisibilityEnum> visibility;  // an unknown text fails the decode
  std::optional<QString> description;
  std::optional<bool> takeawayAllowance;
  std::optional<bool> isTopping;
  std::optional<double> tax;  // percent
  std::optional<QString> thumbnail;
  bool applyToppingBySize = false;  // groups live in the sizes
  std::optional<bool> isPriceIncludedTax;
  std::vector<ProductSize> productSizes;
  std::vector<ProductOptionType> productOptionTypes;
  std::vector<LinkedProductGroup> linkedProductGroups;
  std::int64_t quantity = 1;
  std::optional<QString> note;  // not in JSON
  double totalPrice = 0;
  double priceWithoutDiscount = 0;
  double taxAmount = 0;
  std::optional<QString> uuid;         // not in JSON: line id given by the cart
  std::optional<QString> orderItemId;  // not in JSON: order item the line was rebuilt from
  std::optional<DiscountModel> discount;
  std::optional<DiscountModel> manualDiscount;  // not in JSON
  bool isDetail = false;                        // not in JSON: holds the full detail
  ProductType type = ProductType::simple;
  bool isCreateQuickly = false;
  std::optional<BillableProductMetadata> metaData;  // not in JSON
  bool isInventoryTracking = false;
  std::vector<OpeningHour> openingHours;
  std::vector<ProductSettingPrice> settingPrices;
  std::vector<ProductPriority> priority;
  std::vector<DiscountModel> discounts;
  std::optional<QString> skuCode;
  std::optional<std::int64_t> seat;
  std::optional<QString> backgroundColor;
  std::optional<double> fixedPrice;

  bool operator==(const Product&) const = default;
  static Product fromJson(JsonView json);
  // Leaves out the line state: note, line id, order item id, manual discount, detail flag and
  // billing state.
  Json toJson() const;

  // The comparison form: two cart lines are the same item when these are equal. Drops the
  // amounts, quantity, priorities, description, visibility and line ids, and the metadata of
  // linked products; `metaData` replaces the billing state when given.
  Product copyWithoutQuantity(std::optional<BillableProductMetadata> metaData = {}) const;
};

// One line handed to the order-total calculation. Encode only.
struct ItemToCalPrice {
  std::optional<QString> id;
  std::int64_t qty = 0;
  double price = 0;
  double taxAmount = 0;
  ProductType type = ProductType::simple;

  bool operator==(const ItemToCalPrice&) const = default;
  Json toJson() const;
};

}  // namespace zelmora
