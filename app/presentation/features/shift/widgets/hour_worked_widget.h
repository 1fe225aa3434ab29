#pragma once

// The hours worked since a shift's check-in, ticking once a second on the kit's timers. Each
// tick reads the clock: the gap to the check-in taken at the start plus the clock time passed
// since, so a busy moment or a sleep does not leave it behind. A check-in later than the clock
// counts upwards from the gap as well.

#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>

#include "app/common/bloc/timer_scheduler.h"
#include "app/common/json/date_time.h"
#include "app/presentation/widgets/count_up_time/count_up_time.h"

namespace zelmora {

class ThemedLabel;

class HourWorkedWidget : public QWidget {
  Q_OBJECT

 public:
  // `timers` none: Qt timers.
  explicit HourWorkedWidget(const DateTime& checkIn, std::shared_ptr<TimerScheduler> timers = {},
                            QWidget* parent = nullptr);
  ~HourWorkedWidget() override;

  // Another check-in restarts the count (its parts follow at the next tick); the same keeps it.
  void setCheckIn(const DateTime& checkIn);
  // "..." in the first second, then "01:31", "02:03:00:01".
  QString shownText() const;
  std::chrono::seconds duration() const;

 private:
  void restart();
  void tick();
  void render();

  DateTime checkIn_;
  std::shared_ptr<TimerScheduler> timers_;
  TimerHandle pending_;
  std::int64_t gapUs_ = 0;
  std::int64_t startedUs_ = 0;
  ElapsedParts parts_;
  ThemedLabel* waiting_;
  std::array<ThemedLabel*, 4> items_{};
};

}  // namespace zelmora
