#pragma once

// One material's stock in one warehouse, counted in the unit of measureUnitCode at its ratio.
// The stock read fills neither warehouseId, itemId nor warehouse.

#include <QtCore/QString>
#include <optional>

#include "app/data/models/inventory/ingredient_model.h"
#include "app/data/models/inventory/warehouse_model.h"

namespace zelmora {

struct IngredientQuantityItemModel {
  std::optional<QString> warehouseId;
  std::optional<QString> itemId;
  std::optional<double> inStockQty;
  std::optional<double> lostQty;
  std::optional<double> defectiveQty;
  std::optional<double> requestedQty;
  std::optional<WarehouseModel> warehouse;
  std::optional<IngredientModel> ingredient;
  std::optional<QString> ingredientId;
  std::optional<double> ratio;
  std::optional<QString> measureUnitCode;

  static IngredientQuantityItemModel fromJson(JsonView json);
  Json toJson() const;
  bool operator==(const IngredientQuantityItemModel&) const = default;
};

}  // namespace zelmora
