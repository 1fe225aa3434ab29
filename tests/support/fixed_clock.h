#pragma once

#include <QtCore/QDateTime>
#include <atomic>
#include <memory>

#include "app/common/utils/clock.h"

namespace zelmora {

// A clock that stands still until a test moves it.
class FixedClock final : public Clock {
 public:
  explicit FixedClock(qint64 micros = 0) : micros_(micros) {}
  qint64 nowMicroseconds() const override { return micros_.load(); }
  void set(qint64 micros) { micros_.store(micros); }
  void setUtc(const QDateTime& utc) { set(utc.toMSecsSinceEpoch() * 1000); }
  void advance(qint64 micros) { micros_.fetch_add(micros); }

 private:
  std::atomic<qint64> micros_;
};

// Installs a fixed clock for the life of a test and restores the system clock after it.
class ScopedFixedClock {
 public:
  explicit ScopedFixedClock(qint64 micros = 0) : clock_(std::make_shared<FixedClock>(micros)) {
    Clock::setInstance(clock_);
  }
  ~ScopedFixedClock() { Clock::setInstance(nullptr); }
  ScopedFixedClock(const ScopedFixedClock&) = delete;
  ScopedFixedClock& operator=(const ScopedFixedClock&) = delete;

  FixedClock& operator*() const { return *clock_; }
  FixedClock* operator->() const { return clock_.get(); }

 private:
  std::shared_ptr<FixedClock> clock_;
};

}  // namespace zelmora
