#pragma once

// Named timers, one per key, over a TimerScheduler (virtual time in tests).
//
//   KeyedThrottle: a call whose key is free runs at once and blocks the key for the window;
//   calls with a blocked key are dropped.
//   KeyedDebouncer: a call waits for the delay; a newer call under the same key replaces the
//   pending one, so only the last of a burst runs.
//
// Both belong to one owner (a screen, a sheet): destroying the owner cancels what is pending,
// and cancel(key) drops one key's timer.

#include <QtCore/QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "app/common/bloc/timer_scheduler.h"

namespace zelmora {

class KeyedThrottle {
 public:
  // None: Qt timers.
  explicit KeyedThrottle(std::shared_ptr<TimerScheduler> timers = nullptr);
  ~KeyedThrottle();
  KeyedThrottle(const KeyedThrottle&) = delete;
  KeyedThrottle& operator=(const KeyedThrottle&) = delete;

  // The process-wide throttle for actions tagged across screens (a tag names one action).
  static KeyedThrottle& shared();
  // Tests hand in a virtual clock; none returns to Qt timers. Frees every key.
  void setScheduler(std::shared_ptr<TimerScheduler> timers);

  // Runs `action` unless `key` is blocked; true when it ran.
  bool run(const QString& key, std::chrono::milliseconds window,
           const std::function<void()>& action);
  bool isBlocked(const QString& key) const { return blocked_.count(key) != 0; }
  // Frees the key at once.
  void cancel(const QString& key);
  void cancelAll();

 private:
  std::shared_ptr<TimerScheduler> timers_;
  std::map<QString, TimerHandle> blocked_;
};

class KeyedDebouncer {
 public:
  // None: Qt timers.
  explicit KeyedDebouncer(std::shared_ptr<TimerScheduler> timers = nullptr);
  ~KeyedDebouncer();
  KeyedDebouncer(const KeyedDebouncer&) = delete;
  KeyedDebouncer& operator=(const KeyedDebouncer&) = delete;

  // Runs `action` after `delay` unless another call under `key` comes first.
  void debounce(const QString& key, std::chrono::milliseconds delay, std::function<void()> action);
  bool isPending(const QString& key) const { return pending_.count(key) != 0; }
  // Drops the pending call of `key`; nothing when none waits.
  void cancel(const QString& key);
  void cancelAll();

 private:
  struct Pending {
    TimerHandle timer;
    std::uint64_t id = 0;
  };
  std::shared_ptr<TimerScheduler> timers_;
  std::map<QString, Pending> pending_;
  std::uint64_t nextId_ = 0;
};

}  // namespace zelmora
