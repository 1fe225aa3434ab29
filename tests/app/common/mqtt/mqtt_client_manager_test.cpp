// The realtime client against a real mosquitto on 127.0.0.1, over ws and over wss (socat
// terminating TLS with a certificate made for the test).
#include "app/common/mqtt/mqtt_client_manager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QRegularExpression>
#include <QtNetwork/QTcpServer>

#include <cstdlib>

#include "tests/app/common/mqtt/mqtt_test_support.h"
#include "tests/support/mqtt_peers.h"

namespace zelmora {
namespace {

using namespace zelmora_test;
using ::testing::ElementsAre;

const QRegularExpression kClientId(QStringLiteral(
    "^pos_client_[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));

class MqttMosquittoTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    broker_ = new MosquittoBroker;
    ASSERT_TRUE(broker_->start()) << broker_->lastError().toStdString();
  }
  static void TearDownTestSuite() {
    delete broker_;
    broker_ = nullptr;
  }
  void SetUp() override {
    if (!broker_) GTEST_SKIP() << "mosquitto did not start";
  }

  // Connects and subscribes "<prefix>_<shop>", waiting for the broker's acknowledgement.
  void connectAndSubscribe(MQTTClientManager& manager, QStringList& log, const QString& shop,
                           const QString& prefix) {
    ASSERT_TRUE(connectWithin(manager));
    ASSERT_EQ(manager.connectionState(), MqttConnectionState::connected)
        << log.join('\n').toStdString();
    manager.subscribe(shop, prefix);
    ASSERT_TRUE(waitForLine(log, QStringLiteral("MQTT onSubscribed ") + prefix + '_' + shop))
        << log.join('\n').toStdString();
  }

  static MosquittoBroker* broker_;
};
MosquittoBroker* MqttMosquittoTest::broker_ = nullptr;

TEST_F(MqttMosquittoTest, ReceivesQos1AndQos0MessagesOnASubscribedTopic) {
  QStringList log;
  Received received;
  MQTTClientManager manager(localMqttOptions(broker_->wsUrl(), &log));
  EXPECT_EQ(manager.messagesStream(), nullptr);
  EXPECT_TRUE(kClientId.match(manager.clientIdentifier()).hasMatch())
      << manager.clientIdentifier().toStdString();

  auto done = std::make_shared<bool>(false);
  connectAndMark(&manager, done);
  ASSERT_NE(manager.messagesStream(), nullptr);
  received.attach(manager);
  ASSERT_TRUE(QTest::qWaitFor([&] { return *done; }, 10000));
  connectAndSubscribe(manager, log, QStringLiteral("42"), QStringLiteral("order_shop"));

  ASSERT_TRUE(broker_->publish(QStringLiteral("order_shop_42"), R"({"event":"waiting"})", 1));
  ASSERT_TRUE(broker_->publish(QStringLiteral("order_shop_42"), "B\xc3\xa0n 7", 0));
  ASSERT_TRUE(broker_->publish(QStringLiteral("order_shop_43"), "other shop", 1));
  ASSERT_TRUE(QTest::qWaitFor([&] { return received.messages.size() >= 2; }, 10000));

  EXPECT_EQ(received.deliveries, 2);
  EXPECT_EQ(received.messages[0], (MqttReceivedMessage{QStringLiteral("order_shop_42"),
                                                       R"({"event":"waiting"})", 1, false}));
  EXPECT_EQ(received.messages[1],
            (MqttReceivedMessage{QStringLiteral("order_shop_42"), "B\xc3\xa0n 7", 0, false}));
  EXPECT_EQ(received.messages[1].payloadText(), QStringLiteral("Bàn 7"));
  EXPECT_THAT(log, ElementsAre(QStringLiteral("MQTT onConnected"),
                               QStringLiteral("MQTT onSubscribed order_shop_42")));

  manager.disconnect();
  EXPECT_EQ(manager.connectionState(), MqttConnectionState::disconnected);
  EXPECT_EQ(log.last(), QStringLiteral("MQTT onDisconnected"));
  EXPECT_THROW(manager.subscribe(QStringLiteral("42"), QStringLiteral("table_shop")),
               MqttConnectionError);
}

TEST_F(MqttMosquittoTest, InvalidUtf8PayloadArrivesWithItsBytesAndAsEmptyText) {
  QStringList log;
  Received received;
  MQTTClientManager manager(localMqttOptions(broker_->wsUrl(), &log));
  connectAndSubscribe(manager, log, QStringLiteral("9"), QStringLiteral("paygate"));
  received.attach(manager);
  const QByteArray bytes = QByteArray::fromHex("7b22ff22c0af7d");
  ASSERT_TRUE(broker_->publish(QStringLiteral("paygate_9"), bytes, 1));
  ASSERT_TRUE(QTest::qWaitFor([&] { return received.messages.size() == 1; }, 10000));
  EXPECT_EQ(received.messages[0].payload, bytes);
  EXPECT_EQ(received.messages[0].payloadText(), QString());
}

// A retained message far above the limit on one shop topic: read past and dropped with one
// warning, while the connection stays up and every topic keeps its traffic. mosquitto writes
// WebSocket messages at some 40 KB/s (a 2 MiB message takes about a minute), so the limit is
// scaled down here: 64 KiB, and a message of twice that. The 2 MiB case at the real limit runs
// against the in-process broker.
TEST_F(MqttMosquittoTest, ARetainedMessageTwiceTheLimitIsDroppedAndTheConnectionStays) {
  const QString big = QStringLiteral("order_shop_11"), other = QStringLiteral("product_shop_11");
  constexpr std::uint32_t limit = 64 * 1024;
  QByteArray payload;
  while (payload.size() < 2 * limit) payload.append("PAYLOAD-MARKER ");
  ASSERT_TRUE(broker_->publish(big, payload, 1, true));
  QStringList log, warnings;
  Received received;
  MqttClientOptions options = localMqttOptions(broker_->wsUrl(), &log, &warnings);
  options.maxIncomingPacketSize = limit;
  MQTTClientManager manager(options);
  ASSERT_TRUE(connectWithin(manager));
  received.attach(manager);
  connectAndSubscribe(manager, log, QStringLiteral("11"), QStringLiteral("product_shop"));
  connectAndSubscribe(manager, log, QStringLiteral("11"), QStringLiteral("order_shop"));
  // Topic length, topic, packet id and payload.
  const QString dropped = QStringLiteral(
                              "MQTT message on order_shop_11 dropped: %1 bytes, above "
                              "the limit of %2 bytes")
                              .arg(2 + big.size() + 2 + payload.size())
                              .arg(limit);
  ASSERT_TRUE(waitForLine(warnings, dropped, 1, 30s)) << log.join('\n').toStdString();

  ASSERT_TRUE(broker_->publish(other, "small", 1));
  ASSERT_TRUE(broker_->publish(big, "next", 0));
  ASSERT_TRUE(QTest::qWaitFor([&] { return received.messages.size() == 2; }, 10000))
      << log.join('\n').toStdString();
  EXPECT_EQ(received.messages[0], (MqttReceivedMessage{other, "small", 1, false}));
  EXPECT_EQ(received.messages[1], (MqttReceivedMessage{big, "next", 0, false}));
  EXPECT_THAT(warnings, ElementsAre(dropped));
  EXPECT_EQ(log.count(QStringLiteral("MQTT onConnected")), 1);
  EXPECT_EQ(manager.connectionState(), MqttConnectionState::connected);
  for (const QString& line : log) EXPECT_FALSE(line.contains(QStringLiteral("PAYLOAD-MARKER")));
  EXPECT_TRUE(broker_->publish(big, {}, 1, true));  // the broker serves the other tests
}

TEST_F(MqttMosquittoTest, TwoManagersHoldTwoConnectionsAndBothReceive) {
  QStringList rootLog, paymentLog;
  Received rootReceived, paymentReceived;
  MQTTClientManager root(localMqttOptions(broker_->wsUrl(), &rootLog));
  MQTTClientManager payment(localMqttOptions(broker_->wsUrl(), &paymentLog));
  EXPECT_NE(root.clientIdentifier(), payment.clientIdentifier());
  connectAndSubscribe(root, rootLog, QStringLiteral("5"), QStringLiteral("order_shop"));
  connectAndSubscribe(payment, paymentLog, QStringLiteral("5"), QStringLiteral("order_shop"));
  payment.subscribe(QStringLiteral("5"), QStringLiteral("payment_shop"));
  ASSERT_TRUE(waitForLine(paymentLog, QStringLiteral("MQTT onSubscribed payment_shop_5")));
  rootReceived.attach(root);
  paymentReceived.attach(payment);

  ASSERT_TRUE(broker_->publish(QStringLiteral("order_shop_5"), "o1", 1));
  ASSERT_TRUE(broker_->publish(QStringLiteral("payment_shop_5"), "p1", 1));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return rootReceived.messages.size() == 1 && paymentReceived.messages.size() == 2; },
      10000));
  EXPECT_EQ(rootReceived.messages[0].payload, "o1");
  EXPECT_EQ(paymentReceived.messages[0].payload, "o1");
  EXPECT_EQ(paymentReceived.messages[1].topic, QStringLiteral("payment_shop_5"));
  // Both stayed connected: mosquitto drops the older of two connections with one identifier.
  EXPECT_EQ(root.connectionState(), MqttConnectionState::connected);
  EXPECT_EQ(payment.connectionState(), MqttConnectionState::connected);
}

