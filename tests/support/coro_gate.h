#pragma once

// A hand-operated awaitable for tests: coroutines that `co_await gate.wait()` stay suspended
// until the test calls open(), which resumes them right there, in the order they waited.

#include <coroutine>
#include <vector>

namespace zelmora_test {

class CoroGate {
 public:
  class Awaiter {
   public:
    explicit Awaiter(CoroGate& gate) : gate_(gate) {}
    bool await_ready() const noexcept { return gate_.open_; }
    void await_suspend(std::coroutine_handle<> handle) { gate_.waiters_.push_back(handle); }
    void await_resume() const noexcept {}

   private:
    CoroGate& gate_;
  };

  Awaiter wait() { return Awaiter(*this); }
  bool hasWaiters() const { return !waiters_.empty(); }

  void open() {
    open_ = true;
    auto waiters = std::move(waiters_);
    waiters_.clear();
    for (auto handle : waiters) handle.resume();
  }

 private:
  bool open_ = false;
  std::vector<std::coroutine_handle<>> waiters_;
};

}  // namespace zelmora_test
