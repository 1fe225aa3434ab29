/*
 * Lays out and paints the backdrop that the sign-in and start-of-shift screens share. The frame
 * owns one panel and one corner widget; setPanel(), setCorner(), a resize and a scale change all
 * end in place(), which computes both geometries. The picture and the tag behind the corner widget
 * are painted by the frame itself, so moving that widget also requires a repaint of the frame.
 */
#include "app/presentation/features/onboarding/widgets/onboarding_frame.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QLabel>

#include <algorithm>

#include "app/presentation/kit/box_fit.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"

using namespace Qt::Literals::StringLiterals;
using namespace zelmora::units;

namespace zelmora {

QWidget* makeAppLogo(QWidget* parent) {
  auto* logo = new QLabel(parent);
  logo->setObjectName(u"appLogo"_s);
  const int side = Scale::px(96_w);
  logo->setPixmap(QPixmap(assetPath(u"assets/images/app_logo.png"_s))
                      .scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation));
  logo->setFixedSize(side, side);
  return logo;
}

OnboardingPanel::OnboardingPanel(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_StyledBackground, false);
}

// Each top corner is a quadratic curve with the box corner as its control point. The bottom
// corners stay square because place() rests the panel on the frame's lower edge.
void OnboardingPanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const double radius = Scale::r(24);
  QPainterPath path;
  const QRectF box = rect();
  path.moveTo(box.left(), box.bottom() + 1);
  path.lineTo(box.left(), box.top() + radius);
  path.quadTo(box.left(), box.top(), box.left() + radius, box.top());
  path.lineTo(box.right() + 1 - radius, box.top());
  path.quadTo(box.right() + 1, box.top(), box.right() + 1, box.top() + radius);
  path.lineTo(box.right() + 1, box.bottom() + 1);
  path.closeSubpath();
  painter.fillPath(path, color(AppColors::surface));
}

OnboardingFrame::OnboardingFrame(QWidget* parent)
    : QWidget(parent), background_(assetPath(u"assets/images/onboarding_bg.png"_s)) {
  // A scale change without a resize of this frame (a test, a moved window) re-places too,
  // after the children took their new fonts.
  connect(
      &Scale::instance(), &Scale::changed, this, [this] { place(); }, Qt::QueuedConnection);
}

int OnboardingFrame::panelWidth() {
  return Scale::px(std::max(Scale::sw(0.34), 500_w));
}

void OnboardingFrame::setPanel(QWidget* panel, double heightFraction) {
  // Later: the old panel's own button may be what asked for the change.
  if (panel_) {
    // Hidden at once, since deletion waits for the event loop and the old panel would otherwise
    // stay visible until then.
    panel_->hide();
    panel_->deleteLater();
  }
  panel_ = panel;
  heightFraction_ = heightFraction;
  if (panel_) {
    panel_->setParent(this);
    // setParent() leaves a widget hidden, so it has to be shown explicitly.
    panel_->show();
  }
  place();
}

void OnboardingFrame::setCorner(QWidget* corner) {
  if (corner == corner_) {  // the same one, sized anew
    place();
    return;
  }
  // Unlike the panel, the old corner widget is deleted immediately, so a call that replaces it
  // must not come from one of its own handlers.
  delete corner_;
  corner_ = corner;
  if (corner_) {
    corner_->setParent(this);
    corner_->show();
  }
  place();
}

void OnboardingFrame::place() {
  if (panel_) {
    // Both sizes are capped by the frame, so the panel does not stick out of a small window. In a
    // frame 1366 wide, a panel 500 wide starts at (1366 - 500) / 2 = 433.
    const int width = std::min(panelWidth(), this->width());
    const int height = std::min(Scale::px(Scale::sh(heightFraction_)), this->height());
    panel_->setGeometry((this->width() - width) / 2, this->height() - height, width, height);
  }
  if (corner_) {
    const QSize hint = corner_->sizeHint();
    const int margin = Scale::px(16_w);
    corner_->setGeometry(this->width() - hint.width() - margin,
                         this->height() - hint.height() - margin, hint.width(), hint.height());
    // Raised so that a panel reaching into the corner does not cover it.
    corner_->raise();
    update();
  }
}

void OnboardingFrame::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  place();
}

void OnboardingFrame::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (background_.isNull()) {
    painter.fillRect(rect(), color(AppColors::background));
    paintCornerTag(painter);
    return;
  }
  // Cover: fill the whole frame, cropping the picture's overflow around its centre.
  const QSizeF picture = background_.size();
  // The larger ratio wins, so neither side is left uncovered. A 2000 x 2000 picture in a 1000 x
  // 500 frame gives 0.5 and 0.25; with 0.5 the visible part is 2000 x 1000, starting at (0, 500).
  const double factor = std::max(width() / picture.width(), height() / picture.height());
  const QSizeF shown(width() / factor, height() / factor);
  const QRectF source((picture.width() - shown.width()) / 2,
                      (picture.height() - shown.height()) / 2, shown.width(), shown.height());
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawPixmap(QRectF(rect()), background_, source);
  paintCornerTag(painter);
}

void OnboardingFrame::paintCornerTag(QPainter& painter) {
  if (!corner_ || corner_->isHidden()) return;
  // The corner text lies on a light tag, not on the picture.
  const int padX = Scale::px(8_w);
  const int padY = Scale::px(4_w);
  // The tag grows out of the label's geometry and stays inside the frame, as its padding is
  // smaller than the margin place() keeps. With padding of 8 and 4, a 100 x 20 label gets a 116 x
  // 28 tag whose radius of 14 makes the ends round.
  const QRectF tag = QRectF(corner_->geometry()).adjusted(-padX, -padY, padX, padY);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(color(AppColors::surface));
  painter.drawRoundedRect(tag, tag.height() / 2, tag.height() / 2);
}

}  // namespace zelmora
