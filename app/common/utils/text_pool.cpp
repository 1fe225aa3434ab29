/*
 * Maps short byte strings to slots of a per-thread table, created on that thread's first poolable
 * text.
 */
#include "app/common/utils/text_pool.h"

#include <functional>
#include <memory>

namespace zelmora::text_pool {

namespace {

constexpr std::size_t kSlots = 4096;  // a power of two

}  // namespace

Slot* slotFor(std::string_view bytes) {
  if (bytes.size() > kMaxBytes) return nullptr;
  thread_local std::unique_ptr<Slot[]> table;
  if (!table) table = std::make_unique<Slot[]>(kSlots);
  // The mask equals a modulo only for a power of two; different texts may share a slot.
  const std::size_t index = std::hash<std::string_view>{}(bytes) & (kSlots - 1);
  return table.get() + index;
}

}  // namespace zelmora::text_pool
