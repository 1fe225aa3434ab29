/*
 * Ties each inventory operation to the variables it is sent with and provides run() to send it.
 * The operation structs hold no data and serve as template arguments: Variables names the argument
 * type, and operation() returns the shared description. run() picks its overload by whether
 * Variables is void, turns any variables into JSON and returns the task of runOperation for the
 * caller to await. The alias and the variable list in the .cpp file must agree, since a mismatch
 * still compiles.
 */
#pragma once

// The operations of the inventory endpoint (units, vendors, warehouses, materials, the stock
// of one warehouse, the request writes), each declared once (inventory_operations.cpp) and run by
// `run<Operation>(client, variables)`:
//
//   const auto result = co_await run<GetWarehousesPaginated>(client, {.start = 0, .limit = 10,
//                                                                     .sort = sortText});
//   if (!result.hasException()) use(result.parsedData());  // may throw GqlParseError

#include <QCoro/QCoroTask>
#include <vector>

#include "app/data/datasources/remote/inventory/gql_operation.h"
#include "app/data/datasources/remote/inventory/inventory_inputs.h"
#include "app/data/datasources/remote/inventory/request_inputs.h"

namespace zelmora::inventory_gql {

// Variables = void means that run() takes only the client. If the query ever gains a variable,
// this alias has to change too, or run() would go on sending an empty Json.
struct GetUnits {
  using Variables = void;
  static const GqlOperation& operation();
};

struct GetDuplicateCode {
  using Variables = GetDuplicateCodeVariables;
  static const GqlOperation& operation();
};

struct CreateUnit {
  using Variables = CreateUnitVariables;
  static const GqlOperation& operation();
};

struct UpdateUnit {
  using Variables = UpdateUnitVariables;
  static const GqlOperation& operation();
};

struct DeleteUnit {
  using Variables = DeleteUnitVariables;
  static const GqlOperation& operation();
};

struct GetVendors {
  using Variables = void;
  static const GqlOperation& operation();
};

struct CreateVendor {
  using Variables = CreateVendorVariables;
  static const GqlOperation& operation();
};

struct UpdateVendor {
  using Variables = UpdateVendorVariables;
  static const GqlOperation& operation();
};

struct DeleteVendor {
  using Variables = DeleteVendorVariables;
  static const GqlOperation& operation();
};

struct GetWarehouses {
  using Variables = void;
  static const GqlOperation& operation();
};

// start and limit have no GraphQL default for this operation, so its variables have to carry both.
struct GetWarehousesPaginated {
  using Variables = GetWarehousesPaginatedVariables;
  static const GqlOperation& operation();
};

// void matches the empty variable list of its description. It is run like any other query, with
// the client alone.
struct SyncWarehouse {
  using Variables = void;
  static const GqlOperation& operation();
};

struct CreateWarehouse {
  using Variables = CreateWarehouseVariables;
  static const GqlOperation& operation();
};

struct UpdateWarehouse {
  using Variables = UpdateWarehouseVariables;
  static const GqlOperation& operation();
};

struct DeleteWarehouse {
  using Variables = DeleteWarehouseVariables;
  static const GqlOperation& operation();
};

struct GetIngredients {
  using Variables = GetIngredientsVariables;
  static const GqlOperation& operation();
};

struct GetDuplicateSku {
  using Variables = GetDuplicateSkuVariables;
  static const GqlOperation& operation();
};

struct CreateIngredient {
  using Variables = CreateIngredientVariables;
  static const GqlOperation& operation();
};

struct UpdateIngredient {
  using Variables = UpdateIngredientVariables;
  static const GqlOperation& operation();
};

struct DeleteIngredient {
  using Variables = DeleteIngredientVariables;
  static const GqlOperation& operation();
};

struct GetIngredientQuantityByWarehouseId {
  using Variables = GetIngredientQuantityByWarehouseIdVariables;
  static const GqlOperation& operation();
};

// The requests: a page of headers, one request with its lines, its report file, removal.
struct GetRequestTransactions {
  using Variables = GetRequestTransactionsVariables;
  static const GqlOperation& operation();
};

// IdVariables serves the operations here whose only variable is id, declared as "ID!". Adding
// another variable to one of them calls for a struct of its own, since a change to IdVariables
// would affect them all.
struct GetRequestTransactionDetail {
  using Variables = IdVariables;
  static const GqlOperation& operation();
};

struct GetReport {
  using Variables = GetReportVariables;
  static const GqlOperation& operation();
};

struct DeleteRequestTransaction {
  using Variables = IdVariables;
  static const GqlOperation& operation();
};

// Executed movements and lost goods.
struct GetTransactions {
  using Variables = GetTransactionsVariables;
  static const GqlOperation& operation();
};

struct GetLostReports {
  using Variables = GetLostReportsVariables;
  static const GqlOperation& operation();
};

struct GetTransactionByLostId {
  using Variables = IdVariables;
  static const GqlOperation& operation();
};

// The struct named inside RequestVariables has the same name as the GraphQL input type that
// requestWrite() derives. Keep the two equal when renaming either.
struct CreateLostReport {
  using Variables = RequestVariables<CreateLostReportRequest>;
  static const GqlOperation& operation();
};

// Stock takes.
struct GetAudits {
  using Variables = GetAuditsVariables;
  static const GqlOperation& operation();
};

struct GetInventoryAudit {
  using Variables = IdVariables;
  static const GqlOperation& operation();
};

struct CreateInventoryAudit {
  using Variables = RequestVariables<CreateInventoryAuditRequest>;
  static const GqlOperation& operation();
};

struct UpdateInventoryAudit {
  using Variables = RequestVariables<UpdateInventoryAuditRequest>;
  static const GqlOperation& operation();
};

struct DeleteInventoryAudit {
  using Variables = IdVariables;
  static const GqlOperation& operation();
};

struct UpdateBalanceAudit {
  using Variables = RequestVariables<UpdateBalanceAuditRequest>;
  static const GqlOperation& operation();
};

// Stock reports: JSON-object fields are checked to be objects and kept as received.
struct GetIngredientStock {
  using Variables = GetIngredientStockVariables;
  static const GqlOperation& operation();
};

struct GetIngredientsInStockReport {
  using Variables = void;
  static const GqlOperation& operation();
};

struct GetWarehousesInStockReport {
  using Variables = void;
  static const GqlOperation& operation();
};

struct GetSummaryWarningStock {
  using Variables = GetSummaryWarningStockVariables;
  static const GqlOperation& operation();
};

struct GetWarningStock {
  using Variables = GetWarningStockVariables;
  static const GqlOperation& operation();
};

struct GetWarehouseStockValues {
  using Variables = GetWarehouseStockValuesVariables;
  static const GqlOperation& operation();
};

// Placed with the reports but sent as a mutation, so it answers with a Boolean and not with report
// data.
struct UpdateRecreateStockReport {
  using Variables = RequestVariables<UpdateRecreateStockReportRequest>;
  static const GqlOperation& operation();
};

// The request writes: one input, one Boolean answer.
struct CreateTransaction {
  using Variables = RequestVariables<CreateTransactionRequest>;
  static const GqlOperation& operation();
};

struct UpdateRequestTransaction {
  using Variables = RequestVariables<UpdateRequestTransactionRequest>;
  static const GqlOperation& operation();
};

struct UpdateRequestTransactionStatus {
  using Variables = RequestVariables<UpdateRequestTransactionStatusRequest>;
  static const GqlOperation& operation();
};

struct ConfirmQuantityRequestTransaction {
  using Variables = RequestVariables<ConfirmQuantityRequestTransactionRequest>;
  static const GqlOperation& operation();
};

// Chosen for operations without variables. The other overload drops out for them, because a
// reference to void cannot be formed. The default-constructed Json stands for having no variables.
template <class Operation>
QCoro::Task<GqlOperationResult> run(
    GqlClient& client) requires std::is_void_v<typename Operation::Variables> {
  // run() is not a coroutine itself; it passes on the task it gets. The description is a static,
  // so the reference to it stays valid however long the task is suspended. The client is passed by
  // reference and not kept alive here.
  return runOperation(client, Operation::operation(), Json());
}

// Operation cannot be deduced from the variables and has to be named, as in run<GetVendors>. In
// return the parameter type is fixed, which lets a caller pass a braced list with designated
// fields. Calling it without variables for such an operation does not compile.
template <class Operation>
QCoro::Task<GqlOperationResult>
run(GqlClient& client, const typename Operation::Variables& variables) requires(
    !std::is_void_v<typename Operation::Variables>) {
  // toJson() runs here, before runOperation is called, so later changes to the caller's struct do
  // not affect the request. The keys it writes have to equal the variable names in the
  // description.
  return runOperation(client, Operation::operation(), variables.toJson());
}

// Every declared operation, for the schema check of the sample shop.
const std::vector<const GqlOperation*>& declaredOperations();

}  // namespace zelmora::inventory_gql
