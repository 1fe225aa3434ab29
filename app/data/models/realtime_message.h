#pragma once

// The payloads the server pushes on the shop's realtime topics: waiting orders and their count,
// order and kitchen changes, help requests from tables, the network allow-list and online
// payment notices. Consumers decode every payload through `decodeRealtimePayload`, which never
// throws: a payload that is not a JSON object of the record's shape gives an error to log.

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/common/json/json_codec.h"
#include "app/data/models/kds_setting.h"

namespace zelmora {

// The event names of the order topic; declaration order is their fixed order.
enum class OrderEventEnum {
  waiting,
  item_change,
  count_online_order,
  served_all,
  hold,
  priority,
  recall,
  position,
  setting,
  hold_expired,
  kds_item_change
};

template <>
struct EnumWire<OrderEventEnum> {
  using enum OrderEventEnum;
  static constexpr WireEntry<OrderEventEnum> table[] = {{waiting, "waiting"},
                                                        {item_change, "item_change"},
                                                        {count_online_order, "count_online_order"},
                                                        {served_all, "served_all"},
                                                        {hold, "hold"},
                                                        {priority, "priority"},
                                                        {recall, "recall"},
                                                        {position, "position"},
                                                        {setting, "setting"},
                                                        {hold_expired, "hold_expired"},
                                                        {kds_item_change, "kds_item_change"}};
};

// New online orders and how many now wait (read by the root component).
struct WaitingOrderGateway {
  std::optional<QString> orderId;
  std::optional<std::int64_t> incrementId;
  std::optional<QString> shopId;
  std::int64_t count = 0;

  bool operator==(const WaitingOrderGateway&) const = default;
  static WaitingOrderGateway fromJson(const Json& json);
  Json toJson() const;
};

// Orders whose items changed (read by the serving screen).
struct OrderChangeGateway {
  std::optional<QString> orderId;
  std::optional<std::int64_t> incrementId;
  std::optional<QString> shopId;
  std::vector<QString> orderIds;
  bool isNew = false;

  bool operator==(const OrderChangeGateway&) const = default;
  static OrderChangeGateway fromJson(const Json& json);
  Json toJson() const;
};

// Kitchen changes, including a changed kitchen setting (read by the kitchen display).
struct KdsOrderChangeGateway {
  std::optional<QString> orderId;
  std::optional<QString> shopId;
  std::vector<QString> orderIds;
  bool isNew = false;
  std::optional<QString> employeeId;
  // A key outside the list is none here, not `unknown` as in a setting row.
  std::optional<KdsShopSettingKeyEnum> settingKey;
  std::optional<Json> settingValue;  // as KdsShopSetting::getTypeValue reads it

  bool operator==(const KdsOrderChangeGateway&) const;
  static KdsOrderChangeGateway fromJson(const Json& json);
  Json toJson() const;
};

// The three readings of the order topic share one form: an event and its data object.
template <class Data>
struct OrderTopicEvent {
  std::optional<OrderEventEnum> event;  // an unknown name is none
  std::optional<Data> data;

  bool operator==(const OrderTopicEvent&) const = default;

  static OrderTopicEvent fromJson(const Json& json) {
    const JsonReader r(json);
    OrderTopicEvent e;
    e.event = r.opt<OrderEventEnum>("event");
    e.data = r.opt<Data>("data");
    return e;
  }
  Json toJson() const { return JsonWriter().put("event", event).put("data", data).take(); }
};

using PublishOrderEvent = OrderTopicEvent<WaitingOrderGateway>;
using PublishOrderChangeEvent = OrderTopicEvent<OrderChangeGateway>;
using KdsPublishOrderChangeEvent = OrderTopicEvent<KdsOrderChangeGateway>;

struct HelpTable {
  std::optional<QString> shopId;
  std::optional<QString> tableId;
  std::optional<QString> tableName;

  bool operator==(const HelpTable&) const = default;
  static HelpTable fromJson(const Json& json);
  Json toJson() const;
};

// A table asks for staff. The event name is kept as sent and not looked at.
struct HelpTableEvent {
  std::optional<QString> event;
  std::optional<HelpTable> data;

  bool operator==(const HelpTableEvent&) const = default;
  static HelpTableEvent fromJson(const Json& json);
  Json toJson() const;
};

enum class IPWhiteListEvent { ip_whitelist_change };

template <>
struct EnumWire<IPWhiteListEvent> {
  using enum IPWhiteListEvent;
  static constexpr WireEntry<IPWhiteListEvent> table[] = {
      {ip_whitelist_change, "ip_whitelist_change"}};
};

// Both fields are required: a result without them fails the decode.
struct PublishIPWhiteListResult {
  std::vector<QString> ipWhitelist;  // allowed public addresses
  bool isCheckIpWhitelist = false;

  bool operator==(const PublishIPWhiteListResult&) const = default;
  static PublishIPWhiteListResult fromJson(const Json& json);
  Json toJson() const;
};

struct PublishIPWhiteListEvent {
  std::optional<IPWhiteListEvent> event;
  std::optional<PublishIPWhiteListResult> result;

  bool operator==(const PublishIPWhiteListEvent&) const = default;
  static PublishIPWhiteListEvent fromJson(const Json& json);
  Json toJson() const;
};

// An online payment was received. Flat: the fields are the top-level keys; the four texts are
// required. The amounts are kept as the JSON numbers sent (integer or decimal).
struct PublishPaymentEvent {
  QString provider;
  QString orderId;
  QString orderIncrementId;
  QString status;
  std::optional<Json> totalAmount;
  std::optional<Json> paidAmount;

  bool operator==(const PublishPaymentEvent&) const;
  static PublishPaymentEvent fromJson(const Json& json);
  Json toJson() const;

  // The paid amount as a number, 0 when absent.
  double paidAmountValue() const;
  // The notice is announced only for a paid amount above 0.
  bool shouldAnnounce() const { return paidAmountValue() > 0; }
};

// A count of waiting online orders as the badge and the state hold it: saturated to
// 0 ... INT_MAX, never wrapped.
int shownOrderCount(std::int64_t count);

// The answer of the REST call that counts waiting online orders.
struct CountOnlineOrder {
  std::int64_t count = 0;

  bool operator==(const CountOnlineOrder&) const = default;
  static CountOnlineOrder fromJson(const Json& json);
  Json toJson() const;
};

// A payload decoded into T, or why it was dropped (no payload text in it).
template <class T>
struct RealtimeDecoded {
  std::optional<T> value;
  std::string error;

  bool ok() const { return value.has_value(); }
};

namespace realtime_detail {
// The payload as a JSON object; throws JsonError for text that is not JSON or not an object.
Json parsePayloadObject(std::string_view payload);
std::string failureText(const char* record, const std::exception& e);
}  // namespace realtime_detail

// Parses `payload` (UTF-8 JSON text), requires an object and decodes it as T. Never throws.
template <class T>
RealtimeDecoded<T> decodeRealtimePayload(std::string_view payload, const char* recordName) {
  try {
    return {T::fromJson(realtime_detail::parsePayloadObject(payload)), {}};
  } catch (const std::exception& e) {
    return {std::nullopt, realtime_detail::failureText(recordName, e)};
  }
}
template <class T>
RealtimeDecoded<T> decodeRealtimePayload(const QByteArray& payload, const char* recordName) {
  return decodeRealtimePayload<T>(
      std::string_view(payload.constData(), static_cast<size_t>(payload.size())), recordName);
}

}  // namespace zelmora
