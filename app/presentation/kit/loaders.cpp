/*
 * Draws the animated loading indicators. A shared base runs an endless clock from 0 to 1 that
 * starts on show and stops on hide, and its ticks ask for repaints. Each indicator's paintEvent
 * derives its whole picture from phase(), so nothing is carried over from frame to frame. sizeHint
 * turns the design size into pixels, while painting fits itself to the widget's actual width and
 * height.
 */
#include "app/presentation/kit/loaders.h"

#include <QtGui/QPainter>
#include <cmath>

#include "app/presentation/theme/scale.h"

namespace zelmora {

LoopingPainter::LoopingPainter(int cycleMs, QWidget* parent) : QWidget(parent) {
  clock_.setStartValue(0.0);
  clock_.setEndValue(1.0);
  clock_.setDuration(cycleMs);
  // A count of -1 loops until stop() is called, so hideEvent is what ends the repaints.
  clock_.setLoopCount(-1);
  connect(&clock_, &QVariantAnimation::valueChanged, this, [this] { update(); });
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void LoopingPainter::showEvent(QShowEvent*) {
  // Starting a stopped animation rewinds it, so an indicator that is shown again begins its cycle
  // at 0.
  clock_.start();
}

void LoopingPainter::hideEvent(QHideEvent*) {
  clock_.stop();
}

LoadingIndicator::LoadingIndicator(QColor color, double size, int cycleMs, QWidget* parent)
    : LoopingPainter(cycleMs, parent), color_(color), size_(size) {
  followScale(this);
}

QSize LoadingIndicator::sizeHint() const {
  const int side = Scale::px(Scale::w(size_));
  return {side, side};
}

FoldingCube::FoldingCube(QColor color, double size, QWidget* parent)
    : LoadingIndicator(color, size, 2400, parent) {}

void FoldingCube::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // Dividing by the square root of 2 lets the square fit once it is turned by 45 degrees: in a 48
  // px widget the side is about 34 and the diagonal 48 again.
  const double side = std::min(width(), height()) / std::sqrt(2.0);
  const double t = phase();
  p.translate(width() / 2.0, height() / 2.0);
  p.rotate(45);
  // Four quarters fold in one after another, then out again, each a tenth of a cycle apart.
  for (int i = 0; i < 4; ++i) {
    // Adding 1 before fmod keeps the value from going negative. At t = 0.2, quarter 0 is at 0.2
    // and two thirds shown, quarter 1 is at 0.1 and about to start, and quarter 3 is at 0.9, still
    // hidden.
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
    // The left edge stays at -half, so the quarter widens from the outside towards the centre
    // while its opacity rises by the same factor.
    p.fillRect(QRectF(-half, -half, half * shown, half), c);
    p.restore();
  }
}

CircleSpinner::CircleSpinner(QColor color, double size, int cycleMs, QWidget* parent)
    : LoadingIndicator(color, size, cycleMs, parent) {}

void CircleSpinner::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const double side = std::min(width(), height());
  const double stroke = std::max(2.0, side / 10.0);
  QPen pen(color_, stroke);
  pen.setCapStyle(Qt::RoundCap);
  p.setPen(pen);
  // The pen is centred on the path, so the box is inset by half a stroke; otherwise the widget's
  // edge would cut the outer half of the line.
  const QRectF box((width() - side) / 2 + stroke / 2, (height() - side) / 2 + stroke / 2,
                   side - stroke, side - stroke);
  // drawArc counts in sixteenths of a degree, counter-clockwise, so a negative start turns the arc
  // clockwise. At phase 0.25 the start is -1440, a quarter turn.
  const int start = static_cast<int>(-phase() * 360 * 16);
  p.drawArc(box, start, 270 * 16);
}

HourglassIndicator::HourglassIndicator(QColor color, double size, int cycleMs, QWidget* parent)
    : LoadingIndicator(color, size, cycleMs, parent) {}

void HourglassIndicator::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const double side = std::min(width(), height());
  const double t = phase();
  // The first 80 % pours, the rest turns the glass half a turn.
  const double poured = std::min(1.0, t / 0.8);
  // At t = 0.4 half the sand has fallen and the glass stands still; at t = 0.9 all of it has and
  // the glass is turned by 90 degrees. After 180 degrees the full bulb is on top, which is where
  // the next cycle starts.
  const double turn = t < 0.8 ? 0.0 : (t - 0.8) / 0.2 * 180.0;
  p.translate(width() / 2.0, height() / 2.0);
  p.rotate(turn);
  const double h = side * 0.42;  // half the glass height
  const double w = side * 0.30;  // half the glass width
  const double stroke = std::max(1.5, side / 16.0);
  QPen frame(color_, stroke);
  frame.setJoinStyle(Qt::RoundJoin);
  frame.setCapStyle(Qt::RoundCap);
  p.setPen(frame);
  p.drawLine(QPointF(-w - stroke, -h), QPointF(w + stroke, -h));
  p.drawLine(QPointF(-w - stroke, h), QPointF(w + stroke, h));
  const QPointF glass[] = {{-w, -h}, {w, -h}, {side * 0.03, 0}, {w, h}, {-w, h}, {-side * 0.03, 0}};
  p.drawPolygon(glass, 6);
  p.setPen(Qt::NoPen);
  p.setBrush(color_);
  const double inner = h - stroke;
  // Top bulb: a triangle of sand shrinking towards the neck.
  const double top = inner * (1.0 - poured);
  if (top > 0.5) {
    // The half width shrinks in the ratio w to h, like the glass walls, so the sides of the sand
    // stay just inside them.
    const double half = w * top / h;
    const QPointF sand[] = {{-half, -top}, {half, -top}, {0, 0}};
    p.drawPolygon(sand, 3);
  }
  // Bottom bulb: a heap growing from the floor, and the stream while pouring.
  const double heap = inner * poured;
  if (heap > 0.5) {
    const double half = w * heap / h;
    // The base spans the floor from the start; the top edge rises and widens as more sand arrives.
    const QPointF sand[] = {{-w + stroke, inner},
                            {w - stroke, inner},
                            {half * 0.5, inner - heap},
                            {-half * 0.5, inner - heap}};
    p.drawPolygon(sand, 4);
  }
  // The stream runs from the neck at y = 0 to the floor and ends with the pour, so it is not drawn
  // while the glass turns.
  if (poured < 1.0) p.fillRect(QRectF(-stroke / 4, 0, stroke / 2, inner), color_);
}

}  // namespace zelmora
