#include "app/data/datasources/local/box_frame.h"

#include <zlib.h>

#include "app/common/json/json_list_parts.h"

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

// Whether a whole frame whose checksum holds starts at `pos` (its key type read first: most
// offsets inside a damaged frame fail there, before any checksum is computed).
bool checkedFrameAt(const uint8_t* data, size_t size, size_t pos) {
  const uint32_t length = wholeFrameLength(data, size, pos);
  if (length < 13) return false;  // the shortest frame: an integer key, no value
  const uint8_t keyType = data[pos + 4];
  if (keyType != kIntegerKey && (keyType != kTextKey || 6u + data[pos + 5] + 4u > length))
    return false;
  return checksumHolds(data + pos, length);
}

// The first offset after `pos` where a checked frame starts, or `size`: after a damaged length
// the lengths cannot be followed, so every offset is tried.
size_t nextCheckedFrame(const uint8_t* data, size_t size, size_t pos) {
  for (size_t p = pos + 1; p + 13 <= size; ++p)
    if (checkedFrameAt(data, size, p)) return p;
  return size;
}
}  // namespace

namespace {
uLong crcOf(const uint8_t* data, size_t size) {
  uLong crc = crc32(0L, Z_NULL, 0);
  while (size > 0) {
    const uInt chunk = size > 0x40000000 ? 0x40000000 : static_cast<uInt>(size);
    crc = crc32(crc, data, chunk);
    data += chunk;
    size -= chunk;
  }
  return crc;
}

// A catalogue is one frame of tens of megabytes: its checksum is computed in parts on several
// threads and combined.
constexpr size_t kCrcInPartsMinBytes = size_t(4) << 20;
}  // namespace

uint32_t boxCrc32(const uint8_t* data, size_t size) {
  if (size < kCrcInPartsMinBytes) return static_cast<uint32_t>(crcOf(data, size));
  std::vector<std::pair<uLong, size_t>> parts(json_parts::partCount(size));
  const size_t perPart = (size + parts.size() - 1) / parts.size();
  json_parts::runRanges(size, [&](size_t begin, size_t end) {
    parts[begin / perPart] = {crcOf(data + begin, end - begin), end - begin};
  });
  uLong crc = parts.front().first;
  for (size_t i = 1; i < parts.size(); ++i)
    crc = crc32_combine(crc, parts[i].first, static_cast<z_off_t>(parts[i].second));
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
    if (length == 0 || !checksumHolds(data + pos, length)) {
      // A torn tail ends the data. Damage followed by checked frames was done in place: only
      // the damaged record is lost, never what comes after, even when its length is hit.
      const size_t next = keepReadable ? nextCheckedFrame(data, size, pos) : size;
      if (next == size) break;
      // Lengths that lead exactly to the next checked frame name each damaged frame; a
      // damaged length leaves one record of unknown size.
      std::vector<size_t> starts;
      for (size_t p = pos; p < next;) {
        const uint32_t l = wholeFrameLength(data, next, p);
        if (l == 0) {
          starts.clear();
          break;
        }
        starts.push_back(p);
        p += l;
      }
      if (starts.empty()) {
        scan.unreadable.push_back(
            {std::nullopt, pos,
             u"The record at byte %1 is damaged (its length fails; %2 bytes skipped)"_s.arg(pos)
                 .arg(next - pos)});
      } else {
        for (size_t p : starts)
          scan.unreadable.push_back(
              {std::nullopt, p,
               u"The record of %1 bytes is damaged (its checksum fails)"_s.arg(
                   readLe32(data + p))});
      }
      pos = next;
      continue;
    }
    const uint8_t* frame = data + pos;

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
