#pragma once

// A request (an inbound or a transfer of materials) as the list shows it, its material line as
// read, the request as opened in detail with its editable lines, one page of requests, and the
// answer of a report request. Amounts are integer cents as the server sends them.

#include <QtCore/QString>
#include <optional>
#include <vector>

#include "app/common/json/date_time.h"
#include "app/common/json/json_fwd.h"
#include "app/data/models/inventory/transaction_enums.h"

namespace zelmora {

struct RequestTransactionItemModel {
  std::optional<QString> id;
  std::optional<QString> ingredientId;
  std::optional<double> unitCost;
  std::optional<double> requestQuantity;
  std::optional<bool> isPercentageDiscount;
  std::optional<double> discountAmount;
  std::optional<double> total;
  std::optional<double> actualQuantity;
  std::optional<QString> measureUnitCode;
  std::optional<double> ratio;
  std::optional<QString> ingredientName;
  std::optional<QString> purchaseMeasureName;
  std::optional<bool> active;
  std::optional<QString> sku;

  static RequestTransactionItemModel fromJson(JsonView json);
  Json toJson() const;
  bool operator==(const RequestTransactionItemModel&) const = default;
};

// A type outside the table decodes as `unknown`, a status outside it as none, each with a
// warning: one new server value must not empty a page.
struct RequestTransactionModel {
  std::optional<QString> id;
  std::optional<QString> code;
  std::optional<DateTime> execDate;
  std::optional<QString> sourceId;
  std::optional<QString> destinationId;
  std::optional<inventory::TransactionTypeEnum> transactionType;
  std::optional<double> totalAmount;
  std::optional<QString> sourceName;
  std::optional<QString> destinationName;
  std::optional<bool> deletedSource;
  std::optional<bool> deletedDestination;
  std::optional<inventory::RequestTransactionStatusEnum> status;
  std::optional<std::vector<RequestTransactionItemModel>> ingredients;  // none in a page

  static RequestTransactionModel fromJson(JsonView json);
  Json toJson() const;
  bool operator==(const RequestTransactionModel&) const = default;
};

struct TransactionItemModel {
  std::optional<QString> ingredientId;
  std::optional<double> unitCost;
  std::optional<double> requestQuantity;
  std::optional<QString> measureUnitCode;
  std::optional<double> ratio;
  std::optional<double> total;
  std::optional<double> discountAmount;
  std::optional<bool> isPercentageDiscount;
  std::optional<QString> id;
  std::optional<QString> sku;
  std::optional<double> actualQuantity;
  std::optional<QString> ingredientName;
  std::optional<QString> purchaseMeasureCode;
  std::optional<QString> purchaseMeasureName;
  std::optional<bool> active;

  // A given value replaces the stored one; none keeps it.
  struct Changes {
    std::optional<double> unitCost;
    std::optional<double> requestQuantity;
    std::optional<QString> measureUnitCode;
    std::optional<double> ratio;
    std::optional<double> total;
    std::optional<double> discountAmount;
  };
  TransactionItemModel copyWith(const Changes& changes) const;

  static TransactionItemModel fromJson(JsonView json);
  Json toJson() const;
  bool operator==(const TransactionItemModel&) const = default;
};

struct RequestTransactionDetailModel {
  std::optional<QString> id;
  std::optional<QString> code;
  std::optional<QString> execDate;  // the ISO text as received
  std::optional<inventory::TransactionTypeEnum> transactionType;
  std::optional<inventory::RequestTransactionStatusEnum> status;
  std::optional<QString> sourceId;
  std::optional<QString> destinationId;
  std::optional<double> totalAmount;  // cents as sent, fractions kept
  std::optional<QString> createdBy;
  std::optional<std::vector<TransactionItemModel>> ingredients;
  std::optional<QString> sourceName;
  std::optional<QString> destinationName;
  std::optional<bool> deletedSource;
  std::optional<bool> deletedDestination;
  std::optional<bool> isAuth;

  static RequestTransactionDetailModel fromJson(JsonView json);
  Json toJson() const;
  bool operator==(const RequestTransactionDetailModel&) const = default;
};

struct RequestTransactionListResult {
  std::vector<RequestTransactionModel> transactions;
  int total = 0;
  bool hasReachedMax = false;
  // The read could not be made: the page is empty, which is not the shop's answer.
  bool failed = false;

  static const RequestTransactionListResult& empty();
};

// A report file's address, or the error that came instead.
struct ReportResult {
  std::optional<QString> path;
  std::optional<QString> error;
};

}  // namespace zelmora
