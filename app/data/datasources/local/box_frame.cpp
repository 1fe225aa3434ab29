#include "app/data/datasources/local/box_frame.h"

#include <zlib.h>

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {
constexpr uint8_t kIntegerKey = 0;
constexpr uint8_t kTextKey = 1;

uint32_t readLe32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The length of the whole frame at `pos`, or 0 when what is there is too short to be one.
uint32_t wholeFrameLength(const uint8_t* data, size_t size, size_t pos) {
  if (size - pos < 4) return 0;
  const uint32_t length = readLe32(data + pos);
  return length < 8 || length > size - pos ? 0 : length;
}

bool checksumHolds(const uint8_t* frame, uint32_t length) {
  return boxCrc32(frame, length - 4) == readLe32(frame + length - 4);
}

// Where the first whole frame with a good checksum starts when following the lengths from
// `pos`, or `size` when the chain runs into a torn or short piece first.
size_t nextCheckedFrame(const uint8_t* data, size_t size, size_t pos) {
  while (pos < size) {
    const uint32_t length = wholeFrameLength(data, size, pos);
    if (length == 0) return size;
    if (checksumHolds(data + pos, length)) return pos;
    pos += length;
  }
  return size;
}
}  // namespace

uint32_t boxCrc32(const uint8_t* data, size_t size) {
  uLong crc = crc32(0L, Z_NULL, 0);
  while (size > 0) {
    const uInt chunk = size > 0x40000000 ? 0x40000000 : static_cast<uInt>(size);
    crc = crc32(crc, data, chunk);
    data += chunk;
    size -= chunk;
  }
  return static_cast<uint32_t>(crc);
}

std::string encodeBoxFrame(const BoxKey& key, const BoxValue* value,
                           const AdapterRegistry& registry) {
  BoxWriter w(registry);
  w.writeUint32(0);  // length, filled in below
  if (key.isText()) {
    // UTF-8 cannot carry a lone surrogate: it would be stored as another key and never found.
    if (!key.text().isValidUtf16())
      throw BoxError(u"Key is not valid text: it holds a lone UTF-16 surrogate"_s);
    const QByteArray utf8 = key.text().toUtf8();
    if (static_cast<size_t>(utf8.size()) > kMaxTextKeyBytes)
      throw BoxError(
          u"Key is %1 bytes long; at most %2 bytes of UTF-8 are allowed"_s.arg(utf8.size())
              .arg(kMaxTextKeyBytes));
    w.writeByte(kTextKey);
    w.writeByte(static_cast<uint8_t>(utf8.size()));
    for (char c : utf8) w.writeByte(static_cast<uint8_t>(c));
  } else {
    w.writeByte(kIntegerKey);
    w.writeUint32(key.integer());
  }
  if (value) w.writeValue(*value);
  std::string frame = w.take();
  const uint64_t length = frame.size() + 4;
  if (length > UINT32_MAX) throw BoxError(u"Value is too large for one frame"_s);
  for (int i = 0; i < 4; ++i) frame[i] = static_cast<char>(length >> (8 * i));
  const uint32_t crc = boxCrc32(reinterpret_cast<const uint8_t*>(frame.data()), frame.size());
  for (int i = 0; i < 4; ++i) frame.push_back(static_cast<char>(crc >> (8 * i)));
  return frame;
}

BoxScan scanBoxFrames(const uint8_t* data, size_t size, const AdapterRegistry& registry,
                      bool keepReadable) {
  BoxScan scan;
  size_t pos = 0;
  while (size - pos >= 4) {
    const uint32_t length = wholeFrameLength(data, size, pos);
    if (length == 0) break;
    const uint8_t* frame = data + pos;
    if (!checksumHolds(frame, length)) {
      // A torn tail ends the data. Whole frames that fail their checksum but are followed by
      // checked frames were damaged in place: only they are lost, never what comes after.
      const size_t next = keepReadable ? nextCheckedFrame(data, size, pos + length) : size;
      if (next == size) break;
      for (size_t p = pos; p < next; p += readLe32(data + p))
        scan.unreadable.push_back(
            {std::nullopt, p,
             u"The record of %1 bytes is damaged (its checksum fails)"_s.arg(readLe32(data + p))});
      pos = next;
      continue;
    }

    BoxReader r(frame + 4, length - 8, registry);
    std::optional<BoxKey> key;
    try {
      const uint8_t keyType = r.readByte();
      if (keyType == kIntegerKey) {
        key = BoxKey(r.readUint32());
      } else if (keyType == kTextKey) {
        key = BoxKey(r.readUtf8(r.readByte()));
      } else {
        throw BoxError(u"Unknown key type %1 in the frame at byte %2"_s.arg(keyType).arg(pos));
      }
      BoxFrame f{*key, std::nullopt, pos, length};
      if (r.remaining() > 0) {
        f.value = r.readValue();
        if (r.remaining() > 0)
          throw BoxError(
              u"%1 bytes left over after the value of the frame at byte %2"_s.arg(r.remaining())
                  .arg(pos));
      }
      scan.frames.push_back(std::move(f));
    } catch (const BoxError& e) {
      if (!keepReadable) throw;
      scan.unreadable.push_back({key, pos, e.message()});
    }
    pos += length;
  }
  scan.validEnd = pos;
  return scan;
}

}  // namespace zelmora
