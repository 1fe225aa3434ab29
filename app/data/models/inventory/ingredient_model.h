#pragma once

// A material of the inventory (the endpoint calls it an ingredient): bought and stocked in its
// purchase unit, measured by recipes in recipe units, each with its ratio. One page of the
// material list beside it.

#include <QtCore/QString>
#include <optional>
#include <vector>

#include "app/data/models/inventory/unit_model.h"

namespace zelmora {

struct IngredientRecipeMeasureModel {
  std::optional<QString> ingredientId;
  std::optional<QString> measureUnitCode;
  std::optional<double> ratio;  // recipe units in one purchase unit
  std::optional<UnitModel> measureUnit;
  std::optional<bool> canEdit;

  static IngredientRecipeMeasureModel fromJson(JsonView json);
  Json toJson() const;
  bool operator==(const IngredientRecipeMeasureModel&) const = default;
};

struct IngredientModel {
  std::optional<QString> id;
  std::optional<QString> name;
  std::optional<QString> purchaseMeasureCode;
  std::optional<UnitModel> purchaseMeasureUnit;
  std::optional<bool> canDelete;
  std::optional<double> costPerUnit;  // cents of one purchase unit, as the server sends them
  std::optional<double> warningStock;
  std::optional<double> requestQuantity;
  std::optional<QString> sku;
  // None when the server sent none, which is not the same as an empty list.
  std::optional<std::vector<IngredientRecipeMeasureModel>> recipeMeasures;
  bool active = false;

  static IngredientModel fromJson(JsonView json);
  Json toJson() const;
  bool operator==(const IngredientModel&) const = default;
};

// Never decoded: the repository builds it from the list's answer.
struct IngredientListModel {
  std::vector<IngredientModel> data;
  int total = 0;  // over all pages, as the server counts

  Json toJson() const;
  bool operator==(const IngredientListModel&) const = default;
};

}  // namespace zelmora
