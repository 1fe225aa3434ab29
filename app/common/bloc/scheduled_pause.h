#pragma once

// co_await ScheduledPause{timers, delay}: resumes on the scheduler's timer, so tests pause on
// virtual time. The handle keeps the timer while the coroutine waits.

#include <chrono>
#include <coroutine>
#include <memory>

#include "app/common/bloc/timer_scheduler.h"

namespace zelmora {

struct ScheduledPause {
  std::shared_ptr<TimerScheduler> timers;
  std::chrono::milliseconds delay;
  TimerHandle handle;

  bool await_ready() const noexcept { return delay.count() <= 0; }
  void await_suspend(std::coroutine_handle<> resume) {
    handle = timers->callAfter(delay, [resume] { resume.resume(); });
  }
  void await_resume() const noexcept {}
};

}  // namespace zelmora
