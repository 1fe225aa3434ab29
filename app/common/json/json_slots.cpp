/*
 * Fills one slot per name: a tree is searched once for each name, a fast document is walked once
 * for all.
 */
#include "app/common/json/json_slots.h"

namespace zelmora {

JsonSlots::JsonSlots(JsonView object, std::span<const std::string_view> names) : slots_(inline_) {
  // Up to 24 names need no allocation.
  if (names.size() > kInline) {
    heap_ = std::make_unique<std::optional<JsonView>[]>(names.size());
    slots_ = heap_.get();
  }
  if (object.tree()) {
    for (std::size_t i = 0; i < names.size(); ++i) slots_[i] = object.member(names[i]);
    return;
  }
  json_fast::select(object.fastElement(), names.data(), names.size(), slots_);
}

JsonSlots::~JsonSlots() = default;

}  // namespace zelmora
