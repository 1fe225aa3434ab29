#pragma once

// The payment QR square, 320 by 320 (on the phone as wide as its dialog allows), under a
// repeating shimmer sweep. What it shows comes from the payment provider, so it is handled as
// outside input:
//   - no image address and no link: nothing;
//   - a link without an image address: the QR code of the link text (error correction M, a
//     quiet zone of four modules). The link is never opened. A text too long for a QR code
//     leaves the square empty and is logged;
//   - a base64 image data URI: that image decoded in memory, at most 4096 x 4096 pixels,
//     fitted to the height; a larger or broken one shows the image placeholder;
//   - an http or https image address: the network image, fitted to the height; any other
//     address shows the placeholder without a request.

#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

#include "app/common/utils/qr_code.h"
#include "app/presentation/kit/loaders.h"

namespace zelmora {

class NetworkImageWidget;

// The repeating sweep over the square: one pass per cycle at the given angle.
class QRCodeShimmer : public LoopingPainter {
  Q_OBJECT

 public:
  QRCodeShimmer(double angle, int cycleMs, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  double angle_;
};

class QRCodePaymentWidget : public QWidget {
  Q_OBJECT

 public:
  enum class Content { none, qrCode, memoryImage, networkImage };
  static constexpr double kSide = 320;          // .w
  static constexpr double kMinPhoneSide = 160;  // .w
  static constexpr int kQuietZone = 4;          // modules
  static constexpr int kMaxImageSide = 4096;
  static constexpr int kShimmerMs = 1200;
  static constexpr double kShimmerAngle = 1.5707963267948966;  // radians

  QRCodePaymentWidget(std::optional<QString> link, std::optional<QString> imageUrl,
                      QWidget* parent = nullptr);

  Content content() const { return content_; }
  const std::optional<QrMatrix>& matrix() const { return matrix_; }
  const QImage& image() const { return image_; }
  // The network image (also the placeholder of a refused image); none for other contents.
  NetworkImageWidget* networkImage() const { return network_; }
  // None for an empty square.
  QRCodeShimmer* shimmer() const { return shimmer_; }
  // Where the code's modules, quiet zone included, are drawn.
  QRectF codeRect() const;
  QSize sizeHint() const override;
  // On the phone the square shrinks to the width its dialog has, down to a readable code.
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override;
  int heightForWidth(int width) const override;

  // Where the widget's log lines go (tests); none: the application log.
  static void setLogSink(std::function<void(const QString&)> sink);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void choose(const std::optional<QString>& link, const std::optional<QString>& imageUrl);
  void showNetworkImage(const QString& address);

  Content content_ = Content::none;
  std::optional<QrMatrix> matrix_;
  QImage image_;
  NetworkImageWidget* network_ = nullptr;
  QRCodeShimmer* shimmer_ = nullptr;
};

}  // namespace zelmora
