/*
 * Builds the icon buttons of the app bars, with the count badge and the separator line that go
 * with them. A button keeps its whole state in `params_`; the highlight and badge setters change
 * it and call refresh(), which works out face, tint and badge afresh from it. The badge overlaps
 * the face and so sits outside the layouts: placeBadge() positions it by hand, and an event filter
 * on the face repeats that when a layout moves or resizes the face.
 */
#include "app/presentation/kit/app_bar_buttons.h"

#include <QtCore/QEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

constexpr double kSquare = 40;  // .w, the orange square and the plain button
constexpr double kPillWidth = 56;
constexpr double kPillHeight = 32;

// The painted face behind an icon: a rounded square, a pill or nothing.
class IconFace : public QWidget {
 public:
  using QWidget::QWidget;
  void setFace(QColor face, double radius) {
    face_ = face;
    radius_ = radius;
    update();
  }
  QColor face() const { return face_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (face_.alpha() == 0) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(face_);
    // Half the height is the upper limit, which gives a pill: a face 32 high with radius 40 is
    // drawn with radius 16.
    const double r = std::min(radius_, height() / 2.0);
    p.drawRoundedRect(QRectF(rect()), r, r);
  }

 private:
  QColor face_ = Qt::transparent;
  double radius_ = 0;
};

}  // namespace

// ---- badge -----------------------------------------------------------------------------------

CountBadge::CountBadge(int count, QWidget* parent) : QWidget(parent), count_(count) {
  setObjectName(u"countBadge"_s);
  // The badge lies over the tap area, so a press on it has to fall through to the button.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
}

void CountBadge::setCount(int count) {
  count_ = count;
  // No layout manages the badge, so it takes its new size itself when the number gets wider or
  // narrower.
  resize(sizeHint());
  update();
}

// Short counts give a circle, since the width starts out equal to the height; longer ones stretch
// it. With a side of 18, a border of 2 and text 14 wide, the width is max(18, 14 + 2 * (2 + 3)) =
// 24.
QSize CountBadge::sizeHint() const {
  const QFontMetrics metrics(Theme::font(TextRole::labelMedium));
  const int side = std::max(Scale::px(Scale::w(16)), metrics.height() + 2);
  const int border = std::max(1, Scale::px(Scale::w(1.5)));
  return {std::max(side, metrics.horizontalAdvance(text()) + 2 * (border + 3)), side};
}

void CountBadge::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const double border = std::max(1.0, Scale::w(1.5));
  // A pen is centred on its outline, so the box moves in by half the border to keep the outer half
  // of the stroke inside the widget.
  const QRectF box = QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2);
  p.setPen(QPen(color(AppColors::surface), border));
  p.setBrush(QColor(kCountBadgeFace));
  p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
  QFont font = Theme::font(TextRole::labelMedium);
  font.setBold(true);
  p.setFont(font);
  p.setPen(color(AppColors::surface));
  p.drawText(rect(), Qt::AlignCenter, text());
}

// ---- separator -------------------------------------------------------------------------------

SkeletonWidget::SkeletonWidget(QWidget* parent) : QWidget(parent) {
  setObjectName(u"skeleton"_s);
  // The line plus 8 units on either side: where a unit is one pixel, 1 + 2 * 8 = 17, and
  // paintEvent() puts the line at (17 - 1) / 2 = 8.
  setFixedWidth(std::max(1, Scale::px(Scale::w(1))) + 2 * Scale::px(Scale::w(8)));
  setFixedHeight(Scale::px(Scale::w(24)));
}

void SkeletonWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const int line = std::max(1, Scale::px(Scale::w(1)));
  p.fillRect(QRect((width() - line) / 2, 0, line, height()), color(AppColors::outline));
}

// ---- icon buttons ----------------------------------------------------------------------------

