/*
 * Paints rounded boxes and builds the tappable chip and the icon square on top of them. RoundedBox
 * holds the look and paints it; its two subclasses choose a look at construction and add input
 * handling or an icon. fillButton() is separate: it changes how an existing button lays out its
 * content.
 */
#include "app/presentation/widgets/order/order_panel_parts.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>

#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"

namespace zelmora {

namespace {

constexpr QRgb kDisabledIconBox = 0xFFA7ADB2;
constexpr QRgb kDisabledBag = 0xFFD3D6D9;

}  // namespace

// The button must already hold the content in a QBoxLayout, as the cast is unchecked. Clearing the
// alignment matters because an aligned item keeps to its size hint within its cell, whatever the
// stretch.
void fillButton(ButtonContainer* button, QWidget* content) {
  auto* row = static_cast<QBoxLayout*>(button->layout());
  row->setAlignment(content, Qt::Alignment());
  row->setStretchFactor(content, 1);
  content->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

RoundedBox::RoundedBox(Look look, QWidget* parent) : QWidget(parent), look_(std::move(look)) {
  followScale(this);
}

void RoundedBox::setFill(QColor fill) {
  look_.fill = fill;
  update();
}

void RoundedBox::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const double radius = Scale::r(look_.radius);
  QRectF box = rect();
  // allCorners has no effect in this branch. The pen is centred on the outline, so the box shrinks
  // by half the pen width: a width of 2 insets each side by 1, and the stroke ends at the widget's
  // edge instead of being clipped.
  if (look_.border) {
    const double width = std::max(1.0, Scale::w(look_.borderWidth));
    box.adjust(width / 2, width / 2, -width / 2, -width / 2);
    p.setPen(QPen(*look_.border, width));
    p.setBrush(look_.fill);
    p.drawRoundedRect(box, radius, radius);
    return;
  }
  p.setPen(Qt::NoPen);
  QPainterPath path;
  path.setFillRule(Qt::WindingFill);  // the square lower half must not cut a hole
  path.addRoundedRect(box, radius, radius);
  // In a box 100 high the rectangle covers 50 to 100, which squares the lower corners;
  // simplified() then merges both shapes into one outline.
  if (!look_.allCorners) path.addRect(box.adjusted(0, box.height() / 2, 0, 0));
  p.fillPath(path.simplified(), look_.fill);
}

ChipWidget::ChipWidget(std::function<void()> onTap, QWidget* parent)
    : RoundedBox({.fill = Qt::white, .radius = 20}, parent), onTap_(std::move(onTap)) {
  setCursor(Qt::PointingHandCursor);
  setFixedHeight(Scale::px(Scale::w(Theme::kIconButtonSmallSize)));
  setContentsMargins(12, 8, 12, 8);
  if (onTap_) activateByKeyboard(this, onTap_);
}

void ChipWidget::mousePressEvent(QMouseEvent* event) {
  event->accept();
  // Only a left press arms the chip; pressing another button meanwhile disarms it.
  pressed_ = event->button() == Qt::LeftButton;
}

void ChipWidget::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  const bool tapped = pressed_ && rect().contains(event->position().toPoint());
  // Cleared before the callback, so that nothing is written to the chip after onTap_ has run.
  pressed_ = false;
  if (tapped && onTap_) onTap_();
}

BagIconBox::BagIconBox(double size, bool disabled, QWidget* parent)
    : RoundedBox({.fill = disabled ? color(kDisabledIconBox) : QColor(Qt::white), .radius = 8},
                 parent) {
  setFixedSize(Scale::px(Scale::w(size)), Scale::px(Scale::w(size)));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  icon_ = new SvgIcon(QStringLiteral("assets/icons/bag.svg"),
                      {.width = size / 2,
                       .height = size / 2,
                       .tint = disabled ? color(kDisabledBag) : color(AppColors::primary)});
  row->addWidget(icon_, 0, Qt::AlignCenter);
}

}  // namespace zelmora
