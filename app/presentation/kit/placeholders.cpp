#include "app/presentation/kit/placeholders.h"

#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>
#include <cmath>

#include "app/presentation/kit/box_fit.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/loaders.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"

namespace zelmora {

namespace {

// The clock only triggers update(); the painting code reads its value, so repaints for other
// reasons show the right phase too. A loop count of -1 runs until the clock is destroyed with its
// widget.
void loop(QVariantAnimation& clock, int cycleMs, QWidget* widget) {
  clock.setStartValue(0.0);
  clock.setEndValue(1.0);
  clock.setDuration(cycleMs);
  clock.setLoopCount(-1);
  QObject::connect(&clock, &QVariantAnimation::valueChanged, widget,
                   [widget] { widget->update(); });
  clock.start();
}

}  // namespace

Skeleton::Skeleton(double height, double width, double radius, QWidget* parent)
    : QWidget(parent), height_(height), width_(width), radius_(radius) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  loop(clock_, kCycleMs, this);
}

QSize Skeleton::sizeHint() const {
  return {qRound(width_), qRound(height_)};
}

void Skeleton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const double position = bandPosition(clock_.currentValue().toDouble());
  const QRectF box(rect());
  // Maps alignment units to pixels: -1 is the left edge, 0 the centre and 1 the right edge. In a
  // box 200 wide they fall at 0, 100 and 200, and the cycle's first position, -3, at -200.
  auto xAt = [&](double alignment) { return box.left() + (alignment + 1) / 2 * box.width(); };
  // One end of the gradient stays at the left edge while the other travels, so the band widens as
  // it moves. Its peak lies halfway between: at -100 when the cycle starts in a box 200 wide, and
  // at 225 by mid-cycle.
  QLinearGradient gradient(QPointF(xAt(position), box.center().y()),
                           QPointF(xAt(-1), box.center().y()));
  // Black at alpha 13 of 255, rising to 26 at the peak, so the box darkens whatever lies behind
  // it.
  gradient.setColorAt(0.0, QColor::fromRgba(0x0D000000));
  gradient.setColorAt(0.5, QColor::fromRgba(0x1A000000));
  gradient.setColorAt(1.0, QColor::fromRgba(0x0D000000));
  p.setPen(Qt::NoPen);
  p.setBrush(gradient);
  p.drawRoundedRect(box, radius_, radius_);
}

namespace basekit {

Skeleton::Skeleton(double height, std::optional<double> width, double radius, QWidget* parent)
    : QWidget(parent), height_(height), width_(width), radius_(radius) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  // Without a width the box expands and its hint of 0 puts no demand on the parent; the height is
  // fixed either way.
  setSizePolicy(width ? QSizePolicy::Fixed : QSizePolicy::Expanding, QSizePolicy::Fixed);
  // The qualified name is needed: inside basekit, Skeleton means this class, which has no
  // kCycleMs.
  loop(clock_, zelmora::Skeleton::kCycleMs, this);
}

QSize Skeleton::sizeHint() const {
  return {qRound(width_.value_or(0)), qRound(height_)};
}

void Skeleton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box(rect());
  const double t = clock_.currentValue().toDouble();
  // The highlight band travels from beyond the left edge to beyond the right.
  const double shift = (t * 3.0 - 1.5) * box.width();
  // The axis runs from corner to corner, so the band is slanted; the shift moves it sideways only.
  QLinearGradient gradient(box.topLeft() + QPointF(shift, 0),
                           box.bottomRight() + QPointF(shift, 0));
  const QColor base = color(AppColors::skeletonBase);
  const QColor highlight = color(AppColors::skeletonHighlight);
  gradient.setColorAt(0.0, base);
  gradient.setColorAt(0.35, base);
  gradient.setColorAt(0.5, highlight);
  gradient.setColorAt(0.65, base);
  gradient.setColorAt(1.0, base);
  p.setPen(Qt::NoPen);
  p.setBrush(gradient);
  p.drawRoundedRect(box, radius_, radius_);
}

}  // namespace basekit

EmptyWidget::EmptyWidget(const QString& image, const QString& message, std::function<void()> onBack,
                         QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("emptyWidget"));
  auto* column = new QVBoxLayout(this);
  column->setAlignment(Qt::AlignCenter);
  auto* picture = new QLabel(this);
  picture->setObjectName(QStringLiteral("emptyImage"));
  const int side = Scale::px(Scale::w(140));
  // Scaling to the width keeps the proportions, and the fixed square below keeps the message in
  // the same place whatever the image's shape. An image that cannot be loaded leaves the square
  // empty.
  picture->setPixmap(QPixmap(assetPath(image)).scaledToWidth(side, Qt::SmoothTransformation));
  picture->setFixedSize(side, side);
  picture->setAlignment(Qt::AlignCenter);
  column->addWidget(picture, 0, Qt::AlignHCenter);
  column->addSpacing(Scale::px(Scale::w(24)));
  auto* text = new ThemedLabel(message, TextRole::bodyLarge, color(AppColors::secondaryText), this);
  text->setObjectName(QStringLiteral("emptyMessage"));
  text->setAlignment(Qt::AlignCenter);
  text->setWordWrap(true);
  column->addWidget(text, 0, Qt::AlignHCenter);
  column->addSpacing(Scale::px(Scale::w(40)));
  column->addWidget(new ButtonGoBack(std::move(onBack), this), 0, Qt::AlignHCenter);
  column->addSpacing(Scale::px(Scale::w(40)));
}

