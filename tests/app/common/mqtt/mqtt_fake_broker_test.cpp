// The realtime client against a scripted broker: exact packets on the wire, keep-alive,
// acknowledgements and what happens when the broker sends something broken.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QtCore/QRegularExpression>

#include "app/common/mqtt/mqtt_client_manager.h"
#include "tests/app/common/mqtt/fake_mqtt_broker.h"
#include "tests/app/common/mqtt/mqtt_test_support.h"

namespace zelmora {
namespace {

using namespace zelmora_test;
using ::testing::ElementsAre;

// The cast to quint8 keeps the shift unsigned: 0x82, the first byte of a SUBSCRIBE, gives 8, while
// a signed char would give a negative number. An empty packet yields 0, which matches none of the
// types tested for here.
int packetType(const QByteArray& packet) {
  return packet.isEmpty() ? 0 : static_cast<quint8>(packet[0]) >> 4;
}

// A packet announcing a body of 2 MiB: a PUBLISH on "order_shop_6" whose payload starts with
// a marker that must never reach the log. `bodyBytes` of its body are included.
QByteArray twoMiBPublish(qsizetype bodyBytes) {
  // The two bytes 00 0c are the topic length, 12, as an MQTT string requires. The filler grows in
  // 15-byte steps and may overshoot, so the return trims it: for 64 bytes the body reaches 74
  // first.
  QByteArray body = hex("000c") + "order_shop_6";
  while (body.size() < bodyBytes) body.append("PAYLOAD-MARKER ");
  // 80 80 80 01 is the remaining length in groups of seven bits, lowest first: three zero groups,
  // then 1 * 128^3 = 2097152. The announced length stays the same whatever bodyBytes is, so a
  // small value produces a packet that never completes.
  return hex("3080808001") + body.left(bodyBytes);
}

// The waits the manager announced, in order.
QList<qint64> reconnectDelays(const QStringList& log) {
  // Anchored at both ends, so an entry that merely contains this text is not counted as a wait.
  static const QRegularExpression line(QStringLiteral("^MQTT reconnecting in (\\d+) ms$"));
  QList<qint64> delays;
  for (const QString& entry : log)
    if (const auto match = line.match(entry); match.hasMatch())
      delays.append(match.captured(1).toLongLong());
  return delays;
}

// Shared by all tests here. The manager is a local of each test body and is therefore destroyed
// before the broker and the two lists its options point to.
class MqttFakeBrokerTest : public ::testing::Test {
 protected:
  // Returns a fresh copy on each call, so a test can shorten timeouts before it builds its
  // manager. The options carry pointers to log_ and warnings_, which is how the tests see what the
  // manager reports.
  MqttClientOptions options() { return localMqttOptions(broker_.url(), &log_, &warnings_); }

  // Brings the manager to a state where the broker has confirmed one topic, named prefix,
  // underscore, shop: "7" and "order_shop" become order_shop_7. It returns void because the ASSERT
  // macros need that.
  void connectAndSubscribe(MQTTClientManager& manager, const QString& shop, const QString& prefix) {
    ASSERT_TRUE(connectWithin(manager));
    // A finished connect does not imply a connection, since the wait also succeeds when the
    // manager has given up, so the state is checked separately.
    ASSERT_EQ(manager.connectionState(), MqttConnectionState::connected)
        << log_.join('\n').toStdString();
    manager.subscribe(shop, prefix);
    ASSERT_TRUE(waitForLine(log_, QStringLiteral("MQTT onSubscribed ") + prefix + '_' + shop));
  }

