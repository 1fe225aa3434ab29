#include "app/common/utils/background_release.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace zelmora::background_release {
namespace {

// Set while the worker is being destroyed at exit: later hand-overs free on the caller. A plain
// atomic is constant-initialised and never destroyed, so it can be read after the worker is gone.
std::atomic<bool> shutDown{false};

class Worker {
 public:
  Worker() : thread_([this] { loop(); }) {}

  ~Worker() {
    shutDown.store(true);
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }

  void submit(std::shared_ptr<const void> holder) {
    {
      std::lock_guard lock(mutex_);
      queue_.push_back(std::move(holder));
      ++submitted_;
    }
    wake_.notify_all();
  }

  void flush() {
    std::unique_lock lock(mutex_);
    const std::uint64_t target = submitted_;
    done_.wait(lock, [&] { return freed_ >= target; });
  }

 private:
  void loop() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
      if (queue_.empty()) return;  // stopping, and everything handed over is freed
      std::vector<std::shared_ptr<const void>> batch;
      batch.swap(queue_);
      lock.unlock();
      const auto count = batch.size();
      batch.clear();  // the frees, outside the lock
      lock.lock();
      freed_ += count;
      done_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  std::vector<std::shared_ptr<const void>> queue_;
  std::uint64_t submitted_ = 0;
  std::uint64_t freed_ = 0;
  bool stopping_ = false;
  std::thread thread_;  // last: started once the rest is built
};

Worker& worker() {
  static Worker instance;
  return instance;
}

}  // namespace

void submit(std::shared_ptr<const void> holder) {
  if (!holder || shutDown.load()) return;  // dropped here
  worker().submit(std::move(holder));
}

void flush() {
  if (!shutDown.load()) worker().flush();
}

}  // namespace zelmora::background_release
