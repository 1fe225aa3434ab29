/*
 * Provides layout widgets: a scrolling text line, a menu-and-content frame, counters, a
 * ticket-shaped path, a rounded face and a see-through scroll area. The marquee is the one with a
 * running state: `update_` decides whether the text needs to move, `scheduleStart` queues a start,
 * and `startPass` runs one pass whose end queues the next. That loop ends in `startPass` itself,
 * once the text fits or the widget is hidden. The grid frame sets its measures again through
 * followScale, while the counters take theirs once, when built.
 */
#include "app/presentation/kit/layout_pieces.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtCore/QVariantAnimation>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>
#include <cmath>

#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/scale.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

// --- marquee -------------------------------------------------------------------------------

TextMarquee::TextMarquee(const QString& text, TextRole role, QColor textColor, double gap,
                         double leadingSpace, QWidget* parent)
    : QWidget(parent),
      text_(text),
      role_(role),
      color_(textColor),
      gap_(gap),
      leading_(leadingSpace) {
  setObjectName(u"textMarquee"_s);
  animation_ = new QVariantAnimation(this);
  animation_->setEasingCurve(QEasingCurve::Linear);
  connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    offset_ = value.toDouble();
    update();
  });
  connect(animation_, &QVariantAnimation::finished, this, [this] {
    offset_ = 0;  // the copy sits exactly where the text started: the jump is invisible
    update();
    // The next pass starts from the event loop, not from inside the animation's own finished
    // signal, and `startPass` decides afresh whether one is still needed.
    QTimer::singleShot(0, this, [this] { startPass(); });
  });
  // With Ignored, a long text does not widen the layout; the widget takes the width it is given
  // and scrolls.
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

TextMarquee::~TextMarquee() {
  shouldScroll_ = false;
}

double TextMarquee::textWidth() const {
  if (text_.isEmpty()) return 0;
  // Measured at each call with the theme's current font, so a changed font counts from the next
  // pass or paint.
  return QFontMetricsF(Theme::font(role_)).horizontalAdvance(text_);
}

int TextMarquee::passDurationMs() const {
  // Time grows with the distance, so long and short texts move at the same speed. It must use the
  // same sum as `distance` in `startPass`: a text of 300, a gap of 40 and a leading space of 10
  // make 350 pixels.
  return static_cast<int>(kMsPerPixel * (textWidth() + gap_ + leading_));
}

QSize TextMarquee::sizeHint() const {
  return {static_cast<int>(std::ceil(textWidth() + leading_)),
          QFontMetrics(Theme::font(role_)).height()};
}

void TextMarquee::setText(const QString& text) {
  if (text == text_) return;
  text_ = text;
  updateGeometry();
  update_();
}

void TextMarquee::update_() {
  // A text exactly as wide as the widget scrolls too: at width 200, a text of 200 moves and one of
  // 199.5 stands still.
  shouldScroll_ = width() <= textWidth() && !text_.isEmpty();
  update();
  // A running pass is not interrupted; its end leads back to `startPass`, which reads the new
  // `shouldScroll_`.
  if (!looping_) scheduleStart();
}

void TextMarquee::scheduleStart() {
  // Several calls in one turn, such as a resize followed by a show, lead to a single start.
  if (startQueued_) return;
  startQueued_ = true;
  // After the next frame, so the new layout is known.
  QTimer::singleShot(0, this, [this] {
    startQueued_ = false;
    if (!looping_) startPass();
  });
}

void TextMarquee::startPass() {
  // The way out of the loop. A widget hidden during a pass stops here when the pass ends, and
  // showEvent sets it going again through `update_`.
  if (!shouldScroll_ || !isVisible()) {
    looping_ = false;
    offset_ = 0;
    update();
    return;
  }
  looping_ = true;
  const double distance = textWidth() + gap_ + leading_;
  animation_->stop();
  animation_->setStartValue(0.0);
  animation_->setEndValue(distance);
  animation_->setDuration(passDurationMs());
  animation_->start();
}

void TextMarquee::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  update_();
}

void TextMarquee::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  update_();
}

void TextMarquee::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setFont(Theme::font(role_));
  p.setPen(color_);
  // Centres the line by its ascent and descent. With height 40, ascent 15 and descent 5 the
  // baseline is 25, and the text spans 10 to 30.
  const double baseline =
      (height() + QFontMetricsF(p.font()).ascent() - QFontMetricsF(p.font()).descent()) / 2.0;
  const double x = leading_ - offset_;
  p.drawText(QPointF(x, baseline), text_);
  if (shouldScroll_) p.drawText(QPointF(x + textWidth() + gap_, baseline), text_);
}

// --- settings frame ------------------------------------------------------------------------

