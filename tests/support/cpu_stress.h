// A loaded scheduler for one test, bounded in time: spinning threads share the calling thread's
// core with it, so that thread (a program's own thread in a walk) gets only a share of one core,
// as on a machine with more work than cores. The machine's other cores stay free.
#pragma once

#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace zelmora_test {

class CpuStress {
 public:
  // `threads` spinners for at most `limit`; the calling thread gets its cores back when the
  // stress ends (at the limit or at destruction, whichever comes first). Threads the caller
  // starts meanwhile inherit the one core.
  explicit CpuStress(int threads = 2,
                     std::chrono::milliseconds limit = std::chrono::milliseconds(5000));
  ~CpuStress();
  CpuStress(const CpuStress&) = delete;
  CpuStress& operator=(const CpuStress&) = delete;

  // Ends the stress now.
  void stop();
  // Whether the stress is still running (false once the limit has passed).
  bool running() const { return !stopped_.load(); }

 private:
  void release();

  pthread_t owner_;
  cpu_set_t ownerCores_;
  bool pinned_ = false;
  std::once_flag released_;
  std::atomic<bool> stopped_{false};
  std::vector<std::thread> spinners_;
};

}  // namespace zelmora_test
