/*
 * Runs coroutine tasks through the shared QueueManager and checks order, spacing, failure and
 * independence of its named queues. watch() starts a collector that awaits a task's completion and
 * stores the result in a shared Outcome, which the test polls while QTest::qWaitFor keeps the
 * event loop turning. Gate holds a task at a chosen point, so a queue can be inspected while it is
 * busy. The manager is one instance for the whole process, so each test takes a queue name of its
 * own.
 */
#include "app/common/queue/queue_manager.h"

#include <gtest/gtest.h>
#include <QtCore/QUuid>
#include <QtTest/QTest>
#include <chrono>
#include <coroutine>
#include <stdexcept>
#include <string>
#include <vector>

#include <QCoro/QCoroTimer>

namespace zelmora {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// A latch a task can wait on (`co_await gate.wait()`) until the test opens it.
class Gate {
 public:
  // The awaitable behind wait(). An open gate lets the task through without suspending; otherwise
  // its handle is stored until open(). It keeps a bare pointer, so the gate must outlive its
  // waiters.
  struct Waiter {
    Gate* gate;
    bool await_ready() const noexcept { return gate->open_; }
    void await_suspend(std::coroutine_handle<> h) { gate->waiters_.push_back(h); }
    void await_resume() const noexcept {}
  };
  Waiter wait() { return Waiter{this}; }
  void open() {
    // Set before resuming, so a task that waits again at once passes straight through.
    open_ = true;
    // Taken out of the member first, so a second open() cannot resume a handle that has already
    // run on. Each resume() runs the task inside this call, up to its next suspension or its end.
    auto waiters = std::move(waiters_);
    for (auto h : waiters) h.resume();
  }

