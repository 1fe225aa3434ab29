#pragma once

// What the warehouses page and its form make of warehouses: the compact figures, the page's
// active count, the stock totals and the warehouse a submit sends.

#include <QtCore/QString>
#include <map>
#include <optional>
#include <vector>

#include "app/data/models/inventory/stock_report_models.h"
#include "app/data/models/inventory/warehouse_model.h"

namespace zelmora {

inline const QString kWarehouseActive = QStringLiteral("active");
inline const QString kWarehouseInactive = QStringLiteral("inactive");

// 2,000,000 → "2.0M", 1,500 → "1.5K", 40 → "40", 12.5 → "12.5".
QString formatCompactNumber(double value);
// The same with the row's endings: "1.5K stock", "7 stock".
QString formatWarehouseQty(double value);

// The warehouses whose status is exactly "active".
int countActiveWarehouses(const std::vector<WarehouseModel>& warehouses);

using WarehouseStockValues = std::map<QString, WarehouseStockValueModel>;
// Keyed by warehouse id; a later entry of an id replaces an earlier one.
WarehouseStockValues stockValuesById(const std::vector<WarehouseStockValueModel>& values);

struct WarehouseStockTotals {
  double quantity = 0;  // materials counted over every warehouse
  double value = 0;     // cents
};
WarehouseStockTotals totalStock(const WarehouseStockValues& values);

struct WarehouseFormInput {
  QString name;
  QString code;
  QString phone;
  QString address;
  QString status;
};

// The warehouse a submit sends: the stored id and type, the trimmed name, the trimmed code or
// none when empty, the trimmed phone, the status and the location `locationToSave` makes of
// the typed address.
WarehouseModel warehouseToSave(const std::optional<WarehouseModel>& stored,
                               const WarehouseFormInput& input);

}  // namespace zelmora
