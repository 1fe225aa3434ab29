// The kitchen's events over the real path: the shop publishes to the private broker at QoS 1 and
// the client's own MQTT manager hears them on "order_shop_<shopId>" over the WebSocket endpoint,
// each after its call and none for a refused one.

#include <gtest/gtest.h>

#include "app/common/mqtt/mqtt_client_manager.h"
#include "sample_backend/realtime.h"
#include "sample_shop_fixture.h"
#include "tests/support/mqtt_peers.h"
#include "tests/support/task_runner.h"

namespace zelmora_test {
namespace {

// Sets up the whole way of an event: the shop hands it to the publisher, the publisher sends it to
// the broker over TCP, and the bridge carries it over a WebSocket to the client's manager, whose
// messages are collected in `received`. The parts are started in that dependency order, as the
// ports of the broker and the bridge are needed by what connects to them.
class KitchenRealtimeTest : public SampleShopTest {
 protected:
  void SetUp() override {
    SampleShopTest::SetUp();
    QString failure;
    ASSERT_TRUE(broker.start(&failure)) << failure.toStdString();
    bridge = std::make_unique<sample_backend::MqttWebSocketBridge>(broker.tcpPort());
    ASSERT_TRUE(bridge->listen(0)) << bridge->errorString().toStdString();
    publisher = std::make_unique<sample_backend::MqttPublisher>(broker.tcpPort());
    shop->setPublisher([this](const QString& topic, const QByteArray& payload) {
      publisher->publish(topic, payload);
    });
    auto options = zelmora::productionMqttOptions(
        QStringLiteral("ws://127.0.0.1:%1/mqtt").arg(bridge->port()));
    options.connectTimeout = std::chrono::milliseconds(3000);
    options.logSink = [this](zelmora::LogLevel, const QString& line) { log << line; };
    client = std::make_unique<zelmora::MQTTClientManager>(options);
    runTask(client->connect());
    ASSERT_EQ(client->connectionState(), zelmora::MqttConnectionState::connected)
        << log.join(u'\n').toStdString();
    // Connected before subscribing, so that no message can arrive without a listener. Each message
    // is checked for its topic and kept in order of arrival.
    QObject::connect(client->messagesStream(), &zelmora::MqttMessageStream::messages, client.get(),
                     [this](const QList<zelmora::MqttReceivedMessage>& messages) {
                       for (const auto& m : messages) {
                         EXPECT_EQ(m.topic, QStringLiteral("order_shop_shop-hcm"));
                         received.push_back(zelmora::parseJson(m.payloadText().toStdString()));
                       }
                     });
    client->subscribe(QStringLiteral("shop-hcm"), QStringLiteral("order_shop"));
    // The broker passes a message on only to subscriptions it already has, so a call made before
    // this point could lose its event. The manager's log line is the sign that the subscription
    // stands.
    ASSERT_TRUE(waitUntil([&] {
      return log.contains(QStringLiteral("MQTT onSubscribed order_shop_shop-hcm"));
    })) << log.join(u'\n').toStdString();
    token = signIn();
  }

  // The call's answer status, and the one message it published.
  Json call(const char* method, const char* path, const std::string& body = {}) {
    // Counting from before the call ties the message to it. A stray message from an earlier step
    // would be returned in place of the expected one, and the caller's check of the event name
    // would then fail. If nothing arrives the result is a null Json, which fails those checks too.
    const std::size_t before = received.size();
    const auto answer = send(method, path, body, token);
    EXPECT_EQ(answer.status, 200) << path << " " << answer.body.toStdString();
    if (!waitUntil([&] { return received.size() > before; })) return Json();
    EXPECT_EQ(received.size(), before + 1) << path;
    return received.back();
  }