SeparatorWidget::SeparatorWidget(double height, QColor lineColor, bool dashed, double dashWidth,
                                 QWidget* parent)
    : QWidget(parent), height_(height), color_(lineColor), dashed_(dashed), dashWidth_(dashWidth) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  followScale(this);
}

// Counts a dash together with a gap of equal width: 100 wide with dashes of 2 gives 25. Widths of
// zero or less give 0, which also avoids the division by zero.
int SeparatorWidget::dashCount(double availableWidth, double dashWidth) {
  if (dashWidth <= 0 || availableWidth <= 0) return 0;
  return static_cast<int>(std::floor(availableWidth / (2 * dashWidth)));
}

QSize SeparatorWidget::sizeHint() const {
  // The dashed height is scaled and kept at 1 or more, so rounding cannot make the rule vanish at
  // a small scale. The solid form takes its height unscaled.
  return {0, dashed_ ? std::max(1, Scale::px(Scale::w(height_))) : qRound(height_)};
}

void SeparatorWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (!dashed_) {
    p.fillRect(QRectF(0, (height() - 1) / 2.0, width(), 1), color_);
    return;
  }
  const int count = dashCount(width(), dashWidth_);
  if (count == 0) return;
  const double dash = Scale::w(dashWidth_);
  // The dashes have one gap fewer than their number, so the last one ends at the right edge. With
  // 25 dashes of 2 in 100 the gap is 50 / 24, about 2.08, and the last dash starts at 98. A single
  // dash has no gap to divide by and stands at the left.
  const double gap = count > 1 ? (width() - count * dash) / (count - 1) : 0;
  for (int i = 0; i < count; ++i) {
    p.fillRect(QRectF(i * (dash + gap), 0, dash, height()), color_);
  }
}

LoadMoreFooter::LoadMoreFooter(LoadStatus status, QWidget* parent)
    : QWidget(parent), status_(status) {
  setObjectName(QStringLiteral("loadMoreFooter"));
  setFixedHeight(60);
  auto* row = new QHBoxLayout(this);
  row->setAlignment(Qt::AlignCenter);
  spinner_ = new CircleSpinner(color(AppColors::primary), 18, 1200, this);
  spinner_->setObjectName(QStringLiteral("loadMoreSpinner"));
  auto* label =
      new ThemedLabel(QString(), TextRole::bodyMedium, color(AppColors::secondaryText), this);
  label->setObjectName(QStringLiteral("loadMoreText"));
  label->setContentsMargins(8, 8, 8, 8);
  label_ = label;
  row->addWidget(spinner_);
  row->addWidget(label_);
  // Comes last because setStatus uses the spinner and the label made above.
  setStatus(status);
}

void LoadMoreFooter::setStatus(LoadStatus status) {
  status_ = status;
  // label_ is declared as a plain QWidget, but the constructor puts a ThemedLabel there and
  // nothing replaces it, so the cast holds.
  auto* label = static_cast<ThemedLabel*>(label_);
  switch (status) {
    case LoadStatus::failed:
      spinner_->hide();
      label->setText(kitText("common.loadFail"));
      label->show();
      break;
    case LoadStatus::loading:
    // Idle looks the same as loading. PullToRefresh therefore maps its own idle to canLoading,
    // which shows nothing.
    case LoadStatus::idle:
      spinner_->show();
      label->setText(kitText("common.loadMore"));
      label->show();
      break;
    // Only the contents are hidden; the footer keeps its fixed height of 60, so the list above
    // does not shift when a load starts or ends.
    case LoadStatus::canLoading:
    case LoadStatus::noMore:
      spinner_->hide();
      label->hide();
      break;
  }
}

// Keeps no pointer to its parts: the text is looked up once, while the row is built.
RefreshCompleteWidget::RefreshCompleteWidget(QWidget* parent) : QWidget(parent) {
  auto* row = new QHBoxLayout(this);
  row->setAlignment(Qt::AlignCenter);
  SvgIcon::Options icon;
  icon.width = icon.height = 16;
  icon.tint = QColor(Qt::gray);
  row->addWidget(new SvgIcon(QStringLiteral("assets/icons/ic_done.svg"), icon, this));
  row->addSpacing(Scale::px(Scale::w(8)));
  row->addWidget(new ThemedLabel(kitText("common.refreshComplete"), TextRole::bodyMedium,
                                 QColor(Qt::gray), this));
}

}  // namespace zelmora
