#pragma once

// Short texts that repeat across a large read (size and option names, a parent's id in each of
// its children) share one string's data instead of taking one allocation each: a catalogue of
// tens of thousands of products holds far fewer distinct short texts than texts.
//
//   QString name = pooledText(bytes, [&] { return QString::fromUtf8(bytes.data(), n); });
//
// `make` converts bytes the pool has not seen recently (it may throw; nothing is kept then). The
// pool is per thread and small: a text is only ever shared with an equal one, so callers see
// the same values as without it.

#include <QtCore/QString>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace zelmora {

namespace text_pool {

// Longer texts (names, links, notes) rarely repeat and are converted each time.
inline constexpr std::size_t kMaxBytes = 32;

struct Slot {
  static constexpr std::uint8_t kEmpty = 0xFF;
  std::uint8_t length = kEmpty;
  char bytes[kMaxBytes];
  QString text;
};

// The slot these bytes map to on this thread, or nullptr when they are too long to pool.
Slot* slotFor(std::string_view bytes);

}  // namespace text_pool

template <class Make>
QString pooledText(std::string_view bytes, Make&& make) {
  text_pool::Slot* slot = text_pool::slotFor(bytes);
  if (!slot) return make();
  if (slot->length == bytes.size() && std::memcmp(slot->bytes, bytes.data(), bytes.size()) == 0)
    return slot->text;
  QString text = make();
  slot->text = text;
  std::memcpy(slot->bytes, bytes.data(), bytes.size());
  slot->length = static_cast<std::uint8_t>(bytes.size());
  return text;
}

}  // namespace zelmora
