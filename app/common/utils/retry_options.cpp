/*
 * Computes exponential back-off with random jitter, keeping the random draw apart from the
 * arithmetic so that a given r yields a repeatable delay.
 */
#include "app/common/utils/retry_options.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace zelmora {

std::chrono::microseconds RetryOptions::delay(int attempt) const {
  static std::mt19937_64 generator{std::random_device{}()};
  return delay(attempt, std::uniform_real_distribution<double>(0.0, 1.0)(generator));
}

std::chrono::microseconds RetryOptions::delay(int attempt, double r) const {
  if (attempt < 1) return std::chrono::microseconds(0);
  // Maps r from 0..1 to 0.75..1.25 at the default jitter; r = 0.5 gives exactly 1.
  const double factor = jitterFactor * (r * 2 - 1) + 1;
  const double exponential =
      std::round(static_cast<double>(baseDelay.count()) * std::ldexp(1.0, std::min(attempt, 31)));
  const double jittered = std::round(exponential * factor);
  // Compared as doubles before the cast, so a huge value is capped and never converted to an
  // integer.
  if (jittered < static_cast<double>(maxDelay.count()))
    return std::chrono::microseconds(static_cast<std::int64_t>(jittered));
  return maxDelay;
}

}  // namespace zelmora