  FakeMqttBroker broker_;
  QStringList log_;
  QStringList warnings_;
  Received received_;
};

TEST_F(MqttFakeBrokerTest, OffersTheThreeSubprotocolsAndSendsAnMqtt31Connect) {
  MQTTClientManager manager(options());
  ASSERT_TRUE(connectWithin(manager));
  ASSERT_EQ(broker_.connectionCount(), 1);
  EXPECT_EQ(broker_.connection(0).offeredSubprotocols, "mqtt, mqttv3.1, mqttv3.11");
  ASSERT_EQ(broker_.connection(0).received.size(), 1);
  const QByteArray id = manager.clientIdentifier().toUtf8();
  ASSERT_EQ(id.size(), 47);
  // 3d is the remaining length, 61: 2 + 6 for the protocol name MQIsdp, 1 for version 3, 1 for the
  // flags, 2 for the keep-alive, 2 for the identifier length and 47 for the identifier. Flag 02
  // asks for a clean session, 003c is 60 seconds and 002f is 47.
  EXPECT_EQ(broker_.connection(0).received[0].toHex(), (hex("103d"
                                                            "00064d5149736470"
                                                            "03"
                                                            "02"
                                                            "003c"
                                                            "002f") +
                                                        id)
                                                           .toHex());
  EXPECT_THAT(log_, ElementsAre(QStringLiteral("MQTT onConnected")));
}

TEST_F(MqttFakeBrokerTest, SubscribesEachTopicOnceAtQos1) {
  MQTTClientManager manager(options());
  connectAndSubscribe(manager, QStringLiteral("7"), QStringLiteral("order_shop"));
  // A topic that is already subscribed must put nothing on the wire. The check below proves it
  // twice over: there are two SUBSCRIBE packets for three calls, and the second one carries packet
  // id 2, so the repeat used up no id.
  manager.subscribe(QStringLiteral("7"), QStringLiteral("order_shop"));
  // An empty shop still forms a topic, order_shop_ with its trailing underscore. It is 11 bytes
  // long, so the remaining length is 2 + 2 + 11 + 1 = 16, or 0x10, one less than for order_shop_7.
  manager.subscribe(QString(), QStringLiteral("order_shop"));
  ASSERT_TRUE(waitForLine(log_, QStringLiteral("MQTT onSubscribed order_shop_")));
  EXPECT_THAT(broker_.packetsOfType(0, 8), ElementsAre(hex("8211"
                                                           "0001"
                                                           "000c"
                                                           "6f726465725f73686f705f37"
                                                           "01"),
                                                       hex("8210"
                                                           "0002"
                                                           "000b"
                                                           "6f726465725f73686f705f"
                                                           "01")));
}

TEST_F(MqttFakeBrokerTest, ARefusedSubscriptionIsLoggedAndCanBeTriedAgain) {
  bool refuse = true;
  // Returning true means the hook has dealt with the packet and the broker's own answer is left
  // out; false lets the broker answer as usual. The hook captures refuse by reference, so changing
  // the variable later changes the broker's behaviour.
  broker_.setHook([&](int index, const QByteArray& packet) {
    if ((static_cast<quint8>(packet[0]) >> 4) != 8 || !refuse) return false;
    // A SUBACK must repeat the packet id of its SUBSCRIBE. The id sits at offset 2 because this
    // packet is under 128 bytes and its length field takes one byte. The return code 80 means
    // failure.
    broker_.send(index, hex("9003") + packet.mid(2, 2) + hex("80"));
    return true;
  });
  MQTTClientManager manager(options());
  ASSERT_TRUE(connectWithin(manager));
  manager.subscribe(QStringLiteral("1"), QStringLiteral("ip_whitelist"));
  ASSERT_TRUE(waitForLine(log_, QStringLiteral("MQTT onSubscribeFail ip_whitelist_1")));
  refuse = false;
  // The same call as before must send a new SUBSCRIBE, which shows that a refused topic is not
  // remembered as subscribed. The count of 2 below includes the packet the hook answered.
  manager.subscribe(QStringLiteral("1"), QStringLiteral("ip_whitelist"));
  ASSERT_TRUE(waitForLine(log_, QStringLiteral("MQTT onSubscribed ip_whitelist_1")));
  EXPECT_EQ(broker_.packetsOfType(0, 8).size(), 2);
}

TEST_F(MqttFakeBrokerTest, AcknowledgesQos1AndDeliversPacketsAcrossMessageBoundaries) {
  MQTTClientManager manager(options());
  connectAndSubscribe(manager, QStringLiteral("2"), QStringLiteral("a"));
  // Attached before the first PUBLISH is sent, so that no message can arrive unrecorded.
  received_.attach(manager);
  // qos 1 id 0x1234 alone; then a qos 0 packet and the first half of another in one
  // message, the rest in the next.
  broker_.send(0, hex("3209"
                      "0003"
                      "615f32"
                      "1234"
                      "6f6b"));
  // The message ends after the second packet's header and topic length, so the client has to keep
  // those four bytes and join them to the next message. The topic is a_2 and the payloads are x0
  // and x1.
  broker_.send(0, hex("3007"
                      "0003"
                      "615f32"
                      "7830") +
                      hex("3007"
                          "0003"));
  broker_.send(0, hex("615f32"
                      "7831"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return received_.messages.size() == 3; }, 5000));
  EXPECT_THAT(received_.messages,
              ElementsAre(MqttReceivedMessage{QStringLiteral("a_2"), "ok", 1, false},
                          MqttReceivedMessage{QStringLiteral("a_2"), "x0", 0, false},
                          MqttReceivedMessage{QStringLiteral("a_2"), "x1", 0, false}));
  EXPECT_EQ(received_.deliveries, 3);
  // The acknowledgement travels back over the socket, so it may reach the broker after the
  // messages have been delivered. One PUBACK is expected, repeating id 1234, because the two
  // packets at qos 0 are not acknowledged.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !broker_.packetsOfType(0, 4).isEmpty(); }, 5000));
  EXPECT_THAT(broker_.packetsOfType(0, 4), ElementsAre(hex("40021234")));
}

TEST_F(MqttFakeBrokerTest, PingsWhenIdleAndReconnectsWhenPingsGoUnanswered) {
  bool answerPings = true;
  // Swallows PINGREQ packets, type 12, once answerPings is false. Everything else still gets its
  // normal answer, so the later reconnection can succeed while pings stay unanswered.
  broker_.setHook([&](int, const QByteArray& packet) {
    return (static_cast<quint8>(packet[0]) >> 4) == 12 && !answerPings;
  });
  MqttClientOptions quick = options();
  // Shortens the wait for a ping from the 60 seconds in the default CONNECT to one second.
  quick.keepAlive = std::chrono::seconds(1);
  MQTTClientManager manager(quick);
  connectAndSubscribe(manager, QStringLiteral("4"), QStringLiteral("kds"));
  ASSERT_TRUE(waitForLine(log_, QStringLiteral("MQTT pongCallback")));
  EXPECT_EQ(broker_.packetsOfType(0, 12).first(), hex("c000"));
  // Offset 12 follows the two-byte fixed header, the eight bytes of the protocol name, the version
  // and the flags.
  EXPECT_EQ(broker_.connection(0).received[0].mid(12, 2), hex("0001"));  // keep-alive field

  // Changed only after a first pong was logged, so the loss that follows comes from pings that
  // stopped being answered and not from a connection that never worked.
  answerPings = false;
  ASSERT_TRUE(waitForLine(log_, QStringLiteral("MQTT connection lost: no PINGRESP within the "
                                               "keep-alive period")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return broker_.connectionCount() == 2; }, 5000));
  // The 2 asks for a second occurrence of the line, since the first one was logged by
  // connectAndSubscribe. It shows that the manager renews the subscription itself after
  // reconnecting.
  ASSERT_TRUE(waitForLine(log_, QStringLiteral("MQTT onSubscribed kds_4"), 2));
}

