#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace zelmora {

// A pending delayed call; cancel() keeps it from running. Copies share the same call.
class TimerHandle {
 public:
  TimerHandle() = default;
  explicit TimerHandle(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
  void cancel() {
    if (auto c = std::exchange(cancel_, nullptr)) c();
  }

 private:
  std::function<void()> cancel_;
};

// Where debounce and throttle windows get their timers. The default runs Qt timers on the
// calling (UI) thread; tests hand in a virtual clock so no test waits for real time.
class TimerScheduler {
 public:
  virtual ~TimerScheduler() = default;
  virtual TimerHandle callAfter(std::chrono::milliseconds delay, std::function<void()> call) = 0;
};

// The process-wide scheduler on Qt timers.
std::shared_ptr<TimerScheduler> qtTimerScheduler();

}  // namespace zelmora
