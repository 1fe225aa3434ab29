/*
 * Decodes order and payment answers with a JsonReader and encodes them back with a JsonWriter
 * under the same keys. Fields read with opt keep a missing value apart from a real one.
 * ConfirmOrderRes is stricter and throws on a status it does not know. PlaceOrderRes also has a
 * masked form for logs and a grandTotal that is neither read from nor written to JSON.
 */
#include "app/data/models/responses/order_responses.h"

#include "app/common/utils/log_redactor.h"

namespace zelmora {

PlaceOrderRes PlaceOrderRes::fromJson(const Json& json) {
  const JsonReader r(json);
  PlaceOrderRes res;
  // A missing result counts as false, so an answer without the field does not report success.
  res.result = r.get<bool>("result", false);
  res.clientSecret = r.opt<QString>("clientSecret");
  res.paymentIntentId = r.opt<Json>("paymentIntentId");
  res.orderId = r.opt<QString>("orderId");
  res.orderTransactionId = r.opt<QString>("orderTransactionId");
  return res;
}

Json PlaceOrderRes::toJson() const {
  return JsonWriter()
      .put("result", result)
      .put("clientSecret", clientSecret)
      .put("paymentIntentId", paymentIntentId)
      .put("orderId", orderId)
      .put("orderTransactionId", orderTransactionId)
      .take();
}

Json PlaceOrderRes::toLogJson() const {
  Json json = toJson();
  // A null stays null, so the log shows whether a value came. The whole value is replaced,
  // whatever JSON type paymentIntentId holds.
  for (const char* key : {"clientSecret", "paymentIntentId"})
    if (!json[key].is_null()) json[key] = LogRedactor::mask().toStdString();
  return json;
}

// Sets grandTotal, which fromJson leaves at its default, so a decoded result has a total only
// after this call.
PlaceOrderRes PlaceOrderRes::copyWith(std::optional<double> newGrandTotal) const {
  PlaceOrderRes copy = *this;
  if (newGrandTotal) copy.grandTotal = *newGrandTotal;
  return copy;
}

SplitPaymentRes SplitPaymentRes::fromJson(const Json& json) {
  const JsonReader r(json);
  // Filled by position; both are optional strings, so swapping them would still compile and pass
  // the client secret off as a transaction id.
  return {r.opt<QString>("orderTransactionId"), r.opt<QString>("clientSecret")};
}

Json SplitPaymentRes::toJson() const {
  return JsonWriter()
      .put("orderTransactionId", orderTransactionId)
      .put("clientSecret", clientSecret)
      .take();
}

ApplyDiscountRes ApplyDiscountRes::fromJson(const Json& json) {
  const JsonReader r(json);
  ApplyDiscountRes res;
  res.discountedAmount = r.opt<double>("discountedAmount");
  res.taxAmount = r.opt<double>("taxAmount");
  res.discountErrorIds = r.list<QString>("discountErrorIds");
  return res;
}

Json ApplyDiscountRes::toJson() const {
  return JsonWriter()
      .put("discountedAmount", discountedAmount)
      .put("taxAmount", taxAmount)
      .put("discountErrorIds", discountErrorIds)
      .take();
}

ExpiredDiscount ExpiredDiscount::fromJson(const Json& json) {
  const JsonReader r(json);
  return {r.opt<QString>("id"), r.opt<QString>("name")};
}

Json ExpiredDiscount::toJson() const {
  return JsonWriter().put("id", id).put("name", name).take();
}

HandleDiscountRes HandleDiscountRes::fromJson(const Json& json) {
  const JsonReader r(json);
  HandleDiscountRes res;
  res.order = r.opt<Order>("order");
  res.expiredDiscount = r.list<ExpiredDiscount>("expiredDiscount");
  return res;
}

Json HandleDiscountRes::toJson() const {
  return JsonWriter().put("order", order).put("expiredDiscount", expiredDiscount).take();
}

DiscountItemRes DiscountItemRes::fromJson(const Json& json) {
  const JsonReader r(json);
  return {r.opt<double>("price"), r.opt<QString>("discountId")};
}

Json DiscountItemRes::toJson() const {
  return JsonWriter().put("price", price).put("discountId", discountId).take();
}

ConfirmOrderRes ConfirmOrderRes::fromJson(const Json& json) {
  const JsonReader r(json);
  ConfirmOrderRes res;
  // Read as text first to tell two cases apart: no status returns an empty result, while an
  // unknown one throws and quotes the text.
  const std::optional<std::string> status = r.opt<std::string>("orderStatus");
  if (!status) return res;
  // Qualified because the member fromJson hides the namespace's function template here.
  res.orderStatus = zelmora::fromJson<OrderStatusEnum>(*status);
  if (!res.orderStatus) {
    std::string supported;
    for (const auto& [value, name] : EnumWire<OrderStatusEnum>::table) {
      if (!supported.empty()) supported += ", ";
      supported += name;
    }
    // The received text is cut to its first 64 bytes so that a long answer cannot flood the
    // message.
    throw JsonError(
        JsonError::Kind::format,
        "unknown order status \"" + status->substr(0, 64) + "\"; supported: " + supported,
        "orderStatus");
  }
  return res;
}

Json ConfirmOrderRes::toJson() const {
  return JsonWriter().put("orderStatus", orderStatus).take();
}

RecallPaymentRes RecallPaymentRes::fromJson(const Json& json) {
  const JsonReader r(json);
  // Reading the list with opt keeps a missing transactionIds apart from an empty one.
  return {r.opt<bool>("result"), r.opt<std::vector<QString>>("transactionIds")};
}

Json RecallPaymentRes::toJson() const {
  return JsonWriter().put("result", result).put("transactionIds", transactionIds).take();
}

// Out of line: the defaulted comparison of JSON values is costly to compile in every unit.
bool PlaceOrderRes::operator==(const PlaceOrderRes&) const = default;

}  // namespace zelmora
