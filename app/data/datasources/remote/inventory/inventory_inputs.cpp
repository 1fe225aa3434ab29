/*
 * Turns write requests and query variables into JSON objects. Each toJson starts from an empty
 * object and adds members through putRequired or putPresent, depending on whether the field may be
 * left out. For vendors, warehouses and ingredients, one template helper writes what create and
 * update share, and the update then adds its id. The methods are const and keep no state between
 * calls.
 */
#include "app/data/datasources/remote/inventory/inventory_inputs.h"

#include <nlohmann/json.hpp>

namespace zelmora::inventory_gql {
namespace {

// Country is the one level an address must have; with nothing else present, the object holds a
// single "country" member.
void putLocation(Json& out, const CreateLocationDto& location) {
  putRequired(out, "country", location.country);
  putPresent(out, "state", location.state);
  putPresent(out, "city", location.city);
  putPresent(out, "district", location.district);
  putPresent(out, "ward", location.ward);
  putPresent(out, "address", location.address);
  putPresent(out, "postalCode", location.postalCode);
}

// The create and update structs share no base class, so the template relies on equal member names:
// a field added here must exist in both.
template <class Request>
void putVendor(Json& out, const Request& request) {
  putPresent(out, "location", request.location);
  putRequired(out, "name", request.name);
  putRequired(out, "phoneNumber", request.phoneNumber);
  putPresent(out, "code", request.code);
}

template <class Request>
void putWarehouse(Json& out, const Request& request) {
  putPresent(out, "postalCode", request.postalCode);
  putRequired(out, "name", request.name);
  putRequired(out, "phoneNumber", request.phoneNumber);
  putRequired(out, "status", request.status);
  putPresent(out, "code", request.code);
  putPresent(out, "location", request.location);
}

template <class Request>
void putIngredient(Json& out, const Request& request) {
  putRequired(out, "name", request.name);
  putRequired(out, "purchaseMeasureCode", request.purchaseMeasureCode);
  // Written in cents as held: a cost of 12.50 must already be 1250 here.
  putPresent(out, "costPerUnit", request.costPerUnit);
  putPresent(out, "warningStock", request.warningStock);
  putPresent(out, "sku", request.sku);
  putRequired(out, "recipeMeasures", request.recipeMeasures);
  putPresent(out, "active", request.active);
}

}  // namespace

Json CreateUnitRequest::toJson() const {
  Json out = Json::object();
  putRequired(out, "name", name);
  putRequired(out, "code", code);
  return out;
}

Json UpdateUnitRequest::toJson() const {
  Json out = Json::object();
  putRequired(out, "name", name);
  putRequired(out, "code", code);
  putRequired(out, "id", id);
  return out;
}

Json CreateLocationData::toJson() const {
  Json out = Json::object();
  putRequired(out, "value", value);
  putPresent(out, "name", name);
  return out;
}

Json CreateLocationDto::toJson() const {
  Json out = Json::object();
  putLocation(out, *this);
  return out;
}

Json CreateVendorRequest::toJson() const {
  Json out = Json::object();
  putVendor(out, *this);
  return out;
}

Json UpdateVendorRequest::toJson() const {
  Json out = Json::object();
  putVendor(out, *this);
  // The id belongs to the request, so RequestVariables nests it inside "request" rather than
  // beside it.
  putRequired(out, "id", id);
  return out;
}

Json CreateWarehouseRequest::toJson() const {
  Json out = Json::object();
  putWarehouse(out, *this);
  return out;
}

Json UpdateWarehouseRequest::toJson() const {
  Json out = Json::object();
  putWarehouse(out, *this);
  putRequired(out, "id", id);
  return out;
}

Json RecipeMeasure::toJson() const {
  Json out = Json::object();
  putPresent(out, "id", id);
  putPresent(out, "ingredientId", ingredientId);
  putRequired(out, "measureUnitCode", measureUnitCode);
  putRequired(out, "ratio", ratio);
  return out;
}

Json CreateIngredientRequest::toJson() const {
  Json out = Json::object();
  putIngredient(out, *this);
  return out;
}

Json UpdateIngredientRequest::toJson() const {
  Json out = Json::object();
  putIngredient(out, *this);
  putRequired(out, "id", id);
  return out;
}

Json IdVariables::toJson() const {
  Json out = Json::object();
  putRequired(out, "id", id);
  return out;
}

// start and limit are plain ints, so an untouched page still sends 0 and 10 explicitly.
Json PageVariables::toJson() const {
  Json out = Json::object();
  putRequired(out, "start", start);
  putRequired(out, "limit", limit);
  putPresent(out, "sort", sort);
  putPresent(out, "filter", filter);
  return out;
}

// Unlike in PageVariables, start and limit can be left out, which lets the document's defaults
// apply. With no field present the result is an empty object, not null.
Json GetIngredientQuantityByWarehouseIdVariables::toJson() const {
  Json out = Json::object();
  putPresent(out, "start", start);
  putPresent(out, "limit", limit);
  putPresent(out, "sort", sort);
  putPresent(out, "filter", filter);
  putPresent(out, "warehouseId", warehouseId);
  putPresent(out, "onlyGetInStockItem", onlyGetInStockItem);
  return out;
}

}  // namespace zelmora::inventory_gql
