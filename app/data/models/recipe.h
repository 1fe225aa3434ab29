#pragma once

// A product's recipe with its ingredients, and the ingredient stock log of a shift report.

#include <QtCore/QString>

#include <optional>
#include <vector>

#include "app/common/json/json_codec.h"

namespace zelmora {

struct RecipeIngredient {
  std::optional<QString> id;
  std::optional<QString> qty;  // the amount as display text
  std::optional<QString> ingredientName;
  std::optional<QString> measureUnitCode;
  std::optional<QString> measureUnitCodeName;  // the unit's display name

  bool operator==(const RecipeIngredient&) const = default;
  static RecipeIngredient fromJson(const Json& json);
  Json toJson() const;

  // "Sugar (0.5 kg)": the name, a blank, and in parentheses the amount, a blank and the unit.
  QString displayText() const;
};

struct Recipe {
  std::optional<QString> id;
  std::optional<QString> name;
  std::optional<QString> productId;
  std::optional<QString> productSizeId;
  std::optional<QString> linkedProductId;  // for a combo part: the part's catalogue product
  std::optional<bool> isIngredient;
  std::optional<std::vector<RecipeIngredient>> recipeIngredients;

  bool operator==(const Recipe&) const = default;
  static Recipe fromJson(const Json& json);
  Json toJson() const;

  // Belongs to the combo part that adds `linkedProductId` in size `linkedProductSizeId` (any
  // size when the part names none).
  bool matchesPart(const std::optional<QString>& partLinkedProductId,
                   const std::optional<QString>& partLinkedProductSizeId) const;
};

struct StockDetail {
  std::optional<QString> unitName;
  std::optional<QString> unitCode;
  std::optional<double> amount;

  bool operator==(const StockDetail&) const = default;
  static StockDetail fromJson(const Json& json);
  Json toJson() const;
};

struct IngredientStock {
  std::optional<QString> ingredientId;
  std::optional<QString> ingredientName;
  std::optional<std::vector<StockDetail>> stockDetail;  // amounts by unit

  bool operator==(const IngredientStock&) const = default;
  static IngredientStock fromJson(const Json& json);
  Json toJson() const;
};

struct StockLog {
  std::optional<DateTime> startTime;
  std::optional<std::vector<IngredientStock>> startStock;
  std::optional<std::vector<IngredientStock>> currentStock;

  bool operator==(const StockLog&) const = default;
  static StockLog fromJson(const Json& json);
  Json toJson() const;
};

}  // namespace zelmora
