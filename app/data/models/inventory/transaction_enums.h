#pragma once

// The request domain's enums: a request's or movement's type, the creatable types, and a
// request's status. `value` gives the wire text the variables and inputs carry; the record
// codec (EnumWire) also writes and reads "unknown", which `value` never gives, so that value
// can never be sent.

#include <QtCore/QString>
#include <optional>
#include <vector>

#include "app/common/json/json_fwd.h"

namespace zelmora {
// Apart from the order's payment-line type of the same name.
namespace inventory {

enum class TransactionTypeEnum {
  importFromVendorsToWarehouses,
  importFromLostToWarehouses,
  importFromOrderToWarehouses,
  importFromBalanceToWarehouses,
  transferFromWarehousesToVendors,
  transferFromWarehousesToWarehouses,
  transferFromWarehousesToDestruction,
  transferFromWarehousesToLost,
  transferFromWarehousesToOrder,
  transferFromWarehousesToBalance,
  transferFromLostToDestruction,
  unknown,
};

enum class CreateTransactionTypeEnum {
  importFromVendorsToWarehouses,
  transferFromWarehousesToVendors,
  transferFromWarehousesToWarehouses,
  transferFromWarehousesToDestruction,
};

enum class RequestTransactionStatusEnum { requested, approved, confirmed, rejected };

}  // namespace inventory

template <>
struct EnumWire<inventory::TransactionTypeEnum> {
  using enum inventory::TransactionTypeEnum;
  static constexpr WireEntry<inventory::TransactionTypeEnum> table[] = {
      {importFromVendorsToWarehouses, "import_from_vendors_to_warehouses"},
      {importFromLostToWarehouses, "import_from_lost_to_warehouses"},
      {importFromOrderToWarehouses, "import_from_order_to_warehouses"},
      {importFromBalanceToWarehouses, "import_from_balance_to_warehouses"},
      {transferFromWarehousesToVendors, "transfer_from_warehouses_to_vendors"},
      {transferFromWarehousesToWarehouses, "transfer_from_warehouses_to_warehouses"},
      {transferFromWarehousesToDestruction, "transfer_from_warehouses_to_destruction"},
      {transferFromWarehousesToLost, "transfer_from_warehouses_to_lost"},
      {transferFromWarehousesToOrder, "transfer_from_warehouses_to_order"},
      {transferFromWarehousesToBalance, "transfer_from_warehouses_to_balance"},
      {transferFromLostToDestruction, "transfer_from_lost_to_destruction"},
      {unknown, "unknown"},
  };
};

template <>
struct EnumWire<inventory::RequestTransactionStatusEnum> {
  using enum inventory::RequestTransactionStatusEnum;
  static constexpr WireEntry<inventory::RequestTransactionStatusEnum> table[] = {
      {requested, "requested"},
      {approved, "approved"},
      {confirmed, "confirmed"},
      {rejected, "rejected"}};
};

namespace inventory {

// The wire text; none for `unknown`.
std::optional<QString> value(TransactionTypeEnum type);
QString value(CreateTransactionTypeEnum type);
QString value(RequestTransactionStatusEnum status);

// Exact case; none or any text outside the eleven gives `unknown` ("unknown" included).
TransactionTypeEnum transactionTypeFromString(const std::optional<QString>& text);

// "inventory.<value name>" of the table in force; "" for `unknown`.
QString title(TransactionTypeEnum type);
QString title(RequestTransactionStatusEnum status);

// The types a person can create, in the form's order (the first is its default).
const std::vector<TransactionTypeEnum>& createTransactionTypes();

}  // namespace inventory
}  // namespace zelmora
