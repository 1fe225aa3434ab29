// The tests' way to wait for a coroutine: runTask returns the task's value or rethrows its
// error, gives up at its time limit, and spends no processor time while the task waits.
#include <gtest/gtest.h>

#include <QCoro/QCoroTimer>
#include <QtCore/QTimer>

#include <chrono>
#include <stdexcept>

#include "tests/support/task_runner.h"
#include "tests/support/thread_cpu_time.h"

namespace {

using namespace std::chrono_literals;

QCoro::Task<int> valueAfter(std::chrono::milliseconds delay, int value) {
  QTimer timer;
  timer.setSingleShot(true);
  timer.start(delay);
  co_await timer;
  co_return value;
}

QCoro::Task<int> failureAfter(std::chrono::milliseconds delay) {
  co_await valueAfter(delay, 0);
  throw std::runtime_error("refused");
}

TEST(RunTaskTest, AWaitOnATimerReturnsTheValueWithoutSpinning) {
  const auto before = zelmora_test::threadCpuTime();
  EXPECT_EQ(zelmora_test::runTask(valueAfter(400ms, 7)), 7);
  // A loop that polled the task spent the whole 400 ms on this thread.
  EXPECT_LT(zelmora_test::threadCpuTime() - before, 100ms * zelmora_test::kInstrumentedSlowdown);
}

TEST(RunTaskTest, AnErrorIsRethrownAndALateTaskTimesOut) {
  EXPECT_THROW(zelmora_test::runTask(failureAfter(20ms)), std::runtime_error);
  try {
    (void)zelmora_test::runTask(valueAfter(300ms, 1), 50);
    ADD_FAILURE() << "returned before the task ended";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "task did not finish in time");
  }
  // The abandoned task ends meanwhile, without reaching the loop that waited for it, and the
  // next wait is its own.
  EXPECT_EQ(zelmora_test::runTask(valueAfter(500ms, 3)), 3);
}

}  // namespace
