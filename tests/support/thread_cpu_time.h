#pragma once

#include <time.h>

#include <chrono>

namespace zelmora_test {

// CPU time of the calling thread. Bounds that guard against quadratic work measure this, not
// wall time: a loaded machine or an unoptimised build must not fail them.
inline std::chrono::milliseconds threadCpuTime() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::seconds(t.tv_sec) +
                                                               std::chrono::nanoseconds(t.tv_nsec));
}

}  // namespace zelmora_test
