#include "app/common/json/json_slots.h"

namespace zelmora {

JsonSlots::JsonSlots(JsonView object, std::span<const std::string_view> names) : slots_(inline_) {
  if (names.size() > kInline) {
    heap_ = std::make_unique<std::optional<JsonView>[]>(names.size());
    slots_ = heap_.get();
  }
  if (object.tree()) {
    for (std::size_t i = 0; i < names.size(); ++i) slots_[i] = object.member(names[i]);
    return;
  }
  constexpr std::size_t kBatch = 32;
  // Left unconstructed: members() writes what is read.
  union Batch {
    Batch() {}
    JsonMember items[kBatch];
  } batch;
  const std::size_t count = json_fast::members(object.fastElement(), batch.items, kBatch);
  std::unique_ptr<JsonMember[]> more;
  const JsonMember* all = batch.items;
  if (count > kBatch) {
    more = std::make_unique<JsonMember[]>(count);
    json_fast::members(object.fastElement(), more.get(), count);
    all = more.get();
  }
  std::size_t next = 0;
  for (std::size_t m = 0; m < count; ++m) {
    const std::string_view key = all[m].key;
    std::size_t at = next < names.size() && names[next] == key ? next : names.size();
    for (std::size_t i = 0; at == names.size() && i < names.size(); ++i)
      if (names[i] == key) at = i;
    if (at == names.size()) continue;  // not read
    slots_[at] = all[m].value;
    next = at + 1;
  }
}

JsonSlots::~JsonSlots() = default;

}  // namespace zelmora