  // Declared first and so destroyed last, after the bridge, the publisher and the client that
  // depend on it.
  sample_backend::PrivateBroker broker;
  std::unique_ptr<sample_backend::MqttWebSocketBridge> bridge;
  std::unique_ptr<sample_backend::MqttPublisher> publisher;
  std::unique_ptr<zelmora::MQTTClientManager> client;
  QStringList log;
  std::vector<Json> received;
  QByteArray token;
};

// Takes one order through the kitchen's and the waiter's calls. As call() expects exactly one
// message for each, the sequence also shows that no step announces twice.
TEST_F(KitchenRealtimeTest, EachKitchenChangeIsAnnouncedAfterItsCall) {
  const Json placed =
      call("POST", "/api/v1/kiosk/orders/place-order",
           Json{{"shopId", "shop-hcm"},
                {"toGo", true},
                {"orderItems",
                 Json::array({{{"productId", "hcm-p001"}, {"qty", 2}, {"price", 2500000.0}}})}}
               .dump());
  EXPECT_EQ(placed["event"], "item_change");
  EXPECT_EQ(placed["data"]["isNew"], true);
  EXPECT_EQ(placed["data"]["shopId"], "shop-hcm");
  const std::string id = placed["data"]["orderId"];
  EXPECT_TRUE(placed["data"]["incrementId"].is_number_integer());
  // The id of the line is read from the shop's own store; the calls below that serve, recall and
  // void need it.
  const std::string line = shop->orders().at(QString::fromStdString(id))["orderItems"][0]["id"];

  // A refused call publishes nothing: the next message is the next call's.
  EXPECT_EQ(send("PUT", "/api/v1/kds/management/mark-as-done/nope", {}, token).status, 400);
  // A hold whose time has passed is answered with 200 but must not be announced either. If it
  // were, the next call() would return a "hold" where "item_change" is expected.
  EXPECT_EQ(send("PUT", "/api/v1/kds/management/hold",
                 Json{{"orderId", id}, {"holdDateTime", "2020-01-01T00:00:00Z"}}.dump(), token)
                .status,
            200);

  // The joined path is a temporary string that lives until the end of this statement, so its
  // c_str() is valid during the call.
  const Json served = call("PUT", ("/api/v1/kds/management/mark-as-done/" + line).c_str());
  EXPECT_EQ(served["event"], "item_change");
  EXPECT_EQ(served["data"]["isNew"], false);
  EXPECT_EQ(served["data"]["orderIds"], Json::array({id}));

  // The waiter's route announces the same event as the kitchen's, with the order's id in a list,
  // although the request names only the line.
  const Json waiter =
      call("PUT", ("/api/v1/kiosk/serving/served-item?orderItemIds[]=" + line).c_str());
  EXPECT_EQ(waiter["event"], "item_change");
  EXPECT_EQ(waiter["data"]["orderIds"], Json::array({id}));

  const Json recall =
      call("PUT", "/api/v1/kds/management/recall",
           Json{{"orderId", id}, {"orderItems", Json::array({{{"orderItemId", line}, {"qty", 1}}})}}
               .dump());
  EXPECT_EQ(recall["event"], "recall");
  EXPECT_EQ(recall["data"]["orderId"], id);

  const std::string order = Json{{"orderId", id}}.dump();
  const Json priority = call("PUT", "/api/v1/kds/management/priority",
                             Json{{"orderId", id}, {"isPriority", true}}.dump());
  EXPECT_EQ(priority["event"], "priority");
  EXPECT_EQ(priority["data"]["orderId"], id);
  const Json position = call("PUT", "/api/v1/kds/management/order-position",
                             Json{{"orderId", id}, {"positionKey", "to_back"}}.dump());
  EXPECT_EQ(position["event"], "position");
  EXPECT_EQ(position["data"]["orderId"], id);

  const auto at = [&](qint64 ms) {
    return zelmora::DateTime::fromMillisecondsSinceEpoch(ms, true).toIso8601String();
  };
  // One minute ahead of the shop's time, so unlike the hold of 2020 this one takes effect. The
  // release that follows is announced as "hold" too, not under a name of its own.
  const Json hold = call("PUT", "/api/v1/kds/management/hold",
                         Json{{"orderId", id}, {"holdDateTime", at(nowMs + 60'000)}}.dump());
  EXPECT_EQ(hold["event"], "hold");
  const Json release = call("PUT", "/api/v1/kds/management/release", order);
  EXPECT_EQ(release["event"], "hold");
  EXPECT_EQ(release["data"]["orderId"], id);

  // The request has a slot for each setting, and settingKey tells which one counts. The event
  // carries only that value, without the null ones, and the id of the employee who made the
  // change.
  const Json setting =
      call("POST", "/api/v1/kds/management/shop-setting",
           R"({"settingKey":"item_summary","itemSummary":{"itemSummaryPosition":"right"},
                                "appearance":null,"filtering":null,"transitionTimes":null,
                                "displayMode":null})");
  EXPECT_EQ(setting["event"], "setting");
  EXPECT_EQ(setting["data"]["settingKey"], "item_summary");
  EXPECT_EQ(setting["data"]["settingValue"], Json({{"itemSummaryPosition", "right"}}));
  EXPECT_FALSE(setting["data"]["employeeId"].get<std::string>().empty());

  const Json voided = call(
      "PUT", "/api/v2/kiosk/orders/void-order",
      Json{{"orderId", id},
           {"deleteOrderItems", {{{"id", line}, {"qty", 1}, {"reason", "Item is out of stock"}}}}}
          .dump());
  EXPECT_EQ(voided["event"], "item_change");
  EXPECT_EQ(voided["data"]["orderIds"], Json::array({id}));
  EXPECT_EQ(voided["data"]["isNew"], false);

  // Concerns the whole shop, so the data holds the shop's id and no order. The waiter's route for
  // the same purpose gives the same event.
  const Json all = call("PUT", "/api/v1/kds/management/served-all-orders");
  EXPECT_EQ(all["event"], "served_all");
  EXPECT_EQ(all["data"], Json({{"shopId", "shop-hcm"}}));
  const Json shopOrders = call("PUT", "/api/v1/kiosk/serving/shop-orders");
  EXPECT_EQ(shopOrders["event"], "served_all");
}

// The hold ends two seconds ahead with no further call, so the second message must come from the
// shop itself. The wait of six seconds leaves room for that.
TEST_F(KitchenRealtimeTest, AHoldEndsOnItsOwnOnce) {
  const std::string hold =
      Json{{"orderId", "hcm-order-table"},
           {"holdDateTime",
            zelmora::DateTime::fromMillisecondsSinceEpoch(nowMs + 2000, true).toIso8601String()}}
          .dump();
  EXPECT_EQ(call("PUT", "/api/v1/kds/management/hold", hold)["event"], "hold");
  ASSERT_TRUE(waitUntil([&] { return received.size() == 2; }, std::chrono::milliseconds(6000)));
  EXPECT_EQ(received[1]["event"], "hold_expired");
  EXPECT_EQ(received[1]["data"]["orderId"], "hcm-order-table");
  // The end of the hold is also stored, not just announced.
  EXPECT_TRUE(shop->orders().at(QStringLiteral("hcm-order-table"))["holdOrderTime"].is_null());
  // A later call's message comes next: the hold ended once.
  const Json after = call("PUT", "/api/v1/kds/management/priority",
                          R"({"orderId":"hcm-order-table","isPriority":true})");
  EXPECT_EQ(after["event"], "priority");
  // Three in all: hold, hold_expired and priority. A second expiry would either have been returned
  // in place of "priority" or raised this count.
  EXPECT_EQ(received.size(), 3u);
}

}  // namespace
}  // namespace zelmora_test
