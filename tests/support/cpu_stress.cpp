/*
 * Pins the constructing thread and its spinners to the core it is on, and undoes this once,
 * through release(), whether a spinner meets the deadline first or stop() is called.
 */
#include "tests/support/cpu_stress.h"

namespace zelmora_test {

CpuStress::CpuStress(int threads, std::chrono::milliseconds limit) : owner_(pthread_self()) {
  const int cpu = sched_getcpu();
  cpu_set_t one;
  CPU_ZERO(&one);
  if (cpu >= 0) CPU_SET(cpu, &one);
  // The old mask must be read before the new one is set, since release() restores it from
  // ownerCores_.
  pinned_ = cpu >= 0 && pthread_getaffinity_np(owner_, sizeof ownerCores_, &ownerCores_) == 0 &&
            pthread_setaffinity_np(owner_, sizeof one, &one) == 0;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (int i = 0; i < threads; ++i)
    spinners_.emplace_back([this, deadline, one, pinned = pinned_] {
      if (pinned) pthread_setaffinity_np(pthread_self(), sizeof one, &one);
      volatile unsigned long spin = 0;
      while (!stopped_.load(std::memory_order_relaxed)) {
        for (int k = 0; k < 100000; ++k) spin = spin + 1;
        if (std::chrono::steady_clock::now() >= deadline) {
          release();
          break;
        }
      }
    });
}

CpuStress::~CpuStress() {
  stop();
}

// May run on a spinner's own thread, so it restores the owner through its stored handle and leaves
// joining to stop().
void CpuStress::release() {
  std::call_once(released_, [this] {
    stopped_.store(true);
    if (pinned_) pthread_setaffinity_np(owner_, sizeof ownerCores_, &ownerCores_);
  });
}

void CpuStress::stop() {
  release();
  for (std::thread& t : spinners_)
    if (t.joinable()) t.join();
  spinners_.clear();
}

}  // namespace zelmora_test
