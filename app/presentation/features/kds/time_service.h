#pragma once

// The kitchen display's one-second clock: while started it emits the current UTC moment once
// a second. One instance serves the process; tests make their own over a fixed clock and a
// virtual scheduler.

#include <QtCore/QObject>

#include <memory>

#include "app/common/bloc/timer_scheduler.h"
#include "app/common/json/date_time.h"

namespace zelmora {

class Clock;

class TimeService : public QObject {
  Q_OBJECT

 public:
  static constexpr std::chrono::milliseconds kPeriod{1000};

  // `clock` none: the process clock; `timers` none: Qt timers.
  explicit TimeService(std::shared_ptr<const Clock> clock = nullptr,
                       std::shared_ptr<TimerScheduler> timers = nullptr, QObject* parent = nullptr);
  ~TimeService() override;

  static TimeService& instance();

  // Starts ticking a second from now; a running timer starts over.
  void startTimer();
  // Stops ticking; listeners get `stopped`. A later startTimer starts afresh.
  void dispose();
  bool running() const { return running_; }
  // The moment of the last tick, or none before the first one since the start.
  std::optional<DateTime> lastTick() const { return last_; }
  // The clock's current moment in UTC.
  DateTime now() const;

 signals:
  void currentTime(const zelmora::DateTime& utc);
  void stopped();

 private:
  void schedule();
  void tick();

  std::shared_ptr<const Clock> clock_;
  std::shared_ptr<TimerScheduler> timers_;
  TimerHandle pending_;
  bool running_ = false;
  std::optional<DateTime> last_;
};

}  // namespace zelmora
