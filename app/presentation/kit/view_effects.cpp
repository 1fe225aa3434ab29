#include "app/presentation/kit/view_effects.h"

#include <QtCore/QPointer>
#include <QtGui/QPainter>
#include <QtWidgets/QGraphicsOpacityEffect>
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

void TimedAnimation::settle(bool atEnd) {
  frame_.cancel();
  direction_ = 0;
  elapsed_ = atEnd ? duration_ : std::chrono::milliseconds(0);
  value_ = atEnd ? 1 : 0;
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
  const bool done =
      (direction_ > 0 && elapsed_ >= duration_) || (direction_ < 0 && elapsed_.count() <= 0);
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

FadeReveal::FadeReveal(QWidget* view, std::chrono::milliseconds duration, bool shown,
                       std::shared_ptr<TimerScheduler> timers)
    : QObject(view),
      view_(view),
      animation_(new TimedAnimation(duration, std::move(timers), this)),
      shown_(shown) {
  animation_->settle(shown_);
  // Not shown here: the view may not have its parent yet and would open as a window.
  if (!shown_) view_->hide();
  connect(animation_, &TimedAnimation::valueChanged, this, &FadeReveal::apply);
  connect(animation_, &TimedAnimation::finished, this, &FadeReveal::settled);
}

void FadeReveal::setShown(bool shown) {
  if (shown == shown_) return;
  shown_ = shown;
  if (!qobject_cast<QGraphicsOpacityEffect*>(view_->graphicsEffect()))
    view_->setGraphicsEffect(new QGraphicsOpacityEffect(view_));
  apply(animation_->value());
  view_->show();
  if (shown)
    animation_->forward();
  else
    animation_->reverse();
  if (!animation_->isRunning()) settled();  // already at that end
}

void FadeReveal::apply(double value) {
  if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(view_->graphicsEffect()))
    effect->setOpacity(value);
  view_->setMaximumHeight(qRound(view_->sizeHint().height() * value));
}

void FadeReveal::settled() {
  // A settled view is as if it had never faded: no effect, no height limit.
  view_->setGraphicsEffect(nullptr);
  view_->setMaximumHeight(QWIDGETSIZE_MAX);
  view_->setVisible(shown_);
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