 private:
  bool open_ = false;
  std::vector<std::coroutine_handle<>> waiters_;
};

// Holds either a value or an error text once done is true; before that both are empty.
template <typename T>
struct Outcome {
  std::optional<T> value;
  std::optional<std::string> error;
  bool done = false;
};

// Both parameters are taken by value, so the coroutine frame keeps them alive after watch() has
// returned. done is set last, on success and failure alike.
template <typename T>
QCoro::Task<> collect(QCoro::Task<T> task, std::shared_ptr<Outcome<T>> out) {
  try {
    out->value = co_await task;
  } catch (const std::exception& e) {
    out->error = e.what();
  }
  out->done = true;
}

template <typename T>
std::shared_ptr<Outcome<T>> watch(QCoro::Task<T> task) {
  auto out = std::make_shared<Outcome<T>>();
  // The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
  // handle.
  collect(std::move(task), out);
  return out;
}

QString freshQueue() {
  return "test_queue_" + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

struct Span {
  Clock::time_point start, end;
};

// Idle time between two runs in milliseconds; negative if they overlapped.
double gapMs(const Span& before, const Span& after) {
  return std::chrono::duration<double, std::milli>(after.start - before.end).count();
}

TEST(QueueManagerTest, RunsTasksStrictlyInOrderWithTheGapBetweenThem) {
  auto& queues = QueueManager::instance();
  const QString name = freshQueue();
  std::vector<int> started;
  std::vector<Span> spans(3);
  int running = 0;
  int maxRunning = 0;
  std::vector<std::shared_ptr<Outcome<int>>> outcomes;
  for (int i = 0; i < 3; ++i) {
    // i is captured by value because later tasks run after the loop has moved on.
    outcomes.push_back(watch(queues.add(name, [&, i]() -> QCoro::Task<int> {
      spans[i].start = Clock::now();
      started.push_back(i);
      // Counted before the sleep, so a second task starting during those 20 ms would raise the
      // maximum to 2.
      maxRunning = std::max(maxRunning, ++running);
      co_await QCoro::sleepFor(milliseconds(20));
      --running;
      spans[i].end = Clock::now();
      co_return i * 10;
    })));
  }
  // Waiting for the last task is enough, since the queue runs them in order.
  ASSERT_TRUE(QTest::qWaitFor([&] { return outcomes[2]->done; }, 5000));
  EXPECT_EQ(started, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(maxRunning, 1);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(outcomes[i]->value, i * 10);
  for (int i = 1; i < 3; ++i) {
    EXPECT_GE(gapMs(spans[i - 1], spans[i]), 100.0) << "before task " << i;
    // The upper bound is loose to allow for a slow machine.
    EXPECT_LT(gapMs(spans[i - 1], spans[i]), 1000.0) << "before task " << i;
  }
}

TEST(QueueManagerTest, AThrowingTaskFailsOnlyItsOwnCompletion) {
  auto& queues = QueueManager::instance();
  const QString name = freshQueue();
  auto first = watch(queues.add(name, []() -> QCoro::Task<QString> { co_return "one"; }));
  auto failing = watch(queues.add(name, []() -> QCoro::Task<QString> {
    // Suspends first, so the exception is thrown after a resumption and not during the task's
    // first step.
    co_await QCoro::sleepFor(milliseconds(1));
    throw std::runtime_error("printer offline");
  }));
  auto third = watch(queues.add(name, []() -> QCoro::Task<QString> { co_return "three"; }));
  ASSERT_TRUE(QTest::qWaitFor([&] { return third->done; }, 5000));
  EXPECT_EQ(first->value, QString("one"));
  EXPECT_FALSE(first->error);
  EXPECT_FALSE(failing->value);
  EXPECT_EQ(failing->error, "printer offline");
  EXPECT_EQ(third->value, QString("three"));
  EXPECT_FALSE(third->error);
}

TEST(QueueManagerTest, PendingForCountsWaitingAndRunningTasks) {
  auto& queues = QueueManager::instance();
  const QString name = freshQueue();
  EXPECT_EQ(queues.pendingFor(name), 0);

  Gate gates[3];
  std::vector<std::shared_ptr<Outcome<int>>> outcomes;
  for (int i = 0; i < 3; ++i) {
    outcomes.push_back(watch(queues.add(name, [&gates, i]() -> QCoro::Task<int> {
      co_await gates[i].wait();
      co_return i;
    })));
  }
  // One task is held at its gate and two are waiting behind it.
  EXPECT_EQ(queues.pendingFor(name), 3);
  gates[0].open();
  // Checked without running the event loop: open() resumes the task inline, so it has finished by
  // now.
  ASSERT_TRUE(outcomes[0]->done);
  EXPECT_EQ(queues.pendingFor(name), 2);  // the next one waits out the gap
  // Opened before their tasks get there, which then pass without suspending.
  gates[1].open();
  gates[2].open();
  ASSERT_TRUE(QTest::qWaitFor([&] { return outcomes[2]->done; }, 5000));
  EXPECT_EQ(queues.pendingFor(name), 0);
  EXPECT_EQ(queues.pendingFor(freshQueue()), 0);
}

TEST(QueueManagerTest, ACallerThatStopsWaitingDoesNotLetTheNextTaskStartEarly) {
  auto& queues = QueueManager::instance();
  const QString name = freshQueue();
  Gate slowJob;
  Span slow{}, next{};
  bool nextStarted = false;

  auto patient = watch(queues.add(name, [&]() -> QCoro::Task<bool> {
    slow.start = Clock::now();
    co_await slowJob.wait();
    slow.end = Clock::now();
    co_return true;
  }));
  // The caller's own time-out passes while the job still runs; it gives up on the completion.
  EXPECT_FALSE(QTest::qWaitFor([&] { return patient->done; }, 50));
  // Another caller drops its completion at once.
  {
    // The completion is destroyed at the end of this block, but the task stays queued, as the
    // count of 3 below shows.
    auto dropped = queues.add(name, []() -> QCoro::Task<int> { co_return 7; });
  }
  auto later = watch(queues.add(name, [&]() -> QCoro::Task<int> {
    next.start = Clock::now();
    nextStarted = true;
    co_return 8;
  }));

  // 300 ms is longer than the two gaps of 100 ms, so a queue released by the impatient caller
  // would have started this task by now.
  EXPECT_FALSE(QTest::qWaitFor([&] { return nextStarted; }, 300));
  EXPECT_EQ(queues.pendingFor(name), 3);
  slowJob.open();
  ASSERT_TRUE(QTest::qWaitFor([&] { return later->done; }, 5000));
  EXPECT_EQ(later->value, 8);
  // The dropped task ran between them, each after the full gap.
  EXPECT_GE(gapMs(slow, next), 200.0);
}

TEST(QueueManagerTest, QueuesWithDifferentNamesRunSideBySide) {
  auto& queues = QueueManager::instance();
  const QString print = freshQueue();
  const QString relay = freshQueue();
  Gate printerBusy;
  bool relayRanWhilePrintBusy = false;
  bool printRunning = false;

  auto printJob = watch(queues.add(print, [&]() -> QCoro::Task<int> {
    printRunning = true;
    co_await printerBusy.wait();
    printRunning = false;
    co_return 1;
  }));
  auto relayJob = watch(queues.add(relay, [&]() -> QCoro::Task<int> {
    // Records the other queue's state at the moment this job runs, which a check made afterwards
    // could not prove.
    relayRanWhilePrintBusy = printRunning;
    co_return 2;
  }));
  ASSERT_TRUE(QTest::qWaitFor([&] { return relayJob->done; }, 2000));
  EXPECT_TRUE(relayRanWhilePrintBusy);
  EXPECT_FALSE(printJob->done);
  EXPECT_EQ(queues.pendingFor(print), 1);
  EXPECT_EQ(queues.pendingFor(relay), 0);
  printerBusy.open();
  ASSERT_TRUE(QTest::qWaitFor([&] { return printJob->done; }, 2000));
  EXPECT_EQ(printJob->value, 1);
}

}  // namespace
}  // namespace zelmora