TEST_F(MqttMosquittoTest, SubscribingTheSameTopicTwiceSubscribesOnce) {
  QStringList log;
  MQTTClientManager manager(localMqttOptions(broker_->wsUrl(), &log));
  connectAndSubscribe(manager, log, QString(), QStringLiteral("table_shop"));
  manager.subscribe(QString(), QStringLiteral("table_shop"));
  manager.subscribe(QStringLiteral("1"), QStringLiteral("table_shop"));
  ASSERT_TRUE(waitForLine(log, QStringLiteral("MQTT onSubscribed table_shop_1")));
  EXPECT_THAT(log, ElementsAre(QStringLiteral("MQTT onConnected"),
                               QStringLiteral("MQTT onSubscribed table_shop_"),
                               QStringLiteral("MQTT onSubscribed table_shop_1")));
}

TEST_F(MqttMosquittoTest, DisconnectWithoutAConnectionDoesNothing) {
  QStringList log;
  MQTTClientManager fresh(localMqttOptions(broker_->wsUrl(), &log));
  fresh.disconnect();
  EXPECT_EQ(fresh.connectionState(), MqttConnectionState::disconnected);

  MqttClientOptions refused =
      localMqttOptions(QStringLiteral("ws://127.0.0.1:%1").arg(freeLoopbackPort()), &log);
  MQTTClientManager failed(refused);
  ASSERT_TRUE(connectWithin(failed));
  ASSERT_EQ(log.size(), 1);
  failed.disconnect();
  EXPECT_EQ(log.size(), 1);
  EXPECT_EQ(failed.connectionState(), MqttConnectionState::disconnected);
}

