/*
 * Drives fades, slides and height changes from one progress value that moves in timer steps. In
 * TimedAnimation, runTo() sets a direction, then schedule() and step() call each other until an
 * end is reached. The effects redraw or resize on valueChanged and clean up on finished, which
 * follows the last value. A run asked for at the end it already stands on sends neither signal, so
 * a caller that needs the cleanup has to check isRunning().
 */
#include "app/presentation/kit/view_effects.h"

#include <QtCore/QPointer>
#include <QtGui/QPainter>
#include <QtGui/QResizeEvent>
#include <QtWidgets/QGraphicsOpacityEffect>
#include <QtWidgets/QLayout>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <cmath>

#include "app/presentation/theme/scale.h"

namespace zelmora {

// At least 1 ms, since step() divides by the duration.
TimedAnimation::TimedAnimation(std::chrono::milliseconds duration,
                               std::shared_ptr<TimerScheduler> timers, QObject* parent)
    : QObject(parent),
      duration_(std::max(duration, std::chrono::milliseconds(1))),
      timers_(timers ? std::move(timers) : qtTimerScheduler()) {}

TimedAnimation::~TimedAnimation() {
  frame_.cancel();
}

void TimedAnimation::settle(bool atEnd) {
  // A frame left pending would go on stepping without a direction and never count as done.
  frame_.cancel();
  direction_ = 0;
  elapsed_ = atEnd ? duration_ : std::chrono::milliseconds(0);
  value_ = atEnd ? 1 : 0;
}

// Asking again for the direction already running leaves the pending frame alone. A turn midway
// keeps elapsed_, so the way back takes only as long as the way covered so far.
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
  // A run of 40 ms takes steps of 16, 16 and 8.
  const auto delay = std::min(kFrame, left);
  QPointer<TimedAnimation> alive(this);
  frame_ = timers_->callAfter(delay, [alive, delay] {
    if (alive) alive->step(delay);
  });
}

// Adds the planned delay, not the time measured, so a late timer makes the run longer but skips no
// part of it. For 40 ms the values are 0.4, 0.8 and 1.
void TimedAnimation::step(std::chrono::milliseconds by) {
  elapsed_ = std::clamp(elapsed_ + direction_ * by, std::chrono::milliseconds(0), duration_);
  value_ = double(elapsed_.count()) / double(duration_.count());
  const bool done =
      (direction_ > 0 && elapsed_ >= duration_) || (direction_ < 0 && elapsed_.count() <= 0);
  // Cleared before the signals, so their handlers see isRunning() false on the last frame and a
  // handler of finished can start a new run.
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

// At progress 0.25 with an offset of 20 the view is drawn 15 pixels above its place at a quarter
// of the painter's opacity. Its geometry does not change.
void FadeSlideEffect::draw(QPainter* painter) {
  painter->save();
  painter->setOpacity(painter->opacity() * progress_);
  painter->translate(0, -(1 - progress_) * offset_);
  drawSource(painter);
  painter->restore();
}

// A child of the view and deleted with it, which is why view_ can be a plain pointer.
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
  // An effect still there from an unfinished fade is kept, so a change of mind goes on from the
  // present opacity.
  if (!qobject_cast<QGraphicsOpacityEffect*>(view_->graphicsEffect()))
    view_->setGraphicsEffect(new QGraphicsOpacityEffect(view_));
  // Set before show(), so that the first paint already has the right opacity and height.
  apply(animation_->value());
  view_->show();
  if (shown)
    animation_->forward();
  else
    animation_->reverse();
  // Happens when the view is hidden and shown again before the first frame: the value is still 1,
  // forward() has nowhere to run and no finished comes to take the effect off.
  if (!animation_->isRunning()) settled();  // already at that end
}

void FadeReveal::apply(double value) {
  if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(view_->graphicsEffect()))
    effect->setOpacity(value);
  // A view that asks for 80 pixels gets at most 20 at a value of 0.25.
  view_->setMaximumHeight(qRound(view_->sizeHint().height() * value));
}

