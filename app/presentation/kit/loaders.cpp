#include "app/presentation/kit/loaders.h"

#include <QtGui/QPainter>
#include <cmath>

#include "app/presentation/theme/scale.h"

namespace zelmora {

namespace {

void startClock(QVariantAnimation& clock, int cycleMs, QWidget* widget) {
  clock.setStartValue(0.0);
  clock.setEndValue(1.0);
  clock.setDuration(cycleMs);
  clock.setLoopCount(-1);
  QObject::connect(&clock, &QVariantAnimation::valueChanged, widget,
                   [widget] { widget->update(); });
}

}  // namespace

FoldingCube::FoldingCube(QColor color, double size, QWidget* parent)
    : QWidget(parent), color_(color), size_(size) {
  startClock(clock_, 2400, this);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  followScale(this);
}

QSize FoldingCube::sizeHint() const {
  const int side = Scale::px(Scale::w(size_));
  return {side, side};
}

void FoldingCube::showEvent(QShowEvent*) {
  clock_.start();
}

void FoldingCube::hideEvent(QHideEvent*) {
  clock_.stop();
}

void FoldingCube::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const double side = std::min(width(), height()) / std::sqrt(2.0);
  const double t = clock_.currentValue().toDouble();
  p.translate(width() / 2.0, height() / 2.0);
  p.rotate(45);
  // Four quarters fold in one after another, then out again, each a tenth of a cycle apart.
  for (int i = 0; i < 4; ++i) {
    double phase = std::fmod(t + 1.0 - i * 0.1, 1.0);
    double shown = phase < 0.1    ? 0.0
                   : phase < 0.25 ? (phase - 0.1) / 0.15
                   : phase < 0.75 ? 1.0
                   : phase < 0.9  ? 1.0 - (phase - 0.75) / 0.15
                                  : 0.0;
    p.save();
    p.rotate(90.0 * i);
    QColor c = color_;
    c.setAlphaF(static_cast<float>(c.alphaF() * shown));
    const double half = side / 2.0;
    p.fillRect(QRectF(-half, -half, half * shown, half), c);
    p.restore();
  }
}

CircleSpinner::CircleSpinner(QColor color, double size, int cycleMs, QWidget* parent)
    : QWidget(parent), color_(color), size_(size) {
  startClock(clock_, cycleMs, this);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  followScale(this);
}

QSize CircleSpinner::sizeHint() const {
  const int side = Scale::px(Scale::w(size_));
  return {side, side};
}

void CircleSpinner::showEvent(QShowEvent*) {
  clock_.start();
}

void CircleSpinner::hideEvent(QHideEvent*) {
  clock_.stop();
}

void CircleSpinner::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const double side = std::min(width(), height());
  const double stroke = std::max(2.0, side / 10.0);
  QPen pen(color_, stroke);
  pen.setCapStyle(Qt::RoundCap);
  p.setPen(pen);
  const QRectF box((width() - side) / 2 + stroke / 2, (height() - side) / 2 + stroke / 2,
                   side - stroke, side - stroke);
  const int start = static_cast<int>(-clock_.currentValue().toDouble() * 360 * 16);
  p.drawArc(box, start, 270 * 16);
}

}  // namespace zelmora