TEST(MqttUnreachableTest, ConnectEndsAfterTheAttemptsAndSubscribeRaises) {
  const quint16 port = freeLoopbackPort();
  QStringList log;
  MQTTClientManager manager(localMqttOptions(QStringLiteral("ws://127.0.0.1:%1").arg(port), &log));
  ASSERT_TRUE(connectWithin(manager));
  EXPECT_EQ(manager.connectionState(), MqttConnectionState::disconnected);
  ASSERT_EQ(log.size(), 1);
  EXPECT_EQ(log[0], QStringLiteral("MQTT Exception - no connection to ws://127.0.0.1:%1 after 3 "
                                   "attempts: Connection refused")
                        .arg(port));
  EXPECT_NE(manager.messagesStream(), nullptr);
  try {
    manager.subscribe(QStringLiteral("1"), QStringLiteral("order_shop"));
    ADD_FAILURE() << "subscribe did not raise";
  } catch (const MqttConnectionError& error) {
    EXPECT_STREQ(error.what(), "MQTT client is not connected (state disconnected)");
  }
}

TEST(MqttUnreachableTest, ASilentPeerUsesThreeTimedAttempts) {
  QTcpServer silent;  // accepts TCP but never answers the WebSocket handshake
  ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
  int accepted = 0;
  QObject::connect(&silent, &QTcpServer::newConnection, [&] {
    while (silent.hasPendingConnections()) {
      silent.nextPendingConnection();
      ++accepted;
    }
  });
  QStringList log;
  MqttClientOptions options =
      localMqttOptions(QStringLiteral("ws://127.0.0.1:%1").arg(silent.serverPort()), &log);
  options.connectTimeout = 200ms;
  MQTTClientManager manager(options);
  QElapsedTimer clock;
  clock.start();
  ASSERT_TRUE(connectWithin(manager));
  EXPECT_GE(clock.elapsed(), 600);
  EXPECT_EQ(accepted, 3);
  ASSERT_EQ(log.size(), 1);
  EXPECT_EQ(log[0], QStringLiteral("MQTT Exception - no connection to ws://127.0.0.1:%1 after 3 "
                                   "attempts: no connection acknowledgement within 200 ms")
                        .arg(silent.serverPort()));
}

// Frees its coroutine frame only when the wait in it ended: marks both.
struct PendingConnect {
  bool resumed = false;
  bool freed = false;
  MqttConnectionState stateAfter = MqttConnectionState::connecting;
};
struct FrameMark {
  PendingConnect* mark;
  ~FrameMark() { mark->freed = true; }
};
QCoro::Task<> connectMarked(MQTTClientManager* manager, PendingConnect* mark) {
  const FrameMark frame{mark};
  co_await manager->connect();
  mark->resumed = true;
  mark->stateAfter = manager->connectionState();
}

