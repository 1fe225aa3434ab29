/*
 * Turns the typed inputs of the inventory writes and reads into the JSON objects sent as GraphQL
 * inputs and variables. A toJson starts from an empty object and adds keys field by field:
 * putRequired for plain members, which have no absent state, and putPresent for GqlField members,
 * whose key is left out when nothing was given. The key strings are the wire names, so renaming a
 * member must leave its string alone. Nothing here validates, converts or computes a value; the
 * caller has to have set them before encoding. Encoding leaves the request itself unchanged.
 */
#include "app/data/datasources/remote/inventory/request_inputs.h"

#include <nlohmann/json.hpp>

namespace zelmora::inventory_gql {
namespace {

// The paging variables a list read starts with, each only when given.
Json optionalPage(const GqlField<int>& start, const GqlField<int>& limit,
                  const GqlField<QString>& sort, const GqlField<QString>& filter) {
  // Json::object() matters because a default-constructed Json is null: a read with no paging at
  // all must still encode as {}. With start 0 and limit 20 given and the other two absent, the
  // result is {"start":0,"limit":20}.
  Json out = Json::object();
  putPresent(out, "start", start);
  putPresent(out, "limit", limit);
  putPresent(out, "sort", sort);
  putPresent(out, "filter", filter);
  return out;
}

}  // namespace

// The five required values go out even if the caller never set them, so an untouched ratio,
// requestQuantity or unitCost is sent as 0 instead of being left out. A unit cost of 12.50 has to
// arrive here already as 1250.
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

// Two requests that differ only in execDate compare unequal yet encode to the same JSON, since
// that member has no key here.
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

// Unlike a line of a creation, no field is required: a line with nothing set encodes as {}, and
// whatever identifies the line has to be set by the caller.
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

// ConfirmQuantityRequestTransactionRequest inherits this encoding, so a key added or changed here
// alters the confirmation as well as the rewrite.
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
  // The paging keys come first and the read's own filters follow, which keeps the output in the
  // struct's declaration order.
  Json out = optionalPage(start, limit, sort, filter);
  putPresent(out, "type", type);
  putPresent(out, "objectId", objectId);
  putPresent(out, "status", status);
  return out;
}

// The type is sent even when untouched, so a default-constructed value encodes as
// {"type":"request_transaction_items"}.
Json GetReportVariables::toJson() const {
  Json out = Json::object();
  putRequired(out, "type", type);
  putPresent(out, "requestTransactionId", requestTransactionId);
  return out;
}

Json GetTransactionsVariables::toJson() const {
  Json out = optionalPage(start, limit, sort, filter);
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
  Json out = optionalPage(start, limit, sort, filter);
  putPresent(out, "dateRange", dateRange);
  putPresent(out, "warehouseId", warehouseId);
  return out;
}

// An untouched ratio is sent as 1 here, whereas an untouched ratio in a transaction line is sent
// as 0.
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
  Json out = optionalPage(start, limit, sort, filter);
  putPresent(out, "warehouseId", warehouseId);
  putPresent(out, "status", status);
  return out;
}

// differenceQty is sent as given and is not derived from the other two. A count of 8 against 10 on
// record needs the caller to set -2.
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

// Repeats the four keys of the creation and adds the id. The two structs share no base, so a field
// added to one does not reach the other.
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
  Json out = optionalPage(start, limit, sort, filter);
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

// This read has no sort or filter member, and optionalPage takes all four paging fields, so start
// and limit are written directly.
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
  // Leaving this key out lets the document default apply; a given false is sent explicitly.
  putPresent(out, "onlyGetActive", onlyGetActive);
  return out;
}

Json UpdateRecreateStockReportRequest::toJson() const {
  Json out = Json::object();
  putRequired(out, "id", id);
  return out;
}

}  // namespace zelmora::inventory_gql
