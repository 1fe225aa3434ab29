/*
 * Checks how realtime payloads become typed records and back. One order message is decoded by
 * three consumers, each keeping its own keys, and further cases fix which parts may be absent,
 * which are required and how errors read. Decoding runs either through decodeRealtimePayload,
 * which returns a value or an error text, or through fromJson, whose failure the decodeFailure
 * helper turns into a short kind and path. Unknown event names are tolerated as empty, while a
 * value of the wrong type rejects the whole message.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/data/models/realtime_message.h"
#include "tests/app/data/models/model_test_support.h"

namespace zelmora {
namespace {

using test::decodeFailure;
using test::qs;

// One "data" object carries the keys of all three readings of the order topic.
constexpr const char* kOrderTopicMessage =
    R"({"event":"setting","data":{"orderId":"o-1","incrementId":42.9,"shopId":"s-1","count":3,)"
    R"("orderIds":["o-1","o-2"],"isNew":true,"employeeId":"e-7","settingKey":"appearance",)"
    R"("settingValue":{"fontSize":"large"},"extra":[1,2]}})";

template <class T>
T decoded(const char* payload) {
  // The second argument is a label that ends up at the front of the error text. On failure the
  // test is marked failed but goes on with a default record, so callers can read the result
  // without a crash here.
  const RealtimeDecoded<T> result = decodeRealtimePayload<T>(std::string_view(payload), "test");
  EXPECT_TRUE(result.ok()) << result.error;
  return result.value.value_or(T{});
}

TEST(RealtimeMessageTest, EachConsumerReadsItsOwnKeysOfOneOrderMessage) {
  const auto waiting = decoded<PublishOrderEvent>(kOrderTopicMessage);
  EXPECT_EQ(waiting.event, OrderEventEnum::setting);
  // The fraction of 42.9 is cut off, not rounded, so the number becomes 42.
  EXPECT_EQ(waiting.data, (WaitingOrderGateway{qs("o-1"), 42, qs("s-1"), 3}));
  // Writing back gives only the keys this record holds, in a fixed order; the employee, setting
  // and extra keys of the input are gone.
  EXPECT_EQ(dumpJson(waiting.toJson()),
            R"({"event":"setting","data":{"orderId":"o-1","incrementId":42,"shopId":"s-1",)"
            R"("count":3}})");

  const auto change = decoded<PublishOrderChangeEvent>(kOrderTopicMessage);
  EXPECT_EQ(change.data,
            (OrderChangeGateway{qs("o-1"), 42, qs("s-1"), {qs("o-1"), qs("o-2")}, true}));

  const auto kds = decoded<KdsPublishOrderChangeEvent>(kOrderTopicMessage);
  // Stops the test when data is empty, because the lines below dereference it.
  ASSERT_TRUE(kds.data);
  EXPECT_EQ(kds.data->employeeId, qs("e-7"));
  EXPECT_EQ(kds.data->settingKey, KdsShopSettingKeyEnum::appearance);
  // The setting value travels as plain JSON and gets its type only when a row is asked for it,
  // here turning "large" into the enum value. The same row type thus serves both the topic and
  // stored settings.
  const KdsShopSetting row{.shopId = kds.data->shopId,
                           .settingKey = *kds.data->settingKey,
                           .settingValue = kds.data->settingValue};
  EXPECT_EQ(row.getTypeValue<KdsAppearanceSetting>(),
            KdsAppearanceSetting{KdsShopAppearanceSettingEnum::large});
  EXPECT_EQ(dumpJson(kds.data->toJson()),
            R"({"orderId":"o-1","shopId":"s-1","orderIds":["o-1","o-2"],"isNew":true,)"
            R"("employeeId":"e-7","settingKey":"appearance","settingValue":{"fontSize":"large"}})");
  // Encoding and decoding again must lose nothing that the record holds.
  EXPECT_EQ(KdsOrderChangeGateway::fromJson(kds.data->toJson()), *kds.data);
}

TEST(RealtimeMessageTest, OrderEventWireTable) {
  // The position of a name must equal the number of its enumerator, so reordering either side
  // breaks the test. A new event needs a name here and a higher loop bound.
  const char* names[] = {"waiting",      "item_change",    "count_online_order",
                         "served_all",   "hold",           "priority",
                         "recall",       "position",       "setting",
                         "hold_expired", "kds_item_change"};
  for (int i = 0; i < 11; ++i) {
    const auto event = static_cast<OrderEventEnum>(i);
    EXPECT_EQ(toJson(event), names[i]);
    EXPECT_EQ(fromJson<OrderEventEnum>(names[i]), event);
  }
  // Names match exactly: other letter case, a mere prefix of "served_all" and empty text all give
  // no event.
  for (const char* other : {"WAITING", "served", ""})
    EXPECT_EQ(fromJson<OrderEventEnum>(other), std::nullopt) << other;
  EXPECT_EQ(toJson(IPWhiteListEvent::ip_whitelist_change), "ip_whitelist_change");
}

TEST(RealtimeMessageTest, AbsentPartsTakeTheirDefaults) {
  // An unknown event name is not an error; the message still decodes, with the event left empty.
  const auto unknownEvent = decoded<PublishOrderEvent>(R"({"event":"served_some"})");
  EXPECT_EQ(unknownEvent.event, std::nullopt);
  EXPECT_EQ(unknownEvent.data, std::nullopt);

  // An empty data object differs from a missing one: it gives a present record full of defaults,
  // whereas above the data itself is empty.
  const auto empty = decoded<PublishOrderChangeEvent>(R"({"event":"item_change","data":{}})");
  EXPECT_EQ(empty.data, OrderChangeGateway{});
  EXPECT_TRUE(empty.data->orderIds.empty());
  EXPECT_FALSE(empty.data->isNew);
  // A null count is treated like an absent one and becomes 0.
  EXPECT_EQ(decoded<PublishOrderEvent>(R"({"data":{"count":null}})").data->count, 0);

  // On the order topic an unknown setting key is none; in a setting row it is `unknown`.
  const auto kds = decoded<KdsPublishOrderChangeEvent>(R"({"data":{"settingKey":"colours"}})");
  EXPECT_EQ(kds.data->settingKey, std::nullopt);
  EXPECT_EQ(KdsShopSetting::fromJson(parseJson(R"({"settingKey":"colours"})")).settingKey,
            KdsShopSettingKeyEnum::unknown);

  EXPECT_EQ(decoded<CountOnlineOrder>("{}").count, 0);
  EXPECT_EQ(decoded<CountOnlineOrder>(R"({"count":7})").count, 7);
}

TEST(RealtimeMessageTest, HelpRequestsAndAllowList) {
  // Unlike the order events, this event is free text and is kept as sent, with no table of known
  // names.
  const auto help = decoded<HelpTableEvent>(R"({"event":"Need Help!","data":{}})");
  EXPECT_EQ(help.event, qs("Need Help!"));
  EXPECT_EQ(help.data, HelpTable{});
  const auto table =
      decoded<HelpTableEvent>(R"({"data":{"shopId":"s","tableId":"t-3","tableName":"T3"}})");
  EXPECT_EQ(table.data, (HelpTable{qs("s"), qs("t-3"), qs("T3")}));
  // An absent event is written out as an explicit null, not left out.
  EXPECT_EQ(dumpJson(table.toJson()),
            R"({"event":null,"data":{"shopId":"s","tableId":"t-3","tableName":"T3"}})");

  // The content sits under "result" here, not under "data" as in the order and help messages.
  const auto list = decoded<PublishIPWhiteListEvent>(
      R"({"event":"ip_whitelist_change","result":{"ipWhitelist":["1.2.3.4"],)"
      R"("isCheckIpWhitelist":true}})");
  EXPECT_EQ(list.event, IPWhiteListEvent::ip_whitelist_change);
  EXPECT_EQ(list.result, (PublishIPWhiteListResult{{qs("1.2.3.4")}, true}));
  EXPECT_EQ(PublishIPWhiteListEvent::fromJson(list.toJson()), list);
  EXPECT_EQ(decoded<PublishIPWhiteListEvent>(R"({"event":"ip_change"})").event, std::nullopt);
}

TEST(RealtimeMessageTest, PaymentNoticeNeedsItsFourTexts) {
  const auto paid = decoded<PublishPaymentEvent>(
      R"({"provider":"momo","orderId":"o","orderIncrementId":"1042","status":"paid",)"
      R"("totalAmount":12500,"paidAmount":12500.5})");
  // The order number is text in payment notices but a number in order messages; the cases further
  // down refuse a numeric 1042 here.
  EXPECT_EQ(paid.orderIncrementId, qs("1042"));
  EXPECT_TRUE(paid.shouldAnnounce());
  EXPECT_EQ(paid.paidAmountValue(), 12500.5);
  // The amounts keep the form they were sent in.
  EXPECT_EQ(dumpJson(paid.toJson()),
            R"({"provider":"momo","orderId":"o","orderIncrementId":"1042","status":"paid",)"
            R"("totalAmount":12500,"paidAmount":12500.5})");

  // A paid amount of zero, null or none at all still decodes, but must not be announced. The third
  // entry adds an unrelated key so that paidAmount is absent.
  for (const char* amount : {R"("paidAmount":0)", R"("paidAmount":null)", R"("x":1)"}) {
    const std::string text =
        std::string(R"({"provider":"p","orderId":"o","orderIncrementId":"1","status":"s",)") +
        amount + "}";
    EXPECT_FALSE(decoded<PublishPaymentEvent>(text.c_str()).shouldAnnounce()) << amount;
  }
}

// A payload is outside input: whatever arrives gives either a whole record or an error.
TEST(RealtimeMessageTest, MalformedPayloadsGiveAnErrorAndNoRecord) {
  // The numeric cases fail at different limits. 1e30 is a fine double but too large for the
  // integer field, 18446744073709551616 is 2^64, and 9223372036854775808 is 2^63, one above the
  // largest signed 64-bit value. 1e400 exceeds even a double, so its expected text names no field.
  const struct {
    const char* payload;
    const char* reason;  // part of the error text
  } orderCases[] = {
      {"", "malformed JSON"},
      {"{\"event\":\"waiting\"", "malformed JSON"},
      {"[1,2]", "expected an object, got a list"},
      {"\"waiting\"", "expected an object, got a string"},
      {"null", "expected an object, got null"},
      {R"({"event":7})", "at event: expected a string"},
      {R"({"data":"o-1"})", "at data: expected an object"},
      {R"({"data":[{"count":1}]})", "at data: expected an object, got a list"},
      {R"({"data":{"count":"3"}})", "at data.count: expected a number"},
      {R"({"data":{"count":1e30}})", "at data.count: number"},
      {R"({"data":{"count":18446744073709551616}})", "at data.count: number"},
      {R"({"data":{"incrementId":9223372036854775808}})", "at data.incrementId: number"},
      {R"({"data":{"count":1e400}})", "number out of range"},
      {R"({"data":{"orderId":5}})", "at data.orderId: expected a string"},
  };
  for (const auto& c : orderCases) {
    const auto result =
        decodeRealtimePayload<PublishOrderEvent>(std::string_view(c.payload), "PublishOrderEvent");
    EXPECT_FALSE(result.ok()) << c.payload;
    // The caller's label must be in the text, so that a log line tells which message type failed.
    EXPECT_NE(result.error.find("PublishOrderEvent: "), std::string::npos) << result.error;
    EXPECT_NE(result.error.find(c.reason), std::string::npos)
        << c.payload << " -> " << result.error;
  }

  // The path counts list elements from zero, and one bad element fails the whole message instead
  // of being dropped.
  const struct {
    std::string payload;
    const char* failure;
  } otherCases[] = {
      {R"({"data":{"orderIds":["o-1",2]}})", "type at data.orderIds[1]"},
      {R"({"data":{"orderIds":"o-1"}})", "type at data.orderIds"},
      {R"({"data":{"isNew":"true"}})", "type at data.isNew"},
  };
  for (const auto& c : otherCases)
    EXPECT_EQ(decodeFailure([&] { PublishOrderChangeEvent::fromJson(parseJson(c.payload)); }),
              c.failure)
        << c.payload;

  // The four texts are required, and a null one counts as missing, while a number in its place is
  // a type error. The optional paidAmount may be absent but not a string.
  const struct {
    const char* payload;
    const char* failure;
  } paymentCases[] = {
      {R"({"orderId":"o","orderIncrementId":"1","status":"s"})", "missing at provider"},
      {R"({"provider":"p","orderId":null,"orderIncrementId":"1","status":"s"})",
       "missing at orderId"},
      {R"({"provider":"p","orderId":"o","orderIncrementId":1042,"status":"s"})",
       "type at orderIncrementId"},
      {R"({"provider":"p","orderId":"o","orderIncrementId":"1","status":"s","paidAmount":"9"})",
       "type at paidAmount"},
  };
  for (const auto& c : paymentCases) {
    EXPECT_EQ(decodeFailure([&] { PublishPaymentEvent::fromJson(parseJson(c.payload)); }),
              c.failure)
        << c.payload;
    // The same payloads must also come back as an error value, not as an exception, through the
    // decoding entry point.
    EXPECT_FALSE(decodeRealtimePayload<PublishPaymentEvent>(std::string_view(c.payload), "p").ok());
  }

  // The result may be left out altogether, as an earlier test shows, but once present it needs
  // both of its fields.
  const struct {
    const char* payload;
    const char* failure;
  } listCases[] = {
      {R"({"result":{"isCheckIpWhitelist":true}})", "missing at result.ipWhitelist"},
      {R"({"result":{"ipWhitelist":[]}})", "missing at result.isCheckIpWhitelist"},
      {R"({"result":{"ipWhitelist":[1],"isCheckIpWhitelist":true}})",
       "type at result.ipWhitelist[0]"},
      {R"({"result":true})", "type at result"},
  };
  for (const auto& c : listCases)
    EXPECT_EQ(decodeFailure([&] { PublishIPWhiteListEvent::fromJson(parseJson(c.payload)); }),
              c.failure)
        << c.payload;

  // Nesting far beyond any message is refused before it is walked.
  const std::string deep =
      R"({"data":{"settingValue":)" + std::string(5000, '[') + std::string(5000, ']') + "}}";
  // The brackets are balanced and settingValue accepts lists, so depth alone is the reason for the
  // refusal.
  const auto tooDeep = decodeRealtimePayload<KdsPublishOrderChangeEvent>(deep, "kds");
  EXPECT_FALSE(tooDeep.ok());
  EXPECT_NE(tooDeep.error.find("nested deeper"), std::string::npos) << tooDeep.error;

  // The raw payload bytes arrive as a QByteArray from the client.
  const auto fromBytes = decodeRealtimePayload<HelpTableEvent>(
      QByteArray(R"({"data":{"tableId":"t"}})"), "HelpTableEvent");
  // Ends the test before an empty value could be dereferenced on the next line.
  ASSERT_TRUE(fromBytes.ok());
  EXPECT_EQ(fromBytes.value->data->tableId, qs("t"));
}

}  // namespace
}  // namespace zelmora
