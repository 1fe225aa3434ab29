/*
 * Reads a payment message from JSON, writes it back, and decides whether it concerns a given
 * pending payment. Fields stay optional between reading and writing, so an absent one can be told
 * from an empty text or a zero. The matching and amount checks work on those stored fields and
 * change nothing.
 */
#include "app/data/models/payment_gateway.h"

#include <tuple>

#include "app/data/models/raw_json_fields.h"

namespace zelmora {
namespace {

// The tuple holds references into g, so g must outlive it. A field added to the struct takes part
// in equality only once it is listed here.
auto comparedFields(const PaymentGateway& g) {
  return std::tie(g.orderId, g.status, g.incrementId, g.tableName, g.toGo, g.shopId,
                  g.orderTransactionId, g.failureMessage, g.cardLastFourNumber, g.authorizationId);
}

}  // namespace

bool PaymentGateway::operator==(const PaymentGateway& other) const {
  return comparedFields(*this) == comparedFields(other);
}

PaymentGateway PaymentGateway::fromJson(const Json& json) {
  const JsonReader r(json);
  PaymentGateway g;
  g.orderId = r.opt<QString>("orderId");
  g.status = r.opt<OrderTransactionStatus>("status");
  g.incrementId = r.opt<std::int64_t>("incrementId");
  g.tableName = r.opt<QString>("tableName");
  g.toGo = r.opt<bool>("toGo");
  g.shopId = r.opt<QString>("shopId");
  g.orderTransactionId = r.opt<QString>("orderTransactionId");
  g.failureMessage = r.opt<QString>("failureMessage");
  g.amount = raw_json::number(r, "amount");
  g.cardLastFourNumber = r.opt<QString>("cardLastFourNumber");
  g.authorizationId = r.opt<QString>("authorizationId");
  return g;
}

Json PaymentGateway::toJson() const {
  return JsonWriter()
      .put("orderId", orderId)
      .put("status", status)
      .put("incrementId", incrementId)
      .put("tableName", tableName)
      .put("toGo", toGo)
      .put("shopId", shopId)
      .put("orderTransactionId", orderTransactionId)
      .put("failureMessage", failureMessage)
      .put("amount", amount)
      .put("cardLastFourNumber", cardLastFourNumber)
      .put("authorizationId", authorizationId)
      .take();
}

// An absent transaction id in the message does not equal the empty text, so a screen without an id
// matches only a message that carries an empty one.
bool PaymentGateway::isFor(const QString& payingOrderId,
                           const std::optional<QString>& currentTransactionId) const {
  return status.has_value() && orderId == payingOrderId &&
         orderTransactionId == currentTransactionId.value_or(QString());
}

double PaymentGateway::amountValue() const {
  return amount ? amount->get<double>() : 0.0;
}

}  // namespace zelmora
