#pragma once

#include <chrono>

namespace zelmora {

// Back-off of printer connection retries: 400 ms doubled per attempt, jittered by +-25 %,
// capped at 120 s.
struct RetryOptions {
  std::chrono::microseconds baseDelay{std::chrono::milliseconds(400)};
  double jitterFactor = 0.25;
  std::chrono::microseconds maxDelay{std::chrono::seconds(120)};

  // Attempt < 1 gives zero; attempt 1 waits 600-1,000 ms, attempt 2 1,200-2,000 ms.
  std::chrono::microseconds delay(int attempt) const;
  // The same with the random number r in [0, 1) given.
  std::chrono::microseconds delay(int attempt, double r) const;
};

inline constexpr RetryOptions kPrinterRetryOptions{};

}  // namespace zelmora