// One case of bytes the client must refuse.
struct BrokenInput {
  // Becomes part of the test name, so it must be unique in the list and hold nothing but letters,
  // digits and underscores.
  const char* name;
  QByteArray bytes;  // empty: a text frame instead
  // The text after "malformed packet: " in the log line, compared in full.
  const char* reason;
  const char* warnedBefore = nullptr;  // a warning the input earns before the connection goes
};

// GoogleTest finds this through argument-dependent lookup, so it has to stay in the namespace of
// BrokenInput. It shows a case by its name instead of its raw bytes.
[[maybe_unused]] void PrintTo(const BrokenInput& input, std::ostream* out) {
  *out << input.name;
}

// The fixture already derives from Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class MqttMalformedTest : public MqttFakeBrokerTest,
                          public ::testing::WithParamInterface<BrokenInput> {};

TEST_P(MqttMalformedTest, ClosesAndComesBackWithItsSubscriptions) {
  MqttClientOptions quick = options();
  // The cut-off cases send a packet that stops short, and only this timeout ends the wait for the
  // rest.
  quick.partialPacketTimeout = std::chrono::milliseconds(200);
  MQTTClientManager manager(quick);
  connectAndSubscribe(manager, QStringLiteral("6"), QStringLiteral("order_shop"));
  received_.attach(manager);

  if (GetParam().bytes.isEmpty())
    broker_.sendText(0, QStringLiteral("{}"));
  else
    broker_.send(0, GetParam().bytes);
  const QString lost = QStringLiteral("MQTT connection lost: malformed packet: ") +
                       QString::fromLatin1(GetParam().reason);
  ASSERT_TRUE(waitForLine(log_, lost)) << log_.join('\n').toStdString();
  // The exact list matters: a warning for the input, if any, comes before the loss, and nothing
  // else may be warned about.
  QStringList expected;
  if (GetParam().warnedBefore) expected << QString::fromLatin1(GetParam().warnedBefore);
  expected << lost;
  EXPECT_EQ(warnings_, expected);
  ASSERT_TRUE(QTest::qWaitFor([&] { return broker_.connection(0).closed; }, 5000));
  ASSERT_TRUE(waitForLine(log_, QStringLiteral("MQTT onSubscribed order_shop_6"), 2));
  ASSERT_EQ(broker_.connectionCount(), 2);
  // The new connection gets one SUBSCRIBE, for the topic held before the loss. Its packet id is 2,
  // so ids continue across connections instead of starting over at 1.
  EXPECT_THAT(broker_.packetsOfType(1, 8), ElementsAre(hex("8211"
                                                           "0002"
                                                           "000c"
                                                           "6f726465725f73686f705f36"
                                                           "01")));
  EXPECT_TRUE(received_.messages.isEmpty());

  // A valid message on the second connection shows that no leftover bytes of the broken input
  // disturb the new stream.
  broker_.send(1, hex("3010"
                      "000c"
                      "6f726465725f73686f705f36"
                      "6f6b"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return received_.messages.size() == 1; }, 5000));
  EXPECT_EQ(received_.messages[0].payload, "ok");
  for (const QString& line : log_) EXPECT_FALSE(line.contains(QStringLiteral("PAYLOAD-MARKER")));
}

