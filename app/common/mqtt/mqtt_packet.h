#pragma once

// The MQTT 3.1 packets a subscribing client writes and reads, as plain byte codecs.

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>
#include <cstdint>
#include <optional>
#include <variant>

namespace zelmora {

enum class MqttPacketType : std::uint8_t {
  connect = 1,
  connack = 2,
  publish = 3,
  puback = 4,
  pubrec = 5,
  pubrel = 6,
  pubcomp = 7,
  subscribe = 8,
  suback = 9,
  unsubscribe = 10,
  unsuback = 11,
  pingreq = 12,
  pingresp = 13,
  disconnect = 14,
};

// Largest value the four-byte remaining-length field can carry.
inline constexpr std::uint32_t kMqttMaxRemainingLength = 268'435'455;

QByteArray encodeMqttRemainingLength(std::uint32_t length);

// CONNECT with protocol name "MQIsdp", level 3, no credentials and no will.
QByteArray encodeMqttConnect(const QString& clientId, std::uint16_t keepAliveSeconds,
                             bool cleanSession);
// SUBSCRIBE for one topic.
QByteArray encodeMqttSubscribe(std::uint16_t packetId, const QString& topic, std::uint8_t qos);
QByteArray encodeMqttPuback(std::uint16_t packetId);
QByteArray encodeMqttPingreq();
QByteArray encodeMqttDisconnect();

// One packet cut out of the byte stream: the fixed header's type and flags, and its body.
struct MqttRawPacket {
  std::uint8_t type = 0;
  std::uint8_t flags = 0;
  QByteArray body;
  // Above zero for a PUBLISH over the reader's limit: its body length. `body` then holds only
  // the topic and packet id, and the rest of the packet is read past, never buffered.
  std::uint32_t droppedLength = 0;
};

// Cuts packets out of the bytes a broker sends. MQTT packets need not line up with
// WebSocket messages, so bytes are appended as they come and packets taken out whole.
class MqttPacketReader {
 public:
  enum class Status { packet, incomplete, malformed };

  // A PUBLISH whose remaining length is above the limit is given out as soon as its topic and
  // packet id have arrived (`droppedLength`), and the rest of it is read past as it comes. Any
  // other packet above the limit is malformed as soon as its length field has arrived.
  explicit MqttPacketReader(std::uint32_t maxRemainingLength = kMqttMaxRemainingLength)
      : maxRemainingLength_(maxRemainingLength) {}

  void append(const QByteArray& bytes);
  // Takes the next whole packet. After `malformed` the stream is unusable; `error` says why.
  Status next(MqttRawPacket& packet, QString& error);
  // True while a packet has not fully arrived (buffered, or being read past).
  bool hasPartialPacket() const { return buffer_.size() > offset_ || skipRemaining_ > 0; }
  void clear();

 private:
  void skipBuffered();
  std::uint32_t maxRemainingLength_;
  QByteArray buffer_;
  qsizetype offset_ = 0;
  qsizetype skipRemaining_ = 0;  // bytes of an oversized PUBLISH still to read past
};

struct MqttConnack {
  std::uint8_t returnCode = 0;
  bool operator==(const MqttConnack&) const = default;
};

struct MqttSuback {
  std::uint16_t packetId = 0;
  QList<std::uint8_t> grantedQos;  // 0x80 marks a refused topic
  bool operator==(const MqttSuback&) const = default;
};

struct MqttPublish {
  QString topic;
  QByteArray payload;
  std::uint8_t qos = 0;
  bool retain = false;
  bool duplicate = false;
  std::uint16_t packetId = 0;  // only for qos 1
  // Above zero for a PUBLISH over the size limit: its body length; the payload was not kept.
  std::uint32_t droppedLength = 0;
  bool operator==(const MqttPublish&) const = default;
};

struct MqttPingresp {
  bool operator==(const MqttPingresp&) const = default;
};

struct MqttMalformed {
  QString reason;
  bool operator==(const MqttMalformed&) const = default;
};

using MqttIncoming =
    std::variant<MqttConnack, MqttSuback, MqttPublish, MqttPingresp, MqttMalformed>;

// Decodes a packet a broker may send to a subscriber that never publishes above qos 1.
// Anything else (a client-only type, reserved types, qos 2 or 3, lengths that do not add
// up, a topic that is not UTF-8) is malformed.
MqttIncoming decodeMqttIncoming(const MqttRawPacket& packet);

// The text of CONNACK return codes, for the log.
QString mqttConnackReason(std::uint8_t returnCode);

}  // namespace zelmora