void FadeReveal::settled() {
  // A settled view is as if it had never faded: no effect, no height limit.
  view_->setGraphicsEffect(nullptr);
  view_->setMaximumHeight(QWIDGETSIZE_MAX);
  view_->setVisible(shown_);
}

// The content becomes a child without a layout in between: place() sets its geometry by hand,
// which lets it be taller than the box.
AnimatedSizeBox::AnimatedSizeBox(QWidget* content, std::chrono::milliseconds duration,
                                 std::shared_ptr<TimerScheduler> timers, QWidget* parent)
    : QWidget(parent), content_(content), duration_(duration), timers_(std::move(timers)) {
  content_->setParent(this);
  content_->installEventFilter(this);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  refit(false);
}

AnimatedSizeBox::~AnimatedSizeBox() = default;

bool AnimatedSizeBox::isResizing() const {
  return pending_ || (animation_ && animation_->isRunning());
}

// Several requests before the queued call runs end in one refit. The flag is cleared before
// refit(), so a request that refit() causes is queued anew.
void AnimatedSizeBox::follow() {
  if (pending_) return;
  pending_ = true;
  QPointer<AnimatedSizeBox> self(this);
  QMetaObject::invokeMethod(
      this,
      [self] {
        if (!self) return;
        self->pending_ = false;
        self->refit(true);
      },
      Qt::QueuedConnection);
}

// Reports the present height, not the target, so the parent's layout moves along with the
// animation.
QSize AnimatedSizeBox::sizeHint() const {
  return QSize(content_->sizeHint().width(), height());
}

QSize AnimatedSizeBox::minimumSizeHint() const {
  return QSize(content_->minimumSizeHint().width(), height());
}

int AnimatedSizeBox::wanted() const {
  QLayout* layout = content_->layout();
  if (!layout) return content_->sizeHint().height();
  // Read from the layout itself: the content's cached hint trails until its next layout pass.
  return layout->hasHeightForWidth() && width() > 0 ? layout->totalHeightForWidth(width())
                                                    : layout->totalSizeHint().height();
}

void AnimatedSizeBox::refit(bool animate) {
  const int target = wanted();
  if (target == target_ && !animate) {
    place();
    return;
  }
  if (target == target_) return;  // already there, or on the way there
  // Jumps when asked to, for the first height (target_ is still -1) and while the box is not
  // visible. Dropping the animation keeps its frames from overwriting the new height; settled is
  // not emitted here.
  if (!animate || target_ < 0 || !isVisible()) {
    animation_.reset();
    target_ = target;
    setFixedHeight(target_);
    place();
    return;
  }
  // Taken from where the box stands, so a change during a run starts without a jump. From 100 to
  // 160, a value of 0.5 gives 130.
  from_ = height();
  target_ = target;
  place();  // at its new height at once, clipped by the box
  animation_ = std::make_unique<TimedAnimation>(duration_, timers_);
  connect(animation_.get(), &TimedAnimation::valueChanged, this, [this](double v) {
    setFixedHeight(from_ + static_cast<int>(std::lround((target_ - from_) * v)));
  });
  connect(animation_.get(), &TimedAnimation::finished, this, [this] {
    place();
    emit settled();
  });
  animation_->forward();
}

void AnimatedSizeBox::place() {
  // While growing, the content has its full new height from the start; while shrinking, it keeps
  // the height of the box until that reaches the target.
  content_->setGeometry(0, 0, width(), std::max(target_, height()));
}

bool AnimatedSizeBox::eventFilter(QObject* watched, QEvent* event) {
  // The content asks for another layout once its lines, texts or parts change; its hints are
  // read after that request has been handled.
  if (watched == content_ && event->type() == QEvent::LayoutRequest) follow();
  return QWidget::eventFilter(watched, event);
}

void AnimatedSizeBox::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Another width lays the content out anew: its height follows at once.
  if (event->oldSize().width() != event->size().width())
    refit(false);
  else
    place();
}

// The effect starts at progress 0, so the view is not seen until the first frame. Effect and
// animation both belong to the view and go with it if it is deleted midway.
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
    // Deleted later, because the animation is still emitting finished at this point.
    animation->deleteLater();
  });
  animation->forward();
}

}  // namespace zelmora
