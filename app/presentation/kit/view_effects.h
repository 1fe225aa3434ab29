#pragma once

// Small view effects on a TimerScheduler, so that tests run them on virtual time: a progress
// that runs from 0 to 1 and back over a duration, and the entrance of a view that fades in
// while it slides into place from above.

#include <QtWidgets/QGraphicsEffect>

#include <chrono>
#include <memory>

#include "app/common/bloc/timer_scheduler.h"

namespace zelmora {

class TimedAnimation : public QObject {
  Q_OBJECT

 public:
  static constexpr std::chrono::milliseconds kFrame{16};

  // `timers` none: Qt timers.
  TimedAnimation(std::chrono::milliseconds duration, std::shared_ptr<TimerScheduler> timers = {},
                 QObject* parent = nullptr);
  ~TimedAnimation() override;

  // Runs towards 1 (forward) or 0 (reverse) from where it stands; the full way takes
  // `duration`.
  void forward() { runTo(1); }
  void reverse() { runTo(-1); }
  // Stands at the end (true) or the start without running or signalling.
  void settle(bool atEnd);
  double value() const { return value_; }
  bool isRunning() const { return direction_ != 0; }

 signals:
  void valueChanged(double value);
  void finished();

 private:
  void runTo(int direction);
  void schedule();
  void step(std::chrono::milliseconds by);

  std::chrono::milliseconds duration_;
  std::shared_ptr<TimerScheduler> timers_;
  TimerHandle frame_;
  std::chrono::milliseconds elapsed_{0};
  double value_ = 0;
  int direction_ = 0;
};

// Paints its view at `progress` opacity, shifted up by (1 - progress) x `offset` pixels.
class FadeSlideEffect : public QGraphicsEffect {
  Q_OBJECT

 public:
  FadeSlideEffect(double offset, QObject* parent = nullptr);
  void setProgress(double progress);
  double progress() const { return progress_; }
  double offset() const { return offset_; }

 protected:
  void draw(QPainter* painter) override;

 private:
  double offset_;
  double progress_ = 0;
};

// Shows and hides `view` by a cross-fade with an empty box: its opacity and height run between
// nothing and its own over `duration`, and it is hidden once the fade ends.
class FadeReveal : public QObject {
  Q_OBJECT

 public:
  // `shown`: how it starts, without a fade.
  FadeReveal(QWidget* view, std::chrono::milliseconds duration, bool shown,
             std::shared_ptr<TimerScheduler> timers = {});
  // From where it stands; the target it already has does nothing.
  void setShown(bool shown);
  bool shown() const { return shown_; }
  // 0 hidden, 1 shown.
  double progress() const { return animation_->value(); }

 private:
  void apply(double value);
  void settled();

  QWidget* view_;
  TimedAnimation* animation_;
  bool shown_;
};

// Fades `view` in and slides it down into place by `offset` design units; the effect is taken
// off when done.
void fadeSlideIn(QWidget* view, std::chrono::milliseconds duration, double offset,
                 std::shared_ptr<TimerScheduler> timers = {});

}  // namespace zelmora
