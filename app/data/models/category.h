#pragma once

// Categories (each listing its products' ids), their sort priorities per shop and channel, the
// products' priorities, and home menus (each listing its categories' ids).

#include <QtCore/QString>

#include <cstdint>
#include <optional>
#include <vector>

#include "app/common/json/json_codec.h"
#include "app/data/models/cart_type.h"
#include "app/data/models/catalogue_enums.h"

namespace zelmora {

// The default category list and the kitchen filter leave out `group` categories.
enum class CategoryType { defaultType, group };

template <>
struct EnumWire<CategoryType> {
  using enum CategoryType;
  static constexpr WireEntry<CategoryType> table[] = {{defaultType, "default"}, {group, "group"}};
};

QString logText(CategoryType type);

struct CategoryPriority {
  std::optional<QString> shopId;
  std::optional<ChannelEnum> channel;
  std::optional<std::int64_t> priority;  // lower first

  bool operator==(const CategoryPriority&) const = default;
  static CategoryPriority fromJson(JsonView json);
  Json toJson() const;
};

struct ProductPriority {
  std::optional<QString> shopId;
  std::optional<ChannelEnum> channel;
  std::optional<std::int64_t> priority;
  std::optional<QString> categoryId;  // the category within which the position applies

  bool operator==(const ProductPriority&) const = default;
  static ProductPriority fromJson(JsonView json);
  Json toJson() const;
};

struct Category {
  std::optional<QString> id;
  std::optional<QString> name;
  std::optional<ItemVisibilityEnum> visibility;  // an unknown text is none here
  std::vector<QString> itemIds;                  // in display order
  CategoryType type = CategoryType::defaultType;
  std::vector<CategoryPriority> jsonPriority;
  std::optional<QString> imageUrl;
  std::optional<QString> backgroundColor;

  bool operator==(const Category&) const = default;
  static Category fromJson(JsonView json);
  Json toJson() const;
};

struct HomeMenu {
  std::optional<QString> id;
  std::optional<QString> name;
  std::optional<QString> imageUrl;
  std::optional<QString> backgroundColor;
  std::int64_t priority = 0;
  std::vector<QString> categoryIds;
  std::optional<ItemVisibilityEnum> visibility;  // an unknown text is none here

  bool operator==(const HomeMenu&) const = default;
  static HomeMenu fromJson(JsonView json);
  Json toJson() const;
};

}  // namespace zelmora
