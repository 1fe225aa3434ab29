#pragma once

// The one place where the inputs of the request writes are built: the confirmation of actual
// quantities, and the editor's create and update. Values travel as held: amounts in integer
// cents, quantities as they are, the type as its wire text, the date in UTC. An absent value
// stays absent, as the inputs want (a present null would be refused for isPercentageDiscount).
//
// Also the rules both request holders share: which requests take goods out of a warehouse,
// whose stock bounds a request, and the failure log line.

#include <QtCore/QString>
#include <exception>
#include <map>
#include <optional>
#include <vector>

#include "app/common/json/date_time.h"
#include "app/data/datasources/remote/inventory/request_inputs.h"
#include "app/data/models/inventory/request_transaction_model.h"

namespace zelmora {

// Material id to actual quantity, in the request line's measure.
using ActualQuantities = std::map<QString, double>;

struct RequestLineInput {
  // What the editor's form sends beside the lines.
  struct Header {
    std::optional<QString> sourceId;
    std::optional<QString> destinationId;
    std::optional<inventory::TransactionTypeEnum> transactionType;
    std::optional<DateTime> execDate;
    std::optional<QString> code;
  };

  // The request as loaded, every line with its entry of `actual` (none without one). None when
  // the request has no id or a date that is not one: such a request cannot be confirmed.
  static std::optional<inventory_gql::ConfirmQuantityRequestTransactionRequest> confirmation(
      const RequestTransactionDetailModel& request, const ActualQuantities& actual);
  // Every line with its line id and actual quantity.
  static inventory_gql::UpdateRequestTransactionRequest update(
      const QString& id, const std::vector<TransactionItemModel>& lines, const Header& header);
  // Only the complete lines, without line id or actual quantity. A missing source or type is
  // left empty, for the repository to refuse.
  static inventory_gql::CreateTransactionRequest create(
      const std::vector<TransactionItemModel>& lines, const Header& header);
  // Material, measure code, ratio, quantity and unit cost all present.
  static bool isComplete(const TransactionItemModel& line);
};

// The goods leave one of the shop's warehouses.
bool leavesWarehouse(std::optional<inventory::TransactionTypeEnum> type);
// The warehouse whose stock bounds a request: the source when the goods leave a warehouse
// (the destination when there is no source), else the destination.
std::optional<QString> stockWarehouseOf(std::optional<inventory::TransactionTypeEnum> type,
                                        const std::optional<QString>& sourceId,
                                        const std::optional<QString>& destinationId);
// Logs a request holder's failure at error level with its stack; gives its text.
QString logRequestHolderFailure(const QString& where, const std::exception_ptr& failure);

}  // namespace zelmora
