#pragma once

// Stock takes: a take as listed with its lines, one take as opened with its counted lines, the
// quantities of one material in one warehouse, and a page of takes. Every figure here is a
// quantity, a plain decimal.

#include <QtCore/QString>
#include <optional>
#include <vector>

#include "app/common/json/date_time.h"
#include "app/data/models/inventory/movement_models.h"
#include "app/data/models/inventory/warehouse_model.h"

namespace zelmora {

enum class StatusAuditEnum { draft, success, balance };

template <>
struct EnumWire<StatusAuditEnum> {
  using enum StatusAuditEnum;
  static constexpr WireEntry<StatusAuditEnum> table[] = {
      {draft, "draft"}, {success, "success"}, {balance, "balance"}};
};

QString value(StatusAuditEnum status);
// "inventory.draft", "inventory.success", "inventory.balanced" of the table in force.
QString title(StatusAuditEnum status);

struct AuditItemModel {
  std::optional<QString> ingredientId;
  std::optional<double> inStockQty;
  std::optional<double> actualQty;
  std::optional<double> differenceQty;
  std::optional<QString> measureUnitCode;
  std::optional<bool> active;

  static AuditItemModel fromJson(JsonView json);
  Json toJson() const;
  bool operator==(const AuditItemModel&) const = default;
};

// A status outside the three decodes as none, with a warning: the page keeps its other rows.
struct AuditModel {
  std::optional<QString> id;
  std::optional<QString> name;
  std::optional<QString> warehouseId;
  std::optional<StatusAuditEnum> status;
  std::optional<DateTime> balanceDate;
  std::optional<DateTime> createdAt;
  std::optional<WarehouseModel> warehouse;  // the list fills only name and deletedAt
  std::optional<std::vector<AuditItemModel>> inventoryAuditItems;

  static AuditModel fromJson(JsonView json);
  Json toJson() const;
  bool operator==(const AuditModel&) const = default;
};

struct InventoryAuditItemModel {
  std::optional<QString> ingredientId;
  std::optional<double> inStockQty;
  std::optional<double> actualQty;
  std::optional<double> differenceQty;  // counted minus on record
  std::optional<QString> measureUnitCode;

  static InventoryAuditItemModel fromJson(JsonView json);
  Json toJson() const;
  bool operator==(const InventoryAuditItemModel&) const = default;
};

struct InventoryAuditModel {
  std::optional<QString> id;
  std::optional<QString> name;
  std::optional<QString> warehouseId;
  std::optional<std::vector<InventoryAuditItemModel>> inventoryAuditItems;
  std::optional<QString> status;  // the wire text as received
  std::optional<DateTime> balanceDate;
  std::optional<DateTime> createdAt;
  std::optional<WarehouseModel> warehouse;

  static InventoryAuditModel fromJson(JsonView json);
  Json toJson() const;
  bool operator==(const InventoryAuditModel&) const = default;
};

struct IngredientQuantityModel {
  std::optional<double> inStockQty;
  std::optional<double> lostQty;
  std::optional<double> defectiveQty;
  std::optional<double> requestedQty;
  std::optional<LostReportIngredientModel> ingredient;
  std::optional<QString> ingredientId;
  std::optional<QString> measureUnitCode;
  std::optional<double> ratio;

  static IngredientQuantityModel fromJson(JsonView json);
  Json toJson() const;
  bool operator==(const IngredientQuantityModel&) const = default;
};

// One line being counted or reported lost, as the count editor holds it.
struct IngredientItemModifierDataProps {
  double inStockQty = 0;
  std::optional<double> actualQty;
  QString measureUnitCode;
  std::vector<IngredientRecipeMeasureDetailModel> recipeMeasures;
  QString name;
  QString ingredientId;
  std::optional<QString> sku;

  // A given value replaces the stored one; the actual quantity can be changed, never cleared.
  struct Changes {
    std::optional<double> actualQty;
    std::optional<double> inStockQty;
    std::optional<QString> measureUnitCode;
  };
  IngredientItemModifierDataProps copyWith(const Changes& changes) const;
  bool operator==(const IngredientItemModifierDataProps&) const = default;
};

struct IngredientQuantityExtension {
  // In-stock the given one, else the record's, else 0; the material's measures, name and SKU.
  static IngredientItemModifierDataProps toIngredientItemModifierDataProps(
      const IngredientQuantityModel& model, const QString& unitCode,
      std::optional<double> actualQty = std::nullopt,
      std::optional<double> inStockQty = std::nullopt);
};

struct AuditListResult {
  std::vector<AuditModel> audits;
  int total = 0;
  bool hasReachedMax = false;
};

}  // namespace zelmora
