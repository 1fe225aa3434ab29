/*
 * Builds a decode error's path from the inside out: each prepend puts an outer key or index in
 * front, then rebuilds the message.
 */
#include "app/common/json/json_error.h"

namespace zelmora {

JsonError::JsonError(Kind kind, std::string reason, std::string path)
    : kind_(kind), reason_(std::move(reason)), path_(std::move(path)) {
  rebuild();
}

void JsonError::prependKey(std::string_view key) {
  if (path_.empty() || path_.front() == '[')
    path_.insert(0, key);
  else
    path_.insert(0, std::string(key) + ".");
  rebuild();
}

void JsonError::prependIndex(size_t index) {
  std::string index_text = "[" + std::to_string(index) + "]";
  // The dot is needed only before a key: index 2 turns "price" into "[2].price" but "[0]" into
  // "[2][0]".
  if (!path_.empty() && path_.front() != '[') index_text += '.';
  path_.insert(0, index_text);
  rebuild();
}

void JsonError::rebuild() {
  what_ = path_.empty() ? "JSON decode error: " + reason_
                        : "JSON decode error at " + path_ + ": " + reason_;
}

}  // namespace zelmora
