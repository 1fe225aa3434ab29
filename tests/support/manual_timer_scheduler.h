#pragma once

// A virtual clock for code that takes a zelmora::TimerScheduler: advance() runs every call
// that falls due, in due order, without waiting for real time.

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>

#include "app/common/bloc/timer_scheduler.h"

namespace zelmora_test {

class ManualTimerScheduler final : public zelmora::TimerScheduler {
 public:
  zelmora::TimerHandle callAfter(std::chrono::milliseconds delay,
                                 std::function<void()> call) override {
    const Key key{now_ + delay, nextSeq_++};
    calls_.emplace(key, std::move(call));
    return zelmora::TimerHandle([this, key] { calls_.erase(key); });
  }

  void advance(std::chrono::milliseconds by) {
    const auto until = now_ + by;
    while (!calls_.empty() && calls_.begin()->first.first <= until) {
      auto node = calls_.extract(calls_.begin());
      now_ = node.key().first;
      node.mapped()();
    }
    now_ = until;
  }

  std::chrono::milliseconds now() const { return now_; }
  std::size_t pending() const { return calls_.size(); }

 private:
  using Key = std::pair<std::chrono::milliseconds, std::uint64_t>;
  std::chrono::milliseconds now_{0};
  std::uint64_t nextSeq_ = 0;
  std::map<Key, std::function<void()>> calls_;
};

}  // namespace zelmora_test
