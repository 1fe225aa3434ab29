/*
 * Answers every lookup with a constant zero handle.
 */
#include "app/common/utils/touch_keyboard.h"

namespace zelmora {

std::intptr_t findWindowW() {
  return 0;
}

}  // namespace zelmora
