#pragma once

#include <QtCore/QString>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/data/datasources/local/box_codec.h"

namespace zelmora {

// The key of a box entry: an unsigned 32-bit integer or a text of at most 255 UTF-8 bytes.
// Integer keys sort before text keys; texts sort by their UTF-16 code units.
class BoxKey {
 public:
  BoxKey(uint32_t key) : key_(key) {}            // NOLINT: keys read naturally as 5 or "s1"
  BoxKey(QString key) : key_(std::move(key)) {}  // NOLINT
  BoxKey(const char* key) : key_(QString::fromUtf8(key)) {}  // NOLINT

  bool isText() const { return key_.index() == 1; }
  uint32_t integer() const { return std::get<0>(key_); }
  const QString& text() const { return std::get<1>(key_); }
  QString toString() const { return isText() ? text() : QString::number(integer()); }

  bool operator==(const BoxKey&) const = default;
  bool operator<(const BoxKey& other) const { return key_ < other.key_; }

 private:
  std::variant<uint32_t, QString> key_;
};

inline constexpr size_t kMaxTextKeyBytes = 255;

// The standard CRC-32 (IEEE 802.3, as zip uses it).
uint32_t boxCrc32(const uint8_t* data, size_t size);

// One frame: length, key, the tagged value (none for a deletion), checksum. Throws BoxError for
// a text key longer than 255 UTF-8 bytes or holding a lone surrogate, and for a value the reader
// would refuse (see BoxWriter) or of a type without an adapter.
std::string encodeBoxFrame(const BoxKey& key, const BoxValue* value,
                           const AdapterRegistry& registry);

struct BoxFrame {
  BoxKey key;
  std::optional<BoxValue> value;  // none for a deletion frame
  uint64_t offset = 0;
  uint32_t length = 0;
};

// A whole frame (its checksum holds) whose key or value could not be decoded.
struct UnreadableBoxFrame {
  std::optional<BoxKey> key;  // when the key itself could be read
  uint64_t offset = 0;
  QString error;
};

struct BoxScan {
  std::vector<BoxFrame> frames;  // the valid frames, in file order
  uint64_t validEnd = 0;         // where the first invalid frame starts, or the end of the data
  std::vector<UnreadableBoxFrame> unreadable;  // only when scanning keeps readable records
};

// Reads frames from the start until the first one that is torn or fails its checksum. A frame
// whose checksum holds but whose key or value cannot be decoded throws BoxError: such a file is
// not a torn tail but bad data, and is never half-used. With `keepReadable` such a frame is
// listed in `unreadable` instead and the scan goes on past it; a frame that comes after it in
// `frames` never sees it (the caller decides what the unreadable frame meant). With
// `keepReadable` a frame that fails its checksum, or whose length gives no whole frame, ends the
// data only when no checked frame starts at any later offset (a torn tail); otherwise it is
// listed in `unreadable` without a key (the key cannot be trusted) and the scan goes on at the
// next offset where a whole frame's length and checksum hold.
BoxScan scanBoxFrames(const uint8_t* data, size_t size, const AdapterRegistry& registry,
                      bool keepReadable = false);

}  // namespace zelmora
