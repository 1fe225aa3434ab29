// Runs QCoro tasks from a test body: start() begins a task at once, finished()/value() read its
// outcome, and runTask() waits for it on the event loop (bounded) and returns its value or
// rethrows its exception.
#pragma once

#include <QCoro/QCoroTask>
#include <QtCore/QEventLoop>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>

namespace zelmora_test {

template <class T>
struct TaskOutcome {
  bool done = false;
  std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> value{};
  std::exception_ptr error;
  std::optional<QCoro::Task<>> runner;
  // The test let go of the outcome before the task ended: the task frees it when it ends.
  bool abandoned = false;
  // The loop runTask() waits in, ended by the task as it ends.
  QEventLoop* waiter = nullptr;

  // The value, or the task's exception rethrown.
  decltype(auto) get() {
    if (error) std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>) return *value;
  }
};

namespace task_detail {
template <class T>
QCoro::Task<> drive(QCoro::Task<T> task, TaskOutcome<T>* outcome) {
  try {
    if constexpr (std::is_void_v<T>)
      co_await std::move(task);
    else
      outcome->value.emplace(co_await std::move(task));
  } catch (...) {
    outcome->error = std::current_exception();
  }
  outcome->done = true;
  if (outcome->waiter) outcome->waiter->quit();
  // Deleting the outcome drops the runner's handle, so this frame frees itself as it ends.
  if (outcome->abandoned) delete outcome;
}
}  // namespace task_detail

// The outcome stays alive while the task runs; a task still running when the test lets go of
// it is left alone and frees the outcome when it ends.
template <class T>
std::shared_ptr<TaskOutcome<T>> start(QCoro::Task<T> task) {
  auto* raw = new TaskOutcome<T>();
  std::shared_ptr<TaskOutcome<T>> outcome(raw, [](TaskOutcome<T>* o) {
    if (o->done)
      delete o;
    else
      o->abandoned = true;
  });
  raw->runner.emplace(task_detail::drive(std::move(task), raw));
  return outcome;
}

template <class T>
decltype(auto) runTask(QCoro::Task<T> task, int timeoutMs = 10000) {
  auto outcome = start(std::move(task));
  if (!outcome->done) {
    // A local loop that the task's end quits: no 10 ms naps between checks as with qWaitFor,
    // and no processor spent checking while the task waits (a zero timer polled it before).
    QEventLoop loop;
    outcome->waiter = &loop;
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    outcome->waiter = nullptr;
  }
  if (!outcome->done) throw std::runtime_error("task did not finish in time");
  if constexpr (std::is_void_v<T>) {
    outcome->get();
  } else {
    return T(std::move(outcome->get()));
  }
}

}  // namespace zelmora_test
