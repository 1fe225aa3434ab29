#pragma once

// A warehouse of the inventory, and one page of the warehouse list.

#include <QtCore/QString>
#include <optional>
#include <vector>

#include "app/common/json/date_time.h"
#include "app/data/models/inventory/location_model.h"

namespace zelmora {

// The warehouse-type filter of the stock report; no record carries it.
enum class WarehouseTypesEnum { dry, cold, store };

struct WarehouseModel {
  std::optional<QString> id;
  std::optional<QString> name;
  std::optional<QString> code;
  std::optional<QString> phoneNumber;
  std::optional<QString> type;
  std::optional<QString> status;  // "active", "inactive"; "sync" in any case: synchronised
  std::optional<LocationModel> location;
  std::optional<DateTime> deletedAt;

  static WarehouseModel fromJson(JsonView json);
  Json toJson() const;
  bool operator==(const WarehouseModel&) const = default;

  bool isSyncStatus() const;
};

struct WarehouseListResult {
  std::vector<WarehouseModel> warehouses;
  int total = 0;  // over all pages, as the server counts
};

}  // namespace zelmora
