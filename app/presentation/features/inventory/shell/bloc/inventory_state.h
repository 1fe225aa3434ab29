#pragma once

// The inventory master data every inventory page reads: all warehouses, units and vendors,
// and the current page of materials with the server's count of the materials that match.

#include <optional>

#include "app/common/bloc/shared_list.h"
#include "app/data/models/inventory/ingredient_model.h"
#include "app/data/models/inventory/unit_model.h"
#include "app/data/models/inventory/vendor_model.h"
#include "app/data/models/inventory/warehouse_model.h"

namespace zelmora {

struct InventoryState;

// The fields a copy replaces; an absent one keeps its value.
struct InventoryStateChange {
  std::optional<SharedList<IngredientModel>> ingredients;
  std::optional<int> ingredientsTotal;
  std::optional<bool> ingredientsFailed;
  std::optional<SharedList<UnitModel>> units;
  std::optional<bool> unitsFailed;
  std::optional<SharedList<VendorModel>> vendors;
  std::optional<bool> vendorsFailed;
  std::optional<SharedList<WarehouseModel>> warehouses;
};

struct InventoryState {
  SharedList<WarehouseModel> warehouses = makeSharedList<WarehouseModel>();
  SharedList<UnitModel> units = makeSharedList<UnitModel>();
  SharedList<VendorModel> vendors = makeSharedList<VendorModel>();
  SharedList<IngredientModel> ingredients = makeSharedList<IngredientModel>();
  int ingredientsTotal = 0;
  // The last read of the materials page, the units or the vendors could not be made (the list
  // is then empty, not the shop's).
  bool ingredientsFailed = false;
  bool unitsFailed = false;
  bool vendorsFailed = false;

  InventoryState copyWith(InventoryStateChange change = {}) const;
  bool operator==(const InventoryState& other) const;
};

}  // namespace zelmora
