#pragma once

// The time elapsed since a start time as days, hours, minutes and seconds, ticking once a
// second on its own timer. Each tick adds exactly one second; the clock is read only once, so
// a late tick still counts one second and a missed one counts none.

#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <array>
#include <chrono>
#include <memory>

#include "app/common/bloc/timer_scheduler.h"
#include "app/common/json/date_time.h"

class QHBoxLayout;

namespace zelmora {

class ThemedLabel;

enum class TimeType { day, hour, minute, second };

// The four parts of a duration: days (empty when 0, else at least two digits), hours within
// the day (empty under an hour), minutes within the hour (empty under a minute), seconds
// within the minute (two digits, never empty).
struct ElapsedParts {
  QString day, hour, minute, second;
  bool empty() const {
    return day.isEmpty() && hour.isEmpty() && minute.isEmpty() && second.isEmpty();
  }
  const QString& of(TimeType type) const;
};
ElapsedParts elapsedParts(std::chrono::seconds duration);

// The displays that show the parts, each with its own suffixes.
enum class TimeItemStyle { countUp, priorityTimer, hoursWorked };
// One part with its suffix; empty for an empty value.
QString timeItemText(const QString& value, TimeType type, TimeItemStyle style);
// All four parts side by side: 2 h 7 s as "02h:00m:07s", "02:00:07s" and "02:00:07".
QString elapsedText(const ElapsedParts& parts, TimeItemStyle style);

class CountUpTime : public QWidget {
  Q_OBJECT

 public:
  // `timers` none: Qt timers. The start time is read once.
  explicit CountUpTime(const DateTime& startTime, std::shared_ptr<TimerScheduler> timers = nullptr,
                       QWidget* parent = nullptr);
  ~CountUpTime() override;

  // "..." until the first tick, then the parts.
  QString shownText() const;
  std::chrono::seconds duration() const { return duration_; }

 private:
  void tick();
  void schedule();
  void render();

  std::shared_ptr<TimerScheduler> timers_;
  TimerHandle pending_;
  std::chrono::seconds duration_;
  ElapsedParts parts_;
  ThemedLabel* waiting_;
  std::array<ThemedLabel*, 4> items_;
};

}  // namespace zelmora
