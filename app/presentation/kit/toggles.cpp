/*
 * Paints a check box and a switch and turns clicks and keyboard activation into calls of
 * onChanged_ with the opposite of value_. Neither control changes value_ by itself: the picture
 * stays as it was until the caller answers with setValue(), which repaints. The check box takes
 * its size from the scale, the switch has a fixed one and is drawn by paintSwitch(), which needs
 * only a painter and a rectangle.
 */
#include "app/presentation/kit/toggles.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/switch_painter.h"
#include "app/presentation/theme/scale.h"

namespace zelmora {

CheckBoxWidget::CheckBoxWidget(bool value, std::function<void(bool)> onChanged, Options options,
                               QWidget* parent)
    : QWidget(parent), value_(value), onChanged_(std::move(onChanged)), options_(options) {
  setObjectName(QStringLiteral("checkBox"));
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setCursor(Qt::PointingHandCursor);
  // The keyboard reports just as a mouse release does, reading value_ at that moment; an empty
  // callback is allowed.
  activateByKeyboard(this, [this] {
    if (onChanged_) onChanged_(!value_);
  });
  followScale(this);
}

// Does not call onChanged_, so a caller may use it inside that callback without a loop.
void CheckBoxWidget::setValue(bool value) {
  value_ = value;
  update();
}

QColor CheckBoxWidget::fillColor() const {
  return value_ ? options_.activeColor : options_.inactiveColor;
}

QSize CheckBoxWidget::sizeHint() const {
  const int side = Scale::px(Scale::w(options_.size));
  return {side, side};
}

// Accepted without the base class, which would ignore the press and pass it on to the parent. The
// widget that takes the press also gets the release.
void CheckBoxWidget::mousePressEvent(QMouseEvent* event) {
  event->accept();
}

// The release arrives even when the pointer has left the widget; letting go outside cancels the
// tap.
void CheckBoxWidget::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  if (rect().contains(event->position().toPoint()) && onChanged_) onChanged_(!value_);
}

void CheckBoxWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const double border = Scale::w(1);
  const double radius = Scale::r(options_.radius);
  // A pen is centred on its path, so half the border is taken off each side to keep the outline
  // inside: a 24 pixel widget with a border of 1 gets a box from 0.5 to 23.5.
  const QRectF box = QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2);
  p.setPen(QPen(color(AppColors::outline), border));
  p.setBrush(fillColor());
  p.drawRoundedRect(box, radius, radius);
  if (!value_) return;
  // A ninth of the box, about 2.6 for a width of 23, but at least 1.5 so that a small mark stays
  // visible.
  QPen mark(Qt::white, std::max(1.5, box.width() / 9));
  mark.setCapStyle(Qt::RoundCap);
  mark.setJoinStyle(Qt::RoundJoin);
  p.setPen(mark);
  QPainterPath path;
  // The points are fractions of the box, so the mark grows with it. In a box of 23 at 0.5 it runs
  // from about (6, 12.5) down to (10.2, 16.6) and up to (18, 7.9).
  path.moveTo(box.left() + box.width() * 0.24, box.top() + box.height() * 0.52);
  path.lineTo(box.left() + box.width() * 0.42, box.top() + box.height() * 0.70);
  path.lineTo(box.left() + box.width() * 0.76, box.top() + box.height() * 0.32);
  p.setBrush(Qt::NoBrush);
  p.drawPath(path);
}

SwitchWidget::SwitchWidget(bool value, std::function<void(bool)> onChanged, QWidget* parent)
    : QWidget(parent), value_(value), onChanged_(std::move(onChanged)) {
  setObjectName(QStringLiteral("switch"));
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setCursor(Qt::PointingHandCursor);
  activateByKeyboard(this, [this] {
    if (onChanged_) onChanged_(!value_);
  });
}

void SwitchWidget::setValue(bool value) {
  value_ = value;
  update();
}

QColor SwitchWidget::trackColor() const {
  return color(value_ ? AppColors::primary : AppColors::switchTrackOff);
}

QSize SwitchWidget::sizeHint() const {
  // The standard 52 x 32 track at 75 %.
  return {39, 24};
}

void SwitchWidget::mousePressEvent(QMouseEvent* event) {
  event->accept();
}

void SwitchWidget::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  if (rect().contains(event->position().toPoint()) && onChanged_) onChanged_(!value_);
}

// Saves and restores the painter, so a caller's pen, brush and hints survive. Half the height as
// the radius makes the track's ends round.
void paintSwitch(QPainter& p, const QRectF& track, bool on) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  const double r = track.height() / 2;
  p.setPen(Qt::NoPen);
  p.setBrush(color(on ? AppColors::primary : AppColors::switchTrackOff));
  p.drawRoundedRect(track, r, r);
  // Leaves 3 pixels around the thumb. On a 39 x 24 track it is 18 across and starts at x = 3 when
  // off and x = 18 when on.
  const double thumb = track.height() - 6;
  const double x = on ? track.right() - 3 - thumb : track.left() + 3;
  p.setBrush(Qt::white);
  p.drawEllipse(QRectF(x, track.top() + 3, thumb, thumb));
  p.restore();
}

void SwitchWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  paintSwitch(p, QRectF(rect()), value_);
}

}  // namespace zelmora
