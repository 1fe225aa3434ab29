#pragma once

// The members of an object under a fixed list of names, found in one pass over the object. A
// reader of many rows of one shape names the members once; the rows of an answer list them in
// the same order, so each member is found at the first place tried, where a search per name
// walks the row again for every field. The last of repeated keys wins, as in the tree.

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "app/common/json/json_view.h"

namespace zelmora {

class JsonSlots {
 public:
  // `object` must be an object; `names` outlive the slots.
  JsonSlots(JsonView object, std::span<const std::string_view> names);
  JsonSlots(const JsonSlots&) = delete;
  JsonSlots& operator=(const JsonSlots&) = delete;
  ~JsonSlots();

  // The value under names[i]: none when absent, a null view when present as null.
  const std::optional<JsonView>& operator[](std::size_t i) const { return slots_[i]; }

 private:
  static constexpr std::size_t kInline = 24;
  std::optional<JsonView>* slots_;
  std::unique_ptr<std::optional<JsonView>[]> heap_;
  std::optional<JsonView> inline_[kInline];
};

}  // namespace zelmora
