#pragma once

// Executed stock movements and lost goods: a movement line as the in/out list shows it, a
// movement with its lines, a lost-goods report with its short material record, and their pages.
// Unit costs and totals are integer cents as sent; every other figure is a quantity.

#include <QtCore/QString>
#include <optional>
#include <vector>

#include "app/common/json/date_time.h"
#include "app/data/models/inventory/request_transaction_model.h"
#include "app/data/models/inventory/unit_model.h"
#include "app/data/models/inventory/warehouse_model.h"

namespace zelmora {

struct InOutTransactionItemModel {
  std::optional<QString> transactionId;
  std::optional<QString> code;
  std::optional<QString> transactionType;  // the wire text
  std::optional<QString> sourceId;
  std::optional<QString> sourceName;
  std::optional<QString> destinationName;
  std::optional<QString> destinationId;
  std::optional<DateTime> createdAt;
  std::optional<QString> ingredientId;
  std::optional<QString> ingredientName;
  std::optional<double> unitCost;
  std::optional<double> actualQuantity;
  std::optional<double> requestQuantity;
  std::optional<double> total;
  std::optional<QString> purchaseMeasureCode;
  std::optional<QString> measureUnitCode;
  std::optional<bool> deletedDestination;
  std::optional<bool> deletedSource;
  std::optional<QString> requestTransactionId;
  std::optional<DateTime> transferDate;

  static InOutTransactionItemModel fromJson(JsonView json);
  Json toJson() const;
  bool operator==(const InOutTransactionItemModel&) const = default;
};

struct TransactionModel {
  std::optional<QString> id;
  std::optional<DateTime> createdAt;
  std::optional<QString> createdBy;
  std::optional<QString> updatedBy;
  std::optional<DateTime> updatedAt;
  std::optional<QString> deletedBy;
  std::optional<DateTime> deletedAt;
  std::optional<QString> code;
  std::optional<QString> sourceId;
  std::optional<QString> sourceName;
  std::optional<QString> destinationId;
  std::optional<QString> destinationName;
  std::optional<QString> transactionType;  // the wire text
  std::optional<double> totalAmount;
  std::optional<QString> referencesId;
  std::vector<RequestTransactionItemModel> ingredients;  // empty when none was sent
  std::optional<DateTime> transferDate;
  std::optional<bool> deletedSource;
  std::optional<bool> deletedDestination;

  static TransactionModel fromJson(JsonView json);
  Json toJson() const;
  bool operator==(const TransactionModel&) const = default;
};

struct IngredientRecipeMeasureDetailModel {
  std::optional<QString> id;
  std::optional<QString> measureUnitCode;
  std::optional<double> ratio;
  std::optional<UnitModel> measureUnit;

  static IngredientRecipeMeasureDetailModel fromJson(JsonView json);
  Json toJson() const;
  bool operator==(const IngredientRecipeMeasureDetailModel&) const = default;
};

// The short material record of a lost report and a stock take (not the material list's).
struct LostReportIngredientModel {
  std::optional<QString> id;
  std::optional<QString> name;
  std::optional<QString> sku;
  std::optional<bool> active;
  std::optional<std::vector<IngredientRecipeMeasureDetailModel>> recipeMeasures;

  static LostReportIngredientModel fromJson(JsonView json);
  Json toJson() const;
  bool operator==(const LostReportIngredientModel&) const = default;
};

struct LostReportModel {
  std::optional<QString> id;
  std::optional<QString> ingredientId;
  std::optional<QString> warehouseId;
  std::optional<double> qtyLost;  // in the unit of measureUnitCode
  std::optional<QString> createdByName;
  std::optional<QString> measureUnitCode;
  std::optional<double> ratio;
  std::optional<QString> status;  // "lost" or "make_up"; the list does not select it
  std::optional<DateTime> createdAt;
  std::optional<WarehouseModel> warehouse;
  std::optional<LostReportIngredientModel> ingredient;
  std::optional<UnitModel> unit;

  static LostReportModel fromJson(JsonView json);
  Json toJson() const;
  bool operator==(const LostReportModel&) const = default;
};

struct InvInOutResult {
  std::vector<InOutTransactionItemModel> items;
  int total = 0;
  bool hasReachedMax = false;
};

struct LostReportListResult {
  std::vector<LostReportModel> reports;
  int total = 0;
  bool hasReachedMax = false;

  static const LostReportListResult& empty();
};

}  // namespace zelmora
