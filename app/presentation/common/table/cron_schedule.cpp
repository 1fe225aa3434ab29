#include "app/presentation/common/table/cron_schedule.h"

#include <algorithm>
#include <chrono>

namespace zelmora {

EveryNthHourSchedule::EveryNthHourSchedule(int everyHours, std::function<void()> call,
                                           std::shared_ptr<TimerScheduler> timers, Now now)
    : everyHours_(std::clamp(everyHours, 1, 24)),
      call_(std::move(call)),
      timers_(timers ? std::move(timers) : qtTimerScheduler()),
      now_(now ? std::move(now) : Now([] { return QDateTime::currentDateTime(); })) {
  plan();
}

EveryNthHourSchedule::~EveryNthHourSchedule() {
  *alive_ = false;
  if (pending_) pending_->cancel();
}

QDateTime EveryNthHourSchedule::nextRun(const QDateTime& from, int everyHours) {
  QDateTime candidate = from;
  candidate.setTime(QTime(from.time().hour(), 0));
  // At most two days of whole hours to look through (a day may lack an hour).
  for (int i = 0; i < 48; ++i) {
    if (candidate > from && candidate.time().hour() % everyHours == 0) return candidate;
    candidate = candidate.addSecs(3600);
    candidate.setTime(QTime(candidate.time().hour(), 0));
  }
  return from.addSecs(3600LL * everyHours);
}

void EveryNthHourSchedule::plan() {
  // A timer that fired a little early must not plan the same run again.
  QDateTime now = now_();
  if (planned_.isValid() && planned_ > now) now = planned_;
  const QDateTime next = nextRun(now, everyHours_);
  planned_ = next;
  const auto delay = std::chrono::milliseconds(std::max<qint64>(1, now_().msecsTo(next)));
  std::weak_ptr<bool> alive = alive_;
  pending_ = timers_->callAfter(delay, [this, alive] {
    if (alive.expired()) return;
    call_();
    if (alive.expired()) return;
    plan();
  });
}

}  // namespace zelmora
