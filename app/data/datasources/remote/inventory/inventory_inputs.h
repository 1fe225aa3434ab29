#pragma once

// The input types of the inventory endpoint's master-data writes, and the variables of the
// operations that take them. Each encodes its fields in declaration order: required ones
// always, optional ones only when present. Amounts (costPerUnit) are integer cents sent as
// Floats; nothing here converts them.

#include <QtCore/QString>
#include <vector>

#include "app/data/datasources/remote/inventory/gql_field.h"

namespace zelmora::inventory_gql {

struct CreateUnitRequest {
  QString name;
  QString code;
  Json toJson() const;
  bool operator==(const CreateUnitRequest&) const = default;
};

struct UpdateUnitRequest {
  QString name;
  QString code;
  QString id;
  Json toJson() const;
  bool operator==(const UpdateUnitRequest&) const = default;
};

// One administrative level of an address.
struct CreateLocationData {
  QString value;
  GqlField<QString> name;
  Json toJson() const;
  bool operator==(const CreateLocationData&) const = default;
};

struct CreateLocationDto {
  CreateLocationData country;
  GqlField<CreateLocationData> state;
  GqlField<CreateLocationData> city;
  GqlField<CreateLocationData> district;
  GqlField<CreateLocationData> ward;
  GqlField<QString> address;
  GqlField<QString> postalCode;
  Json toJson() const;
  bool operator==(const CreateLocationDto&) const = default;
};

struct CreateVendorRequest {
  GqlField<CreateLocationDto> location;
  QString name;
  QString phoneNumber;
  GqlField<QString> code;
  Json toJson() const;
  bool operator==(const CreateVendorRequest&) const = default;
};

struct UpdateVendorRequest {
  GqlField<CreateLocationDto> location;
  QString name;
  QString phoneNumber;
  GqlField<QString> code;
  QString id;
  Json toJson() const;
  bool operator==(const UpdateVendorRequest&) const = default;
};

struct CreateWarehouseRequest {
  GqlField<QString> postalCode;
  QString name;
  QString phoneNumber;
  QString status;  // "active", "inactive" or "sync"
  GqlField<QString> code;
  GqlField<CreateLocationDto> location;
  Json toJson() const;
  bool operator==(const CreateWarehouseRequest&) const = default;
};

struct UpdateWarehouseRequest {
  GqlField<QString> postalCode;
  QString name;
  QString phoneNumber;
  QString status;
  GqlField<QString> code;
  GqlField<CreateLocationDto> location;
  QString id;
  Json toJson() const;
  bool operator==(const UpdateWarehouseRequest&) const = default;
};

struct RecipeMeasure {
  GqlField<QString> id;
  GqlField<QString> ingredientId;
  QString measureUnitCode;
  double ratio = 0;
  Json toJson() const;
  bool operator==(const RecipeMeasure&) const = default;
};

struct CreateIngredientRequest {
  QString name;
  QString purchaseMeasureCode;
  GqlField<double> costPerUnit;  // cents
  GqlField<double> warningStock;
  GqlField<QString> sku;
  std::vector<RecipeMeasure> recipeMeasures;
  GqlField<bool> active;
  Json toJson() const;
  bool operator==(const CreateIngredientRequest&) const = default;
};

struct UpdateIngredientRequest {
  QString name;
  QString purchaseMeasureCode;
  GqlField<double> costPerUnit;  // cents
  GqlField<double> warningStock;
  GqlField<QString> sku;
  std::vector<RecipeMeasure> recipeMeasures;
  GqlField<bool> active;
  QString id;
  Json toJson() const;
  bool operator==(const UpdateIngredientRequest&) const = default;
};

// ---- variables ------------------------------------------------------------------------------

// {"id": …}: the duplicate checks (the code or SKU under test) and the deletes.
struct IdVariables {
  QString id;
  Json toJson() const;
  bool operator==(const IdVariables&) const = default;
};

// {"request": …}: the creates and updates.
template <class Request>
struct RequestVariables {
  Request request;
  Json toJson() const {
    Json out = Json::object();
    putRequired(out, "request", request);
    return out;
  }
  bool operator==(const RequestVariables&) const = default;
};

// A page of a list: start and limit always, sort and filter when given.
struct PageVariables {
  int start = 0;
  int limit = 10;
  GqlField<QString> sort;
  GqlField<QString> filter;
  Json toJson() const;
  bool operator==(const PageVariables&) const = default;
};

using GetDuplicateCodeVariables = IdVariables;
using DeleteUnitVariables = IdVariables;
using DeleteVendorVariables = IdVariables;
using DeleteWarehouseVariables = IdVariables;
using GetDuplicateSkuVariables = IdVariables;
using DeleteIngredientVariables = IdVariables;
using CreateUnitVariables = RequestVariables<CreateUnitRequest>;
using UpdateUnitVariables = RequestVariables<UpdateUnitRequest>;
using CreateVendorVariables = RequestVariables<CreateVendorRequest>;
using UpdateVendorVariables = RequestVariables<UpdateVendorRequest>;
using CreateWarehouseVariables = RequestVariables<CreateWarehouseRequest>;
using UpdateWarehouseVariables = RequestVariables<UpdateWarehouseRequest>;
using CreateIngredientVariables = RequestVariables<CreateIngredientRequest>;
using UpdateIngredientVariables = RequestVariables<UpdateIngredientRequest>;
using GetWarehousesPaginatedVariables = PageVariables;
using GetIngredientsVariables = PageVariables;

// Every variable optional: start and limit have document defaults (0 and 10), and so does
// onlyGetInStockItem (false).
struct GetIngredientQuantityByWarehouseIdVariables {
  GqlField<int> start;
  GqlField<int> limit;
  GqlField<QString> sort;
  GqlField<QString> filter;
  GqlField<QString> warehouseId;
  GqlField<bool> onlyGetInStockItem;
  Json toJson() const;
  bool operator==(const GetIngredientQuantityByWarehouseIdVariables&) const = default;
};

}  // namespace zelmora::inventory_gql