AppBarIconButton::AppBarIconButton(Params params, QWidget* parent)
    : QWidget(parent), params_(std::move(params)) {
  setObjectName(u"appBarIconButton"_s);
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setSpacing(Scale::px(Scale::w(4)));
  const bool bar = params_.look == Look::bottomBar;
  // The bar's label takes the button's whole share; the other looks keep to the face.
  if (!bar) column->setAlignment(Qt::AlignHCenter);

  auto* face = new IconFace;
  face_ = face;
  auto* faceRow = new QHBoxLayout(face_);
  faceRow->setContentsMargins(0, 0, 0, 0);
  icon_ = new SvgIcon(params_.icon, {.width = 24, .height = 24});
  faceRow->addWidget(icon_, 0, Qt::AlignCenter);
  if (bar) {
    face_->setFixedSize(std::max(Theme::kMinTouchTarget, Scale::px(Scale::w(kPillWidth))),
                        Scale::px(Scale::w(kPillHeight)));
  } else {
    const int side = std::max(Theme::kMinTouchTarget, Scale::px(Scale::w(kSquare)));
    face_->setFixedSize(side, side);
  }
  column->addWidget(face_, 0, Qt::AlignHCenter);

  // A direct child of the button, not of `body`, so it can overlap the face; refresh() gives it
  // its size and place.
  badge_ = new CountBadge(0, this);
  badge_->hide();
  // Room above the face for the badge over its top centre.
  column->setContentsMargins(0, onSquare() ? 0 : badge_->sizeHint().height() / 2, 0, 0);

  if (bar) {
    label_ = new ElidedLabel(params_.label, TextRole::labelMedium, color(AppColors::text), 2);
    label_->setObjectName(u"appBarLabel"_s);
    label_->setAlignment(Qt::AlignHCenter);
    column->addWidget(label_);
    // Each button of the bar takes an equal share of its width.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  }

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  tap_ = new InkwellWidget(body, params_.onTap, {}, Scale::r(8));
  tap_->setObjectName(u"appBarTap"_s);
  layout->addWidget(tap_);
  // The tap area became a child after the badge and would otherwise cover it.
  badge_->raise();
  face_->installEventFilter(this);
  refresh();
}

bool AppBarIconButton::onSquare() const {
  // `filled` counts for the classic look alone; a bottom-bar button with it set still gets its
  // pill and its badge.
  return params_.look == Look::menuLayout || (params_.look == Look::classic && params_.filled);
}

QColor AppBarIconButton::faceColor() const {
  // The cast holds because the constructor puts an IconFace, and nothing else, into `face_`.
  return static_cast<IconFace*>(face_)->face();
}

QColor AppBarIconButton::iconTint() const {
  if (onSquare()) return color(AppColors::surface);
  return params_.highlighted ? QColor(kAppBarHighlight) : QColor();
}

void AppBarIconButton::setHighlighted(bool highlighted) {
  params_.highlighted = highlighted;
  refresh();
}

void AppBarIconButton::setBadge(int count) {
  params_.badge = count;
  refresh();
}

void AppBarIconButton::setLabel(const QString& label) {
  params_.label = label;
  // Only the bottom-bar look creates a label; the other looks just store the text.
  if (label_) label_->setFullText(label);
}

void AppBarIconButton::refresh() {
  auto* face = static_cast<IconFace*>(face_);
  if (onSquare())
    face->setFace(color(AppColors::primary), Scale::r(8));
  else if (params_.look == Look::bottomBar)
    face->setFace(QColor(kAppBarPill), face_->height() / 2.0);
  else
    face->setFace(Qt::transparent, 0);
  const QColor tint = iconTint();
  icon_->setTint(tint.isValid() ? std::optional<QColor>(tint) : std::nullopt);
  // The count goes first, because it resizes the badge and placeBadge() reads that width.
  badge_->setCount(params_.badge);
  badge_->setVisible(!onSquare() && params_.badge > 0);
  placeBadge();
}

void AppBarIconButton::placeBadge() {
  // Its start over the face's top centre.
  const QPoint faceTop = face_->mapTo(this, QPoint(face_->width() / 2, 0));
  // Keeps the badge inside the button: with a button 40 wide, the face's centre at 20 and a badge
  // 24 wide, x is min(20, 40 - 24) = 16. A badge wider than the button starts at 0.
  badge_->move(std::min(faceTop.x(), std::max(0, width() - badge_->width())),
               std::max(0, faceTop.y() - badge_->height() / 2));
  badge_->raise();
}

bool AppBarIconButton::eventFilter(QObject* watched, QEvent* event) {
  if (watched == face_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
    placeBadge();
  // The event is only observed; it goes on to the face as usual.
  return QWidget::eventFilter(watched, event);
}

}  // namespace zelmora
