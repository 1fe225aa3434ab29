#pragma once

// The ticket side of an order edit: the netting of additions against removals of the same dish,
// so that a line voided and added again unchanged goes to no printer.

#include <QtCore/QString>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <vector>

#include "app/data/models/order_print.h"
#include "app/data/models/prepared_kitchen_print.h"

namespace zelmora {

// ---- identity of a preparation --------------------------------------------------------------

struct EditOrderSizeIdentity {
  std::optional<QString> sizeId;
  bool isResolved = true;
  bool requiresId = false;

  bool operator==(const EditOrderSizeIdentity&) const = default;
  bool isComplete() const;
};

struct EditOrderOptionGroupIdentity {
  std::optional<QString> id;
  std::vector<std::optional<QString>> optionIds;

  bool operator==(const EditOrderOptionGroupIdentity&) const = default;
  bool isComplete() const;
};

struct EditOrderLinkedChildIdentity {
  std::optional<QString> linkedProductId;
  EditOrderSizeIdentity size;
  std::int64_t qty = 0;
  std::vector<EditOrderOptionGroupIdentity> optionGroups;

  bool operator==(const EditOrderLinkedChildIdentity&) const = default;
  bool isComplete() const;
};

struct EditOrderLinkedGroupIdentity {
  QString kind = QStringLiteral("linked");
  std::optional<QString> id;
  std::vector<EditOrderLinkedChildIdentity> children;

  bool operator==(const EditOrderLinkedGroupIdentity&) const = default;
  bool isComplete() const;
};

// What makes two kitchen lines the same dish.
struct EditOrderPreparationIdentity {
  std::optional<QString> productId;
  std::optional<QString> productType;  // the type's name
  EditOrderSizeIdentity size;
  std::optional<QString> note;
  std::optional<QString> seat;
  std::vector<EditOrderOptionGroupIdentity> optionGroups;
  std::vector<EditOrderLinkedGroupIdentity> linkedGroups;

  bool operator==(const EditOrderPreparationIdentity&) const = default;
  bool isComplete() const;
  // The matching key (a JSON text, order-independent in its groups and options); none for an
  // incomplete identity, which is then never netted.
  std::optional<QString> matchingKey() const;
};

// One kitchen line of one side of an edit.
class EditOrderPrintCandidate {
 public:
  // A negative quantity throws std::invalid_argument.
  EditOrderPrintCandidate(EditOrderPreparationIdentity identity, std::int64_t qty,
                          OrderItemPrint item);

  const EditOrderPreparationIdentity& identity() const { return identity_; }
  std::int64_t qty() const { return qty_; }
  const OrderItemPrint& item() const { return item_; }
  EditOrderPrintCandidate withQty(std::int64_t qty) const;

  bool operator==(const EditOrderPrintCandidate&) const = default;

 private:
  EditOrderPreparationIdentity identity_;
  std::int64_t qty_ = 0;
  OrderItemPrint item_;
};

struct EditOrderPrintDelta {
  std::vector<EditOrderPrintCandidate> added;
  std::vector<EditOrderPrintCandidate> removed;
};

// Nets the two sides: candidates with the same matching key cancel each other up to the
// smaller total, in list order; candidates without a key survive whole.
EditOrderPrintDelta computeEditOrderPrintDelta(const std::vector<EditOrderPrintCandidate>& added,
                                               const std::vector<EditOrderPrintCandidate>& removed);

// `item` recomputed for `quantity` units: its own unit tax and unit price times the quantity,
// the linked products' tax added whole. `shopPricesIncludeTax` is read when the item carries no
// flag of its own.
OrderItemPrint kitchenItemWithQuantity(const OrderItemPrint& item, std::int64_t quantity,
                                       bool shopPricesIncludeTax);

}  // namespace zelmora
