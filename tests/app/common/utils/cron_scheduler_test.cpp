/*
 * Checks when a cron schedule falls due and that the scheduler fires then. nextRun() is tested as
 * a plain calculation from a given time. The scheduler itself runs on a hand-set clock and
 * hand-driven timers, which move separately: a test sets the clock first and then advances the
 * timers, because each firing plans the next run from the clock. Local time matters throughout,
 * including the night when an hour is repeated.
 */
#include <gtest/gtest.h>

#include <QtCore/QDateTime>

#include "app/common/utils/cron_scheduler.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/manual_timer_scheduler.h"
#include "tests/support/scoped_time_zone.h"

namespace zelmora {
namespace {

using namespace std::chrono_literals;

QDateTime at(int month, int day, int hour, int minute, int second = 0) {
  return QDateTime(QDate(2024, month, day), QTime(hour, minute, second));  // local (TZ=UTC)
}

TEST(CronSchedulerTest, NextRunIsTheFirstMatchingMinuteStrictlyAfter) {
  const CronSchedule& refresh = AppConstants::refreshProductSchedule;
  // Weekday 0 is Sunday. 4 March 2024 is a Monday, so the next run is on the 10th.
  const CronSchedule sundayEight{
      .minutes = std::set<int>{0}, .hours = std::set<int>{8}, .weekdays = std::set<int>{0}};
  // The search starts on 1 March 2024, just after that year's leap day, so it has to reach 2028.
  const CronSchedule leapDay{.minutes = std::set<int>{30},
                             .hours = std::set<int>{6},
                             .days = std::set<int>{29},
                             .months = std::set<int>{2}};
  // 31 February does not exist, so the search must end with no result instead of running on.
  const CronSchedule never{.days = std::set<int>{31}, .months = std::set<int>{2}};
  const struct {
    const char* name;
    const CronSchedule& schedule;
    QDateTime from;
    std::optional<QDateTime> next;
  } cases[] = {
      {"inside the hour", refresh, at(3, 1, 14, 2), at(3, 1, 14, 15)},
      {"on a matching minute", refresh, at(3, 1, 14, 15), at(3, 1, 14, 16)},
      {"seconds into a minute", refresh, at(3, 1, 14, 14, 59), at(3, 1, 14, 15)},
      {"across midnight", refresh, at(12, 31, 23, 50), QDateTime(QDate(2025, 1, 1), QTime(0, 0))},
      {"the next Sunday", sundayEight, at(3, 4, 9, 0), at(3, 10, 8, 0)},
      {"a leap day", leapDay, at(3, 1, 0, 0), QDateTime(QDate(2028, 2, 29), QTime(6, 30))},
      {"a date that never comes", never, at(3, 1, 0, 0), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CronScheduler::nextRun(c.from, c.schedule), c.next);
  }
}

TEST(CronSchedulerTest, FiresAtEachMatchingMinutePlannedFromTheClock) {
  // The clock takes microseconds, hence the factor of 1000. From 14:58:30 the first run at 15:00
  // is 90 s away, so 89 s must not fire it and one more must.
  ScopedFixedClock clock(at(3, 1, 14, 58, 30).toMSecsSinceEpoch() * 1000);
  auto timers = std::make_shared<zelmora_test::ManualTimerScheduler>();
  int fired = 0;
  {
    CronScheduler cron(timers);
    cron.schedule(AppConstants::refreshProductSchedule, [&] { ++fired; });
    timers->advance(89s);
    EXPECT_EQ(fired, 0);
    clock->set(at(3, 1, 15, 0).toMSecsSinceEpoch() * 1000);
    timers->advance(1s);
    EXPECT_EQ(fired, 1) << "15:00";

    // The machine slept: the clock jumped to 15:20; the pending 15:01 timer fires late and
    // the next run is planned from the clock.
    clock->set(at(3, 1, 15, 20).toMSecsSinceEpoch() * 1000);
    // This timer was planned for 15:01, 60 s after 15:00. Firing at 15:20 by the clock, it counts
    // once and plans 15:30, ten minutes on.
    timers->advance(60s);
    EXPECT_EQ(fired, 2);
    clock->set(at(3, 1, 15, 30).toMSecsSinceEpoch() * 1000);
    timers->advance(10min);
    EXPECT_EQ(fired, 3) << "15:30, not the missed 15:15 and 15:16";
  }
  EXPECT_EQ(timers->pending(), 0u) << "the scheduler cancels its timer when it goes";
}

// The night the clock falls back (01:59:59 PDT is followed by 01:00:00 PST): a run planned in
// the last minute before it lies in the future, never an hour back, so the scheduler does not
// fire again and again with the clock standing still.
TEST(CronSchedulerTest, TheMinuteBeforeTheClockFallsBackPlansTheNextRunAhead) {
  // In this zone daylight time ends on the first Sunday of November, which in 2026 is the 1st, at
  // 09:00 UTC.
  zelmora_test::ScopedTimeZone losAngeles("PST8PDT,M3.2.0,M11.1.0");
  // Times are given in UTC because a local time such as 01:30 occurs twice that night and would be
  // ambiguous.
  const auto utc = [](int hour, int minute, int second = 0) {
    return QDateTime(QDate(2026, 11, 1), QTime(hour, minute, second), Qt::UTC).toLocalTime();
  };
  const CronSchedule threeOClock{.minutes = std::set<int>{0}, .hours = std::set<int>{3}};
  for (int second = 0; second < 60; ++second) {
    SCOPED_TRACE(second);
    const QDateTime from = utc(8, 59, second);  // 01:59:ss PDT
    ASSERT_EQ(from.time().hour(), 1);
    EXPECT_EQ(CronScheduler::nextRun(from, AppConstants::refreshProductSchedule), utc(9, 0));
    // Standard time is UTC-8, so 03:00 is 11:00 UTC, two hours after the change and not one.
    EXPECT_EQ(CronScheduler::nextRun(from, threeOClock), utc(11, 0));  // 03:00 PST
  }
  // Hours skipped across the repeated hour: 01:30 PDT, then the 01:00 PST hour, then 02:00.
  EXPECT_EQ(CronScheduler::nextRun(utc(8, 30), threeOClock), utc(11, 0));
  // 09:31 UTC is 01:31 in the second pass through the hour, so the result must stay in that pass:
  // 01:45 PST.
  EXPECT_EQ(CronScheduler::nextRun(utc(9, 31), AppConstants::refreshProductSchedule), utc(9, 45));

  ScopedFixedClock clock(utc(8, 59, 30).toMSecsSinceEpoch() * 1000);
  auto timers = std::make_shared<zelmora_test::ManualTimerScheduler>();
  int fired = 0;
  CronScheduler cron(timers);
  cron.schedule(AppConstants::refreshProductSchedule, [&] { ++fired; });
  // The clock stays at 08:59:30 UTC while the timers move. A run planned in the past would be due
  // at once and show up here.
  timers->advance(50ms);
  EXPECT_EQ(fired, 0) << "fired with the clock standing still";
  clock->set(utc(9, 0).toMSecsSinceEpoch() * 1000);
  timers->advance(30s);
  EXPECT_EQ(fired, 1) << "01:00 PST";
  // The run after 01:00 must again lie ahead, so a further 50 ms adds nothing.
  timers->advance(50ms);
  EXPECT_EQ(fired, 1);
}

}  // namespace
}  // namespace zelmora