GridContentLayout::GridContentLayout(QWidget* menu, QWidget* content, QWidget* parent)
    : QWidget(parent) {
  setObjectName(u"gridContentLayout"_s);
  auto* row = new QHBoxLayout(this);
  // Kept as a closure because these margins and widths are worked out from the scale and must be
  // set again when it changes. Either widget may be null and is then left out.
  auto apply = [row, menu] {
    row->setContentsMargins(Scale::px(Scale::w(24)), Scale::px(Scale::w(12)),
                            Scale::px(Scale::w(24)), 0);
    row->setSpacing(Scale::px(Scale::w(16)));
    if (menu) menu->setFixedWidth(Scale::px(Scale::sw(0.2)));
  };
  if (menu) row->addWidget(menu);
  if (content) row->addWidget(content, 1);
  apply();
  followScale(this, apply);
}

// --- counters ------------------------------------------------------------------------------

CountItemWidget::CountItemWidget(const QString& label, int count, QWidget* parent)
    : QWidget(parent), countColor_(count != 0 ? color(AppColors::primary) : color(kZeroColor)) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(Scale::px(Scale::w(20)), 0, Scale::px(Scale::w(20)), 0);
  row->setSpacing(Scale::px(Scale::w(12)));
  auto* name = new ThemedLabel(label, TextRole::labelLarge);
  name->setObjectName(u"countLabel"_s);
  // The colour is settled at construction: 0 gets kZeroColor, while other counts, negative ones
  // included, get the primary colour.
  auto* number = new ThemedLabel(QString::number(count), TextRole::displaySmall, countColor_);
  number->setObjectName(u"countValue"_s);
  row->addWidget(name);
  row->addWidget(number);
}

CountListWidget::CountListWidget(std::vector<CountItem> items, QWidget* parent) : QWidget(parent) {
  setObjectName(u"countList"_s);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  for (const auto& item : items) row->addWidget(new CountItemWidget(item.label, item.count));
  // Takes up the spare width, so the counters stay together at the left.
  row->addStretch(1);
  setFixedHeight(Scale::px(Scale::w(54)));
}

void CountListWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(color(AppColors::background));
  p.drawRoundedRect(rect(), Scale::r(8), Scale::r(8));
}

// --- ticket outline ------------------------------------------------------------------------

TicketClipper TicketClipper::scaled() {
  return {Scale::w(8), Scale::w(8), 4, Scale::w(4)};
}

QPainterPath TicketClipper::getClip(QSizeF size) const {
  const double w = size.width();
  const double h = size.height();
  const double r = notchRadius;
  const double d = holeWidth;
  QPainterPath base;
  base.addRoundedRect(QRectF(0, 0, w, h), cornerRadius, cornerRadius);
  // The notches and the holes share this vertical line. For a 200 by 100 ticket with notch radius
  // 8 it lies at 40 + 8 = 48.
  const double x = w / 5 + r;
  QPainterPath cuts;
  cuts.addEllipse(QPointF(x, 0), r, r);
  cuts.addEllipse(QPointF(x, h), r, r);
  if (holeCount > 0) {
    // The holes share the height left between the two notches, each in the middle of its step.
    // With height 100, radius 8 and four holes the step is 21 and the centres are at 18.5, 39.5,
    // 60.5 and 81.5. `d` is the full width but half the height, so a hole is twice as tall as
    // wide.
    const double s = (h - 2 * r) / holeCount;
    for (int i = 0; i < holeCount; ++i) cuts.addEllipse(QPointF(x, r + i * s + s / 2), d / 2, d);
  }
  return base.subtracted(cuts);
}

RoundedFace::RoundedFace(QColor fill, double radius, std::optional<QColor> outline, QWidget* parent)
    : QWidget(parent), fill_(fill), radius_(radius), outline_(outline) {}

void RoundedFace::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(outline_ ? QPen(*outline_, 1) : QPen(Qt::NoPen));
  p.setBrush(fill_);
  // Scaled at paint time, so `radius_` stays in unscaled units and a repaint picks up a new scale.
  const double r = Scale::r(radius_);
  // The one-pixel outline is centred on the path; without the half-pixel inset its outer half
  // would fall outside the widget and be clipped.
  p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), r, r);
}

TransparentScrollArea::TransparentScrollArea(QWidget* content, QWidget* parent)
    : QScrollArea(parent) {
  setFrameShape(QFrame::NoFrame);
  setWidgetResizable(true);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setProperty("transparentArea", true);
  setAutoFillBackground(false);
  viewport()->setAutoFillBackground(false);
  // Covers three layers, the area, its viewport and the content, since any of them could otherwise
  // paint a background.
  setStyleSheet(QStringLiteral(
      "QScrollArea, QScrollArea > QWidget, QScrollArea > QWidget > QWidget { background: "
      "transparent; }"));
  // The area itself never holds the focus; its rows do.
  setFocusPolicy(Qt::NoFocus);
  if (content) setContent(content);
}

// `content` must not be null, which the constructor checks before calling. setWidget takes
// ownership and deletes the content set before.
void TransparentScrollArea::setContent(QWidget* content) {
  content->setAutoFillBackground(false);
  setWidget(content);
}

}  // namespace zelmora
