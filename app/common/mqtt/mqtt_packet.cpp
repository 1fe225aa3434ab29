/*
 * Builds the MQTT packets a client sends and turns a broker's bytes back into typed values.
 * Outgoing bodies are put together field by field and framed by `packet`. Incoming bytes go into
 * MqttPacketReader through append; next then cuts out one raw packet per call, and
 * decodeMqttIncoming checks its body and returns a value or MqttMalformed. In the reader, the
 * bytes of buffer_ from offset_ on are unread, and skipRemaining_ counts the bytes of an oversized
 * PUBLISH still to be thrown away.
 */
#include "app/common/mqtt/mqtt_packet.h"

#include "app/common/utils/utf8.h"

#include <algorithm>

namespace zelmora {

namespace {

void appendUint16(QByteArray& out, std::uint16_t value) {
  out.append(static_cast<char>(value >> 8));
  out.append(static_cast<char>(value & 0xFF));
}

// The prefix counts UTF-8 bytes, not characters: "é" is written as 00 02 C3 A9.
void appendString(QByteArray& out, const QByteArray& utf8) {
  appendUint16(out, static_cast<std::uint16_t>(utf8.size()));
  out.append(utf8);
}

QByteArray packet(MqttPacketType type, std::uint8_t flags, const QByteArray& body) {
  QByteArray out;
  // One byte for type and flags plus at most four for the length.
  out.reserve(body.size() + 5);
  out.append(static_cast<char>((static_cast<std::uint8_t>(type) << 4) | (flags & 0x0F)));
  out.append(encodeMqttRemainingLength(static_cast<std::uint32_t>(body.size())));
  out.append(body);
  return out;
}

// The caller checks first that at + 1 is inside `bytes`. The casts to unsigned keep a byte above
// 0x7F from being sign-extended into the result.
std::uint16_t readUint16(const QByteArray& bytes, qsizetype at) {
  return static_cast<std::uint16_t>((static_cast<std::uint8_t>(bytes[at]) << 8) |
                                    static_cast<std::uint8_t>(bytes[at + 1]));
}

MqttMalformed malformed(const QString& reason) {
  return MqttMalformed{reason};
}

}  // namespace

// Seven bits per byte, lowest group first, with the top bit set while more follow. 321 gives 65
// with the top bit (C1), then 2 (02). The loop body runs once even for 0, which needs its single
// 00 byte.
QByteArray encodeMqttRemainingLength(std::uint32_t length) {
  QByteArray out;
  do {
    std::uint8_t digit = length % 128;
    length /= 128;
    if (length > 0) digit |= 0x80;
    out.append(static_cast<char>(digit));
  } while (length > 0 && out.size() < 4);
  return out;
}

QByteArray encodeMqttConnect(const QString& clientId, std::uint16_t keepAliveSeconds,
                             bool cleanSession) {
  QByteArray body;
  appendString(body, QByteArrayLiteral("MQIsdp"));
  body.append(char(3));
  body.append(static_cast<char>(cleanSession ? 0x02 : 0x00));
  appendUint16(body, keepAliveSeconds);
  appendString(body, clientId.toUtf8());
  return packet(MqttPacketType::connect, 0, body);
}

QByteArray encodeMqttSubscribe(std::uint16_t packetId, const QString& topic, std::uint8_t qos) {
  QByteArray body;
  appendUint16(body, packetId);
  appendString(body, topic.toUtf8());
  body.append(static_cast<char>(qos));
  // The flags 0x02 put qos 1 on the SUBSCRIBE packet itself; `qos` in the body is the level
  // requested for the topic.
  return packet(MqttPacketType::subscribe, 0x02, body);
}

QByteArray encodeMqttPuback(std::uint16_t packetId) {
  QByteArray body;
  appendUint16(body, packetId);
  return packet(MqttPacketType::puback, 0, body);
}

QByteArray encodeMqttPingreq() {
  return packet(MqttPacketType::pingreq, 0, {});
}

QByteArray encodeMqttDisconnect() {
  return packet(MqttPacketType::disconnect, 0, {});
}

void MqttPacketReader::append(const QByteArray& bytes) {
  qsizetype from = 0;
  // Incoming bytes may be dropped unseen only when nothing unread is buffered before them, since
  // buffered bytes come first in the stream.
  if (skipRemaining_ > 0 && offset_ >= buffer_.size()) {
    // The middle of an oversized PUBLISH: read past it without keeping it.
    from = std::min(bytes.size(), skipRemaining_);
    skipRemaining_ -= from;
    if (from == bytes.size()) return;
  }
  // Removing the consumed front moves the unread rest, so it waits until that front is at least
  // half of the buffer.
  if (offset_ > 0 && offset_ >= buffer_.size() / 2) {
    buffer_.remove(0, offset_);
    offset_ = 0;
  }
  if (buffer_.isEmpty() && from == 0)
    buffer_ = bytes;  // shared, not copied
  else
    buffer_.append(bytes.constData() + from, bytes.size() - from);
}

// Afterwards either skipRemaining_ is zero or the buffer is empty. Bytes behind the skipped ones
// start the next packet and stay.
void MqttPacketReader::skipBuffered() {
  const qsizetype n = std::min(buffer_.size() - offset_, skipRemaining_);
  offset_ += n;
  skipRemaining_ -= n;
  if (offset_ == buffer_.size()) {
    buffer_.clear();
    offset_ = 0;
  }
}

// While a packet is incomplete its bytes stay unconsumed and `out` is untouched, so the next call
// parses the header again from its first byte. A malformed packet is not consumed either: the same
// error returns until clear.
MqttPacketReader::Status MqttPacketReader::next(MqttRawPacket& out, QString& error) {
  if (skipRemaining_ > 0) skipBuffered();
  if (skipRemaining_ > 0) return Status::incomplete;
  const qsizetype available = buffer_.size() - offset_;
  if (available < 2) return Status::incomplete;
  const auto* data = reinterpret_cast<const std::uint8_t*>(buffer_.constData() + offset_);
  std::uint32_t length = 0;
  std::uint32_t multiplier = 1;
  qsizetype at = 1;
  for (;;) {
    // Tested before the check for more bytes, so a fourth length byte that announces a fifth is
    // refused at once. Four groups of seven bits also keep `length` and `multiplier` within 32
    // bits.
    if (at > 4) {
      error = QStringLiteral("remaining length longer than four bytes");
      return Status::malformed;
    }
    if (at >= available) return Status::incomplete;
    const std::uint8_t digit = data[at++];
    length += (digit & 0x7F) * multiplier;
    multiplier *= 128;
    if ((digit & 0x80) == 0) break;
  }
  const std::uint8_t type = data[0] >> 4;
  const std::uint8_t flags = data[0] & 0x0F;
  const std::uint8_t qos = (flags >> 1) & 0x03;
  if (length > maxRemainingLength_) {
    if (type != static_cast<std::uint8_t>(MqttPacketType::publish) || qos > 1) {
      error = QStringLiteral("remaining length %1 above the limit of %2 bytes")
                  .arg(length)
                  .arg(maxRemainingLength_);
      return Status::malformed;
    }
    // Keep the topic and packet id (for the log line and the acknowledgement), read past the rest.
    const qsizetype body = available - at;
    if (body < 2) return Status::incomplete;
    // Length prefix, topic and, at qos 1, the packet id: a 10-byte topic at qos 1 makes 14.
    const qsizetype head = 2 + ((qsizetype(data[at]) << 8) | data[at + 1]) + (qos == 1 ? 2 : 0);
    if (head > static_cast<qsizetype>(length)) {
      error = QStringLiteral("PUBLISH topic runs past the packet");
      return Status::malformed;
    }
    if (body < head) return Status::incomplete;
    out.type = type;
    out.flags = flags;
    out.body = buffer_.mid(offset_ + at, head);
    out.droppedLength = length;
    offset_ += at + head;
    // With a length of 2000000 and a head of 14, 1999986 bytes remain. If 986 of them are already
    // buffered, skipBuffered drops those and append discards the other 1999000 as they arrive.
    skipRemaining_ = static_cast<qsizetype>(length) - head;
    skipBuffered();
    return Status::packet;
  }
  if (available - at < static_cast<qsizetype>(length)) return Status::incomplete;
  out.type = type;
  out.flags = flags;
  // Reset because the caller may pass the same `out` again after an oversized PUBLISH.
  out.droppedLength = 0;
  out.body = buffer_.mid(offset_ + at, length);
  offset_ += at + length;
  if (offset_ == buffer_.size()) clear();
  return Status::packet;
}

void MqttPacketReader::clear() {
  buffer_.clear();
  offset_ = 0;
  skipRemaining_ = 0;
}

// Each length is checked before the bytes it covers are read. An oversized PUBLISH takes the same
// path as a normal one: its body ends after the topic or packet id, so its payload comes out
// empty.
MqttIncoming decodeMqttIncoming(const MqttRawPacket& p) {
  const QByteArray& body = p.body;
  switch (static_cast<MqttPacketType>(p.type)) {
    case MqttPacketType::connack:
      if (body.size() != 2)
        return malformed(QStringLiteral("CONNACK of %1 bytes").arg(body.size()));
      // Only the second byte carries the return code; the first is not looked at.
      return MqttConnack{static_cast<std::uint8_t>(body[1])};
    case MqttPacketType::suback: {
      // Two bytes of packet id and at least one granted qos.
      if (body.size() < 3) return malformed(QStringLiteral("SUBACK of %1 bytes").arg(body.size()));
      MqttSuback ack{readUint16(body, 0), {}};
      for (qsizetype i = 2; i < body.size(); ++i) {
        const auto granted = static_cast<std::uint8_t>(body[i]);
        if (granted > 2 && granted != 0x80)
          return malformed(QStringLiteral("SUBACK with granted qos %1").arg(granted));
        ack.grantedQos.append(granted);
      }
      return ack;
    }
    case MqttPacketType::pingresp:
      if (!body.isEmpty()) return malformed(QStringLiteral("PINGRESP with a body"));
      return MqttPingresp{};
    case MqttPacketType::publish: {
      MqttPublish publish;
      publish.qos = (p.flags >> 1) & 0x03;
      publish.retain = (p.flags & 0x01) != 0;
      publish.duplicate = (p.flags & 0x08) != 0;
      if (publish.qos > 1) return malformed(QStringLiteral("PUBLISH at qos %1").arg(publish.qos));
      if (body.size() < 2) return malformed(QStringLiteral("PUBLISH without a topic"));
      const qsizetype topicLength = readUint16(body, 0);
      qsizetype at = 2 + topicLength;
      if (topicLength == 0) return malformed(QStringLiteral("PUBLISH with an empty topic"));
      if (at > body.size()) return malformed(QStringLiteral("PUBLISH topic runs past the packet"));
      auto topic = decodeUtf8Strict(body.mid(2, topicLength));
      if (!topic) return malformed(QStringLiteral("PUBLISH topic is not UTF-8"));
      publish.topic = *topic;
      if (publish.qos == 1) {
        if (at + 2 > body.size()) return malformed(QStringLiteral("PUBLISH without a packet id"));
        publish.packetId = readUint16(body, at);
        // MQTT reserves packet id 0, so no acknowledgement could refer to it.
        if (publish.packetId == 0) return malformed(QStringLiteral("PUBLISH with packet id 0"));
        at += 2;
      }
      publish.payload = body.mid(at);
      publish.droppedLength = p.droppedLength;
      return publish;
    }
    // Types 0 and 15, which have no enumerator, also end here.
    default:
      return malformed(QStringLiteral("unexpected packet type %1").arg(p.type));
  }
}

QString mqttConnackReason(std::uint8_t returnCode) {
  switch (returnCode) {
    case 0:
      return QStringLiteral("accepted");
    case 1:
      return QStringLiteral("unacceptable protocol version");
    case 2:
      return QStringLiteral("identifier rejected");
    case 3:
      return QStringLiteral("server unavailable");
    case 4:
      return QStringLiteral("bad user name or password");
    case 5:
      return QStringLiteral("not authorized");
    default:
      return QStringLiteral("return code %1").arg(returnCode);
  }
}

}  // namespace zelmora
