#pragma once

// Realtime catalogue changes ("product_shop_<shopId>"): the message records, and how the POS
// reads one into a change of its product cache or category list.

#include <QtCore/QString>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "app/common/json/json_codec.h"
#include "app/data/models/cart_type.h"
#include "app/data/models/catalogue_enums.h"
#include "app/data/models/category.h"
#include "app/data/models/product.h"

namespace zelmora {

enum class ProductEventEnum { change_product, delete_product, delete_category };

template <>
struct EnumWire<ProductEventEnum> {
  using enum ProductEventEnum;
  static constexpr WireEntry<ProductEventEnum> table[] = {{change_product, "change_product"},
                                                          {delete_product, "delete_product"},
                                                          {delete_category, "delete_category"}};
};

enum class CatalogTypeEnum { product, category };

template <>
struct EnumWire<CatalogTypeEnum> {
  using enum CatalogTypeEnum;
  static constexpr WireEntry<CatalogTypeEnum> table[] = {{product, "product"},
                                                         {category, "category"}};
};

enum class CatalogActionEnum { create, update, delete_ };  // "delete"

template <>
struct EnumWire<CatalogActionEnum> {
  using enum CatalogActionEnum;
  static constexpr WireEntry<CatalogActionEnum> table[] = {
      {create, "create"}, {update, "update"}, {delete_, "delete"}};
};

QString logText(ProductEventEnum event);
QString logText(CatalogTypeEnum type);
QString logText(CatalogActionEnum action);

struct PublishProductData {
  std::vector<ChannelEnum> channels;  // an element outside "pos"/"web" fails the decode
  std::optional<QString> categoryId;
  std::optional<CatalogActionEnum> action;
  std::vector<Product> products;  // names and descriptions as base64 of UTF-8
  std::optional<ItemVisibilityEnum> visibility;
  std::optional<QString> name;  // base64 of UTF-8
  std::optional<std::int64_t> priority;
  std::vector<QString> productIds;  // products to remove
  std::vector<CategoryPriority> jsonPriority;

  bool operator==(const PublishProductData&) const = default;
  static PublishProductData fromJson(const Json& json);
  Json toJson() const;
};

struct PublishProductRes {
  std::optional<CatalogTypeEnum> catalogType;
  std::optional<PublishProductData> data;

  bool operator==(const PublishProductRes&) const = default;
  static PublishProductRes fromJson(const Json& json);
  Json toJson() const;
};

struct PublishProductEvent {
  std::optional<ProductEventEnum> event;
  std::optional<PublishProductRes> result;

  bool operator==(const PublishProductEvent&) const = default;
  static PublishProductEvent fromJson(const Json& json);
  Json toJson() const;
};

// A name sent as base64 of its UTF-8 bytes (standard alphabet, padding optional), decoded. Text
// that is not such base64, does not decode to valid UTF-8, or decodes to control characters is
// used as sent; none gives "".
QString decodeBase64Text(const std::optional<QString>& text);

// What a catalogue message asks of the POS, with names already decoded.
struct CatalogueChange {
  bool isCategory = false;  // else a product change
  bool isRemoval = false;
  std::optional<QString> categoryId;
  // Products to add or replace by id (hidden ones are left out and listed for removal).
  std::vector<Product> products;
  // Ids to take out of the product cache (and, for a product removal, of every category).
  std::vector<QString> removedProductIds;
  // The category's item list: the ids of every product in the message.
  std::vector<QString> itemIds;
  // For a category change that is not a removal: the category to put in place.
  std::optional<Category> category;

  bool operator==(const CatalogueChange&) const = default;
};

// The change a message asks for; none when the POS ignores it (not change_product, no result,
// or no data).
std::optional<CatalogueChange> readCatalogueChange(const PublishProductEvent& message);

// Parses and decodes a message text; throws JsonError when it does not parse or decode (the
// caller logs it and drops the message).
PublishProductEvent parsePublishProductEvent(std::string_view text);

}  // namespace zelmora