// Each input breaks one rule. In the first, the fourth length byte still has its continuation bit
// set, so a fifth would be needed. TopicPastTheEnd claims a topic of 16 bytes with one byte left.
// In Qos2Publish, 0x34 holds qos 2 in bits 1 and 2. CutOffPacket announces 10 bytes and sends 3.
// Type 8 is SUBSCRIBE, which a broker does not send.
INSTANTIATE_TEST_SUITE_P(
    BrokenBroker, MqttMalformedTest,
    ::testing::Values(BrokenInput{"RemainingLengthTooLong", hex("30ffffffff01"),
                                  "remaining length longer than four bytes"},
                      BrokenInput{"ReservedType", hex("f000"), "unexpected packet type 15"},
                      BrokenInput{"ClientOnlyType", hex("8200"), "unexpected packet type 8"},
                      BrokenInput{"TopicPastTheEnd", hex("3003001061"),
                                  "PUBLISH topic runs past the packet"},
                      BrokenInput{"Qos2Publish", hex("34050001610001"), "PUBLISH at qos 2"},
                      BrokenInput{"CutOffPacket", hex("300a000361"), "cut off"},
                      BrokenInput{"SecondConnack", hex("20020000"), "second CONNACK"},
                      BrokenInput{"TextFrame", QByteArray(), "text frame"},
                      // Refused from the length field alone, not after the cut-off time.
                      BrokenInput{"OversizedSuback", hex("9080808001") + hex("0001"),
                                  "remaining length 2097152 above the limit of 1048576 bytes"},
                      // An oversized PUBLISH is read past, but one that never ends is broken.
                      BrokenInput{"OversizedPublishCutOff", twoMiBPublish(64), "cut off",
                                  "MQTT message on order_shop_6 dropped: 2097152 bytes, above "
                                  "the limit of 1048576 bytes"}),
    [](const auto& info) { return std::string(info.param.name); });

