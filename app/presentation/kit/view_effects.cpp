#include "app/presentation/kit/view_effects.h"

#include <QtCore/QPointer>
#include <QtGui/QPainter>
#include <QtWidgets/QWidget>

#include <algorithm>

#include "app/presentation/theme/scale.h"

namespace zelmora {

TimedAnimation::TimedAnimation(std::chrono::milliseconds duration,
                               std::shared_ptr<TimerScheduler> timers, QObject* parent)
    : QObject(parent),
      duration_(std::max(duration, std::chrono::milliseconds(1))),
      timers_(timers ? std::move(timers) : qtTimerScheduler()) {}

TimedAnimation::~TimedAnimation() {
  frame_.cancel();
}

void TimedAnimation::runTo(int direction) {
  if (direction_ == direction) return;
  direction_ = direction;
  frame_.cancel();
  if ((direction > 0 && elapsed_ >= duration_) || (direction < 0 && elapsed_.count() <= 0)) {
    direction_ = 0;
    return;
  }
  schedule();
}

void TimedAnimation::schedule() {
  // The last frame lands on the end exactly.
  const auto left = direction_ > 0 ? duration_ - elapsed_ : elapsed_;
  const auto delay = std::min(kFrame, left);
  QPointer<TimedAnimation> alive(this);
  frame_ = timers_->callAfter(delay, [alive, delay] {
    if (alive) alive->step(delay);
  });
}

void TimedAnimation::step(std::chrono::milliseconds by) {
  elapsed_ = std::clamp(elapsed_ + direction_ * by, std::chrono::milliseconds(0), duration_);
  value_ = double(elapsed_.count()) / double(duration_.count());
  const bool done = (direction_ > 0 && elapsed_ >= duration_) ||
                    (direction_ < 0 && elapsed_.count() <= 0);
  if (done) direction_ = 0;
  emit valueChanged(value_);
  if (done) {
    emit finished();
    return;
  }
  schedule();
}

FadeSlideEffect::FadeSlideEffect(double offset, QObject* parent)
    : QGraphicsEffect(parent), offset_(offset) {}

void FadeSlideEffect::setProgress(double progress) {
  progress_ = std::clamp(progress, 0.0, 1.0);
  update();
}

void FadeSlideEffect::draw(QPainter* painter) {
  painter->save();
  painter->setOpacity(painter->opacity() * progress_);
  painter->translate(0, -(1 - progress_) * offset_);
  drawSource(painter);
  painter->restore();
}

void fadeSlideIn(QWidget* view, std::chrono::milliseconds duration, double offset,
                 std::shared_ptr<TimerScheduler> timers) {
  auto* effect = new FadeSlideEffect(Scale::w(offset), view);
  view->setGraphicsEffect(effect);
  auto* animation = new TimedAnimation(duration, std::move(timers), view);
  QObject::connect(animation, &TimedAnimation::valueChanged, effect,
                   [effect](double value) { effect->setProgress(value); });
  QPointer<QWidget> target(view);
  QObject::connect(animation, &TimedAnimation::finished, view, [target, animation] {
    // A finished entrance leaves the view as if it had never moved.
    if (target) target->setGraphicsEffect(nullptr);
    animation->deleteLater();
  });
  animation->forward();
}

}  // namespace zelmora
