/*
 * Shows one remote picture and moves through the phases loading, image and placeholder. The
 * constructor calls start, which lays a skeleton over the widget and launches a coroutine; finish
 * takes the skeleton away and settles on the image or the placeholder. A blank address skips all
 * of that, so the widget stays in its initial placeholder phase. paintEvent draws from phase_ and
 * the fade's current value, and nothing while skeleton_ is set.
 */
#include "app/presentation/kit/network_image.h"

#include <algorithm>

#include <QtCore/QPointer>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include "app/common/utils/string_utils.h"
#include "app/presentation/kit/image_cache.h"
#include "app/presentation/kit/placeholders.h"
#include "app/presentation/kit/svg_icon.h"

namespace zelmora {

namespace {

// The parameters are taken by value because the coroutine frame outlives the call. `done` captures
// a bare widget pointer, so it may run only after the guard has been checked.
QCoro::Task<> fetchInto(QPointer<NetworkImageWidget> widget, QString url,
                        std::function<void(QImage)> done) {
  QImage image = co_await ImageCache::instance().load(url);
  if (widget) done(std::move(image));
}

}  // namespace

NetworkImageWidget::NetworkImageWidget(const QString& address, std::optional<double> width,
                                       std::optional<double> height, BoxFit fit, QWidget* parent)
    : QWidget(parent), width_(width), height_(height), fit_(fit) {
  setObjectName(QStringLiteral("networkImage"));
  fadeIn_.setStartValue(0.0);
  fadeIn_.setEndValue(1.0);
  fadeIn_.setDuration(500);
  connect(&fadeIn_, &QVariantAnimation::valueChanged, this, [this] { update(); });
  // Last, so the fade is fully set up before finish can start it.
  start(address);
}

// Without a height the placeholder is square: width 60 gives 60 x 60, but 60 x 100 while loading
// or showing an image. That is why finish calls updateGeometry.
QSize NetworkImageWidget::sizeHint() const {
  const double w = width_.value_or(100);
  return {qRound(w), qRound(height_.value_or(phase_ == Phase::placeholder ? w : 100))};
}

void NetworkImageWidget::start(const QString& address) {
  const QString trimmed = address.trimmed();
  if (trimmed.isEmpty()) return;  // the placeholder, no request
  requested_ = getImageUrl(trimmed);
  phase_ = Phase::loading;
  auto* skeleton = new basekit::Skeleton(height_.value_or(100), width_.value_or(100), 0, this);
  skeleton->setGeometry(rect());
  skeleton_ = skeleton;
  // The coroutine holds only a guard: the widget may be gone when the image arrives.
  fetchInto(QPointer<NetworkImageWidget>(this), requested_,
            [this](QImage image) { finish(std::move(image)); });
}

void NetworkImageWidget::finish(QImage image) {
  delete skeleton_;
  // paintEvent and resizeEvent test this pointer, so it must be null once the skeleton is deleted.
  skeleton_ = nullptr;
  if (image.isNull()) {
    phase_ = Phase::placeholder;
  } else {
    phase_ = Phase::image;
    image_ = std::move(image);
    fadeIn_.start();
  }
  updateGeometry();
  update();
}

void NetworkImageWidget::resizeEvent(QResizeEvent*) {
  if (skeleton_) skeleton_->setGeometry(rect());
}

void NetworkImageWidget::setCornerRadius(double radius) {
  // A negative radius becomes 0, which paintEvent takes as square corners.
  radius_ = std::max(0.0, radius);
  update();
}

void NetworkImageWidget::paintEvent(QPaintEvent*) {
  if (skeleton_) return;
  QPainter p(this);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  if (phase_ == Phase::image) {
    const QVariant opacity = fadeIn_.currentValue();
    p.setOpacity(fadeIn_.state() == QAbstractAnimation::Running ? opacity.toDouble() : 1.0);
    if (radius_ > 0) {
      p.setRenderHint(QPainter::Antialiasing);
      QPainterPath frame;
      frame.addRoundedRect(QRectF(rect()), radius_, radius_);
      p.setClipPath(frame);
    } else {
      p.setClipRect(rect());
    }
    p.drawImage(fitRect(image_.size(), QRectF(rect()), fit_), image_);
    return;
  }
  // The placeholder: drawn at the width, and at the height or else the width.
  const double w = width_.value_or(width());
  const double h = height_.value_or(w);
  // Centred in the widget: a 60 x 60 box in 200 x 100 starts at (70, 20).
  const QRectF box((width() - w) / 2, (height() - h) / 2, w, h);
  // Rendered in device pixels to stay sharp: at ratio 2 a 60 x 60 box gives 120 x 120 pixels, and
  // the ratio set below draws them at 60 x 60 again.
  const QSize pixels = (box.size() * devicePixelRatioF()).toSize();
  QImage icon = SvgIcon::render(kPlaceholder, pixels, std::nullopt, BoxFit::contain);
  icon.setDevicePixelRatio(devicePixelRatioF());
  p.drawImage(box.topLeft(), icon);
}

}  // namespace zelmora