// In a child process (the application object goes): a connect still waiting on a silent peer
// ends as failed, and its frame goes, when the application ends. No event loop runs then.
[[noreturn]] void endTheApplicationDuringAConnect() {
  QTcpServer silent;
  if (!silent.listen(QHostAddress::LocalHost, 0)) std::_Exit(2);
  QStringList log;
  MqttClientOptions options =
      localMqttOptions(QStringLiteral("ws://127.0.0.1:%1").arg(silent.serverPort()), &log);
  options.connectTimeout = 60s;
  MQTTClientManager manager(options);
  PendingConnect mark;
  connectMarked(&manager, &mark);
  if (!QTest::qWaitFor([&] { return silent.hasPendingConnections(); }, 10000)) std::_Exit(3);
  if (mark.resumed || manager.connectionState() != MqttConnectionState::connecting) std::_Exit(4);
  QCoreApplication::instance()->~QCoreApplication();
  const bool ended = mark.resumed && mark.freed &&
                     mark.stateAfter == MqttConnectionState::disconnected &&
                     manager.connectionState() == MqttConnectionState::disconnected;
  std::_Exit(ended ? 0 : 1);
}

TEST(MqttApplicationEndTest, AConnectPendingAtTheEndEndsAsFailedAndFreesItsFrame) {
  // The child runs this test again from the start rather than a fork of a process with threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(endTheApplicationDuringAConnect(), ::testing::ExitedWithCode(0), "");
}

TEST(MqttBrokerRestartTest, MessagesResumeWithinTheCapAfterAnOutage) {
  MosquittoBroker broker;
  ASSERT_TRUE(broker.start()) << broker.lastError().toStdString();
  QStringList log, warnings;
  Received received;
  MqttClientOptions options = localMqttOptions(broker.wsUrl(), &log, &warnings);
  options.reconnectDelay = 50ms;
  options.maxReconnectDelay = 400ms;
  options.reconnectJitter = [] { return 0.999; };  // the longest waits
  std::chrono::milliseconds clock{0};
  options.clock = [&clock] { return clock; };
  MQTTClientManager manager(options);
  ASSERT_TRUE(connectWithin(manager));
  manager.subscribe(QStringLiteral("3"), QStringLiteral("product_shop"));
  manager.subscribe(QStringLiteral("3"), QStringLiteral("ip_whitelist"));
  ASSERT_TRUE(waitForLine(log, QStringLiteral("MQTT onSubscribed ip_whitelist_3")));
  received.attach(manager);
  ASSERT_TRUE(broker.publish(QStringLiteral("product_shop_3"), "before", 1));
  ASSERT_TRUE(QTest::qWaitFor([&] { return received.messages.size() == 1; }, 10000));

  broker.kill();
  ASSERT_TRUE(waitForLine(log, QStringLiteral("MQTT onDisconnected")));
  EXPECT_EQ(manager.connectionState(), MqttConnectionState::connecting);
  EXPECT_THROW(manager.subscribe(QStringLiteral("3"), QStringLiteral("paygate")),
               MqttConnectionError);
  // Out long enough for the back-off to reach its cap: waits of 49, 99, 199, 399 ms.
  const auto failed = [](int attempt) {
    return QStringLiteral("MQTT reconnection attempt %1 failed: Connection refused").arg(attempt);
  };
  ASSERT_TRUE(waitForLine(log, failed(5))) << log.join('\n').toStdString();
  // The loss and the first failure are warnings; then one a minute, with the attempt count.
  const QString lost =
      QStringLiteral("MQTT connection lost: The remote host closed the connection");
  EXPECT_THAT(warnings, ElementsAre(lost, failed(1)));
  clock += 60s;
  ASSERT_TRUE(waitForLine(log, failed(6))) << log.join('\n').toStdString();
  clock += 59s;
  ASSERT_TRUE(waitForLine(log, failed(7))) << log.join('\n').toStdString();
  EXPECT_THAT(warnings, ElementsAre(lost, failed(1), failed(6)));
  ASSERT_TRUE(broker.start()) << broker.lastError().toStdString();
  QElapsedTimer back;
  back.start();

  ASSERT_TRUE(waitForLine(log, QStringLiteral("MQTT onSubscribed product_shop_3"), 2, 20s))
      << log.join('\n').toStdString();
  // One capped wait and a connection set-up on loopback.
  EXPECT_LT(back.elapsed(), 400 + 1000);
  ASSERT_TRUE(waitForLine(log, QStringLiteral("MQTT onSubscribed ip_whitelist_3"), 2));
  EXPECT_EQ(manager.connectionState(), MqttConnectionState::connected);
  ASSERT_TRUE(broker.publish(QStringLiteral("product_shop_3"), "after", 1));
  ASSERT_TRUE(broker.publish(QStringLiteral("ip_whitelist_3"), "list", 0));
  ASSERT_TRUE(QTest::qWaitFor([&] { return received.messages.size() == 3; }, 10000));
  EXPECT_EQ(received.messages[1].payload, "after");
  EXPECT_EQ(received.messages[2].topic, QStringLiteral("ip_whitelist_3"));
  EXPECT_EQ(log.count(QStringLiteral("MQTT onConnected")), 2);
  EXPECT_THAT(warnings, ElementsAre(lost, failed(1), failed(6)));
  const qsizetype failures = log.filter(QStringLiteral("MQTT reconnection attempt ")).size();
  EXPECT_TRUE(
      log.contains(QStringLiteral("MQTT connection restored after %1 attempts").arg(failures + 1)))
      << log.join('\n').toStdString();
}

class MqttSecureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(broker_.start()) << broker_.lastError().toStdString();
    ASSERT_TRUE(tls_.start(broker_.wsPort())) << tls_.lastError().toStdString();
    ASSERT_FALSE(tls_.caCertificates().isEmpty());
  }
  QString url() const { return QStringLiteral("wss://127.0.0.1:%1").arg(tls_.port()); }

  MosquittoBroker broker_;
  TlsTerminator tls_;
};

TEST_F(MqttSecureTest, ReceivesOverWssWhenTheBrokerCertificateIsTrusted) {
  QStringList log;
  Received received;
  MqttClientOptions options = localMqttOptions(url(), &log);
  options.extraCaCertificates = tls_.caCertificates();
  MQTTClientManager manager(options);
  ASSERT_TRUE(connectWithin(manager));
  ASSERT_EQ(manager.connectionState(), MqttConnectionState::connected)
      << log.join('\n').toStdString();
  manager.subscribe(QStringLiteral("8"), QStringLiteral("payment_shop"));
  ASSERT_TRUE(waitForLine(log, QStringLiteral("MQTT onSubscribed payment_shop_8")));
  received.attach(manager);
  ASSERT_TRUE(broker_.publish(QStringLiteral("payment_shop_8"), R"({"status":"succeeded"})", 1));
  ASSERT_TRUE(QTest::qWaitFor([&] { return received.messages.size() == 1; }, 10000));
  EXPECT_EQ(received.messages[0].payloadText(), QStringLiteral(R"({"status":"succeeded"})"));
}

TEST_F(MqttSecureTest, AnUntrustedBrokerCertificateIsRefused) {
  QStringList log;
  MQTTClientManager manager(localMqttOptions(url(), &log));
  ASSERT_TRUE(connectWithin(manager));
  EXPECT_EQ(manager.connectionState(), MqttConnectionState::disconnected);
  ASSERT_EQ(log.size(), 1);
  EXPECT_EQ(log[0], QStringLiteral("MQTT Exception - no connection to %1 after 3 attempts: The "
                                   "certificate is self-signed, and untrusted")
                        .arg(url()));
  EXPECT_THROW(manager.subscribe(QStringLiteral("8"), QStringLiteral("payment_shop")),
               MqttConnectionError);
}

TEST(MqttProductionOptionsTest, UsesTheEnvironmentBrokerOnPort443) {
  const MqttClientOptions options =
      productionMqttOptions(QStringLiteral("wss://broker.example.com:8884/mqtt"));
  EXPECT_EQ(options.brokerUrl.toString(), QStringLiteral("wss://broker.example.com:443/mqtt"));
  EXPECT_EQ(productionMqttOptions(QStringLiteral("wss://broker.example.com")).brokerUrl.toString(),
            QStringLiteral("wss://broker.example.com:443"));
  EXPECT_EQ(options.connectTimeout, 5000ms);
  EXPECT_EQ(options.maxConnectAttempts, 3);
  EXPECT_EQ(options.keepAlive, 60s);
  EXPECT_TRUE(options.extraCaCertificates.isEmpty());
  // A broker back after an outage is heard from within a few seconds.
  EXPECT_LE(options.maxReconnectDelay, 5s);
  EXPECT_GE(options.stableConnectionTime, 5s);
  EXPECT_EQ(options.maxIncomingPacketSize, 1024u * 1024u);
}

}  // namespace
}  // namespace zelmora
