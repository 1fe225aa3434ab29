#pragma once

#include <QtCore/QElapsedTimer>
#include <QtCore/QHash>
#include <QtCore/QString>
#include <chrono>
#include <coroutine>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

#include <QCoro/QCoroTask>

namespace zelmora {

// Named serial queues: within one name, tasks run one at a time in the order added, with a pause
// between the end of one and the start of the next. Different names run independently.
// The queue sets no limit and no time-out; callers bound both. All calls come from the UI thread.
class QueueManager {
 public:
  static constexpr std::chrono::milliseconds kTaskGap{100};

  static QueueManager& instance();

  // Adds `task` (a callable returning QCoro::Task<T>) to the queue `name` and returns its
  // completion at once: it yields the task's value or rethrows its error. Dropping or giving up on
  // the completion does not cancel the task, and the queue waits for the task's real end.
  template <typename F>
  auto add(QString name, F task) -> std::invoke_result_t<F&> {
    using TaskType = std::invoke_result_t<F&>;
    using T = typename TaskType::value_type;
    auto state = std::make_shared<Completion<T>>();
    Job job;
    job.run = [task = std::move(task), state]() mutable { return runOne<T>(task, state); };
    job.deliver = [state](std::exception_ptr dropped) {
      if (dropped) state->error = std::move(dropped);
      state->deliver();
    };
    enqueue(name, std::move(job));
    return awaitCompletion<T>(state);
  }

  // Tasks waiting plus the one running in the queue `name`; 0 for a name never used.
  int pendingFor(const QString& name) const;

 private:
  QueueManager() = default;

  template <typename T>
  struct Completion {
    using Stored = std::conditional_t<std::is_void_v<T>, std::monostate, T>;
    std::optional<Stored> value;
    std::exception_ptr error;
    bool done = false;
    std::coroutine_handle<> waiter;

    void deliver() {
      done = true;
      if (auto h = std::exchange(waiter, nullptr)) h.resume();
    }
  };

  // An awaited object may be copied into the coroutine frame (seen with g++ 12 and QCoro 0.8),
  // so the awaiter only points at the shared state.
  template <typename T>
  struct CompletionAwaiter {
    Completion<T>* state;
    bool await_ready() const noexcept { return state->done; }
    void await_suspend(std::coroutine_handle<> h) noexcept { state->waiter = h; }
    void await_resume() const noexcept {}
  };

  struct Job {
    std::function<QCoro::Task<>()> run;  // never throws: the outcome goes to the completion
    // The outcome to the completion; a task dropped unrun hands its reason.
    std::function<void(std::exception_ptr dropped)> deliver;
  };

  struct Queue {
    std::deque<Job> waiting;
    bool running = false;        // a task of this queue is between its start and its end
    bool active = false;         // the drain loop runs (a task, or the pause before the next one)
    QElapsedTimer sinceLastEnd;  // invalid until the first task has ended
  };

  template <typename T, typename F>
  static QCoro::Task<> runOne(F& task, std::shared_ptr<Completion<T>> state) {
    try {
      if constexpr (std::is_void_v<T>) {
        co_await task();
        state->value.emplace();
      } else {
        state->value.emplace(co_await task());
      }
    } catch (...) {
      state->error = std::current_exception();
    }
  }

  template <typename T>
  static QCoro::Task<T> awaitCompletion(std::shared_ptr<Completion<T>> state) {
    co_await CompletionAwaiter<T>{state.get()};
    if (state->error) std::rethrow_exception(state->error);
    if constexpr (!std::is_void_v<T>) co_return std::move(*state->value);
  }

  void enqueue(const QString& name, Job job);
  // At the application's end: the tasks not yet started are dropped, their completions end
  // with an error (nothing would ever start them, and their waiters stayed behind).
  void dropWaiting();
  static QCoro::Task<> drain(Queue* queue);
  static QCoro::Task<> pauseAfter(QElapsedTimer sinceLastEnd);

  QHash<QString, std::shared_ptr<Queue>> queues_;
  int endId_ = 0;
};

}  // namespace zelmora
