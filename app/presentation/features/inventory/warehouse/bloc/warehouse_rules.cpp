/*
 * Calculations without state of their own, which turn warehouses, stock values and form input into
 * what the page shows and a save sends. The two formatters share one scale and differ in their
 * endings only.
 */
#include "app/presentation/features/inventory/warehouse/bloc/warehouse_rules.h"

#include <cmath>

#include "app/presentation/features/inventory/common/bloc/master_data_rules.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

QString compactWith(double value, const QString& millions, const QString& thousands,
                    const QString& units) {
  // The largest step comes first: 3,400,000 gives "3.4M", while testing thousands first would give
  // "3400.0K".
  if (value >= 1'000'000) return QString::number(value / 1'000'000, 'f', 1) + millions;
  if (value >= 1'000) return QString::number(value / 1'000, 'f', 1) + thousands;
  // Only a whole number drops its decimal: 40 stays "40", but 12.04 becomes "12.0".
  const QString plain =
      value == std::floor(value) ? QString::number(qint64(value)) : QString::number(value, 'f', 1);
  return plain + units;
}

}  // namespace

QString formatCompactNumber(double value) {
  return compactWith(value, u"M"_s, u"K"_s, QString());
}

QString formatWarehouseQty(double value) {
  return compactWith(value, u"M stock"_s, u"K stock"_s, u" stock"_s);
}

int countActiveWarehouses(const std::vector<WarehouseModel>& warehouses) {
  return int(std::count_if(warehouses.begin(), warehouses.end(),
                           [](const WarehouseModel& w) { return w.status == kWarehouseActive; }));
}

WarehouseStockValues stockValuesById(const std::vector<WarehouseStockValueModel>& values) {
  WarehouseStockValues byId;
  for (const WarehouseStockValueModel& value : values) byId[value.warehouseId] = value;
  return byId;
}

// An empty map gives zeros, so a caller that must tell "unknown" from "nothing" has to do so
// before calling.
WarehouseStockTotals totalStock(const WarehouseStockValues& values) {
  WarehouseStockTotals totals;
  for (const auto& [id, value] : values) {
    totals.quantity += value.totalIngredientCount;
    totals.value += value.totalStockValue;
  }
  return totals;
}

WarehouseModel warehouseToSave(const std::optional<WarehouseModel>& stored,
                               const WarehouseFormInput& input) {
  WarehouseModel warehouse;
  // Only the id, the type and the location are taken from the stored warehouse; the other fields
  // set here come from the form. Without a stored one the id stays unset, which makes the save a
  // create.
  if (stored) {
    warehouse.id = stored->id;
    warehouse.type = stored->type;
  }
  warehouse.name = input.name.trimmed();
  warehouse.code = trimmedOrNone(input.code);
  warehouse.phoneNumber = input.phone.trimmed();
  warehouse.status = input.status;
  warehouse.location = locationToSave(stored ? stored->location : std::nullopt, input.address);
  return warehouse;
}

}  // namespace zelmora
