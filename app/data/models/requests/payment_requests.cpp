/*
 * Builds the JSON bodies of the payment calls. Each toJson writes its fields under fixed keys and
 * leaves the numbers as they stand, so tipCents, proceedsCents and forRow convert typed currency
 * amounts to cents beforehand. paymentMethodText supplies the method string, and toLogJson derives
 * a masked copy from toJson for logging.
 */
#include "app/data/models/requests/payment_requests.h"

#include "app/common/json/json_codec.h"
#include "app/common/utils/log_redactor.h"
#include "app/common/utils/money_utils.h"
#include "app/data/models/split_payment.h"

namespace zelmora {
namespace {

// Replaces the value only when the key exists and is not null, so a log still shows that a field
// was empty, and masking adds no key.
void maskPresent(Json& json, const char* key) {
  const auto it = json.find(key);
  if (it != json.end() && !it->is_null()) *it = LogRedactor::mask().toStdString();
}

}  // namespace

QString paymentMethodText(PaymentMethodTypeEnum type, const std::optional<QString>& name) {
  if (type == PaymentMethodTypeEnum::custom && name && !name->isEmpty())
    return QString::fromLatin1(kCustomPaymentPrefix) + *name;
  return QString::fromStdString(zelmora::toJson(type));
}

std::optional<QString> paymentMethodText(const std::optional<PaymentMethodModel>& method) {
  if (!method || !method->type) return std::nullopt;
  return paymentMethodText(*method->type, method->name);
}

Json PaymentRequest::toJson() const {
  return JsonWriter()
      .put("orderId", orderId)
      .put("paymentMethod", paymentMethod)
      .put("tip", tip)
      .put("proceeds", proceeds)
      .put("giftCardAmount", giftCardAmount)
      .put("giftCardGroups", giftCardGroups)
      .put("customerName", customerName)
      .put("customerPhone", customerPhone)
      .put("customerId", customerId)
      .put("guestEmail", guestEmail)
      .put("paymentProvider", paymentProvider)
      .put("terminalId", terminalId)
      .put("coupon", coupon)
      .take();
}

Json PaymentRequest::toLogJson() const {
  Json json = toJson();
  for (const char* key : {"customerName", "customerPhone", "guestEmail"}) maskPresent(json, key);
  // The coupon is a nested object with its own phone, which the loop over top-level keys does not
  // reach; a null coupon has nothing to mask.
  if (json["coupon"].is_object()) maskPresent(json["coupon"], "customerPhone");
  return json;
}

PaymentRequest PaymentRequest::copyWith(std::optional<std::vector<GiftCardGroup>> newGroups,
                                        std::optional<double> newAmount) const {
  PaymentRequest copy = *this;
  // Presence decides, not content: an empty list that is given replaces the groups, and no
  // argument can clear a field back to none.
  if (newGroups) copy.giftCardGroups = std::move(newGroups);
  if (newAmount) copy.giftCardAmount = newAmount;
  return copy;
}

std::optional<double> PaymentRequest::tipCents(double typedTip) {
  const double cents = Ex::toCent(typedTip);
  // Negated so that NaN is rejected along with zero and negatives; testing cents <= 0 would let
  // NaN through. A typed 2.50 gives 250, and 0 gives none.
  if (!(cents > 0)) return std::nullopt;
  return cents;
}

std::optional<double> PaymentRequest::proceedsCents(PaymentMethodTypeEnum method,
                                                    double typedCash) {
  if (method != PaymentMethodTypeEnum::cash) return std::nullopt;
  // For cash, a typed 0 stays 0 here, whereas tipCents turns it into none.
  return Ex::toCent(typedCash);
}

Json SplitPaymentRequest::toJson() const {
  return JsonWriter()
      .put("orderId", orderId)
      .put("paymentMethod", paymentMethod)
      .put("price", price)
      .put("paymentProvider", paymentProvider)
      .put("proceeds", proceeds)
      .put("terminalId", terminalId)
      .take();
}

SplitPaymentRequest SplitPaymentRequest::forRow(const std::optional<QString>& orderId,
                                                const SplitPayment& row,
                                                const std::optional<QString>& terminalId) {
  SplitPaymentRequest r;
  r.orderId = orderId;
  r.paymentMethod = paymentMethodText(row.paymentMethod);
  r.price = row.amount;
  if (row.paymentMethod) r.paymentProvider = row.paymentMethod->provider;
  // Only the cash advance is converted: an advance of 20 becomes 2000. row.amount is already in
  // cents, and converting it too would turn 1500 into 150000.
  r.proceeds = Ex::toCent(row.cashAdvance);
  r.terminalId = terminalId;
  return r;
}

Json CancelPaymentRequest::toJson() const {
  return JsonWriter().put("orderId", orderId).put("orderTransactionId", orderTransactionId).take();
}

Json SignTransactionRequest::toJson() const {
  return JsonWriter().put("file", file).put("newTip", newTip).take();
}

Json AdjustTipRequest::toJson() const {
  return JsonWriter()
      .put("orderTransactionId", orderTransactionId)
      .put("newTip", newTip)
      .put("approvedById", approvedById)
      .take();
}

Json RecallPaymentRequest::toJson() const {
  return JsonWriter().put("orderId", orderId).put("approvedById", approvedById).take();
}

}  // namespace zelmora
