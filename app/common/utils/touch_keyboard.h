#pragma once

#include <cstdint>

namespace zelmora {

// Handle of the on-screen keyboard's top-level window, 0 when there is none. Desktop Linux has
// no such window to close, so this is always 0 here.
std::intptr_t findWindowW();

}  // namespace zelmora
