/*
 * Builds the description of each inventory GraphQL operation: its kind, name, variables and the
 * shape expected of the answer. Small builders make the repeated parts, and every operation()
 * feeds them into a function-local static, so a description is built on the first call and the
 * same object is returned from then on. Nothing is sent here; run() in the header hands the
 * description to runOperation. declaredOperations() collects pointers to those statics, which stay
 * valid because the objects live until program exit. Variable names and types are plain strings
 * that the compiler cannot compare with the Variables structs, so both have to change together.
 */
#include "app/data/datasources/remote/inventory/inventory_operations.h"

namespace zelmora::inventory_gql {
namespace {

// Short marks for the field lists below. A field without a mark leaves its nullability to the
// builder, so write kNotNull wherever a null has to count as a broken answer.
constexpr Nullable kNull = Nullable::yes;
constexpr Nullable kNotNull = Nullable::no;

// The braces fill GqlOperation by position: kind, name, variables, root. Arguments come in by
// value and are moved on, so passing a temporary costs no copy of the nested field tree.
GqlOperation query(std::string name, std::vector<GqlVariable> variables, GqlFieldSpec root) {
  return {GqlOperation::Kind::query, std::move(name), std::move(variables), std::move(root)};
}
// Reached only through write(), which fixes the answer to a single Boolean. A mutation that
// returns an object would have to call this directly.
GqlOperation mutation(std::string name, std::vector<GqlVariable> variables, GqlFieldSpec root) {
  return {GqlOperation::Kind::mutation, std::move(name), std::move(variables), std::move(root)};
}
// A write's answer: one Boolean that is never null.
GqlOperation write(std::string name, std::string root, GqlVariable variable) {
  // The lone variable becomes a one-element list, so a write carries either an id or one request
  // input. write("DeleteUnit", "deleteUnit", required("id", "ID")) gives the mutation DeleteUnit
  // with id of type ID! and the non-null Boolean deleteUnit as its root.
  return mutation(std::move(name), {std::move(variable)}, boolean(std::move(root), kNotNull));
}
// Pass the bare type, because the '!' that GraphQL uses for non-null is added here: "Int" becomes
// "Int!", while "Int!" would become "Int!!". There is no default, so the request has to supply a
// value.
GqlVariable required(std::string name, std::string type) {
  return {std::move(name), std::move(type) + '!', std::nullopt};
}
// A write of one input named after the operation: {"request": <Name>Request}.
GqlOperation requestWrite(const std::string& name, std::string root) {
  // The name is used twice, for the operation and for its input type, so it is taken by reference
  // and copied; root is used once and can be moved. "CreateUnit" yields the variable request of
  // type "CreateUnitRequest!". Renaming an operation therefore also renames the input type it asks
  // for.
  return write(name, std::move(root), required("request", name + "Request"));
}
// The type is kept as written, without '!', so null is allowed. A default is GraphQL source text
// rather than a plain value: a Boolean is given as false, and a string needs its own quotes inside
// the C++ literal, as in GetAudits.
GqlVariable optional(std::string name, std::string type,
                     std::optional<std::string> defaultValue = std::nullopt) {
  return {std::move(name), std::move(type), std::move(defaultValue)};
}
std::vector<GqlVariable> pageVariables() {
  // start and limit have no default here, so the operations built on this, GetWarehousesPaginated
  // and GetIngredients, need both in every request. Most other paged queries spell out "Int!" with
  // the defaults 0 and 10 instead.
  return {required("start", "Int"), required("limit", "Int"), optional("sort", "String"),
          optional("filter", "String")};
}

// One step of an address, a nullable object holding a name and a value. location() uses it five
// times, from country down to ward, so a field added here is requested for all five.
GqlFieldSpec level(std::string name) {
  return object(std::move(name), kNull, {text("name"), text("value")});
}

// The address of a vendor or a warehouse.
GqlFieldSpec location() {
  // Vendors and both warehouse lists share this selection, so a change here alters three queries
  // at once. The whole object may be null, and so may each level inside it; a reader has to check
  // both before taking a name.
  return object("location", kNull,
                {level("country"), level("state"), level("city"), level("district"), level("ward"),
                 text("address"), text("postalCode")});
}

// The key is a parameter because GetIngredients needs the same three fields under two names,
// purchaseMeasureUnit and measureUnit. If the object is present, its name and code must be too,
// though the object itself may be null.
GqlFieldSpec measureUnit(std::string name) {
  return object(std::move(name), kNull,
                {text("id"), text("name", kNotNull), text("code", kNotNull)});
}

// The header fields of a request, in the list's order.
GqlFieldSpec requestHeader(std::string name) {
  // kNotNull here speaks of one entry; whether the list around it may be null is told to list() by
  // the caller. GetRequestTransactionDetail selects the same twelve fields in another order
  // without using this builder, so a new header field has to be added there as well.
  return object(
      std::move(name), kNotNull,
      {text("id"), text("code"), dateTime("execDate", kNotNull), text("transactionType", kNotNull),
       decimal("totalAmount", kNotNull), text("status", kNotNull), text("sourceId", kNotNull),
       text("sourceName"), text("destinationId"), text("destinationName"),
       boolean("deletedDestination"), boolean("deletedSource")});
}

}  // namespace

// A page is an object with two members: data, the list, and total, an integer. list() has no name
// of its own and takes it from the object inside, so requestHeader("data") names the list as well
// as describing its entries.
const GqlOperation& GetRequestTransactions::operation() {
  // start and limit are written in braces because neither helper fits: required() sets no default
  // and optional() adds no '!'. Under GraphQL rules such a variable may be left out, which gives
  // start 0 and limit 10, but it may not be sent as null. C++ guarantees that this static is built
  // once even when several threads make the first call.
  static const GqlOperation op =
      query("GetRequestTransactions",
            {{"start", "Int!", "0"},
             {"limit", "Int!", "10"},
             optional("sort", "String"),
             optional("filter", "String"),
             optional("type", "String"),
             optional("objectId", "String"),
             optional("status", "String")},
            object("getRequestTransactions", kNotNull,
                   {list(requestHeader("data"), kNotNull), integer("total", kNotNull)}));
  return op;
}

// The operation name and the root field differ: the answer arrives under getRequestTransaction,
// without "Detail". Beside the header fields it carries the request's lines.
const GqlOperation& GetRequestTransactionDetail::operation() {
  // The ingredients list may be null, yet an entry inside it may not. In a line, requestQuantity
  // is always required while actualQuantity, unitCost and total are not, so code that computes
  // with those three has to handle their absence.
  static const GqlOperation op = query(
      "GetRequestTransactionDetail", {required("id", "ID")},
      object("getRequestTransaction", kNotNull,
             {text("id"), text("code"), dateTime("execDate", kNotNull), text("sourceId", kNotNull),
              text("destinationId"), text("transactionType", kNotNull),
              decimal("totalAmount", kNotNull), text("sourceName"), text("destinationName"),
              boolean("deletedSource"), boolean("deletedDestination"), text("status", kNotNull),
              list(object("ingredients", kNotNull,
                          {text("id"), text("ingredientId", kNotNull), decimal("unitCost"),
                           decimal("requestQuantity", kNotNull),
                           boolean("isPercentageDiscount", kNotNull),
                           decimal("discountAmount", kNotNull), decimal("total"),
                           decimal("actualQuantity"), text("measureUnitCode", kNotNull),
                           decimal("ratio", kNotNull), text("ingredientName"),
                           text("purchaseMeasureName"), boolean("active"), text("sku")}),
                   kNull)}));
  return op;
}

// type has to be sent, whereas requestTransactionId may be left out. In the answer only status is
// marked non-null, so read it without relying on path being there.
const GqlOperation& GetReport::operation() {
  static const GqlOperation op =
      query("GetReport", {required("type", "String"), optional("requestTransactionId", "String")},
            object("getReport", kNotNull, {text("path"), text("status", kNotNull)}));
  return op;
}

// The id is a variable of its own instead of a field in a request input, which is why this uses
// write() and not requestWrite().
const GqlOperation& DeleteRequestTransaction::operation() {
  static const GqlOperation op =
      write("DeleteRequestTransaction", "deleteRequestTransaction", required("id", "ID"));
  return op;
}

// The root field is getAllUnit, in the singular, and must stay spelled that way to match the
// answer. The root is itself the list, so there is no data or total to step through, and the empty
// variable list goes with Variables = void in the header.
const GqlOperation& GetUnits::operation() {
  static const GqlOperation op =
      query("GetUnits", {},
            list(object("getAllUnit", kNotNull,
                        {text("id"), text("name", kNotNull), text("code", kNotNull), text("type"),
                         boolean("canDelete")}),
                 kNotNull));
  return op;
}

// The answer is an object holding one Boolean, so the result sits one level deeper than in a
// write: getDuplicateCode, then isDuplicate. The variable is called id and typed ID, whatever the
// operation's name suggests.
const GqlOperation& GetDuplicateCode::operation() {
  static const GqlOperation op =
      query("GetDuplicateCode", {required("id", "ID")},
            object("getDuplicateCode", kNotNull, {boolean("isDuplicate", kNotNull)}));
  return op;
}

// requestWrite() derives the input type from the first argument, here "CreateUnitRequest!". The
// second argument is the root field and differs only in its lower-case first letter.
const GqlOperation& CreateUnit::operation() {
  static const GqlOperation op = requestWrite("CreateUnit", "createUnit");
  return op;
}

const GqlOperation& UpdateUnit::operation() {
  static const GqlOperation op = requestWrite("UpdateUnit", "updateUnit");
  return op;
}

const GqlOperation& DeleteUnit::operation() {
  static const GqlOperation op = write("DeleteUnit", "deleteUnit", required("id", "ID"));
  return op;
}

// Asks for the same fields per entry as GetWarehouses, with the root getAllVendors. deletedAt
// comes with each entry so that a caller can tell a deleted vendor from a live one.
const GqlOperation& GetVendors::operation() {
  static const GqlOperation op =
      query("GetVendors", {},
            list(object("getAllVendors", kNotNull,
                        {text("id"), text("name", kNotNull), text("code"),
                         text("phoneNumber", kNotNull), dateTime("deletedAt"), location()}),
                 kNotNull));
  return op;
}

const GqlOperation& CreateVendor::operation() {
  static const GqlOperation op = requestWrite("CreateVendor", "createVendor");
  return op;
}

const GqlOperation& UpdateVendor::operation() {
  static const GqlOperation op = requestWrite("UpdateVendor", "updateVendor");
  return op;
}

const GqlOperation& DeleteVendor::operation() {
  static const GqlOperation op = write("DeleteVendor", "deleteVendor", required("id", "ID"));
  return op;
}

// Reads the unpaged root getAllWarehouses and takes no variables. Its entries have deletedAt but
// neither type nor status; those two come only with GetWarehousesPaginated.
const GqlOperation& GetWarehouses::operation() {
  static const GqlOperation op =
      query("GetWarehouses", {},
            list(object("getAllWarehouses", kNotNull,
                        {text("id"), text("name", kNotNull), text("code"),
                         text("phoneNumber", kNotNull), dateTime("deletedAt"), location()}),
                 kNotNull));
  return op;
}

// Its root is getWarehouses, which is easily confused with the operation GetWarehouses above,
// whose root is getAllWarehouses. An entry here has type and status but no deletedAt, so the two
// results are not interchangeable.
const GqlOperation& GetWarehousesPaginated::operation() {
  static const GqlOperation op =
      query("GetWarehousesPaginated", pageVariables(),
            object("getWarehouses", kNotNull,
                   {list(object("data", kNotNull,
                                {text("id"), text("name", kNotNull), text("code"),
                                 text("phoneNumber", kNotNull), text("type", kNotNull),
                                 text("status", kNotNull), location()}),
                         kNotNull),
                    integer("total", kNotNull)}));
  return op;
}

// Declared as a query even though it answers with one non-null Boolean just like the writes.
// Building it through write() would turn it into a mutation and would also demand a variable that
// it does not have.
const GqlOperation& SyncWarehouse::operation() {
  static const GqlOperation op = query("SyncWarehouse", {}, boolean("syncWarehouse", kNotNull));
  return op;
}

// The input type is spelled out here, but the result equals requestWrite("CreateWarehouse",
// "createWarehouse"). Unlike there, renaming the operation leaves the input type unchanged.
const GqlOperation& CreateWarehouse::operation() {
  static const GqlOperation op =
      write("CreateWarehouse", "createWarehouse", required("request", "CreateWarehouseRequest"));
  return op;
}

const GqlOperation& UpdateWarehouse::operation() {
  static const GqlOperation op =
      write("UpdateWarehouse", "updateWarehouse", required("request", "UpdateWarehouseRequest"));
  return op;
}

const GqlOperation& DeleteWarehouse::operation() {
  static const GqlOperation op = write("DeleteWarehouse", "deleteWarehouse", required("id", "ID"));
  return op;
}

// Units appear at two depths: purchaseMeasureUnit on the ingredient, and measureUnit inside each
// recipeMeasures entry next to its ratio. recipeMeasures may be null as a whole but holds no null
// entries, while data and its entries must both be present.
const GqlOperation& GetIngredients::operation() {
  static const GqlOperation op = query(
      "GetIngredients", pageVariables(),
      object("getIngredients", kNotNull,
             {list(object("data", kNotNull,
                          {text("id", kNotNull), text("name", kNotNull),
                           text("purchaseMeasureCode", kNotNull), decimal("costPerUnit"),
                           text("sku"), decimal("warningStock"), boolean("active"),
                           boolean("canDelete"), measureUnit("purchaseMeasureUnit"),
                           list(object("recipeMeasures", kNotNull,
                                       {text("id"), text("measureUnitCode", kNotNull),
                                        decimal("ratio", kNotNull), measureUnit("measureUnit")}),
                                kNull)}),
                   kNotNull),
              integer("total", kNotNull)}));
  return op;
}

// Has the same shape as GetDuplicateCode, one required id in and an object with isDuplicate out,
// under the root getDuplicateSku.
const GqlOperation& GetDuplicateSku::operation() {
  static const GqlOperation op =
      query("GetDuplicateSku", {required("id", "ID")},
            object("getDuplicateSku", kNotNull, {boolean("isDuplicate", kNotNull)}));
  return op;
}

// Names its input type in full, as the warehouse writes do; requestWrite() would give the same
// "CreateIngredientRequest!".
const GqlOperation& CreateIngredient::operation() {
  static const GqlOperation op =
      write("CreateIngredient", "createIngredient", required("request", "CreateIngredientRequest"));
  return op;
}

const GqlOperation& UpdateIngredient::operation() {
  static const GqlOperation op =
      write("UpdateIngredient", "updateIngredient", required("request", "UpdateIngredientRequest"));
  return op;
}

const GqlOperation& DeleteIngredient::operation() {
  static const GqlOperation op =
      write("DeleteIngredient", "deleteIngredient", required("id", "ID"));
  return op;
}

// The root is a bare list: start and limit choose a page, but no total comes back, so a caller
// cannot learn from this answer how many entries exist beyond it.
const GqlOperation& GetIngredientQuantityByWarehouseId::operation() {
  // A unit reduced to its name, unlike measureUnit(), which also asks for id and code. The object
  // may be null, but a present one must have its name. The lambda is used only while the static
  // below is being built, on the first call.
  const auto named = [](std::string name) {
    return object(std::move(name), kNull, {text("name", kNotNull)});
  };
  // onlyGetInStockItem is nullable and has the default false, which GraphQL applies only when the
  // variable is left out; an explicit null stays null. Each entry holds ingredientId directly as
  // well as inside the ingredient object, and only the direct one is sure to be there, since
  // ingredient may be null.
  static const GqlOperation op =
      query("GetIngredientQuantityByWarehouseId",
            {{"start", "Int!", "0"},
             {"limit", "Int!", "10"},
             optional("sort", "String"),
             optional("filter", "String"),
             optional("warehouseId", "String"),
             optional("onlyGetInStockItem", "Boolean", "false")},
            list(object("getIngredientQuantityByWarehouseId", kNotNull,
                        {decimal("inStockQty", kNotNull), decimal("lostQty", kNotNull),
                         decimal("defectiveQty", kNotNull), decimal("requestedQty", kNotNull),
                         object("ingredient", kNull,
                                {text("id", kNotNull), text("name", kNotNull), text("sku"),
                                 boolean("active"), named("purchaseMeasureUnit"),
                                 list(object("recipeMeasures", kNotNull,
                                             {text("ingredientId", kNotNull),
                                              text("measureUnitCode", kNotNull),
                                              decimal("ratio", kNotNull), named("measureUnit")}),
                                      kNull)}),
                         text("ingredientId", kNotNull), text("measureUnitCode", kNotNull),
                         decimal("ratio", kNotNull)}),
                 kNotNull));
  return op;
}

// The answer comes under getTransactionItemsDetail, not under a field named after the operation.
// An entry describes one ingredient of a transaction, so transactionId can repeat from entry to
// entry and does not serve as a unique key.
const GqlOperation& GetTransactions::operation() {
  // Apart from start and limit, all the variables are optional filters or sorting. dateRange has
  // the type "[String!]": the list itself may be null or left out, but a list that is sent may not
  // contain null.
  static const GqlOperation op = query("GetTransactions",
                                       {{"start", "Int!", "0"},
                                        {"limit", "Int!", "10"},
                                        optional("sort", "String"),
                                        optional("filter", "String"),
                                        optional("transactionType", "String"),
                                        optional("ingredientName", "String"),
                                        optional("transactionCode", "String"),
                                        optional("fromId", "String"),
                                        optional("toId", "String"),
                                        optional("dateRange", "[String!]"),
                                        optional("transactionId", "String"),
                                        optional("requestTransactionId", "String")},
                                       object("getTransactionItemsDetail", kNotNull,
                                              {list(object("data", kNotNull,
                                                           {text("transactionId", kNotNull),
                                                            text("code"),
                                                            text("transactionType", kNotNull),
                                                            text("sourceId"),
                                                            text("sourceName"),
                                                            text("destinationName"),
                                                            text("destinationId"),
                                                            dateTime("createdAt"),
                                                            text("ingredientId", kNotNull),
                                                            text("ingredientName"),
                                                            decimal("unitCost"),
                                                            decimal("actualQuantity"),
                                                            decimal("requestQuantity", kNotNull),
                                                            decimal("total"),
                                                            text("purchaseMeasureCode"),
                                                            text("measureUnitCode", kNotNull),
                                                            boolean("deletedDestination"),
                                                            boolean("deletedSource"),
                                                            text("requestTransactionId"),
                                                            dateTime("transferDate")}),
                                                    kNotNull),
                                               integer("total", kNotNull)}));
  return op;
}

// The linked warehouse, ingredient and unit objects may each be null, while ingredientId,
// warehouseId and measureUnitCode are required. Use the ids as keys and treat the objects as
// display data that can be missing.
const GqlOperation& GetLostReports::operation() {
  static const GqlOperation op = query(
      "GetLostReports",
      {{"start", "Int!", "0"},
       {"limit", "Int!", "10"},
       optional("sort", "String"),
       optional("filter", "String"),
       optional("dateRange", "[String!]"),
       optional("warehouseId", "String")},
      object(
          "getLostReports", kNotNull,
          {list(object("data", kNotNull,
                       {text("id"), text("ingredientId", kNotNull), text("warehouseId", kNotNull),
                        decimal("qtyLost", kNotNull), text("createdByName", kNotNull),
                        text("measureUnitCode", kNotNull), decimal("ratio", kNotNull),
                        dateTime("createdAt"),
                        object("warehouse", kNull, {text("name", kNotNull), dateTime("deletedAt")}),
                        object("ingredient", kNull,
                               {text("id", kNotNull), text("name", kNotNull), boolean("active")}),
                        object("unit", kNull, {text("name", kNotNull)})}),
                kNotNull),
           integer("total", kNotNull)}));
  return op;
}

// One id can lead to several transactions, so the root is a list without data or total. Here the
// nested ingredients list is marked non-null, unlike the one in GetRequestTransactionDetail.
const GqlOperation& GetTransactionByLostId::operation() {
  static const GqlOperation op = query(
      "GetTransactionByLostId", {required("id", "ID")},
      list(object(
               "getTransactionByLostId", kNotNull,
               {text("id"), text("code"), dateTime("createdAt"), text("transactionType", kNotNull),
                list(object("ingredients", kNotNull,
                            {decimal("requestQuantity", kNotNull), text("ingredientName")}),
                     kNotNull)}),
           kNotNull));
  return op;
}

// The derived input type, "CreateLostReportRequest!", has the same name as the struct that the
// header puts into RequestVariables for this operation.
const GqlOperation& CreateLostReport::operation() {
  static const GqlOperation op = requestWrite("CreateLostReport", "createLostReport");
  return op;
}

namespace {
// The warehouse of a stock take.
GqlFieldSpec auditWarehouse() {
  // Shared by GetAudits and GetInventoryAudit. GetLostReports writes out the same selection
  // itself, so a field added here does not reach it.
  return object("warehouse", kNull, {text("name", kNotNull), dateTime("deletedAt")});
}
}  // namespace

// Lists stock takes with a short form of their items: only differenceQty and active. The
// quantities behind a difference come from GetInventoryAudit.
const GqlOperation& GetAudits::operation() {
  // start and limit are nullable and have no default, so leaving them out sends no page bounds,
  // unlike the queries that fall back to 0 and 10. The sort default has escaped quotes because it
  // is inserted as a GraphQL string literal; without them createdAt:desc would not be a valid
  // value.
  static const GqlOperation op = query(
      "GetAudits",
      {optional("start", "Int"), optional("limit", "Int"),
       optional("sort", "String", "\"createdAt:desc\""), optional("filter", "String"),
       optional("warehouseId", "String"), optional("status", "String")},
      object(
          "getAudits", kNotNull,
          {list(object("data", kNotNull,
                       {text("id", kNotNull), text("name", kNotNull), text("warehouseId", kNotNull),
                        text("status", kNotNull), dateTime("balanceDate"),
                        dateTime("createdAt", kNotNull), auditWarehouse(),
                        list(object("inventoryAuditItems", kNotNull,
                                    {decimal("differenceQty", kNotNull), boolean("active")}),
                             kNull)}),
                kNotNull),
           integer("total", kNotNull)}));
  return op;
}

// Each item gives inStockQty, actualQty and differenceQty together, all required, with the unit
// code they are stated in. The list may be null, and balanceDate is not marked as required,
// whereas createdAt is.
const GqlOperation& GetInventoryAudit::operation() {
  static const GqlOperation op =
      query("GetInventoryAudit", {required("id", "ID")},
            object("getInventoryAudit", kNotNull,
                   {text("id", kNotNull), text("name", kNotNull), text("warehouseId", kNotNull),
                    list(object("inventoryAuditItems", kNotNull,
                                {text("ingredientId", kNotNull), decimal("inStockQty", kNotNull),
                                 decimal("actualQty", kNotNull), decimal("differenceQty", kNotNull),
                                 text("measureUnitCode", kNotNull)}),
                         kNull),
                    text("status", kNotNull), dateTime("balanceDate"),
                    dateTime("createdAt", kNotNull), auditWarehouse()}));
  return op;
}

const GqlOperation& CreateInventoryAudit::operation() {
  static const GqlOperation op = requestWrite("CreateInventoryAudit", "createInventoryAudit");
  return op;
}

const GqlOperation& UpdateInventoryAudit::operation() {
  static const GqlOperation op = requestWrite("UpdateInventoryAudit", "updateInventoryAudit");
  return op;
}

// Takes the bare id, while the create and update writes of the same record wrap their data in a
// request input.
const GqlOperation& DeleteInventoryAudit::operation() {
  static const GqlOperation op =
      write("DeleteInventoryAudit", "deleteInventoryAudit", required("id", "ID"));
  return op;
}

// A write separate from UpdateInventoryAudit, with its own input type
// "UpdateBalanceAuditRequest!".
const GqlOperation& UpdateBalanceAudit::operation() {
  static const GqlOperation op = requestWrite("UpdateBalanceAudit", "updateBalanceAudit");
  return op;
}

// Stock comes in two forms: the inStock fields and measureUnits are JSON objects, the amount
// fields plain decimals. jsonObject() takes no child fields, so nothing here describes what is
// inside those objects and a reader has to check the keys itself.
const GqlOperation& GetIngredientStock::operation() {
  // isActive has no default, so leaving it out is a third case beside true and false. The
  // variables ingredientId and ingredientName are separate, and neither depends on the other here.
  static const GqlOperation op = query(
      "GetIngredientStock",
      {{"start", "Int!", "0"},
       {"limit", "Int!", "10"},
       optional("sort", "String"),
       optional("filter", "String"),
       optional("dateRange", "[String!]"),
       optional("warehouseId", "String"),
       optional("ingredientId", "String"),
       optional("ingredientName", "String"),
       optional("shopId", "String"),
       optional("isActive", "Boolean")},
      object(
          "getIngredientStock", kNotNull,
          {list(object("data", kNotNull,
                       {text("ingredientId", kNotNull), text("ingredientName", kNotNull),
                        jsonObject("inStock", kNotNull), jsonObject("inStockBegin", kNotNull),
                        jsonObject("inStockImport", kNotNull), jsonObject("inStockLost", kNotNull),
                        jsonObject("inStockExport", kNotNull), jsonObject("inStockEnd", kNotNull),
                        decimal("amountBegin", kNotNull), decimal("amountImport", kNotNull),
                        decimal("amountLost", kNotNull), decimal("amountExport", kNotNull),
                        decimal("amountEnd", kNotNull), jsonObject("measureUnits", kNotNull)}),
                kNotNull),
           integer("total", kNotNull)}));
  return op;
}

// Returns id and name only, as a plain list without paging. GetWarehousesInStockReport has the
// same form, except that there id is not marked as required.
const GqlOperation& GetIngredientsInStockReport::operation() {
  static const GqlOperation op = query("GetIngredientsInStockReport", {},
                                       list(object("getIngredientsInStockReport", kNotNull,
                                                   {text("id", kNotNull), text("name", kNotNull)}),
                                            kNotNull));
  return op;
}

const GqlOperation& GetWarehousesInStockReport::operation() {
  static const GqlOperation op = query(
      "GetWarehousesInStockReport", {},
      list(object("getWarehousesInStockReport", kNotNull, {text("id"), text("name", kNotNull)}),
           kNotNull));
  return op;
}

// The three figures are read as decimals and all are required, so an answer lacking one does not
// fit the declared shape. Both variables may be left out.
const GqlOperation& GetSummaryWarningStock::operation() {
  static const GqlOperation op = query(
      "GetSummaryWarningStock", {optional("warehouseId", "String"), optional("shopId", "String")},
      object("getSummaryWarningStock", kNotNull,
             {decimal("amountInStock", kNotNull), decimal("amountWarningStock", kNotNull),
              decimal("amountOutOfStock", kNotNull)}));
  return op;
}

// status is a list here, "[String!]", where GetAudits and GetRequestTransactions take a single
// "String". A lone status still has to be sent as the list type declares. This query offers
// neither sort nor filter.
const GqlOperation& GetWarningStock::operation() {
  static const GqlOperation op =
      query("GetWarningStock",
            {{"start", "Int!", "0"},
             {"limit", "Int!", "10"},
             optional("warehouseId", "String"),
             optional("shopId", "String"),
             optional("status", "[String!]"),
             optional("ingredientName", "String")},
            object("getWarningStock", kNotNull,
                   {list(object("data", kNotNull,
                                {text("ingredientId", kNotNull), text("ingredientName", kNotNull),
                                 text("status", kNotNull), jsonObject("inStock", kNotNull),
                                 jsonObject("measureUnits", kNotNull),
                                 jsonObject("warningStock", kNotNull)}),
                         kNotNull),
                    integer("total", kNotNull)}));
  return op;
}

// Returns one entry per list element with no paging. totalIngredientCount is read as a decimal
// despite being a count, so convert it before using it as an integer.
const GqlOperation& GetWarehouseStockValues::operation() {
  static const GqlOperation op =
      query("GetWarehouseStockValues",
            {optional("warehouseId", "String"), optional("onlyGetActive", "Boolean", "false")},
            list(object("getWarehouseStockValues", kNotNull,
                        {text("warehouseId", kNotNull), text("warehouseName", kNotNull),
                         text("warehouseStatus", kNotNull), decimal("totalStockValue", kNotNull),
                         decimal("totalIngredientCount", kNotNull)}),
                 kNotNull));
  return op;
}

// Requires a request input like the other writes made by requestWrite(), although its name speaks
// only of a report.
const GqlOperation& UpdateRecreateStockReport::operation() {
  static const GqlOperation op =
      requestWrite("UpdateRecreateStockReport", "updateRecreateStockReport");
  return op;
}

const GqlOperation& CreateTransaction::operation() {
  static const GqlOperation op = requestWrite("CreateTransaction", "createTransaction");
  return op;
}

const GqlOperation& UpdateRequestTransaction::operation() {
  static const GqlOperation op =
      requestWrite("UpdateRequestTransaction", "updateRequestTransaction");
  return op;
}

// Separate from UpdateRequestTransaction, with its own root and its own input,
// "UpdateRequestTransactionStatusRequest!". The two inputs cannot be swapped.
const GqlOperation& UpdateRequestTransactionStatus::operation() {
  static const GqlOperation op =
      requestWrite("UpdateRequestTransactionStatus", "updateRequestTransactionStatus");
  return op;
}

const GqlOperation& ConfirmQuantityRequestTransaction::operation() {
  static const GqlOperation op =
      requestWrite("ConfirmQuantityRequestTransaction", "confirmQuantityRequestTransaction");
  return op;
}

const std::vector<const GqlOperation*>& declaredOperations() {
  // The first call runs every operation() and so builds all descriptions that do not exist yet.
  // The list is kept by hand in the order of the header: an operation missing from it can still be
  // run, but whoever walks this list will not see it.
  static const std::vector<const GqlOperation*> all = {
      &GetUnits::operation(),
      &GetDuplicateCode::operation(),
      &CreateUnit::operation(),
      &UpdateUnit::operation(),
      &DeleteUnit::operation(),
      &GetVendors::operation(),
      &CreateVendor::operation(),
      &UpdateVendor::operation(),
      &DeleteVendor::operation(),
      &GetWarehouses::operation(),
      &GetWarehousesPaginated::operation(),
      &SyncWarehouse::operation(),
      &CreateWarehouse::operation(),
      &UpdateWarehouse::operation(),
      &DeleteWarehouse::operation(),
      &GetIngredients::operation(),
      &GetDuplicateSku::operation(),
      &CreateIngredient::operation(),
      &UpdateIngredient::operation(),
      &DeleteIngredient::operation(),
      &GetIngredientQuantityByWarehouseId::operation(),
      &GetRequestTransactions::operation(),
      &GetRequestTransactionDetail::operation(),
      &GetReport::operation(),
      &DeleteRequestTransaction::operation(),
      &GetTransactions::operation(),
      &GetLostReports::operation(),
      &GetTransactionByLostId::operation(),
      &CreateLostReport::operation(),
      &GetAudits::operation(),
      &GetInventoryAudit::operation(),
      &CreateInventoryAudit::operation(),
      &UpdateInventoryAudit::operation(),
      &DeleteInventoryAudit::operation(),
      &UpdateBalanceAudit::operation(),
      &GetIngredientStock::operation(),
      &GetIngredientsInStockReport::operation(),
      &GetWarehousesInStockReport::operation(),
      &GetSummaryWarningStock::operation(),
      &GetWarningStock::operation(),
      &GetWarehouseStockValues::operation(),
      &UpdateRecreateStockReport::operation(),
      &CreateTransaction::operation(),
      &UpdateRequestTransaction::operation(),
      &UpdateRequestTransactionStatus::operation(),
      &ConfirmQuantityRequestTransaction::operation(),
  };
  return all;
}

}  // namespace zelmora::inventory_gql
