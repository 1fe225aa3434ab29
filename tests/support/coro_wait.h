#pragma once

// Runs a task to its end from a test, spinning the event loop with a time-out, and rethrows
// its exception (QCoro::waitFor never returns when the task throws).

#include <QCoro/QCoroTask>
#include <QtTest/QTest>
#include <exception>
#include <optional>
#include <stdexcept>
#include <type_traits>

namespace testsupport {

template <typename T>
T awaitTask(QCoro::Task<T> task, int timeoutMs = 5000) {
  std::exception_ptr error;
  bool done = false;
  using Slot = std::conditional_t<std::is_void_v<T>, bool, std::optional<T>>;
  Slot value{};
  auto run = [&]() -> QCoro::Task<> {
    try {
      if constexpr (std::is_void_v<T>)
        co_await task;
      else
        value = co_await task;
    } catch (...) {
      error = std::current_exception();
    }
    done = true;
  };
  auto running = run();
  if (!done && !QTest::qWaitFor([&] { return done; }, timeoutMs))
    throw std::runtime_error("task did not finish in time");
  if (error) std::rethrow_exception(error);
  if constexpr (!std::is_void_v<T>) return std::move(*value);
}

}  // namespace testsupport
