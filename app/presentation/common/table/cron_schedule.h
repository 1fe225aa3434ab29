#pragma once

// A repeating call at fixed wall-clock times of local time: minute 0 of every n-th hour
// ("0 */n * * *"). Each run is planned afresh from "now", so a clock change or a sleeping
// machine moves only the next run; a run missed while asleep is not made up.

#include <QtCore/QDateTime>

#include <functional>
#include <memory>
#include <optional>

#include "app/common/bloc/timer_scheduler.h"

namespace zelmora {

class EveryNthHourSchedule {
 public:
  using Now = std::function<QDateTime()>;  // local time

  EveryNthHourSchedule(int everyHours, std::function<void()> call,
                       std::shared_ptr<TimerScheduler> timers = nullptr, Now now = {});
  ~EveryNthHourSchedule();
  EveryNthHourSchedule(const EveryNthHourSchedule&) = delete;
  EveryNthHourSchedule& operator=(const EveryNthHourSchedule&) = delete;

  // The first run strictly after `from`: minute 0 of the next hour divisible by n.
  static QDateTime nextRun(const QDateTime& from, int everyHours);

 private:
  void plan();

  int everyHours_;
  std::function<void()> call_;
  std::shared_ptr<TimerScheduler> timers_;
  Now now_;
  std::optional<TimerHandle> pending_;
  QDateTime planned_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace zelmora
