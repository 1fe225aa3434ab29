/*
 * Draws SVG assets as images, with or without a tint, either inside a widget or straight into a
 * QImage for code that paints for itself. The widget paints through the same static render as
 * outside callers, so both share one table of parsed renderers and its lock. The parsed SVG is
 * cached but the drawn image is not: each paint draws it again at the current size and pixel
 * ratio.
 */
#include "app/presentation/kit/svg_icon.h"

#include <QtCore/QHash>
#include <QtCore/QMutex>
#include <QtGui/QPainter>
#include <QtSvg/QSvgRenderer>

#include "app/presentation/theme/scale.h"

namespace zelmora {

namespace {

// Parsed once per asset and kept for the process (icons repeat on every row); the table is
// never destroyed, so no renderer outlives the application object at exit.
// Icons are also rendered on pool threads (the floor plan's card images): the table and each
// renderer are used under this lock.
QMutex& renderersLock() {
  static QMutex lock;
  return lock;
}

QSvgRenderer* rendererFor(const QString& asset) {
  static auto* renderers = new QHash<QString, QSvgRenderer*>();
  const QMutexLocker lock(&renderersLock());
  auto found = renderers->find(asset);
  if (found != renderers->end()) return found.value();
  // An asset that fails to load is stored too, so it stays invalid for the rest of the process and
  // is not parsed again.
  auto* renderer = new QSvgRenderer(assetPath(asset));
  renderers->insert(asset, renderer);
  return renderer;
}

}  // namespace

SvgIcon::SvgIcon(const QString& asset, QWidget* parent) : SvgIcon(asset, Options{}, parent) {}

SvgIcon* SvgIcon::passive(const QString& asset, double size, QColor tint) {
  auto* i = new SvgIcon(asset, Options{.width = size, .height = size, .tint = tint});
  i->setAttribute(Qt::WA_TransparentForMouseEvents);
  return i;
}

SvgIcon::SvgIcon(const QString& asset, Options options, QWidget* parent)
    : QWidget(parent), asset_(asset), options_(std::move(options)) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  followScale(this);
}

bool SvgIcon::isValid() const {
  return rendererFor(asset_)->isValid();
}

QSize SvgIcon::sizeHint() const {
  return {
      Scale::px(Scale::w(options_.width)) + options_.padding.left() + options_.padding.right(),
      Scale::px(Scale::w(options_.height)) + options_.padding.top() + options_.padding.bottom()};
}

void SvgIcon::setAsset(const QString& asset) {
  if (asset == asset_) return;
  asset_ = asset;
  update();
}

void SvgIcon::setTint(std::optional<QColor> tint) {
  options_.tint = tint;
  update();
}

void SvgIcon::setRotation(double degrees) {
  rotation_ = degrees;
  update();
}

QImage SvgIcon::render(const QString& asset, QSize size, std::optional<QColor> tint, BoxFit fit) {
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  // The lookup has to come before the lock below: it takes the same mutex, which is not recursive,
  // and would deadlock if called while it is held.
  QSvgRenderer* renderer = rendererFor(asset);
  const QMutexLocker lock(&renderersLock());
  if (!renderer->isValid() || size.isEmpty()) return image;
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  renderer->render(&p, fitRect(renderer->defaultSize(), QRectF(QPointF(0, 0), size), fit));
  if (tint) {
    // SourceIn scales the fill by the alpha already in the image, so antialiased edges stay soft
    // and unpainted pixels stay transparent.
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(image.rect(), *tint);
  }
  return image;
}

void SvgIcon::paintEvent(QPaintEvent*) {
  const QRect box = rect().marginsRemoved(options_.padding);
  if (box.isEmpty()) return;
  const qreal dpr = devicePixelRatioF();
  // At a ratio of 1.5 a 24 x 24 box is rendered as 36 x 36 pixels; the ratio set on the image
  // brings it back to 24 x 24 when drawn.
  QImage image = render(asset_, box.size() * dpr, options_.tint, options_.fit);
  image.setDevicePixelRatio(dpr);
  QPainter p(this);
  if (rotation_ != 0) {
    p.translate(box.center());
    p.rotate(rotation_);
    p.translate(-box.center());
  }
  p.drawImage(box.topLeft(), image);
}

}  // namespace zelmora
