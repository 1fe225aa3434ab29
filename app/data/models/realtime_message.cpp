/*
 * Decodes and encodes the realtime payloads, and holds the parts of decodeRealtimePayload that
 * need no template. That function calls parsePayloadObject, passes the object to the record's
 * fromJson, and turns an exception from either into an error built by failureText. The order,
 * kitchen and waiting records are the data part of an OrderTopicEvent, whereas a payment notice is
 * read straight from the top level. How strict a record is depends on the reader call for each
 * field: require makes a missing key fail the whole payload, while the others leave none or a
 * default.
 */
#include "app/data/models/realtime_message.h"

#include <algorithm>
#include <limits>

#include "app/data/models/raw_json_fields.h"

namespace zelmora {

WaitingOrderGateway WaitingOrderGateway::fromJson(const Json& json) {
  const JsonReader r(json);
  WaitingOrderGateway g;
  g.orderId = r.opt<QString>("orderId");
  g.incrementId = r.opt<std::int64_t>("incrementId");
  g.shopId = r.opt<QString>("shopId");
  g.count = r.get<std::int64_t>("count", 0);
  return g;
}

Json WaitingOrderGateway::toJson() const {
  return JsonWriter()
      .put("orderId", orderId)
      .put("incrementId", incrementId)
      .put("shopId", shopId)
      .put("count", count)
      .take();
}

OrderChangeGateway OrderChangeGateway::fromJson(const Json& json) {
  const JsonReader r(json);
  OrderChangeGateway g;
  g.orderId = r.opt<QString>("orderId");
  g.incrementId = r.opt<std::int64_t>("incrementId");
  g.shopId = r.opt<QString>("shopId");
  // orderId and orderIds are read side by side and not merged, so an id sent only as orderId does
  // not show up in orderIds.
  g.orderIds = r.list<QString>("orderIds");
  g.isNew = r.get<bool>("isNew", false);
  return g;
}

Json OrderChangeGateway::toJson() const {
  return JsonWriter()
      .put("orderId", orderId)
      .put("incrementId", incrementId)
      .put("shopId", shopId)
      .put("orderIds", orderIds)
      .put("isNew", isNew)
      .take();
}

KdsOrderChangeGateway KdsOrderChangeGateway::fromJson(const Json& json) {
  const JsonReader r(json);
  KdsOrderChangeGateway g;
  g.orderId = r.opt<QString>("orderId");
  g.shopId = r.opt<QString>("shopId");
  g.orderIds = r.list<QString>("orderIds");
  g.isNew = r.get<bool>("isNew", false);
  g.employeeId = r.opt<QString>("employeeId");
  g.settingKey = r.opt<KdsShopSettingKeyEnum>("settingKey");
  // Taken as raw JSON with no type asked for, so a value of an unexpected type passes the decode
  // and has to be handled where it is read.
  g.settingValue = r.opt<Json>("settingValue");
  return g;
}

Json KdsOrderChangeGateway::toJson() const {
  return JsonWriter()
      .put("orderId", orderId)
      .put("shopId", shopId)
      .put("orderIds", orderIds)
      .put("isNew", isNew)
      .put("employeeId", employeeId)
      .put("settingKey", settingKey)
      .put("settingValue", settingValue)
      .take();
}

HelpTable HelpTable::fromJson(const Json& json) {
  const JsonReader r(json);
  HelpTable t;
  t.shopId = r.opt<QString>("shopId");
  t.tableId = r.opt<QString>("tableId");
  t.tableName = r.opt<QString>("tableName");
  return t;
}

Json HelpTable::toJson() const {
  return JsonWriter()
      .put("shopId", shopId)
      .put("tableId", tableId)
      .put("tableName", tableName)
      .take();
}

HelpTableEvent HelpTableEvent::fromJson(const Json& json) {
  const JsonReader r(json);
  HelpTableEvent e;
  e.event = r.opt<QString>("event");
  e.data = r.opt<HelpTable>("data");
  return e;
}

Json HelpTableEvent::toJson() const {
  return JsonWriter().put("event", event).put("data", data).take();
}

PublishIPWhiteListResult PublishIPWhiteListResult::fromJson(const Json& json) {
  const JsonReader r(json);
  PublishIPWhiteListResult result;
  // Both keys are required because the defaults, an empty list and false, would look like real
  // settings. If one is missing, the whole event fails to decode, not just its result.
  result.ipWhitelist = r.require<std::vector<QString>>("ipWhitelist");
  result.isCheckIpWhitelist = r.require<bool>("isCheckIpWhitelist");
  return result;
}

Json PublishIPWhiteListResult::toJson() const {
  return JsonWriter()
      .put("ipWhitelist", ipWhitelist)
      .put("isCheckIpWhitelist", isCheckIpWhitelist)
      .take();
}

PublishIPWhiteListEvent PublishIPWhiteListEvent::fromJson(const Json& json) {
  const JsonReader r(json);
  PublishIPWhiteListEvent e;
  e.event = r.opt<IPWhiteListEvent>("event");
  e.result = r.opt<PublishIPWhiteListResult>("result");
  return e;
}

Json PublishIPWhiteListEvent::toJson() const {
  return JsonWriter().put("event", event).put("result", result).take();
}

PublishPaymentEvent PublishPaymentEvent::fromJson(const Json& json) {
  const JsonReader r(json);
  PublishPaymentEvent e;
  e.provider = r.require<QString>("provider");
  e.orderId = r.require<QString>("orderId");
  e.orderIncrementId = r.require<QString>("orderIncrementId");
  e.status = r.require<QString>("status");
  // Absent or null gives none, but an amount sent as a string such as "12" throws, and the whole
  // notice is then dropped. Keeping the JSON number lets toJson write an integer back as an
  // integer and a decimal as a decimal.
  e.totalAmount = raw_json::number(r, "totalAmount");
  e.paidAmount = raw_json::number(r, "paidAmount");
  return e;
}

Json PublishPaymentEvent::toJson() const {
  return JsonWriter()
      .put("provider", provider)
      .put("orderId", orderId)
      .put("orderIncrementId", orderIncrementId)
      .put("status", status)
      .put("totalAmount", totalAmount)
      .put("paidAmount", paidAmount)
      .take();
}

// The conversion relies on fromJson having let only JSON numbers through. A missing amount becomes
// 0.0, which makes shouldAnnounce false, as does a negative one.
double PublishPaymentEvent::paidAmountValue() const {
  return paidAmount ? paidAmount->get<double>() : 0.0;
}

CountOnlineOrder CountOnlineOrder::fromJson(const Json& json) {
  const JsonReader r(json);
  return {.count = r.get<std::int64_t>("count", 0)};
}

int shownOrderCount(std::int64_t count) {
  // The clamp has to run in 64 bits, before the cast: 3000000000 becomes 2147483647, while casting
  // first would give -1294967296. A count of -3 becomes 0. The template argument is spelled out
  // because the three arguments have different types and deduction would fail.
  return static_cast<int>(std::clamp<std::int64_t>(count, 0, std::numeric_limits<int>::max()));
}

Json CountOnlineOrder::toJson() const {
  return JsonWriter().put("count", count).take();
}

namespace realtime_detail {

Json parsePayloadObject(std::string_view payload) {
  Json json = parseJson(payload);
  // Valid JSON such as [] or 5 is stopped here, so a record's fromJson is handed only objects on
  // this path.
  if (!json.is_object()) json_detail::throwType("an object", json);
  return json;
}

// Called inside the catch block. The text is copied into a new string, so the result stays valid
// after the exception is gone.
std::string failureText(const char* record, const std::exception& e) {
  return std::string(record) + ": " + e.what();
}

}  // namespace realtime_detail

// Out of line: the defaulted comparison of JSON values is costly to compile in every unit.
bool KdsOrderChangeGateway::operator==(const KdsOrderChangeGateway&) const = default;
bool PublishPaymentEvent::operator==(const PublishPaymentEvent&) const = default;

}  // namespace zelmora
