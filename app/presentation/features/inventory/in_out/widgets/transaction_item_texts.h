#pragma once

// What a movement card says, without painting: the kind its type belongs to, the quantity, the
// order number inside a sale's code and the date, shown in local time.

#include <QtCore/QString>

#include <optional>

#include "app/data/models/inventory/movement_models.h"
#include "app/data/models/inventory/transaction_enums.h"

namespace zelmora {

enum class TransactionKind { import, exportOut, warehouse, destruction, lost, balance, unknown };

TransactionKind transactionKindOf(inventory::TransactionTypeEnum type);
// The kind of the wire text; an unmatched or missing text is unknown.
TransactionKind transactionKindOf(const std::optional<QString>& wireType);

// "-" without a quantity, the digits of a whole one, else exactly two decimals.
QString inOutQuantityText(std::optional<double> quantity);
// The code less every "OrderNo-" when it holds one, else empty.
QString inOutOrderNumber(const std::optional<QString>& code);
// transferDate, else createdAt, "dd/MM/yyyy HH:mm" in local time; "-" without either.
QString inOutCardDate(const InOutTransactionItemModel& item);

}  // namespace zelmora
