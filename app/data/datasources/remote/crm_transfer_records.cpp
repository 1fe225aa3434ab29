/*
 * Turns the JSON of the customer and figures answers into typed records and back, and builds the
 * body of the metrics query. A record's fromJson asks a JsonReader for its fields by key, and its
 * toJson chains the same fields through a JsonWriter. The keys are repeated as text on both sides,
 * so a key renamed on one side only stops a written record from reading back. Figures accepted
 * under several keys go through firstNumber, where the key that toJson writes comes first.
 */
#include "app/data/datasources/remote/crm_transfer_records.h"

#include <initializer_list>
#include <string_view>

#include "app/data/models/raw_json_fields.h"

namespace zelmora {
namespace {

// The first of `keys` whose value is not null, as a number.
std::optional<double> firstNumber(const JsonReader& r,
                                  std::initializer_list<std::string_view> keys) {
  // The order of the keys decides: "totalAmount" 1250 beside "revenue" 900 gives 1250. A missing
  // or null value moves on to the next key, while 0 is a value and ends the search. A value of the
  // wrong type is not passed over in favour of a later key; it fails the read.
  for (const std::string_view key : keys)
    if (auto value = r.opt<double>(key)) return value;
  return std::nullopt;
}

}  // namespace

// A meta without points still makes a record, only with its points none. That differs from having
// no meta at all, though the points mapping treats both alike.
CrmKioskCustomerMetaDto CrmKioskCustomerMetaDto::fromJson(JsonView json) {
  const JsonReader r(json);
  return {.currentPoints = r.opt<std::int64_t>("currentPoints")};
}

Json CrmKioskCustomerMetaDto::toJson() const {
  return JsonWriter().put("currentPoints", currentPoints).take();
}

CrmKioskCustomerDto CrmKioskCustomerDto::fromJson(JsonView json) {
  const JsonReader r(json);
  // Filled by assignment, so the order of these lines is free. The shorter records use designated
  // initializers, which C++ requires in the order the fields are declared.
  CrmKioskCustomerDto c;
  c.id = r.opt<QString>("id");
  c.code = r.opt<QString>("code");
  c.firstName = r.opt<QString>("firstName");
  c.lastName = r.opt<QString>("lastName");
  c.email = r.opt<QString>("email");
  c.phoneNumber = r.opt<QString>("phoneNumber");
  c.gender = r.opt<std::int64_t>("gender");
  c.dob = r.opt<DateTime>("dob");
  c.note = r.opt<QString>("note");
  c.avatar = r.opt<QString>("avatar");
  c.address = r.opt<QString>("address");
  c.membershipType = r.opt<QString>("membershipType");
  c.createdAt = r.opt<DateTime>("createdAt");
  c.meta = r.opt<CrmKioskCustomerMetaDto>("meta");
  c.pointsBalance = r.opt<std::int64_t>("pointsBalance");
  c.tierId = r.opt<QString>("tierId");
  c.tierName = r.opt<QString>("tierName");
  c.shopId = r.opt<QString>("shopId");
  // The attribute values and labels stay raw JSON, so their inner keys pass through without being
  // named here; the details are decoded into typed records.
  c.attributes = raw_json::object(r, "attributes");
  c.attributeLabels = raw_json::object(r, "attributeLabels");
  c.attributeDetails = r.opt<std::vector<CustomerAttributeDetail>>("attributeDetails");
  return c;
}

// Writes each key that fromJson reads, under the same name. That includes gender, note, avatar,
// address and tierId, which the CRM mappings do not carry over.
Json CrmKioskCustomerDto::toJson() const {
  return JsonWriter()
      .put("id", id)
      .put("code", code)
      .put("firstName", firstName)
      .put("lastName", lastName)
      .put("email", email)
      .put("phoneNumber", phoneNumber)
      .put("gender", gender)
      .put("dob", dob)
      .put("note", note)
      .put("avatar", avatar)
      .put("address", address)
      .put("membershipType", membershipType)
      .put("createdAt", createdAt)
      .put("meta", meta)
      .put("pointsBalance", pointsBalance)
      .put("tierId", tierId)
      .put("tierName", tierName)
      .put("shopId", shopId)
      .put("attributes", attributes)
      .put("attributeLabels", attributeLabels)
      .put("attributeDetails", attributeDetails)
      .take();
}

// The record holds no customer id: the phone, which the metrics query also filters by, is the
// field that ties these figures to a customer.
Customer360MetricsDto Customer360MetricsDto::fromJson(JsonView json) {
  const JsonReader r(json);
  return {.phone = r.opt<QString>("phone"),
          .revenue = r.opt<double>("revenue"),
          .lastOrderAt = r.opt<DateTime>("lastOrderAt"),
          .points = r.opt<std::int64_t>("points"),
          .tierName = r.opt<QString>("tierName")};
}

Json Customer360MetricsDto::toJson() const {
  return JsonWriter()
      .put("phone", phone)
      .put("revenue", revenue)
      .put("lastOrderAt", lastOrderAt)
      .put("points", points)
      .put("tierName", tierName)
      .take();
}

// The order number is an integer here and becomes text only in the order mapping.
Customer360OrderDto Customer360OrderDto::fromJson(JsonView json) {
  const JsonReader r(json);
  return {.orderId = r.opt<QString>("orderId"),
          .orderNo = r.opt<std::int64_t>("orderNo"),
          .createdAt = r.opt<DateTime>("createdAt"),
          .total = r.opt<double>("total"),
          .itemCount = r.opt<std::int64_t>("itemCount"),
          .paymentMethod = r.opt<QString>("paymentMethod")};
}

Json Customer360OrderDto::toJson() const {
  return JsonWriter()
      .put("orderId", orderId)
      .put("orderNo", orderNo)
      .put("createdAt", createdAt)
      .put("total", total)
      .put("itemCount", itemCount)
      .put("paymentMethod", paymentMethod)
      .take();
}

// skuCode and lastPurchasedAt are read and written back, but the favorite mapping leaves them out.
Customer360FavoriteDto Customer360FavoriteDto::fromJson(JsonView json) {
  const JsonReader r(json);
  return {.productId = r.opt<QString>("productId"),
          .productName = r.opt<QString>("productName"),
          .skuCode = r.opt<QString>("skuCode"),
          .image = r.opt<QString>("image"),
          .purchaseCount = r.opt<std::int64_t>("purchaseCount"),
          .lastPurchasedAt = r.opt<DateTime>("lastPurchasedAt"),
          .totalSpend = firstNumber(r, {"totalSpend", "totalAmount", "total", "revenue"})};
}

// The spend goes out as "totalSpend" whichever key it came in under. A record read from "revenue"
// 900 is written with "totalSpend" 900 and reads back the same, because that key is tried first.
Json Customer360FavoriteDto::toJson() const {
  return JsonWriter()
      .put("productId", productId)
      .put("productName", productName)
      .put("skuCode", skuCode)
      .put("image", image)
      .put("purchaseCount", purchaseCount)
      .put("lastPurchasedAt", lastPurchasedAt)
      .put("totalSpend", totalSpend)
      .take();
}

// The first four figures have one key each; the last three have alternatives. Each of those is
// looked up on its own, so one answer may give "minOrder" together with "maxOrderValue".
Customer360SummaryDto Customer360SummaryDto::fromJson(JsonView json) {
  const JsonReader r(json);
  return {.orderCount = r.opt<std::int64_t>("orderCount"),
          .lifetimeSpend = r.opt<double>("lifetimeSpend"),
          .averageOrderValue = r.opt<double>("averageOrderValue"),
          .lastOrderAt = r.opt<DateTime>("lastOrderAt"),
          .minOrderValue = firstNumber(r, {"minOrderValue", "minOrder", "lowestOrder"}),
          .maxOrderValue = firstNumber(r, {"maxOrderValue", "maxOrder", "highestOrder"}),
          .visitFrequency = firstNumber(r, {"visitFrequency", "frequency"})};
}

Json Customer360SummaryDto::toJson() const {
  return JsonWriter()
      .put("orderCount", orderCount)
      .put("lifetimeSpend", lifetimeSpend)
      .put("averageOrderValue", averageOrderValue)
      .put("lastOrderAt", lastOrderAt)
      .put("minOrderValue", minOrderValue)
      .put("maxOrderValue", maxOrderValue)
      .put("visitFrequency", visitFrequency)
      .take();
}

// For the phones "0901" and "0902" the body is
// {"filters":[{"field":"phone","operator":"in","values":["0901","0902"]}]}.
Json Customer360MetricsRequest::toJson() const {
  // Starts as an array, so that a request without phones still sends an empty list and not null.
  Json list = Json::array();
  // Phones travel as JSON text, which keeps a leading zero or plus sign that a number would lose.
  // toStdString gives UTF-8.
  for (const QString& value : values) list.push_back(value.toStdString());
  Json filter = Json::object();
  filter["field"] = "phone";
  filter["operator"] = "in";
  filter["values"] = std::move(list);
  Json body = Json::object();
  // The filters are a list even though there is just the one.
  body["filters"] = Json::array({std::move(filter)});
  return body;
}

}  // namespace zelmora
