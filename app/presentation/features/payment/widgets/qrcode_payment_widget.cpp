/*
 * Shows a payment QR code in a square, either encoded here from a link or taken from a supplied
 * image, with a light band sweeping over it. The constructor calls choose once, which settles
 * content_ for the widget's life and logs input it has to refuse. paintEvent draws an encoded code
 * or a decoded image itself, while a network image is a child widget filling the square. The
 * shimmer is a further child that resizeEvent keeps as large as the square and on top.
 */
#include "app/presentation/features/payment/widgets/qrcode_payment_widget.h"

#include <QtCore/QBuffer>
#include <QtCore/QUrl>
#include <QtGui/QImageReader>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "app/common/di/app_handler.h"
#include "app/common/utils/image_utils.h"
#include "app/common/utils/logger.h"
#include "app/presentation/kit/box_fit.h"
#include "app/presentation/kit/network_image.h"
#include "app/presentation/theme/scale.h"

namespace zelmora {

namespace {

// One sink shared by all these widgets, created on first use and empty until setLogSink fills it.
// Returning a reference is what lets setLogSink assign to it.
std::function<void(const QString&)>& logSink() {
  static std::function<void(const QString&)> sink;
  return sink;
}

// The test is needed because calling an empty std::function throws; without a sink the line goes
// to the logger as a warning.
void logLine(const QString& line) {
  if (logSink())
    logSink()(line);
  else
    logger().w(line);
}

// The decoded image, or a null one when the bytes are no image or exceed the size limit. The
// size is read from the header before any pixel is decoded.
QImage decodeBounded(const QByteArray& bytes) {
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  // An invalid size means the reader could not tell one from the data, and such bytes are refused
  // too. A side of exactly kMaxImageSide is still accepted.
  const QSize size = reader.size();
  if (!size.isValid() || size.width() > QRCodePaymentWidget::kMaxImageSide ||
      size.height() > QRCodePaymentWidget::kMaxImageSide)
    return {};
  QImage image = reader.read();
  // Checked again on the result, so the limit does not rest on the header alone. A failed read
  // gives a null image with sides of 0, which passes here and is returned as null.
  if (image.width() > QRCodePaymentWidget::kMaxImageSide ||
      image.height() > QRCodePaymentWidget::kMaxImageSide)
    return {};
  return image;
}

// Needs a host as well as an http or https scheme, so relative paths and file addresses are turned
// down. Spaces around the address are ignored.
bool isWebAddress(const QString& address) {
  const QUrl url(address.trimmed(), QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  return url.isValid() && !url.host().isEmpty() &&
         (scheme == QStringLiteral("http") || scheme == QStringLiteral("https"));
}

}  // namespace

// Passing an empty function brings back the logger.
void QRCodePaymentWidget::setLogSink(std::function<void(const QString&)> sink) {
  logSink() = std::move(sink);
}

QRCodePaymentWidget::QRCodePaymentWidget(std::optional<QString> link,
                                         std::optional<QString> imageUrl, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("qrCodePayment"));
  setAttribute(Qt::WA_TransparentForMouseEvents);
  followScale(this);
  if (AppHandler::instance().isSmallDevice()) {
    // Tells layouts that the height follows the width, in step with hasHeightForWidth and
    // heightForWidth below.
    QSizePolicy square(QSizePolicy::Preferred, QSizePolicy::Preferred);
    square.setHeightForWidth(true);
    setSizePolicy(square);
  }
  choose(link, imageUrl);
  // The sweep lies over whatever the square shows, the network image included.
  if (content_ == Content::none) return;
  // Gets its geometry in resizeEvent. When there is nothing to show it is never created, so
  // shimmer_ has to be tested before use.
  shimmer_ = new QRCodeShimmer(kShimmerAngle, kShimmerMs, this);
  shimmer_->raise();
}

// An image wins over a link, and an empty string counts as absent. The link is encoded only when
// no image was given; it does not step in for an image that was refused.
void QRCodePaymentWidget::choose(const std::optional<QString>& link,
                                 const std::optional<QString>& imageUrl) {
  const bool hasImage = imageUrl && !imageUrl->isEmpty();
  const bool hasLink = link && !link->isEmpty();
  if (!hasImage) {
    if (!hasLink) return;
    matrix_ = encodeQr(link->toUtf8(), QrErrorLevel::medium);
    if (matrix_) {
      content_ = Content::qrCode;
    } else {
      // The link may carry payment data: its length only.
      logLine(QStringLiteral("[PAYMENT] QR link of %1 bytes does not fit a QR code")
                  .arg(link->toUtf8().size()));
    }
    return;
  }
  // Text that yields no image bytes falls through and is treated as an address.
  if (const auto bytes = base64ImageBytes(imageUrl)) {
    image_ = decodeBounded(*bytes);
    if (!image_.isNull()) {
      content_ = Content::memoryImage;
      return;
    }
    logLine(QStringLiteral("[PAYMENT] QR image of %1 bytes refused: not an image or larger "
                           "than %2 x %2")
                .arg(bytes->size())
                .arg(kMaxImageSide));
    // The empty address still sets content_ to networkImage, so the square keeps its child and its
    // shimmer.
    showNetworkImage({});
    return;
  }
  showNetworkImage(isWebAddress(*imageUrl) ? imageUrl->trimmed() : QString());
}

// Installs a layout on this widget, and Qt allows only one, so it may run once at most; each path
// through choose respects that.
void QRCodePaymentWidget::showNetworkImage(const QString& address) {
  content_ = Content::networkImage;
  const double side = Scale::w(kSide);
  network_ = new NetworkImageWidget(address, side, side, BoxFit::fitHeight, this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(network_);
}

QSize QRCodePaymentWidget::sizeHint() const {
  const int side = Scale::px(Scale::w(kSide));
  return {side, side};
}

// Outside the small layout the minimum equals the hint, so a layout does not squeeze the code; on
// a small device it may shrink to kMinPhoneSide.
QSize QRCodePaymentWidget::minimumSizeHint() const {
  if (!AppHandler::instance().isSmallDevice()) return sizeHint();
  const int side = Scale::px(Scale::w(kMinPhoneSide));
  return {side, side};
}

bool QRCodePaymentWidget::hasHeightForWidth() const {
  return AppHandler::instance().isSmallDevice();
}

// Square up to the hint and capped there: with a hint of 300, a width of 200 gives 200 and a width
// of 500 gives 300.
int QRCodePaymentWidget::heightForWidth(int width) const {
  return std::min(width, sizeHint().height());
}

// The quiet zone counts on both sides. With 29 modules in all and a side of 300, a module is
// floor(10.34) = 10 pixels, the code 290, and 5 pixels remain on each side.
QRectF QRCodePaymentWidget::codeRect() const {
  if (!matrix_) return {};
  const double side = std::min(width(), height());
  const int modules = matrix_->size + 2 * kQuietZone;
  // Whole pixels per module keep the modules sharp for a scanner.
  const double module = std::max(1.0, std::floor(side / modules));
  const double drawn = module * modules;
  return {(width() - drawn) / 2, (height() - drawn) / 2, drawn, drawn};
}

// The shimmer is in no layout, so it has to be sized by hand.
void QRCodePaymentWidget::resizeEvent(QResizeEvent*) {
  if (shimmer_) {
    shimmer_->setGeometry(rect());
    shimmer_->raise();
  }
}

void QRCodePaymentWidget::paintEvent(QPaintEvent*) {
  if (content_ != Content::qrCode && content_ != Content::memoryImage) return;
  QPainter p(this);
  const QRectF square(rect());
  if (content_ == Content::qrCode) {
    const QRectF code = codeRect();
    // Whitens the quiet zone and the light modules in one go, so the loop paints dark modules
    // only.
    p.fillRect(code, Qt::white);
    // Gets back the whole-pixel module size that codeRect chose.
    const double module = code.width() / (matrix_->size + 2 * kQuietZone);
    for (int row = 0; row < matrix_->size; ++row) {
      for (int column = 0; column < matrix_->size; ++column) {
        if (!matrix_->isDark(row, column)) continue;
        p.fillRect(QRectF(code.x() + (column + kQuietZone) * module,
                          code.y() + (row + kQuietZone) * module, module, module),
                   Qt::black);
      }
    }
    return;
  }
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  // Scaling to the full height can make a wide image overflow: 400 by 200 in a square of 300
  // becomes 600 wide.
  p.setClipRect(square);
  p.drawImage(fitRect(image_.size(), square, BoxFit::fitHeight), image_);
}

// ---- shimmer --------------------------------------------------------------------------------

QRCodeShimmer::QRCodeShimmer(double angle, int cycleMs, QWidget* parent)
    : LoopingPainter(cycleMs, parent), angle_(angle) {
  setObjectName(QStringLiteral("qrShimmer"));
}

void QRCodeShimmer::paintEvent(QPaintEvent*) {
  if (!running()) return;
  // A pale band crossing the square: it lightens the dark modules a little and leaves the light
  // ones as they are, so the code stays readable while it passes.
  QPainter p(this);
  const QRectF square(rect());
  const double t = phase();
  const QPointF dir(std::cos(angle_), std::sin(angle_));
  // Half the square's extent along the band's direction, so the gradient spans it from edge to
  // edge. For a side of 300 that is 150 at angle 0 and about 212, half the diagonal, at 45
  // degrees.
  const double reach =
      (std::abs(dir.x()) * square.width() + std::abs(dir.y()) * square.height()) / 2;
  QLinearGradient band(square.center() - dir * reach, square.center() + dir * reach);
  const QColor clear(255, 255, 255, 0);
  // At alpha 90 the peak turns a black module into a grey of 90 out of 255, while white stays
  // white.
  const QColor light(255, 255, 255, 90);
  band.setColorAt(0, clear);
  // The band reaches 0.15 to each side of the phase: at 0.5 it runs from 0.35 to 0.65. The clamp
  // is needed near the ends, because QGradient rejects stops outside 0 to 1.
  band.setColorAt(std::clamp(t - 0.15, 0.0, 1.0), clear);
  band.setColorAt(t, light);
  band.setColorAt(std::clamp(t + 0.15, 0.0, 1.0), clear);
  band.setColorAt(1, clear);
  p.fillRect(square, band);
}

}  // namespace zelmora
