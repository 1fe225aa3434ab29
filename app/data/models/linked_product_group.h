#pragma once

// Linked product groups of a product or size: toppings and add-ons (addons), free modifiers,
// and the parts of a combo; their entries kept in the fixed order by name, and the selection
// limits the product detail and the cart apply.

#include <QtCore/QString>

#include <cstdint>
#include <optional>
#include <vector>

#include "app/common/json/json_codec.h"
#include "app/data/models/billable_metadata.h"
#include "app/data/models/catalogue_enums.h"
#include "app/data/models/discount.h"
#include "app/data/models/order_item.h"
#include "app/data/models/product_option.h"

namespace zelmora {

enum class LinkedProductType { addons, modifiers };

template <>
struct EnumWire<LinkedProductType> {
  using enum LinkedProductType;
  static constexpr WireEntry<LinkedProductType> table[] = {{addons, "addons"},
                                                           {modifiers, "modifiers"}};
};

QString logText(LinkedProductType type);

struct LinkedProduct {
  std::optional<QString> id;
  std::optional<QString> productId;
  std::optional<QString> productSizeId;
  std::optional<QString> linkedProductId;  // the catalogue product the entry adds
  std::optional<QString> linkedProductSizeId;
  std::optional<QString> name;  // also the sort key
  double price = 0;
  std::optional<double> extraPrice;
  std::optional<double> originPrice;
  std::optional<double> tax;  // percent
  std::optional<DiscountModel> discount;
  ItemVisibilityEnum visibility = ItemVisibilityEnum::visible;
  std::int64_t quantity = 0;  // "qty"
  bool isInventoryTracking = false;
  std::vector<DiscountModel> discounts;
  std::optional<LinkedProductMetadata> metaData;
  std::vector<ProductOptionType> productOptionTypes;  // options of a combo part

  // Every field but the visibility: entries differing only in it are equal.
  bool operator==(const LinkedProduct& other) const;
  static LinkedProduct fromJson(JsonView json);
  Json toJson() const;
};

struct LinkedProductGroup {
  std::optional<QString> id;
  std::optional<QString> name;
  // Toppings: the most entries that may be chosen; combo: the exact total quantity.
  std::optional<std::int64_t> maxTopping;
  bool required = false;
  std::vector<LinkedProduct> linkedProducts;  // in the fixed order
  // The largest quantity any one entry may have.
  std::int64_t minTopping = 0;
  LinkedProductType type = LinkedProductType::addons;

  bool operator==(const LinkedProductGroup&) const = default;
  static LinkedProductGroup fromJson(JsonView json);
  Json toJson() const;

  // Puts the entries into the fixed order; every way of building a group goes through it.
  void sortLinkedProducts();
  // A copy with new entries, brought into the fixed order.
  LinkedProductGroup withLinkedProducts(std::vector<LinkedProduct> entries) const;
  // Every entry's metadata set to the empty metadata; the comparison form of a cart line.
  LinkedProductGroup copyWithoutMetadata() const;

  // Entries that are visible or unavailable (hidden ones left out), in list order.
  std::vector<LinkedProduct> availableLinkedProducts() const;
  bool shouldShowRequired() const;
  std::optional<std::int64_t> displayMaxTopping() const;
  std::int64_t quantitySelection() const;
  // Toppings full: as many entries chosen as `maxTopping` allows.
  bool maxToppingSelection() const;
  // Combo full: the quantities reach `maxTopping`.
  bool maxToppingComboSelection() const;
  bool validate() const;
  bool validateSelection() const;
  bool validateCombo() const;
  // The chosen entries as an order line's group.
  OrderLinkedProductGroup orderLinkedProductGroup() const;

 private:
  std::int64_t chosenCount() const;
};

}  // namespace zelmora
