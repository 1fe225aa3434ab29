/*
 * Turns mouse, tablet and touch input into lists of points and renders them, on the widget or into
 * a cropped image. A press goes to begin, which opens a stroke, moves go to extend, and a release
 * to end; one drawing function serves both the screen and the export. Edits to strokes_ repaint
 * and emit changed, while drawing_ says whether the last stroke may still grow.
 */
#include "app/presentation/kit/signature_pad.h"

#include <QtCore/QBuffer>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QTabletEvent>
#include <QtGui/QTouchEvent>

#include <algorithm>
#include <cmath>

namespace zelmora {
namespace {

void drawStrokes(QPainter& p, const std::vector<SignaturePad::Stroke>& strokes) {
  p.setRenderHint(QPainter::Antialiasing);
  QPen pen(Qt::black, SignaturePad::kPenWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  for (const auto& stroke : strokes) {
    // A path with a start point alone has no segment to stroke, so a tap is drawn as a point,
    // which the round cap turns into a dot as wide as the pen.
    if (stroke.size() == 1) {
      p.drawPoint(stroke.front());
      continue;
    }
    QPainterPath path(stroke.front());
    for (size_t i = 1; i < stroke.size(); ++i) path.lineTo(stroke[i]);
    p.drawPath(path);
  }
}

}  // namespace

SignaturePad::SignaturePad(QWidget* parent) : QWidget(parent) {
  // Without this attribute Qt delivers no touch events here, and the touch cases in event() would
  // not run.
  setAttribute(Qt::WA_AcceptTouchEvents);
  setAttribute(Qt::WA_TranslucentBackground);
  setCursor(Qt::CrossCursor);
  setMinimumHeight(120);
}

void SignaturePad::undo() {
  if (strokes_.empty()) return;
  // Undo in the middle of a stroke also ends it; otherwise the next move would extend the stroke
  // before it.
  drawing_ = false;
  strokes_.pop_back();
  update();
  emit changed();
}

void SignaturePad::clear() {
  if (strokes_.empty()) return;
  drawing_ = false;
  strokes_.clear();
  update();
  emit changed();
}

void SignaturePad::addStroke(Stroke stroke) {
  // drawStrokes and extend read the first or last point of a stroke without a check, so an empty
  // one must not get into the list.
  if (stroke.empty()) return;
  strokes_.push_back(std::move(stroke));
  update();
  emit changed();
}

void SignaturePad::begin(QPointF at) {
  drawing_ = true;
  strokes_.push_back({at});
  update();
  emit changed();
}

void SignaturePad::extend(QPointF at) {
  // A move without a press, or after undo or clear took the stroke away, adds nothing.
  if (!drawing_ || strokes_.empty()) return;
  // A release often repeats the last position; skipping it keeps a tap at one point and saves a
  // needless changed().
  if (strokes_.back().back() == at) return;
  strokes_.back().push_back(at);
  update();
  emit changed();
}

void SignaturePad::end() {
  drawing_ = false;
}

QImage SignaturePad::toImage() const {
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
  bool any = false;
  for (const auto& stroke : strokes_)
    for (const QPointF& p : stroke) {
      // The first point seeds the bounds; starting from zero would stretch them to the widget's
      // origin.
      if (!any) {
        minX = maxX = p.x();
        minY = maxY = p.y();
        any = true;
        continue;
      }
      minX = std::min(minX, p.x());
      maxX = std::max(maxX, p.x());
      minY = std::min(minY, p.y());
      maxY = std::max(maxY, p.y());
    }
  if (!any) return {};
  // Points spanning (10, 20) to (50, 40) give 48 by 28 pixels: 40 and 20 plus the margin on both
  // sides.
  const int width = static_cast<int>(std::floor(maxX - minX + 2 * kMargin));
  const int height = static_cast<int>(std::floor(maxY - minY + 2 * kMargin));
  QImage image(width, height, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter p(&image);
  // Moves the smallest coordinates onto the margin: a minX of 10 shifts by -6 and lands at 4,
  // leaving room for the half pen width of 2.
  p.translate(kMargin - minX, kMargin - minY);
  drawStrokes(p, strokes_);
  return image;
}

QByteArray SignaturePad::toPng() const {
  const QImage image = toImage();
  if (image.isNull()) return {};
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

void SignaturePad::paintEvent(QPaintEvent*) {
  QPainter p(this);
  drawStrokes(p, strokes_);
}

void SignaturePad::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  begin(event->position());
  event->accept();
}

void SignaturePad::mouseMoveEvent(QMouseEvent* event) {
  if (event->buttons() & Qt::LeftButton) extend(event->position());
  event->accept();
}

void SignaturePad::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    extend(event->position());
    end();
  }
  event->accept();
}

void SignaturePad::tabletEvent(QTabletEvent* event) {
  switch (event->type()) {
    case QEvent::TabletPress:
      begin(event->position());
      break;
    case QEvent::TabletMove:
      if (event->buttons() & Qt::LeftButton) extend(event->position());
      break;
    case QEvent::TabletRelease:
      extend(event->position());
      end();
      break;
    default:
      break;
  }
  // Accepted, so no synthesised mouse events draw the same stroke twice.
  event->accept();
}

bool SignaturePad::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd: {
      auto* touch = static_cast<QTouchEvent*>(event);
      if (touch->points().isEmpty()) return true;
      // One finger signs; further fingers are ignored.
      const QPointF at = touch->points().front().position();
      if (event->type() == QEvent::TouchBegin)
        begin(at);
      else
        extend(at);
      if (event->type() == QEvent::TouchEnd) end();
      event->accept();
      // Handling the touch here keeps Qt from synthesising mouse events that would draw the same
      // stroke again.
      return true;
    }
    case QEvent::TouchCancel:
      // A cancelled touch keeps the points drawn so far and only stops the stroke from growing.
      end();
      return true;
    default:
      return QWidget::event(event);
  }
}

}  // namespace zelmora
