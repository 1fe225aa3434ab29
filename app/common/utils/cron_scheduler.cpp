#include "app/common/utils/cron_scheduler.h"

#include <QtCore/QTimeZone>

#include <algorithm>
#include <chrono>

#include "app/common/json/date_time.h"
#include "app/common/utils/clock.h"

namespace zelmora {

struct CronScheduler::Job {
  CronSchedule schedule;
  std::function<void()> call;
  QDateTime planned;
  TimerHandle pending;
  bool cancelled = false;  // the scheduler is gone
};

namespace {

bool allows(const std::optional<std::set<int>>& field, int value) {
  return !field || field->contains(value);
}

QDateTime localNow() {
  return QDateTime::fromMSecsSinceEpoch(Clock::instance().nowMicroseconds() / 1000);
}

QDateTime startOfDay(const QDate& date) {
  return date.startOfDay();
}

}  // namespace

CronScheduler::CronScheduler(std::shared_ptr<TimerScheduler> timers)
    : timers_(timers ? std::move(timers) : qtTimerScheduler()) {}

CronScheduler::~CronScheduler() {
  for (auto& job : jobs_) {
    job->cancelled = true;
    job->pending.cancel();
  }
}

std::optional<QDateTime> CronScheduler::nextRun(const QDateTime& from,
                                                const CronSchedule& schedule) {
  // The next whole minute, then skip whole months, days and hours that cannot match. Steps go
  // by elapsed time, never by setting a wall-clock time: in the hour a clock falls back, a wall
  // time names two moments and the earlier one lies in the past.
  constexpr qint64 kMinuteMs = 60 * 1000;
  const qint64 intoMinute = (from.toMSecsSinceEpoch() % kMinuteMs + kMinuteMs) % kMinuteMs;
  QDateTime t = from.addMSecs(kMinuteMs - intoMinute);
  const QDateTime limit = from.addYears(4);
  while (t <= limit) {
    const QDate date = t.date();
    if (!allows(schedule.months, date.month())) {
      t = startOfDay(QDate(date.year(), date.month(), 1).addMonths(1));
      continue;
    }
    if (!allows(schedule.days, date.day()) || !allows(schedule.weekdays, date.dayOfWeek() % 7)) {
      t = startOfDay(date.addDays(1));
      continue;
    }
    if (!allows(schedule.hours, t.time().hour())) {
      t = t.addSecs(60 * (60 - t.time().minute()));
      continue;
    }
    if (!allows(schedule.minutes, t.time().minute())) {
      t = t.addSecs(60);
      continue;
    }
    if (schedule.matches(DateTime::fromMillisecondsSinceEpoch(t.toMSecsSinceEpoch()))) return t;
    t = t.addSecs(60);
  }
  return std::nullopt;
}

void CronScheduler::schedule(CronSchedule schedule, std::function<void()> call) {
  auto job = std::make_shared<Job>();
  job->schedule = std::move(schedule);
  job->call = std::move(call);
  jobs_.push_back(job);
  plan(job);
}

void CronScheduler::plan(const std::shared_ptr<Job>& job) {
  // A timer that fired a little early must not plan the same minute again.
  const QDateTime now = localNow();
  const QDateTime from = job->planned.isValid() && job->planned > now ? job->planned : now;
  const auto next = nextRun(from, job->schedule);
  if (!next) return;
  job->planned = *next;
  const auto delay = std::chrono::milliseconds(std::max<qint64>(1, now.msecsTo(*next)));
  std::weak_ptr<Job> weak = job;
  job->pending = timers_->callAfter(delay, [this, weak] {
    auto job = weak.lock();
    if (!job || job->cancelled) return;
    job->call();
    if (!job->cancelled) plan(job);
  });
}

}  // namespace zelmora
