#pragma once

// One material as a request form offers it, with its warehouse stock in the line's unit, and
// the request forms' utilities: the default code, quantity text and rounding, the stock check,
// and the join of materials, lines and stock.

#include <QtCore/QString>
#include <optional>
#include <vector>

#include "app/common/json/date_time.h"
#include "app/data/models/inventory/ingredient_model.h"
#include "app/data/models/inventory/ingredient_quantity_item_model.h"
#include "app/data/models/inventory/request_transaction_model.h"

namespace zelmora {

struct IngredientTransactionModel {
  std::optional<QString> id;
  std::optional<QString> name;
  std::optional<QString> purchaseMeasureCode;
  std::optional<UnitModel> purchaseMeasureUnit;
  std::optional<bool> canDelete;
  std::optional<double> costPerUnit;  // cents of one purchase unit
  std::optional<double> warningStock;
  std::optional<double> requestQuantity;
  std::optional<QString> sku;
  bool active = false;
  double inStockQty = 0;
  double lostQty = 0;
  double defectiveQty = 0;
  double requestedQty = 0;
  QString measureUnitCode;
  double ratio = 1;

  struct Quantities {
    double inStockQty = 0;
    double lostQty = 0;
    double defectiveQty = 0;
    double requestedQty = 0;
  };
  static IngredientTransactionModel fromIngredient(const IngredientModel& material,
                                                   QString unitCode, Quantities quantities,
                                                   double ratio);

  struct Changes {
    std::optional<QString> measureUnitCode;
    std::optional<double> costPerUnit;
    std::optional<double> inStockQty;
    std::optional<double> lostQty;
    std::optional<double> defectiveQty;
    std::optional<double> requestedQty;
    std::optional<double> ratio;
  };
  IngredientTransactionModel copyWith(const Changes& changes) const;

  Json toJson() const;
  bool operator==(const IngredientTransactionModel&) const = default;
};

// Keyed by material id, in the order of first insertion.
using IngredientTransactionMap = std::vector<std::pair<QString, IngredientTransactionModel>>;

struct InventoryUtil {
  // "<PREFIX>-yyyyMMddHHmm" in the date's own zone, the 24-hour clock; a blank prefix is "INV".
  static QString generateTransactionCode(const DateTime& date, const QString& prefix);
  // A whole value as its integer ("3", "-2"), else the shortest text that reads back.
  static QString formatQty(double quantity);
  // Rounded to six decimals.
  static double transferQuantityFraction(double quantity);
  // Whether `request` can be taken from `stock`, both at two decimals and above zero.
  static bool compareStockQty(std::optional<double> stock, std::optional<double> request);
  // Each material with its line's unit and its stock converted to that unit; `fromWarehouse`
  // when the request takes goods out of a warehouse (then no stock means no entry at all).
  static IngredientTransactionMap mapIngredientQuantities(
      const std::vector<IngredientModel>& materials, const std::vector<TransactionItemModel>& lines,
      const std::vector<IngredientQuantityItemModel>& stock, bool fromWarehouse);
};

}  // namespace zelmora
