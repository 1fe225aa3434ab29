#pragma once

#include <QtCore/QMargins>
#include <QtGui/QColor>
#include <QtWidgets/QWidget>
#include <optional>

#include "app/presentation/kit/box_fit.h"

class QSvgRenderer;

namespace zelmora {

// A vector icon drawn into exactly width x height (design units, .w) inside its padding. A
// tint replaces every painted pixel's colour (source-in); without one the image keeps its own.
class SvgIcon : public QWidget {
  Q_OBJECT

 public:
  struct Options {
    double width = 24;
    double height = 24;
    QMargins padding;  // logical pixels
    BoxFit fit = BoxFit::contain;
    std::optional<QColor> tint;
  };

  explicit SvgIcon(const QString& asset, QWidget* parent = nullptr);
  SvgIcon(const QString& asset, Options options, QWidget* parent = nullptr);

  bool isValid() const;  // the asset loaded as SVG
  QSize sizeHint() const override;
  void setTint(std::optional<QColor> tint);
  void setAsset(const QString& asset);
  const QString& asset() const { return asset_; }
  void setRotation(double degrees);  // about the centre (the "More" arrow)

  // A square tinted icon that lets clicks through to the row or button under it.
  static SvgIcon* passive(const QString& asset, double size, QColor tint);

  // The icon alone at a pixel size, for delegates and buttons that paint.
  static QImage render(const QString& asset, QSize size, std::optional<QColor> tint,
                       BoxFit fit = BoxFit::contain);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString asset_;
  Options options_;
  double rotation_ = 0;
};

}  // namespace zelmora
