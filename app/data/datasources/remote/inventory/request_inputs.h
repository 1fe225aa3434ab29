#pragma once

// The inputs of the request-transaction writes (create, rewrite, confirm, change of status) and
// the variables of the reads beside them. Encoding writes the fields in declaration order, an
// optional one only when present, date-times as "yyyy-MM-ddTHH:mm:ss.mmm[uuu]" with "Z" for UTC.
// Unit costs and discount amounts are integer cents sent as Floats; nothing here converts them.

#include <QtCore/QString>
#include <optional>
#include <vector>

#include "app/common/json/date_time.h"
#include "app/data/datasources/remote/inventory/gql_field.h"

namespace zelmora::inventory_gql {

struct CreateTransactionItemRequest {
  QString ingredientId;
  QString measureUnitCode;
  double ratio = 0;
  double requestQuantity = 0;
  double unitCost = 0;
  GqlField<bool> isPercentageDiscount;
  GqlField<double> discountAmount;
  GqlField<QString> sku;
  GqlField<bool> ingredientActive;
  GqlField<bool> recipeActive;
  Json toJson() const;
  bool operator==(const CreateTransactionItemRequest&) const = default;
};

struct CreateTransactionRequest {
  QString sourceId;
  GqlField<QString> destinationId;
  GqlField<QString> code;
  QString transactionType;
  GqlField<QString> transferDate;  // plain text, neither parsed nor formatted
  GqlField<QString> referencesId;
  std::vector<CreateTransactionItemRequest> ingredients;
  // The form's date: a creation without one is refused before anything is sent, yet it is never
  // sent itself (the server's input type has none, and an undeclared field would make it refuse
  // every creation).
  std::optional<DateTime> execDate;
  Json toJson() const;
  bool operator==(const CreateTransactionRequest&) const = default;
};

// A line of a rewrite or a confirmation; isPercentageDiscount, when present, is never null.
struct UpdateTransactionItemRequest {
  GqlField<QString> id;
  GqlField<QString> ingredientId;
  GqlField<QString> sku;
  GqlField<double> unitCost;
  GqlField<double> requestQuantity;
  GqlField<bool> isPercentageDiscount;
  GqlField<double> discountAmount;
  GqlField<QString> measureUnitCode;
  GqlField<double> ratio;
  GqlField<double> actualQuantity;
  Json toJson() const;
  bool operator==(const UpdateTransactionItemRequest&) const = default;
};

struct UpdateRequestTransactionRequest {
  QString id;
  std::vector<UpdateTransactionItemRequest> ingredients;
  GqlField<QString> sourceId;
  GqlField<QString> destinationId;
  GqlField<QString> transactionType;
  GqlField<DateTime> execDate;
  GqlField<QString> code;
  Json toJson() const;
  bool operator==(const UpdateRequestTransactionRequest&) const = default;
};

// The same fields and lines as the rewrite.
struct ConfirmQuantityRequestTransactionRequest : UpdateRequestTransactionRequest {
  bool operator==(const ConfirmQuantityRequestTransactionRequest&) const = default;
};

struct UpdateRequestTransactionStatusRequest {
  QString id;
  QString status;  // "approved", "rejected", …
  Json toJson() const;
  bool operator==(const UpdateRequestTransactionStatusRequest&) const = default;
};

// One page of request headers. `filter` goes to the server unchanged: free text, or
// "execDate>=S&execDate<=E" in whole Unix seconds. start and limit have document defaults
// (0 and 10).
struct GetRequestTransactionsVariables {
  GqlField<int> start;
  GqlField<int> limit;
  GqlField<QString> sort;  // "createdAt:desc"
  GqlField<QString> filter;
  GqlField<QString> type;      // a request type's wire text
  GqlField<QString> objectId;  // a vendor or warehouse as source or destination
  GqlField<QString> status;
  Json toJson() const;
  bool operator==(const GetRequestTransactionsVariables&) const = default;
};

// The report file of one request's lines.
struct GetReportVariables {
  QString type = QStringLiteral("request_transaction_items");
  GqlField<QString> requestTransactionId;
  Json toJson() const;
  bool operator==(const GetReportVariables&) const = default;
};

// One page of executed movement lines. `dateRange` is two date-time texts, start first.
struct GetTransactionsVariables {
  GqlField<int> start;
  GqlField<int> limit;
  GqlField<QString> sort;
  GqlField<QString> filter;
  GqlField<QString> transactionType;
  GqlField<QString> ingredientName;
  GqlField<QString> transactionCode;
  GqlField<QString> fromId;
  GqlField<QString> toId;
  GqlField<std::vector<QString>> dateRange;
  GqlField<QString> transactionId;
  GqlField<QString> requestTransactionId;
  Json toJson() const;
  bool operator==(const GetTransactionsVariables&) const = default;
};

// One page of lost-goods reports.
struct GetLostReportsVariables {
  GqlField<int> start;
  GqlField<int> limit;
  GqlField<QString> sort;
  GqlField<QString> filter;
  GqlField<std::vector<QString>> dateRange;
  GqlField<QString> warehouseId;
  Json toJson() const;
  bool operator==(const GetLostReportsVariables&) const = default;
};

// A lost quantity ("lost") or the making up of one ("make_up"), in the unit of
// measureUnitCode; every field is sent.
struct CreateLostReportRequest {
  QString ingredientId;
  QString warehouseId;
  double qtyLost = 0;
  QString status;
  QString measureUnitCode;
  double ratio = 1;
  Json toJson() const;
  bool operator==(const CreateLostReportRequest&) const = default;
};

// Stock takes. Status texts: "draft", "success", "balance". Every input field is sent.
struct GetAuditsVariables {
  GqlField<int> start;
  GqlField<int> limit;
  GqlField<QString> sort;  // document default "createdAt:desc"
  GqlField<QString> filter;
  GqlField<QString> warehouseId;
  GqlField<QString> status;
  Json toJson() const;
  bool operator==(const GetAuditsVariables&) const = default;
};

struct CreateInventoryAuditItemRequest {
  QString ingredientId;
  double actualQty = 0;
  double inStockQty = 0;
  double differenceQty = 0;  // counted minus on record
  QString measureUnitCode;
  Json toJson() const;
  bool operator==(const CreateInventoryAuditItemRequest&) const = default;
};

struct CreateInventoryAuditRequest {
  QString name;
  QString warehouseId;
  QString status;
  std::vector<CreateInventoryAuditItemRequest> inventoryAuditItems;
  Json toJson() const;
  bool operator==(const CreateInventoryAuditRequest&) const = default;
};

struct UpdateInventoryAuditRequest {
  QString name;
  QString warehouseId;
  QString status;
  std::vector<CreateInventoryAuditItemRequest> inventoryAuditItems;
  QString id;
  Json toJson() const;
  bool operator==(const UpdateInventoryAuditRequest&) const = default;
};

struct UpdateBalanceAuditRequest {
  QString id;
  Json toJson() const;
  bool operator==(const UpdateBalanceAuditRequest&) const = default;
};

// Stock reports. Amounts are integer cents; stock maps are {"<unit code>": quantity}.
struct GetIngredientStockVariables {
  GqlField<int> start;
  GqlField<int> limit;
  GqlField<QString> sort;
  GqlField<QString> filter;
  GqlField<std::vector<QString>> dateRange;
  GqlField<QString> warehouseId;
  GqlField<QString> ingredientId;
  GqlField<QString> ingredientName;
  GqlField<QString> shopId;
  GqlField<bool> isActive;
  Json toJson() const;
  bool operator==(const GetIngredientStockVariables&) const = default;
};

struct GetSummaryWarningStockVariables {
  GqlField<QString> warehouseId;
  GqlField<QString> shopId;
  Json toJson() const;
  bool operator==(const GetSummaryWarningStockVariables&) const = default;
};

struct GetWarningStockVariables {
  GqlField<int> start;
  GqlField<int> limit;
  GqlField<QString> warehouseId;
  GqlField<QString> shopId;
  GqlField<std::vector<QString>> status;
  GqlField<QString> ingredientName;
  Json toJson() const;
  bool operator==(const GetWarningStockVariables&) const = default;
};

struct GetWarehouseStockValuesVariables {
  GqlField<QString> warehouseId;
  GqlField<bool> onlyGetActive;  // document default false
  Json toJson() const;
  bool operator==(const GetWarehouseStockValuesVariables&) const = default;
};

struct UpdateRecreateStockReportRequest {
  QString id;
  Json toJson() const;
  bool operator==(const UpdateRecreateStockReportRequest&) const = default;
};

}  // namespace zelmora::inventory_gql
