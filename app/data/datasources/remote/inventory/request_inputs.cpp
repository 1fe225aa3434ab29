#include "app/data/datasources/remote/inventory/request_inputs.h"

#include <nlohmann/json.hpp>

namespace zelmora::inventory_gql {
namespace {

// One key of a decoded map, read as T.
template <class T>
struct Read;

template <>
struct Read<QString> {
  static QString from(const Json& value, const char* key) {
    if (!value.is_string()) throw GqlInputError(key, "expected a text");
    return QString::fromStdString(value.get<std::string>());
  }
};
template <>
struct Read<double> {
  static double from(const Json& value, const char* key) {
    if (!value.is_number()) throw GqlInputError(key, "expected a number");
    return value.get<double>();
  }
};
template <>
struct Read<bool> {
  static bool from(const Json& value, const char* key) {
    if (!value.is_boolean()) throw GqlInputError(key, "expected a boolean");
    return value.get<bool>();
  }
};
template <>
struct Read<DateTime> {
  static DateTime from(const Json& value, const char* key) {
    if (!value.is_string()) throw GqlInputError(key, "expected a date-time text");
    const auto parsed = DateTime::tryParse(value.get_ref<const std::string&>());
    if (!parsed) throw GqlInputError(key, "not a date-time");
    return *parsed;
  }
};

const Json& mapOf(const Json& map) {
  if (!map.is_object()) throw GqlInputError("", "expected an object");
  return map;
}

template <class T>
T readRequired(const Json& map, const char* key) {
  const auto it = map.find(key);
  if (it == map.end() || it->is_null()) throw GqlInputError(key, "required");
  return Read<T>::from(*it, key);
}

template <class T>
GqlField<T> readOptional(const Json& map, const char* key, bool nullAllowed = true) {
  const auto it = map.find(key);
  if (it == map.end()) return {};
  if (it->is_null()) {
    if (!nullAllowed) throw GqlInputError(key, "must not be null");
    return GqlField<T>::presentNull();
  }
  return Read<T>::from(*it, key);
}

template <class Item>
std::vector<Item> readLines(const Json& map, const char* key) {
  const auto it = map.find(key);
  if (it == map.end() || it->is_null()) throw GqlInputError(key, "required");
  if (!it->is_array()) throw GqlInputError(key, "expected a list");
  std::vector<Item> out;
  for (const Json& line : *it) {
    try {
      out.push_back(Item::fromMap(line));
    } catch (const GqlInputError& error) {
      const std::string inner = error.key().empty() ? key : std::string(key) + '.' + error.key();
      throw GqlInputError(inner, error.reason());
    }
  }
  return out;
}

}  // namespace

CreateTransactionItemRequest CreateTransactionItemRequest::fromMap(const Json& map) {
  const Json& m = mapOf(map);
  return {.ingredientId = readRequired<QString>(m, "ingredientId"),
          .measureUnitCode = readRequired<QString>(m, "measureUnitCode"),
          .ratio = readRequired<double>(m, "ratio"),
          .requestQuantity = readRequired<double>(m, "requestQuantity"),
          .unitCost = readRequired<double>(m, "unitCost"),
          .isPercentageDiscount = readOptional<bool>(m, "isPercentageDiscount"),
          .discountAmount = readOptional<double>(m, "discountAmount"),
          .sku = readOptional<QString>(m, "sku"),
          .ingredientActive = readOptional<bool>(m, "ingredientActive"),
          .recipeActive = readOptional<bool>(m, "recipeActive")};
}

Json CreateTransactionItemRequest::toJson() const {
  Json out = Json::object();
  putRequired(out, "ingredientId", ingredientId);
  putRequired(out, "measureUnitCode", measureUnitCode);
  putRequired(out, "ratio", ratio);
  putRequired(out, "requestQuantity", requestQuantity);
  putRequired(out, "unitCost", unitCost);
  putPresent(out, "isPercentageDiscount", isPercentageDiscount);
  putPresent(out, "discountAmount", discountAmount);
  putPresent(out, "sku", sku);
  putPresent(out, "ingredientActive", ingredientActive);
  putPresent(out, "recipeActive", recipeActive);
  return out;
}

CreateTransactionRequest CreateTransactionRequest::fromMap(const Json& map) {
  const Json& m = mapOf(map);
  return {.sourceId = readRequired<QString>(m, "sourceId"),
          .destinationId = readOptional<QString>(m, "destinationId"),
          .code = readOptional<QString>(m, "code"),
          .transactionType = readRequired<QString>(m, "transactionType"),
          .transferDate = readOptional<QString>(m, "transferDate"),
          .referencesId = readOptional<QString>(m, "referencesId"),
          .ingredients = readLines<CreateTransactionItemRequest>(m, "ingredients")};
}

Json CreateTransactionRequest::toJson() const {
  Json out = Json::object();
  putRequired(out, "sourceId", sourceId);
  putPresent(out, "destinationId", destinationId);
  putPresent(out, "code", code);
  putRequired(out, "transactionType", transactionType);
  putPresent(out, "transferDate", transferDate);
  putPresent(out, "referencesId", referencesId);
  putRequired(out, "ingredients", ingredients);
  return out;
}

UpdateTransactionItemRequest UpdateTransactionItemRequest::fromMap(const Json& map) {
  const Json& m = mapOf(map);
  return {.id = readOptional<QString>(m, "id"),
          .ingredientId = readOptional<QString>(m, "ingredientId"),
          .sku = readOptional<QString>(m, "sku"),
          .unitCost = readOptional<double>(m, "unitCost"),
          .requestQuantity = readOptional<double>(m, "requestQuantity"),
          .isPercentageDiscount = readOptional<bool>(m, "isPercentageDiscount", false),
          .discountAmount = readOptional<double>(m, "discountAmount"),
          .measureUnitCode = readOptional<QString>(m, "measureUnitCode"),
          .ratio = readOptional<double>(m, "ratio"),
          .actualQuantity = readOptional<double>(m, "actualQuantity")};
}

Json UpdateTransactionItemRequest::toJson() const {
  Json out = Json::object();
  putPresent(out, "id", id);
  putPresent(out, "ingredientId", ingredientId);
  putPresent(out, "sku", sku);
  putPresent(out, "unitCost", unitCost);
  putPresent(out, "requestQuantity", requestQuantity);
  putPresent(out, "isPercentageDiscount", isPercentageDiscount);
  putPresent(out, "discountAmount", discountAmount);
  putPresent(out, "measureUnitCode", measureUnitCode);
  putPresent(out, "ratio", ratio);
  putPresent(out, "actualQuantity", actualQuantity);
  return out;
}

UpdateRequestTransactionRequest UpdateRequestTransactionRequest::fromMap(const Json& map) {
  const Json& m = mapOf(map);
  return {.id = readRequired<QString>(m, "id"),
          .ingredients = readLines<UpdateTransactionItemRequest>(m, "ingredients"),
          .sourceId = readOptional<QString>(m, "sourceId"),
          .destinationId = readOptional<QString>(m, "destinationId"),
          .transactionType = readOptional<QString>(m, "transactionType"),
          .execDate = readOptional<DateTime>(m, "execDate"),
          .code = readOptional<QString>(m, "code")};
}

Json UpdateRequestTransactionRequest::toJson() const {
  Json out = Json::object();
  putRequired(out, "id", id);
  putRequired(out, "ingredients", ingredients);
  putPresent(out, "sourceId", sourceId);
  putPresent(out, "destinationId", destinationId);
  putPresent(out, "transactionType", transactionType);
  putPresent(out, "execDate", execDate);
  putPresent(out, "code", code);
  return out;
}

Json UpdateRequestTransactionStatusRequest::toJson() const {
  Json out = Json::object();
  putRequired(out, "id", id);
  putRequired(out, "status", status);
  return out;
}

Json GetRequestTransactionsVariables::toJson() const {
  Json out = Json::object();
  putPresent(out, "start", start);
  putPresent(out, "limit", limit);
  putPresent(out, "sort", sort);
  putPresent(out, "filter", filter);
  putPresent(out, "type", type);
  putPresent(out, "objectId", objectId);
  putPresent(out, "status", status);
  return out;
}

Json GetReportVariables::toJson() const {
  Json out = Json::object();
  putRequired(out, "type", type);
  putPresent(out, "requestTransactionId", requestTransactionId);
  return out;
}

Json GetTransactionsVariables::toJson() const {
  Json out = Json::object();
  putPresent(out, "start", start);
  putPresent(out, "limit", limit);
  putPresent(out, "sort", sort);
  putPresent(out, "filter", filter);
  putPresent(out, "transactionType", transactionType);
  putPresent(out, "ingredientName", ingredientName);
  putPresent(out, "transactionCode", transactionCode);
  putPresent(out, "fromId", fromId);
  putPresent(out, "toId", toId);
  putPresent(out, "dateRange", dateRange);
  putPresent(out, "transactionId", transactionId);
  putPresent(out, "requestTransactionId", requestTransactionId);
  return out;
}

Json GetLostReportsVariables::toJson() const {
  Json out = Json::object();
  putPresent(out, "start", start);
  putPresent(out, "limit", limit);
  putPresent(out, "sort", sort);
  putPresent(out, "filter", filter);
  putPresent(out, "dateRange", dateRange);
  putPresent(out, "warehouseId", warehouseId);
  return out;
}

Json CreateLostReportRequest::toJson() const {
  Json out = Json::object();
  putRequired(out, "ingredientId", ingredientId);
  putRequired(out, "warehouseId", warehouseId);
  putRequired(out, "qtyLost", qtyLost);
  putRequired(out, "status", status);
  putRequired(out, "measureUnitCode", measureUnitCode);
  putRequired(out, "ratio", ratio);
  return out;
}

Json GetAuditsVariables::toJson() const {
  Json out = Json::object();
  putPresent(out, "start", start);
  putPresent(out, "limit", limit);
  putPresent(out, "sort", sort);
  putPresent(out, "filter", filter);
  putPresent(out, "warehouseId", warehouseId);
  putPresent(out, "status", status);
  return out;
}

Json CreateInventoryAuditItemRequest::toJson() const {
  Json out = Json::object();
  putRequired(out, "ingredientId", ingredientId);
  putRequired(out, "actualQty", actualQty);
  putRequired(out, "inStockQty", inStockQty);
  putRequired(out, "differenceQty", differenceQty);
  putRequired(out, "measureUnitCode", measureUnitCode);
  return out;
}

Json CreateInventoryAuditRequest::toJson() const {
  Json out = Json::object();
  putRequired(out, "name", name);
  putRequired(out, "warehouseId", warehouseId);
  putRequired(out, "status", status);
  putRequired(out, "inventoryAuditItems", inventoryAuditItems);
  return out;
}

Json UpdateInventoryAuditRequest::toJson() const {
  Json out = Json::object();
  putRequired(out, "name", name);
  putRequired(out, "warehouseId", warehouseId);
  putRequired(out, "status", status);
  putRequired(out, "inventoryAuditItems", inventoryAuditItems);
  putRequired(out, "id", id);
  return out;
}

Json UpdateBalanceAuditRequest::toJson() const {
  Json out = Json::object();
  putRequired(out, "id", id);
  return out;
}

Json GetIngredientStockVariables::toJson() const {
  Json out = Json::object();
  putPresent(out, "start", start);
  putPresent(out, "limit", limit);
  putPresent(out, "sort", sort);
  putPresent(out, "filter", filter);
  putPresent(out, "dateRange", dateRange);
  putPresent(out, "warehouseId", warehouseId);
  putPresent(out, "ingredientId", ingredientId);
  putPresent(out, "ingredientName", ingredientName);
  putPresent(out, "shopId", shopId);
  putPresent(out, "isActive", isActive);
  return out;
}

Json GetSummaryWarningStockVariables::toJson() const {
  Json out = Json::object();
  putPresent(out, "warehouseId", warehouseId);
  putPresent(out, "shopId", shopId);
  return out;
}

Json GetWarningStockVariables::toJson() const {
  Json out = Json::object();
  putPresent(out, "start", start);
  putPresent(out, "limit", limit);
  putPresent(out, "warehouseId", warehouseId);
  putPresent(out, "shopId", shopId);
  putPresent(out, "status", status);
  putPresent(out, "ingredientName", ingredientName);
  return out;
}

Json GetWarehouseStockValuesVariables::toJson() const {
  Json out = Json::object();
  putPresent(out, "warehouseId", warehouseId);
  putPresent(out, "onlyGetActive", onlyGetActive);
  return out;
}

Json UpdateRecreateStockReportRequest::toJson() const {
  Json out = Json::object();
  putRequired(out, "id", id);
  return out;
}

}  // namespace zelmora::inventory_gql
