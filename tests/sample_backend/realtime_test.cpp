/*
 * Checks the sample backend's live channels end to end over loopback. In the MQTT tests a change
 * made on the shop goes through its publisher to a private broker, and a bridge passes it on over
 * WebSocket to the client. One test listens with the bare MQTT manager and reads the raw payloads,
 * the other goes through the shop subscriptions and gets decoded results. Both wait for the
 * subscriptions to be confirmed before they change anything. The last test sends a plain HTTP
 * login to the sample server and checks the refusal.
 */
#include <gtest/gtest.h>

#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <memory>

#include "app/common/mqtt/mqtt_client_manager.h"
#include "app/presentation/app/shop_realtime.h"
#include "sample_backend/http_server.h"
#include "sample_backend/realtime.h"
#include "sample_shop_fixture.h"
#include "tests/support/mqtt_peers.h"
#include "tests/support/task_runner.h"

namespace zelmora_test {
namespace {

// The whole path of a catalogue change: the shop's data changes, the publisher sends it to the
// private broker, and the client's own MQTT manager hears it over the WebSocket endpoint.
TEST(SampleRealtime, ACatalogueChangeReachesASubscribedClient) {
  // The broker has to be started first, because the bridge and the publisher are both built with
  // its port.
  sample_backend::PrivateBroker broker;
  QString error;
  ASSERT_TRUE(broker.start(&error)) << error.toStdString();
  sample_backend::MqttWebSocketBridge bridge(broker.tcpPort());
  ASSERT_TRUE(bridge.listen(0)) << bridge.errorString().toStdString();
  sample_backend::MqttPublisher publisher(broker.tcpPort());
  sample_backend::SampleShop shop(sampleData());
  // The callback holds the publisher by reference, so the publisher is declared before the shop
  // and outlives it.
  shop.setPublisher(
      [&](const QString& topic, const QByteArray& payload) { publisher.publish(topic, payload); });

  zelmora::MqttClientOptions options =
      zelmora::productionMqttOptions(QStringLiteral("ws://127.0.0.1:%1/mqtt").arg(bridge.port()));
  options.connectTimeout = std::chrono::milliseconds(3000);
  QStringList log;
  // The log is more than a help on failure: the test reads it below to learn when each
  // subscription is confirmed.
  options.logSink = [&log](zelmora::LogLevel, const QString& line) { log << line; };
  zelmora::MQTTClientManager client(options);
  runTask(client.connect());
  ASSERT_EQ(client.connectionState(), zelmora::MqttConnectionState::connected)
      << log.join(u'\n').toStdString();
  std::vector<zelmora::MqttReceivedMessage> received;
  // Connected before the first subscribe, so no message can come in unheard. One signal may carry
  // several messages, so they are stored one by one.
  QObject::connect(client.messagesStream(), &zelmora::MqttMessageStream::messages, &client,
                   [&](const QList<zelmora::MqttReceivedMessage>& messages) {
                     for (const auto& m : messages) received.push_back(m);
                   });
  client.subscribe(QStringLiteral("shop-hcm"), QStringLiteral("product_shop"));
  client.subscribe(QStringLiteral("shop-hcm"), QStringLiteral("table_shop"));
  // A broker passes an ordinary message only to those subscribed at that moment, so a change made
  // earlier could be lost. The topic joins both arguments: "product_shop" and "shop-hcm" give
  // "product_shop_shop-hcm".
  ASSERT_TRUE(waitUntil([&] {
    return log.contains(QStringLiteral("MQTT onSubscribed product_shop_shop-hcm")) &&
           log.contains(QStringLiteral("MQTT onSubscribed table_shop_shop-hcm"));
  })) << log.join(u'\n').toStdString();

  ASSERT_TRUE(shop.changeProduct(QString(), QStringLiteral("hcm-p002"), 3100000.0));
  ASSERT_TRUE(shop.requestTableHelp(QStringLiteral("shop-hcm"), QStringLiteral("T3")));
  // Waits for both messages, as the checks below read them by position: the product change first,
  // then the table request.
  ASSERT_TRUE(waitUntil([&] { return received.size() == 2; }));
  EXPECT_EQ(received[0].topic, QStringLiteral("product_shop_shop-hcm"));
  // The two payloads are built differently: the product change holds its data under "result", the
  // table request has it at the top level.
  const Json change = zelmora::parseJson(received[0].payloadText().toStdString());
  EXPECT_EQ(change["event"], "change_product");
  EXPECT_EQ(change["result"]["data"]["products"][0]["id"], "hcm-p002");
  EXPECT_EQ(change["result"]["data"]["products"][0]["price"], 3100000.0);
  EXPECT_EQ(received[1].topic, QStringLiteral("table_shop_shop-hcm"));
  EXPECT_EQ(zelmora::parseJson(received[1].payloadText().toStdString())["data"]["tableName"], "T3");
  client.disconnect();
}

// The same change, heard by the client's shop subscriptions: it reaches the catalogue-change
// handler decoded, for the shop the client is signed in at.
TEST(SampleRealtime, ACatalogueChangeReachesTheClientsCatalogueHandler) {
  sample_backend::PrivateBroker broker;
  QString error;
  ASSERT_TRUE(broker.start(&error)) << error.toStdString();
  sample_backend::MqttWebSocketBridge bridge(broker.tcpPort());
  ASSERT_TRUE(bridge.listen(0)) << bridge.errorString().toStdString();
  sample_backend::MqttPublisher publisher(broker.tcpPort());
  sample_backend::SampleShop shop(sampleData());
  shop.setPublisher(
      [&](const QString& topic, const QByteArray& payload) { publisher.publish(topic, payload); });

  zelmora::MqttClientOptions options =
      zelmora::productionMqttOptions(QStringLiteral("ws://127.0.0.1:%1/mqtt").arg(bridge.port()));
  options.connectTimeout = std::chrono::milliseconds(3000);
  QStringList log;
  options.logSink = [&log](zelmora::LogLevel, const QString& line) { log << line; };
  // Filled by the hook with results that are already decoded, so this test reads fields where the
  // one above reads JSON.
  std::vector<zelmora::PublishProductRes> changes;
  QStringList errors;
  zelmora::ShopRealtimeHooks hooks;
  hooks.syncProduct = [&](const zelmora::PublishProductRes& result) { changes.push_back(result); };
  hooks.log = [&](zelmora::LogLevel, const QString& line) { errors << line; };
  // Declared after the lists its hooks and log sink write to, so it is destroyed before them.
  zelmora::ShopRealtime realtime(std::make_unique<zelmora::MQTTClientManager>(options),
                                 QStringLiteral("shop-hcm"), std::move(hooks));
  runTask(realtime.connect());
  // The test subscribes to nothing itself: connect() does so for the shop id given above, and all
  // five confirmations must be in before the product changes.
  ASSERT_TRUE(waitUntil([&] { return log.filter(QStringLiteral("onSubscribed")).size() == 5; }))
      << log.join(u'\n').toStdString();

  ASSERT_TRUE(shop.changeProduct(QString(), QStringLiteral("hcm-p002"), 3100000.0));
  ASSERT_TRUE(waitUntil([&] { return !changes.empty(); })) << errors.join(u'\n').toStdString();
  ASSERT_TRUE(changes[0].data);
  ASSERT_EQ(changes[0].data->products.size(), 1u);
  EXPECT_EQ(changes[0].data->products[0].id, QStringLiteral("hcm-p002"));
  EXPECT_EQ(changes[0].data->products[0].price, 3100000.0);
  // The hook's log is kept apart from the MQTT log. A line of whatever level in it fails the test.
  EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

TEST(SampleHttpServer, AnswersOverLoopback) {
  sample_backend::SampleShop shop(sampleData());
  sample_backend::SampleHttpServer server(
      [&](const sample_backend::HttpRequest& request) { return shop.handle(request); });
  ASSERT_TRUE(server.listen(0));
  std::vector<int> statuses;
  // Set before the request is sent, so the answer to it is recorded on the server's side too.
  server.answered = [&](const sample_backend::HttpRequest&, const sample_backend::HttpResponse& r) {
    statuses.push_back(r.status);
  };
  QNetworkAccessManager network;
  QNetworkRequest request(
      QUrl(QStringLiteral("http://127.0.0.1:%1/api/v1/auth/kiosk/login").arg(server.port())));
  request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
  // After five seconds without progress the request is aborted and counts as finished. It then has
  // no HTTP status, which reads as 0 and fails the check for 401.
  request.setTransferTimeout(5000);
  // The caller owns the reply. Being declared after the network manager, it is deleted first.
  std::unique_ptr<QNetworkReply> reply(network.post(
      request, QByteArray(R"({"brandCode":"ZELCAFE","phoneNumber":"0901000001","password":"1"})")));
  ASSERT_TRUE(waitUntil([&] { return reply->isFinished(); }));
  EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 401);
  EXPECT_EQ(zelmora::parseJson(reply->readAll().toStdString())["error"], "user_incorrect_password");
  // Exactly one answer was given, with the same status that the client received.
  EXPECT_EQ(statuses, std::vector<int>{401});
}

}  // namespace
}  // namespace zelmora_test
