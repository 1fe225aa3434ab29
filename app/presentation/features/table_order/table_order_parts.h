#pragma once

// Small pieces the table order screen's files share.

#include <QtGui/QColor>
#include <QtWidgets/QWidget>

#include "app/presentation/theme/scale.h"
#include "app/presentation/widgets/order/table_card_painter.h"

namespace zelmora::table_order_parts {

// The panel's and the actions' accent and ink.
constexpr QRgb kOrange = 0xFFFB7331;
constexpr QRgb kDark = 0xFF22313F;

// Design units at the current scale, in whole pixels.
inline int unit(double n) {
  return Scale::px(Scale::w(n));
}

// `ink` deepened until it reads at 4.5:1 on `face`.
inline QColor readable(QRgb ink, QRgb face) {
  return QColor::fromRgba(TableCardPainter::readableOn(ink, face));
}

// A face of the design under white text, deepened until the text reads at 4.5:1.
inline QColor faceUnderWhite(QRgb face) {
  return QColor::fromRgba(TableCardPainter::readableOn(face, 0xFFFFFFFF));
}

// A rounded face whose colour changes with the state it shows.
class Face final : public QWidget {
 public:
  Face(QColor fill, double radius, QWidget* parent = nullptr);
  void setFill(QColor fill);
  QColor fill() const { return fill_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor fill_;
  double radius_;
};

}  // namespace zelmora::table_order_parts
