/*
 * Checks the MQTT 3.1 wire format in both directions without a network. Encoders are compared with
 * packets written out byte by byte. Incoming bytes take the path a connection would give them:
 * append() to MqttPacketReader, next() to cut out one raw packet, then decodeMqttIncoming() to
 * turn it into one of the MqttIncoming alternatives. The two stages reject different things: the
 * reader objects to lengths and oversized packets, the decoder to the contents of a well-framed
 * body. A last test checks how the production broker address is built.
 */
#include "app/common/mqtt/mqtt_packet.h"

#include <gtest/gtest.h>

#include <ostream>

#include "tests/app/common/mqtt/mqtt_test_support.h"

namespace zelmora {

// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stand in zelmora itself and
// not in the unnamed namespace below. droppedLength is not printed, so two packets that differ
// only there look alike in a failure message.
static void PrintTo(const MqttPublish& p, std::ostream* out) {
  *out << "PUBLISH " << p.topic.toStdString() << " qos " << int(p.qos) << " id " << p.packetId
       << " retain " << p.retain << " dup " << p.duplicate << " payload "
       << p.payload.toHex().toStdString();
}
static void PrintTo(const MqttMalformed& m, std::ostream* out) {
  *out << "malformed: " << m.reason.toStdString();
}

namespace {

TEST(MqttPacketTest, ConnectIsMqtt31WithCleanSessionAndKeepAlive) {
  // The length 0x1b is 27: 2 + 6 for the protocol name, 1 level, 1 flags, 2 keep-alive, and 2 + 13
  // for the client id.
  EXPECT_EQ(encodeMqttConnect(QStringLiteral("pos_client_a1"), 60, true).toHex(),
            hex("101b"                             // CONNECT, 27 bytes
                "00064d514973647003"               // "MQIsdp", level 3
                "02"                               // clean session only
                "003c"                             // keep-alive 60 s
                "000d706f735f636c69656e745f6131")  // "pos_client_a1"
                .toHex());
}

TEST(MqttPacketTest, ClientPacketsHaveTheirExactBytes) {
  // 0x11 is 17: 2 for the packet id, 2 + 12 for the topic and 1 for the requested qos. The id
  // 0x0102 has two different bytes, so a swapped byte order would fail. The low bits 0010 of 0x82
  // are required by MQTT for SUBSCRIBE.
  EXPECT_EQ(encodeMqttSubscribe(0x0102, QStringLiteral("order_shop_7"), 1).toHex(),
            hex("8211"
                "0102"
                "000c"
                "6f726465725f73686f705f37"
                "01")
                .toHex());
  EXPECT_EQ(encodeMqttPuback(0xBEEF).toHex(), hex("4002beef").toHex());
  EXPECT_EQ(encodeMqttPingreq().toHex(), hex("c000").toHex());
  EXPECT_EQ(encodeMqttDisconnect().toHex(), hex("e000").toHex());
}

TEST(MqttPacketTest, RemainingLengthEncodesAndReadsBackAtEveryBoundary) {
  // Each byte holds seven bits, lowest group first, and its top bit says that another byte
  // follows. So 127 is 7f, while 128 leaves 0 in the first group and 1 in the second: 80 01. The
  // rows sit on both sides of each change in byte count.
  const struct {
    std::uint32_t length;
    const char* bytes;
  } cases[] = {{0, "00"},
               {127, "7f"},
               {128, "8001"},
               {16383, "ff7f"},
               {16384, "808001"},
               {2097151, "ffff7f"},
               {2097152, "80808001"},
               {kMqttMaxRemainingLength, "ffffff7f"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    EXPECT_EQ(encodeMqttRemainingLength(c.length).toHex(), QByteArray(c.bytes));
    // Larger lengths are only encoded; reading them back would need bodies from 2 MiB up to 256
    // MiB.
    if (c.length > 20000) continue;
    MqttPacketReader reader;
    reader.append(hex("30") + hex(c.bytes) + QByteArray(c.length, 'x'));
    MqttRawPacket packet;
    QString error;
    ASSERT_EQ(reader.next(packet, error), MqttPacketReader::Status::packet);
    EXPECT_EQ(packet.type, 3);
    EXPECT_EQ(packet.body.size(), static_cast<qsizetype>(c.length));
    // Nothing may be left over, which shows that the reader took exactly the length bytes and the
    // body.
    EXPECT_FALSE(reader.hasPartialPacket());
  }
}

TEST(MqttPacketTest, ReaderJoinsSplitPacketsAndSplitsJoinedOnes) {
  MqttPacketReader reader;
  MqttRawPacket packet;
  QString error;
  // A SUBACK cut in three, then a PINGRESP and the start of a CONNACK in one chunk.
  reader.append(hex("90"));
  EXPECT_EQ(reader.next(packet, error), MqttPacketReader::Status::incomplete);
  reader.append(hex("0300"));
  EXPECT_EQ(reader.next(packet, error), MqttPacketReader::Status::incomplete);
  EXPECT_TRUE(reader.hasPartialPacket());
  // The first two bytes complete the SUBACK body 00 01 01. The PINGRESP d0 00 is whole, and 20 02
  // announces a CONNACK whose two body bytes are still to come.
  reader.append(
      hex("0101"
          "d000"
          "2002"));
  ASSERT_EQ(reader.next(packet, error), MqttPacketReader::Status::packet);
  EXPECT_EQ(packet.type, 9);
  EXPECT_EQ(packet.body.toHex(), "000101");
  ASSERT_EQ(reader.next(packet, error), MqttPacketReader::Status::packet);
  EXPECT_EQ(packet.type, 13);
  EXPECT_TRUE(packet.body.isEmpty());
  EXPECT_EQ(reader.next(packet, error), MqttPacketReader::Status::incomplete);
  EXPECT_TRUE(reader.hasPartialPacket());
  reader.append(hex("0000"));
  ASSERT_EQ(reader.next(packet, error), MqttPacketReader::Status::packet);
  EXPECT_EQ(packet.type, 2);
  EXPECT_FALSE(reader.hasPartialPacket());
}

TEST(MqttPacketTest, ReaderRejectsAFiveByteRemainingLength) {
  MqttPacketReader reader;
  // The fourth length byte still has its continuation bit set, so a fifth would be needed.
  reader.append(hex("30ffffffff01"));
  MqttRawPacket packet;
  QString error;
  EXPECT_EQ(reader.next(packet, error), MqttPacketReader::Status::malformed);
  EXPECT_EQ(error, QStringLiteral("remaining length longer than four bytes"));
}

TEST(MqttPacketTest, ReaderRefusesALengthAboveItsLimitBeforeTheBodyArrives) {
  MqttRawPacket packet;
  QString error;
  MqttPacketReader atLimit(16);
  // 0x10 announces 16 bytes, exactly the limit, and 15 are here. The limit is therefore inclusive,
  // and it counts the body without the two header bytes.
  atLimit.append(hex("3010") + QByteArray(15, 'x'));
  EXPECT_EQ(atLimit.next(packet, error), MqttPacketReader::Status::incomplete);
  atLimit.append("x");
  ASSERT_EQ(atLimit.next(packet, error), MqttPacketReader::Status::packet);
  EXPECT_EQ(packet.body, QByteArray(16, 'x'));

  MqttPacketReader aboveLimit(16);
  // 0x11 announces 17 bytes. None of them has been appended, so the refusal rests on the header
  // alone.
  aboveLimit.append(hex("9011"));
  EXPECT_EQ(aboveLimit.next(packet, error), MqttPacketReader::Status::malformed);
  EXPECT_EQ(error, QStringLiteral("remaining length 17 above the limit of 16 bytes"));
}

// A PUBLISH above the limit comes out with its topic and packet id as soon as they are in; the
// rest is read past, however it is cut, and the packet after it is read as usual.
TEST(MqttPacketTest, ReaderReadsPastAPublishAboveItsLimit) {
  // Length 0x20 is 32: 2 + 3 for the topic, 2 for the packet id and 25 of payload. With the two
  // header bytes the packet is 34 bytes long, and its id ends at byte 9.
  const QByteArray big = hex("3220"
                             "0003") +
                         "a/b" + hex("0007") + QByteArray(25, 'x');
  const QByteArray next = hex("3004"
                              "0001") +
                          "cd";
  // The cuts fall in the header, the topic length, the packet id, right after the id, inside the
  // payload, at the packet's end and one byte into the next packet.
  for (const qsizetype cut : {1, 3, 8, 9, 20, 34, 35}) {
    MqttPacketReader reader(16);
    MqttRawPacket packet;
    QString error;
    const QByteArray stream = big + next;
    reader.append(stream.left(cut));
    MqttPacketReader::Status status = reader.next(packet, error);
    // Below nine bytes the id is not complete, so the stream is topped up to exactly nine before
    // reading again.
    if (cut < 9) {
      EXPECT_EQ(status, MqttPacketReader::Status::incomplete) << cut;
      reader.append(stream.mid(cut, 9 - cut));
      status = reader.next(packet, error);
    }
    ASSERT_EQ(status, MqttPacketReader::Status::packet) << cut;
    // The whole remaining length counts as dropped, not just the 25 payload bytes.
    EXPECT_EQ(packet.droppedLength, 32u);
    EXPECT_EQ(decodeMqttIncoming(packet),
              MqttIncoming(MqttPublish{"a/b", {}, 1, false, false, 7, 32}));
    EXPECT_EQ(reader.hasPartialPacket(), cut != 34) << cut;  // 34: exactly the whole packet
    EXPECT_EQ(reader.next(packet, error), MqttPacketReader::Status::incomplete) << cut;
    // Short cuts were already topped up to nine bytes, so the rest starts there and no byte is
    // sent twice.
    reader.append(stream.mid(std::max<qsizetype>(cut, 9)));
    ASSERT_EQ(reader.next(packet, error), MqttPacketReader::Status::packet) << cut;
    EXPECT_EQ(packet.droppedLength, 0u);
    EXPECT_EQ(packet.body, hex("0001") + "cd");
    EXPECT_FALSE(reader.hasPartialPacket()) << cut;
  }
  // Only qos 0 and 1 are read past; a topic longer than the packet is broken.
  for (const char* broken : {"3420000161", "3211ffff"}) {
    // Both packets exceed the limit of 16. The first is qos 2; the second claims a topic of 65535
    // bytes inside a packet of 17.
    MqttPacketReader reader(16);
    MqttRawPacket packet;
    QString error;
    reader.append(hex(broken));
    EXPECT_EQ(reader.next(packet, error), MqttPacketReader::Status::malformed) << broken;
  }
}

// Expects the framing to succeed, so a malformed result comes from the decoder. A function that
// returns a value cannot use ASSERT, hence EXPECT.
MqttIncoming decode(const char* packetHex) {
  MqttPacketReader reader;
  reader.append(hex(packetHex));
  MqttRawPacket packet;
  QString error;
  EXPECT_EQ(reader.next(packet, error), MqttPacketReader::Status::packet) << packetHex;
  return decodeMqttIncoming(packet);
}

TEST(MqttPacketTest, DecodesWhatABrokerSendsToASubscriber) {
  EXPECT_EQ(decode("20020000"), MqttIncoming(MqttConnack{0}));
  EXPECT_EQ(decode("20020005"), MqttIncoming(MqttConnack{5}));
  EXPECT_EQ(decode("9004002a0180"), MqttIncoming(MqttSuback{42, {1, 0x80}}));
  EXPECT_EQ(decode("d000"), MqttIncoming(MqttPingresp{}));
  // 0x31 is a PUBLISH at qos 0 with retain set. Without a packet id the payload starts right after
  // the topic, and its trailing zero bytes must survive.
  EXPECT_EQ(decode("3109"
                   "0003"
                   "612f62"
                   "7b7d0000"),
            MqttIncoming(MqttPublish{QStringLiteral("a/b"), hex("7b7d0000"), 0, true, false, 0}));
  // 0x3a sets the duplicate flag and qos 1. The topic length counts UTF-8 bytes: three for two
  // characters.
  EXPECT_EQ(decode("3a09"
                   "0003"
                   "42c3a0"
                   "1234"
                   "6869"),
            MqttIncoming(MqttPublish{QStringLiteral("Bà"), "hi", 1, false, true, 0x1234}));
}

TEST(MqttPacketTest, MalformedPacketsAreRejectedWithAReason) {
  // Every row is complete as a frame; the fault lies in its body or type. In 3204000161 00, for
  // example, one byte is left after the topic where an id takes two.
  const struct {
    const char* packet;
    const char* reason;
  } cases[] = {
      {"200100", "CONNACK of 1 bytes"},
      {"2003000000", "CONNACK of 3 bytes"},
      {"90020001", "SUBACK of 2 bytes"},
      {"9003000103", "SUBACK with granted qos 3"},
      {"d00100", "PINGRESP with a body"},
      {"3403000161", "PUBLISH at qos 2"},
      {"3603000161", "PUBLISH at qos 3"},
      {"300100", "PUBLISH without a topic"},
      {"3003001061", "PUBLISH topic runs past the packet"},
      {"30020000", "PUBLISH with an empty topic"},
      {"300300ff01", "PUBLISH topic runs past the packet"},
      {"30030001ff", "PUBLISH topic is not UTF-8"},
      {"3204000161"
       "00",
       "PUBLISH without a packet id"},
      {"320500016100"
       "00",
       "PUBLISH with packet id 0"},
      {"0000", "unexpected packet type 0"},
      {"f000", "unexpected packet type 15"},
      {"1000", "unexpected packet type 1"},
      {"62020001", "unexpected packet type 6"},
      {"b0020001", "unexpected packet type 11"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.packet);
    const MqttIncoming result = decode(c.packet);
    // Stops here on another alternative, because std::get would throw.
    ASSERT_TRUE(std::holds_alternative<MqttMalformed>(result));
    EXPECT_EQ(std::get<MqttMalformed>(result).reason, QString::fromLatin1(c.reason));
  }
}

}  // namespace
}  // namespace zelmora

#include "app/common/mqtt/mqtt_client_manager.h"
#include "app/env/env.h"

namespace zelmora {
namespace {

TEST(MqttProductionBroker, TakesTheEnvironmentBrokerOnPort443) {
  MQTTClientManager manager(productionMqttOptions(builtInEnv().mqttHost));
  const QUrl env(builtInEnv().mqttHost);
  EXPECT_EQ(manager.brokerUrl().scheme(), QStringLiteral("wss"));
  EXPECT_EQ(manager.brokerUrl().host(), env.host());
  // Without this, two empty hosts would pass the comparison above.
  EXPECT_FALSE(env.host().isEmpty());
  EXPECT_EQ(manager.brokerUrl().port(), 443);
  EXPECT_EQ(manager.brokerUrl().path(), env.path());
}

}  // namespace
}  // namespace zelmora
