/*
 * Converts the inventory transaction enums to and from wire text and to titles for display. The
 * wire texts live in the EnumWire tables, which the codec searches; the creatable types borrow
 * theirs from TransactionTypeEnum, so each is spelled once. Titles take a separate path, from a
 * switch to a key handed to modelText.
 */
#include "app/data/models/inventory/transaction_enums.h"

#include "app/common/json/json_codec.h"
#include "app/data/models/model_texts.h"

namespace zelmora::inventory {

// `unknown` has to be caught before the codec, whose table holds a row for it and would give
// "unknown" as if it were a type to send.
std::optional<QString> value(TransactionTypeEnum type) {
  if (type == TransactionTypeEnum::unknown) return std::nullopt;
  return QString::fromStdString(zelmora::toJson(type));
}

// Each creatable type is mapped to its namesake in TransactionTypeEnum. Dereferencing is valid
// because the other overload gives none for `unknown` alone, which no case here passes; a case
// added later must keep to that.
QString value(CreateTransactionTypeEnum type) {
  using enum CreateTransactionTypeEnum;
  switch (type) {
    case importFromVendorsToWarehouses:
      return *value(TransactionTypeEnum::importFromVendorsToWarehouses);
    case transferFromWarehousesToVendors:
      return *value(TransactionTypeEnum::transferFromWarehousesToVendors);
    case transferFromWarehousesToWarehouses:
      return *value(TransactionTypeEnum::transferFromWarehousesToWarehouses);
    case transferFromWarehousesToDestruction:
      return *value(TransactionTypeEnum::transferFromWarehousesToDestruction);
  }
  // Reached only by a value outside the enumerators, which gives an empty text.
  return {};
}

QString value(RequestTransactionStatusEnum status) {
  return QString::fromStdString(zelmora::toJson(status));
}

// Absent and unrecognised text end alike, so a caller cannot tell them apart afterwards, and
// `value` of the result is none for both.
TransactionTypeEnum transactionTypeFromString(const std::optional<QString>& text) {
  if (!text) return TransactionTypeEnum::unknown;
  return fromJson<TransactionTypeEnum>(text->toStdString()).value_or(TransactionTypeEnum::unknown);
}

QString title(TransactionTypeEnum type) {
  using enum TransactionTypeEnum;
  // There is no default label, so a compiler that checks enum switches can report a new type left
  // without a title.
  switch (type) {
    case importFromVendorsToWarehouses:
      return modelText("inventory.importFromVendorsToWarehouses");
    case importFromLostToWarehouses:
      return modelText("inventory.importFromLostToWarehouses");
    case importFromOrderToWarehouses:
      return modelText("inventory.importFromOrderToWarehouses");
    case importFromBalanceToWarehouses:
      return modelText("inventory.importFromBalanceToWarehouses");
    case transferFromWarehousesToVendors:
      return modelText("inventory.transferFromWarehousesToVendors");
    case transferFromWarehousesToWarehouses:
      return modelText("inventory.transferFromWarehousesToWarehouses");
    case transferFromWarehousesToDestruction:
      return modelText("inventory.transferFromWarehousesToDestruction");
    case transferFromWarehousesToLost:
      return modelText("inventory.transferFromWarehousesToLost");
    case transferFromWarehousesToOrder:
      return modelText("inventory.transferFromWarehousesToOrder");
    case transferFromWarehousesToBalance:
      return modelText("inventory.transferFromWarehousesToBalance");
    case transferFromLostToDestruction:
      return modelText("inventory.transferFromLostToDestruction");
    case unknown:
      break;
  }
  return {};
}

QString title(RequestTransactionStatusEnum status) {
  using enum RequestTransactionStatusEnum;
  switch (status) {
    case requested:
      return modelText("inventory.requested");
    case approved:
      return modelText("inventory.approved");
    case confirmed:
      return modelText("inventory.confirmed");
    case rejected:
      return modelText("inventory.rejected");
  }
  return {};
}

// Built once on the first call; callers share the constant list and may keep the reference.
// CreateTransactionTypeEnum also has a destruction type, which is not offered here.
const std::vector<TransactionTypeEnum>& createTransactionTypes() {
  static const std::vector<TransactionTypeEnum> types = {
      TransactionTypeEnum::importFromVendorsToWarehouses,
      TransactionTypeEnum::transferFromWarehousesToVendors,
      TransactionTypeEnum::transferFromWarehousesToWarehouses};
  return types;
}

}  // namespace zelmora::inventory
