#include "app/presentation/theme/kit_text.h"

#include <cstring>

namespace zelmora {

namespace {

struct Entry {
  const char* key;
  const char* english;
};

constexpr Entry kTexts[] = {
    {"common.back", "Back"},
    {"common.cancel", "Cancel"},
    {"common.confirm", "Confirm"},
    {"common.less", "Less"},
    {"common.more", "More"},
    {"common.loadFail", "An error has occurred"},
    {"common.loadMore", "loading..."},
    {"common.refreshComplete", "Refresh complete"},
    {"common.notification", "Notification"},
    {"shift.notInShift", "Not in shift"},
};

}  // namespace

QString kitText(const char* flatKey) {
  for (const auto& entry : kTexts) {
    if (std::strcmp(entry.key, flatKey) == 0) return QString::fromUtf8(entry.english);
  }
  // An unknown key shows itself, so a missing text is seen rather than blank.
  return QString::fromUtf8(flatKey);
}

}  // namespace zelmora