// An oversized PUBLISH spread over several WebSocket messages, the last one also holding the
// next packet: acknowledged, dropped with one warning, and the connection carries on.
TEST_F(MqttFakeBrokerTest, AnOversizedPublishIsReadPastAcrossMessages) {
  MQTTClientManager manager(options());
  connectAndSubscribe(manager, QStringLiteral("6"), QStringLiteral("order_shop"));
  received_.attach(manager);
  // 0x32 is a PUBLISH at qos 1, so the packet id 0009 follows the topic and an acknowledgement is
  // due.
  QByteArray big = hex("3280808001") + hex("000c") + "order_shop_6" + hex("0009");
  while (big.size() < 5 + 2 * 1024 * 1024) big.append("PAYLOAD-MARKER ");
  // The five header bytes are not part of the remaining length. The packet must be exactly 5 +
  // 2097152 bytes long, or the client would take the start of the small packet for the end of this
  // one.
  big.truncate(5 + 2 * 1024 * 1024);
  const QByteArray small = hex("3010000c") + "order_shop_6" + "ok";
  broker_.send(0, big.left(3));     // inside the length field
  // These ten bytes are the last two of the length field, the two of the topic length, and
  // "order_", so the topic is not yet complete when the message ends.
  broker_.send(0, big.mid(3, 10));  // inside the topic
  broker_.send(0, big.mid(13, 1024 * 1024));
  broker_.send(0, big.mid(13 + 1024 * 1024) + small);
  ASSERT_TRUE(QTest::qWaitFor([&] { return received_.messages.size() == 1; }, 5000))
      << log_.join('\n').toStdString();
  // The first message to arrive is the small one, so nothing of the oversized packet was handed
  // over.
  EXPECT_EQ(received_.messages[0].payload, "ok");
  EXPECT_THAT(warnings_, ElementsAre(QStringLiteral("MQTT message on order_shop_6 dropped: "
                                                    "2097152 bytes, above the limit of 1048576 "
                                                    "bytes")));
  // Dropping the payload does not cancel the qos 1 exchange: the PUBACK for id 9 is still sent.
  EXPECT_THAT(broker_.packetsOfType(0, 4), ElementsAre(hex("40020009")));
  EXPECT_EQ(broker_.connectionCount(), 1);
  EXPECT_FALSE(broker_.connection(0).closed);
  for (const QString& line : log_) EXPECT_FALSE(line.contains(QStringLiteral("PAYLOAD-MARKER")));
}

TEST_F(MqttFakeBrokerTest, ABrokenAcknowledgementCostsOneAttempt) {
  // Only the CONNECT on connection 0 gets the bad reply; later connections are answered normally.
  broker_.setHook([&](int index, const QByteArray& packet) {
    if (index > 0 || (static_cast<quint8>(packet[0]) >> 4) != 1) return false;
    // A CONNACK has a body of two bytes, and this one announces and sends just one.
    broker_.send(index, hex("200100"));
    return true;
  });
  MQTTClientManager manager(options());
  ASSERT_TRUE(connectWithin(manager));
  EXPECT_EQ(manager.connectionState(), MqttConnectionState::connected);
  EXPECT_EQ(broker_.connectionCount(), 2);
  // The failed attempt leaves no entry of its own, because connect succeeded in the end.
  EXPECT_THAT(log_, ElementsAre(QStringLiteral("MQTT onConnected")));
}

TEST_F(MqttFakeBrokerTest, ARefusingBrokerEndsConnectAfterThreeAttempts) {
  broker_.setHook([&](int index, const QByteArray& packet) {
    if ((static_cast<quint8>(packet[0]) >> 4) != 1) return false;
    // Return code 5 is "not authorized", and the final log entry must carry that reason.
    broker_.send(index, hex("20020005"));
    return true;
  });
  MQTTClientManager manager(options());
  ASSERT_TRUE(connectWithin(manager));
  EXPECT_EQ(manager.connectionState(), MqttConnectionState::disconnected);
  EXPECT_EQ(broker_.connectionCount(), 3);
  EXPECT_THAT(log_, ElementsAre(QStringLiteral("MQTT Exception - no connection to %1 after 3 "
                                               "attempts: connection refused: not authorized")
                                    .arg(broker_.url())));
}

