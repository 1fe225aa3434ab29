#pragma once

// A repeating call at the moments a cron schedule matches, on the local clock. Each run is
// planned afresh from Clock::instance() when the previous one fires, so a clock change or a
// sleeping machine moves only the next run; a run missed while asleep is not made up.

#include <QtCore/QDateTime>

#include <functional>
#include <memory>
#include <optional>

#include "app/common/bloc/timer_scheduler.h"
#include "app/common/constants/app_constants.h"

namespace zelmora {

class CronScheduler {
 public:
  explicit CronScheduler(std::shared_ptr<TimerScheduler> timers = nullptr);
  ~CronScheduler();
  CronScheduler(const CronScheduler&) = delete;
  CronScheduler& operator=(const CronScheduler&) = delete;

  // Calls `call` at every matching minute from now on, until the scheduler goes.
  void schedule(CronSchedule schedule, std::function<void()> call);

  // The first whole minute strictly after `from` (local time) that `schedule` matches; none
  // when nothing matches within four years.
  static std::optional<QDateTime> nextRun(const QDateTime& from, const CronSchedule& schedule);

 private:
  struct Job;
  void plan(const std::shared_ptr<Job>& job);

  std::shared_ptr<TimerScheduler> timers_;
  std::vector<std::shared_ptr<Job>> jobs_;
};

}  // namespace zelmora
