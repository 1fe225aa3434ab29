#pragma once

// A remote image through the process-wide ImageCache. An empty address shows the placeholder
// "assets/icons/img_default.svg" at once, without a request; while loading, a shimmer
// skeleton; a failed, slow or non-image address ends on the placeholder too. The image fades
// in over 500 ms.

#include <QtCore/QVariantAnimation>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>
#include <optional>

#include "app/presentation/kit/box_fit.h"

namespace zelmora {

class NetworkImageWidget : public QWidget {
  Q_OBJECT

 public:
  enum class Phase { placeholder, loading, image };
  static inline const QString kPlaceholder = QStringLiteral("assets/icons/img_default.svg");

  // Width and height in logical pixels; none: take what the layout gives.
  NetworkImageWidget(const QString& address, std::optional<double> width = std::nullopt,
                     std::optional<double> height = std::nullopt, BoxFit fit = BoxFit::cover,
                     QWidget* parent = nullptr);

  Phase phase() const { return phase_; }
  // Rounds the picture's corners (logical pixels; 0: square).
  void setCornerRadius(double radius);
  // The address actually requested (after getImageUrl); empty when none was.
  QString requested() const { return requested_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void start(const QString& address);
  void finish(QImage image);

  std::optional<double> width_;
  std::optional<double> height_;
  BoxFit fit_;
  double radius_ = 0;
  Phase phase_ = Phase::placeholder;
  QString requested_;
  QImage image_;
  QWidget* skeleton_ = nullptr;
  QVariantAnimation fadeIn_;
};

}  // namespace zelmora