TEST_F(MqttFakeBrokerTest, DisconnectSendsDisconnectAndCloses) {
  MQTTClientManager manager(options());
  connectAndSubscribe(manager, QStringLiteral("1"), QStringLiteral("paygate"));
  manager.disconnect();
  // The state changes before disconnect returns, whereas the broker sees the close only once the
  // event loop has run.
  EXPECT_EQ(manager.connectionState(), MqttConnectionState::disconnected);
  ASSERT_TRUE(QTest::qWaitFor([&] { return broker_.connection(0).closed; }, 5000));
  EXPECT_EQ(broker_.connection(0).received.last(), hex("e000"));
  EXPECT_THAT(log_, ElementsAre(QStringLiteral("MQTT onConnected"),
                                QStringLiteral("MQTT onSubscribed paygate_1"),
                                QStringLiteral("MQTT onDisconnected")));
  // A second call has no effect: no further log entry and no new connection.
  manager.disconnect();
  EXPECT_EQ(log_.size(), 3);
  EXPECT_EQ(broker_.connectionCount(), 1);
}

TEST_F(MqttFakeBrokerTest, DisconnectWhileReconnectingStopsTheRetries) {
  bool refuse = false;
  broker_.setHook([&](int index, const QByteArray& packet) {
    if ((static_cast<quint8>(packet[0]) >> 4) != 1 || !refuse) return false;
    broker_.send(index, hex("20020003"));
    return true;
  });
  MQTTClientManager manager(options());
  connectAndSubscribe(manager, QStringLiteral("1"), QStringLiteral("order_shop"));
  // Set before the socket is closed, so that the very first reconnection attempt is already
  // refused.
  refuse = true;
  broker_.connection(0).socket->close();
  // Three connections are the original one and two attempts, so the manager is in the middle of
  // its retries when disconnect is called.
  ASSERT_TRUE(QTest::qWaitFor([&] { return broker_.connectionCount() >= 3; }, 5000));
  manager.disconnect();
  EXPECT_EQ(manager.connectionState(), MqttConnectionState::disconnected);
  const int attempts = broker_.connectionCount();
  QTest::qWait(500);  // several reconnection periods
  EXPECT_EQ(broker_.connectionCount(), attempts);
  EXPECT_EQ(log_.count(QStringLiteral("MQTT onDisconnected")), 1);
}

// A broker that accepts every new connection and drops it again, before or right after
// its CONNACK.
struct FlakyBroker {
  const char* name;
  // Decides whether the CONNECT gets a CONNACK before the socket closes. With it, the client
  // counts as connected for a moment, so each drop is logged as a lost connection instead of a
  // failed attempt.
  bool acknowledgeFirst;
  const char* failureWarning;  // the warning of each failed reconnection, with its attempt
};

[[maybe_unused]] void PrintTo(const FlakyBroker& broker, std::ostream* out) {
  *out << broker.name;
}

class MqttBackoffTest : public MqttFakeBrokerTest,
                        public ::testing::WithParamInterface<FlakyBroker> {};

