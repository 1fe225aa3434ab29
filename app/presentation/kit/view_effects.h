#pragma once

// Small view effects on a TimerScheduler, so that tests run them on virtual time: a progress
// that runs from 0 to 1 and back over a duration, the entrance of a view that fades in while it
// slides into place from above, and a box whose height follows its content's over a duration.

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

// Holds `content` at the height its layout asks for and follows a change of it over `duration`:
// the box's height runs from where it stands to the new one while the content, laid out at the
// larger of the two, is clipped by the box. The first height and a change of width follow at once.
class AnimatedSizeBox : public QWidget {
  Q_OBJECT

 public:
  // `timers` none: Qt timers.
  AnimatedSizeBox(QWidget* content, std::chrono::milliseconds duration,
                  std::shared_ptr<TimerScheduler> timers = {}, QWidget* parent = nullptr);
  ~AnimatedSizeBox() override;

  QWidget* content() const { return content_; }
  // A change is being followed, or is about to be: part of the content is still out of the box
  // (or the box still holds room the content no longer takes). A tap inside waits for the end.
  bool isResizing() const;
  // The content has changed: its new height is read once its layout has been redone, and
  // followed. A layout request of the content does the same by itself.
  void follow();
  // The height the box is going to.
  int targetHeight() const { return target_; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 signals:
  // The box has reached its content's height.
  void settled();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  int wanted() const;
  void refit(bool animate);
  void place();

  QWidget* content_;
  std::chrono::milliseconds duration_;
  std::shared_ptr<TimerScheduler> timers_;
  std::unique_ptr<TimedAnimation> animation_;
  int from_ = 0;
  int target_ = -1;
  bool pending_ = false;
};

// Fades `view` in and slides it down into place by `offset` design units; the effect is taken
// off when done.
void fadeSlideIn(QWidget* view, std::chrono::milliseconds duration, double offset,
                 std::shared_ptr<TimerScheduler> timers = {});

}  // namespace zelmora
