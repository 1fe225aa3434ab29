#pragma once

// Rows of a split payment and groups of a table order being split, both kept on the device
// only, and the card terminals the shop has registered.

#include <QtCore/QString>

#include <optional>
#include <vector>

#include "app/common/json/json_fwd.h"
#include "app/data/models/order_item.h"
#include "app/data/models/payment_setting.h"

namespace zelmora {

// One row of the split-payment screen.
struct SplitPayment {
  QString id;         // random, fixed for the row's life
  double amount = 0;  // the row's share, cents
  std::optional<PaymentMethodModel> paymentMethod;
  double cashAdvance = 0;  // typed cash, currency units (not cents)
  std::optional<bool> isPaid = false;
  std::optional<QString> transactionId;
  std::optional<QString> urlPayment;  // online payment address while its result is awaited

  bool operator==(const SplitPayment&) const = default;

  // A new row with a fresh random id, nothing paid and no method.
  static SplitPayment create();

  // "id", "amount", "paymentMethod", "cashAdvance": nothing of the payment state.
  Json toJson() const;
  // toJson with the method's secrets masked.
  Json toLogJson() const;

  // The fields that may change; a none keeps the current value, so nothing is cleared here.
  struct Changes {
    std::optional<double> amount;
    std::optional<double> cashAdvance;
    std::optional<bool> isPaid;
    std::optional<PaymentMethodModel> paymentMethod;
    std::optional<QString> transactionId;
    std::optional<QString> urlPayment;
  };
  SplitPayment copyWith(Changes changes) const;
};

// One group of the table-order split screen; the first group stays on the order.
struct SplitOrder {
  QString id;  // random
  std::vector<OrderItem> orderItems;

  bool operator==(const SplitOrder&) const = default;

  // A new empty group with a fresh random id.
  static SplitOrder create();

  Json toJson() const;
  SplitOrder copyWith(std::vector<OrderItem> orderItems) const;
};

struct PaymentTerminalDevice {
  std::optional<QString> name;
  std::optional<QString> serialNumber;  // what the device stores and sends as "terminalId"

  bool operator==(const PaymentTerminalDevice&) const = default;

  static PaymentTerminalDevice fromJson(const Json& json);
  Json toJson() const;

  // The terminals of a listing's "data": an empty list when it is not a list.
  static std::vector<PaymentTerminalDevice> listFromJson(const Json& data);
};

}  // namespace zelmora
