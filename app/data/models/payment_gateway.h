#pragma once

// The message that ends a pending terminal or online payment, published on the shop's payment
// topic as one flat JSON object.

#include <QtCore/QString>

#include <cstdint>
#include <optional>

#include "app/common/json/json_codec.h"
#include "app/data/models/order_transaction.h"

namespace zelmora {

struct PaymentGateway {
  std::optional<QString> orderId;
  std::optional<OrderTransactionStatus> status;  // an unknown text is none
  std::optional<std::int64_t> incrementId;
  std::optional<QString> tableName;
  std::optional<bool> toGo;
  std::optional<QString> shopId;
  std::optional<QString> orderTransactionId;
  std::optional<QString> failureMessage;
  std::optional<Json> amount;  // the JSON number as sent, cents
  std::optional<QString> cardLastFourNumber;
  std::optional<QString> authorizationId;

  // Every field but the amount: two messages that differ only there are the same message.
  bool operator==(const PaymentGateway& other) const;

  static PaymentGateway fromJson(const Json& json);
  Json toJson() const;

  // The payment screen acts only on a final word about its own order and transaction; a screen
  // without a transaction id compares with the empty text.
  bool isFor(const QString& payingOrderId,
             const std::optional<QString>& currentTransactionId) const;
  // The amount as a number, 0 when absent.
  double amountValue() const;
  // The order-paid notice is given only for an amount above 0.
  bool shouldAnnouncePaid() const { return amountValue() > 0; }
};

}  // namespace zelmora