TEST_P(MqttBackoffTest, BacksOffUnderTheCapAndStartsOverAfterAConnectionThatHeld) {
  bool flaky = false;
  broker_.setHook([&](int index, const QByteArray& packet) {
    if (!flaky || packetType(packet) != 1) return false;
    if (GetParam().acknowledgeFirst) broker_.send(index, hex("20020000"));
    broker_.connection(index).socket->close();
    return true;
  });
  MqttClientOptions quick = options();
  // The step doubles from 40 ms up to the cap of 200 ms. A connection shorter than 500 ms must not
  // reset it, which is why both kinds of broker are expected to give the same waits.
  quick.reconnectDelay = 40ms;
  quick.maxReconnectDelay = 200ms;
  quick.stableConnectionTime = 500ms;
  // A constant in place of a varying value makes the waits exact, so they can be compared number
  // by number.
  quick.reconnectJitter = [] { return 0.5; };
  MQTTClientManager manager(quick);
  connectAndSubscribe(manager, QStringLiteral("3"), QStringLiteral("order_shop"));

  flaky = true;
  broker_.connection(0).socket->close();
  ASSERT_TRUE(QTest::qWaitFor([&] { return reconnectDelays(log_).size() >= 6; }, 10000))
      << log_.join('\n').toStdString();
  ASSERT_GE(broker_.connectionCount(), 6);
  // Steps 40, 80, 160, then the cap of 200; each wait three quarters of its step.
  const QList<qint64> delays = reconnectDelays(log_).mid(0, 6);
  EXPECT_THAT(delays, ElementsAre(30, 60, 120, 150, 150, 150));
  // Wait i lies between connections i and i + 1. Wait 0 is left out because connection 0 had been
  // up for a while before it was closed. Only a lower bound is checked, as a busy machine may take
  // longer, and one millisecond is allowed for rounding.
  for (int i = 1; i < 5; ++i) {
    EXPECT_GE(broker_.connection(i + 1).acceptedAtMs - broker_.connection(i).acceptedAtMs,
              delays[i] - 1)
        << "wait " << i;
  }
  QStringList outage;
  for (const QString& line : log_)
    if (line.startsWith(QStringLiteral("MQTT connection lost: ")) ||
        line.startsWith(QStringLiteral("MQTT reconnection attempt ")))
      outage << line;
  ASSERT_GE(outage.size(), 6);
  EXPECT_TRUE(outage[0].startsWith(QStringLiteral("MQTT connection lost: ")));
  // Entry 0 is the original loss, so entry i is the failure of attempt i. The text for the other
  // kind of broker has no %1, and the replacement leaves it unchanged.
  for (int i = 1; i < 6; ++i) {
    const QString expected = QString::fromLatin1(GetParam().failureWarning)
                                 .replace(QLatin1String("%1"), QString::number(i));
    EXPECT_TRUE(outage[i].startsWith(expected)) << outage[i].toStdString();
  }
  // One outage, however often the broker drops: the loss and the first failed attempt are
  // warnings, the repeats within the minute are not.
  EXPECT_EQ(warnings_, outage.mid(0, GetParam().acknowledgeFirst ? 1 : 2));

  flaky = false;
  // Back on a connection that stays up, with the subscription restored.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        // Looked up again on each poll, because an attempt that was already being dropped may
        // still be followed by a newer connection.
        const int last = broker_.connectionCount() - 1;
        return !broker_.connection(last).closed && broker_.packetsOfType(last, 8).size() == 1 &&
               manager.connectionState() == MqttConnectionState::connected;
      },
      10000))
      << log_.join('\n').toStdString();
  const int held = broker_.connectionCount() - 1;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return log_.last() == QStringLiteral("MQTT onSubscribed order_shop_3"); }, 5000));
  QTest::qWait(700);  // longer than the stable-connection time
  // The number of waits so far is also the index of the next one in the list.
  const qsizetype announced = reconnectDelays(log_).size();
  broker_.connection(held).socket->close();
  ASSERT_TRUE(QTest::qWaitFor([&] { return reconnectDelays(log_).size() > announced; }, 5000));
  // 30 is three quarters of the first step of 40. Had the step not been reset, the wait would
  // again be 150.
  EXPECT_EQ(reconnectDelays(log_)[announced], 30);
  // The third occurrence: after the first connect, after the long outage, and after this last
  // drop.
  ASSERT_TRUE(waitForLine(log_, QStringLiteral("MQTT onSubscribed order_shop_3"), 3));
  EXPECT_EQ(manager.connectionState(), MqttConnectionState::connected);
}

INSTANTIATE_TEST_SUITE_P(DroppingBroker, MqttBackoffTest,
                         ::testing::Values(FlakyBroker{"DropsBeforeConnack", false,
                                                       "MQTT reconnection attempt %1 failed: "},
                                           FlakyBroker{"DropsRightAfterConnack", true,
                                                       "MQTT connection lost: "}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zelmora
