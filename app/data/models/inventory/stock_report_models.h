#pragma once

// The stock report records: a material's stock movements over a period, the warning-stock
// rows with their summary, the stock value of each warehouse and the ranking of materials by
// movements. Quantity maps are kept as received, keyed by unit code, each value a number or a
// numeric text (the report pages read both); `measureUnits` maps a unit code to its label.
// A stock row's maps, its unit labels too, are read straight from the answer
// (StockQuantityMap).
// Amounts and stock values are cents as the server sent them.

#include <QtCore/QString>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "app/common/json/json_codec.h"
#include "app/data/models/inventory/stock_quantity_map.h"

namespace zelmora {

struct IngredientStockModel {
  std::optional<QString> ingredientId;
  std::optional<QString> ingredientName;
  std::optional<StockQuantityMap> inStock;
  std::optional<StockQuantityMap> inStockBegin;
  std::optional<StockQuantityMap> inStockImport;
  std::optional<StockQuantityMap> inStockLost;
  std::optional<StockQuantityMap> inStockExport;
  std::optional<StockQuantityMap> inStockEnd;
  std::optional<double> amountBegin;
  std::optional<double> amountImport;
  std::optional<double> amountLost;
  std::optional<double> amountExport;
  std::optional<double> amountEnd;
  std::optional<StockQuantityMap> measureUnits;

  // Every field absent: the row the pages use when none is found.
  static const IngredientStockModel& empty();

  Json toJson() const;
  // Maps compare by their entries, whatever their key order.
  bool operator==(const IngredientStockModel& other) const;
};

struct IngredientStockListModel {
  std::vector<IngredientStockModel> data;
  int total = 0;  // over all pages, as the server counts

  Json toJson() const;
  bool operator==(const IngredientStockListModel&) const = default;
};

enum class WarningStockStatusEnum { inStock, warningStock, outOfStock, unknown };

template <>
struct EnumWire<WarningStockStatusEnum> {
  using enum WarningStockStatusEnum;
  static constexpr WireEntry<WarningStockStatusEnum> table[] = {{inStock, "in_stock"},
                                                                {warningStock, "warning_stock"},
                                                                {outOfStock, "out_of_stock"},
                                                                {unknown, "unknown"}};
};

// Exact case; any other text is `unknown`.
WarningStockStatusEnum warningStockStatusFromValue(std::string_view value);
std::string_view warningStockStatusValue(WarningStockStatusEnum status);
// From the table in force.
QString displayTitle(WarningStockStatusEnum status);
// ARGB: the status colour, and the same at 10 % for the badge behind it.
std::uint32_t statusColor(WarningStockStatusEnum status);
std::uint32_t backgroundColor(WarningStockStatusEnum status);

struct WarningStockModel {
  std::optional<QString> ingredientId;
  std::optional<QString> ingredientName;
  WarningStockStatusEnum status = WarningStockStatusEnum::unknown;
  std::optional<Json> inStock;
  std::optional<Json> measureUnits;
  std::optional<Json> warningStock;

  Json toJson() const;
  bool operator==(const WarningStockModel& other) const;
};

struct WarningStockSummaryModel {
  int amountInStock = 0;
  int amountWarningStock = 0;
  int amountOutOfStock = 0;

  static constexpr WarningStockSummaryModel zero() { return {}; }

  Json toJson() const;
  bool operator==(const WarningStockSummaryModel&) const = default;
};

struct WarningStockListModel {
  std::vector<WarningStockModel> data;
  int total = 0;

  Json toJson() const;
  bool operator==(const WarningStockListModel&) const = default;
};

// Shown only; neither compared nor encoded.
struct WarehouseStockValueModel {
  QString warehouseId;
  QString warehouseName;
  double totalStockValue = 0;  // cents
  double totalIngredientCount = 0;
};

// One material of the ranking by stock movements; shown only.
struct IngredientTransactionStatModel {
  QString ingredientId;
  QString ingredientName;
  std::int64_t transactionCount = 0;
  double totalQty = 0;
  double medianQty = 0;

  // Absent or null: "" and 0; the count truncated; a value of another type throws JsonError.
  static IngredientTransactionStatModel fromJson(JsonView json);
};

// The ranking as read.
struct IngredientTransactionStatListModel {
  std::vector<IngredientTransactionStatModel> data;
  // The ranking could not be read: the list is empty, which is not the shop's answer.
  bool failed = false;
};

}  // namespace zelmora
