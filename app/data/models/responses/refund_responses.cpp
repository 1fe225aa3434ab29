/*
 * Converts the server's refund answers between JSON and structs and works out which payment method
 * a refund shows. A custom method travels as one text, a prefix plus a name: reading splits it
 * into type and name, writing joins them again, and method() turns the pair into a model.
 */
#include "app/data/models/responses/refund_responses.h"

namespace zelmora {

RefundPaymentRes RefundPaymentRes::fromJson(const Json& json) {
  const JsonReader r(json);
  RefundPaymentRes res;
  res.amount = r.opt<double>("amount");
  const std::optional<QString> method = r.opt<QString>("paymentMethod");
  const QString prefix = QString::fromLatin1(kCustomPaymentPrefix);
  // The prefix test comes before the enum lookup because the rest of the text is a free name:
  // "custom-Voucher" gives custom and "Voucher". The bare prefix gives custom with an empty name
  // that is present, not none.
  if (method && method->startsWith(prefix)) {
    res.paymentMethod = PaymentMethodTypeEnum::custom;
    res.paymentMethodName = method->mid(prefix.size());
  } else {
    // The namespace is spelled out because inside this member a plain fromJson would find the
    // static member instead.
    res.paymentMethod =
        method ? zelmora::fromJson<PaymentMethodTypeEnum>(method->toStdString()) : std::nullopt;
    res.paymentMethodName = r.opt<QString>("paymentMethodName");
  }
  res.orderTransactionId = r.opt<QString>("orderTransactionId");
  res.payment = r.opt<PaymentProvider>("payment");
  res.paymentType = r.opt<QString>("paymentType");
  return res;
}

Json RefundPaymentRes::toJson() const {
  Json json = JsonWriter()
                  .put("amount", amount)
                  .put("paymentMethod", paymentMethod)
                  .put("paymentMethodName", paymentMethodName)
                  .put("orderTransactionId", orderTransactionId)
                  .put("payment", payment)
                  .put("paymentType", paymentType)
                  .take();
  // Runs after the writer so that it replaces the plain method already stored under this key.
  // Custom without a usable name keeps the plain form.
  if (paymentMethod == PaymentMethodTypeEnum::custom && paymentMethodName &&
      !paymentMethodName->isEmpty())
    json["paymentMethod"] = std::string(kCustomPaymentPrefix) + paymentMethodName->toStdString();
  return json;
}

// fromJson leaves isRefunded false in both lists of a RefundRes, so the caller marks the paid
// entries itself through this copy.
RefundPaymentRes RefundPaymentRes::copyWith() const {
  RefundPaymentRes copy = *this;
  copy.isRefunded = true;
  return copy;
}

std::optional<PaymentMethodModel> RefundPaymentRes::method() const {
  if (paymentMethod == PaymentMethodTypeEnum::custom && paymentMethodName &&
      !paymentMethodName->isEmpty()) {
    PaymentMethodModel m;
    m.type = PaymentMethodTypeEnum::custom;
    m.name = paymentMethodName;
    return m;
  }
  return TransactionUtils::getMethod(paymentMethod, paymentMethodName, paymentType, payment);
}

RefundRes RefundRes::fromJson(const Json& json) {
  const JsonReader r(json);
  RefundRes res;
  res.result = r.opt<bool>("result");
  res.paid = r.list<RefundPaymentRes>("paid");
  res.remain = r.list<RefundPaymentRes>("remain");
  res.creditTransactions = r.list<QString>("creditTransactions");
  return res;
}

Json RefundRes::toJson() const {
  return JsonWriter()
      .put("result", result)
      .put("paid", paid)
      .put("remain", remain)
      .put("creditTransactions", creditTransactions)
      .take();
}

ItemToToRefundRes ItemToToRefundRes::fromJson(const Json& json) {
  const JsonReader r(json);
  // Filled by position, so the order must match the members declared in the struct.
  return {r.list<ItemToRefund>("items"), r.opt<RefundTypeEnum>("type")};
}

Json ItemToToRefundRes::toJson() const {
  return JsonWriter().put("items", items).put("type", type).take();
}

TransactionRefundRes TransactionRefundRes::fromJson(const Json& json) {
  const JsonReader r(json);
  TransactionRefundRes res;
  res.data = r.list<TransactionToRefund>("data");
  res.remainAmount = r.get<double>("remainAmount", 0.0);
  res.isAcceptCash = r.get<bool>("isAcceptCash", false);
  return res;
}

Json TransactionRefundRes::toJson() const {
  return JsonWriter()
      .put("data", data)
      .put("remainAmount", remainAmount)
      .put("isAcceptCash", isAcceptCash)
      .take();
}

}  // namespace zelmora
