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

// A processor-time bound for work that a sanitizer build (AddressSanitizer, UBSan) runs several
// times slower: the same bound in a plain build, five times it in an instrumented one. Runaway
// (quadratic, exponential) work still exceeds it by far.
#if defined(__SANITIZE_ADDRESS__)
#define ZELMORA_TEST_INSTRUMENTED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(undefined_behavior_sanitizer)
#define ZELMORA_TEST_INSTRUMENTED 1
#endif
#endif
#ifdef ZELMORA_TEST_INSTRUMENTED
inline constexpr int kInstrumentedSlowdown = 5;
#else
inline constexpr int kInstrumentedSlowdown = 1;
#endif

inline std::chrono::milliseconds cpuBound(std::chrono::milliseconds plainBuild) {
  return plainBuild * kInstrumentedSlowdown;
}

}  // namespace zelmora_test
