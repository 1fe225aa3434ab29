#include "app/presentation/widgets/card_strip/card_paint.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>
#include <cmath>

#include "app/presentation/kit/box_fit.h"
#include "app/presentation/kit/svg_icon.h"

namespace zelmora::card_paint {

double textWidth(const QString& text, const QFont& f) {
  return QFontMetricsF(f).horizontalAdvance(text);
}

double wrappedHeight(const QString& text, const QFont& f, double width, int maxLines) {
  if (text.isEmpty()) return 0;
  const QFontMetricsF m(f);
  const double h =
      m.boundingRect(QRectF(0, 0, std::max(1.0, width), 1e6), Qt::TextWordWrap, text).height();
  return maxLines > 0 ? std::min(h, m.height() * maxLines) : h;
}

QPainterPath topRoundedFrame(const QRectF& card, double radius) {
  QPainterPath frame;
  frame.moveTo(card.bottomLeft());
  frame.lineTo(card.left(), card.top() + radius);
  frame.quadTo(card.topLeft(), QPointF(card.left() + radius, card.top()));
  frame.lineTo(card.right() - radius, card.top());
  frame.quadTo(card.topRight(), QPointF(card.right(), card.top() + radius));
  frame.lineTo(card.bottomRight());
  frame.closeSubpath();
  return frame;
}

void fillRounded(QPainter& p, const QRectF& box, double radius, QColor face) {
  QPainterPath path;
  path.addRoundedRect(box, radius, radius);
  p.fillPath(path, face);
}

void drawIcon(QPainter& p, const QString& asset, const QRectF& box, std::optional<QColor> tint) {
  const QSize size(static_cast<int>(std::lround(box.width())),
                   static_cast<int>(std::lround(box.height())));
  p.drawImage(box.topLeft(), SvgIcon::render(assetPath(asset), size, tint));
}

void drawLine(QPainter& p, const QRectF& box, const QString& text, const QFont& f, QRgb ink,
              Qt::Alignment align) {
  p.setFont(f);
  p.setPen(QColor::fromRgba(ink));
  const QString shown =
      QFontMetricsF(f).elidedText(text, Qt::ElideRight, std::max(0.0, box.width()));
  p.drawText(box, static_cast<int>(align) | Qt::TextSingleLine, shown);
}

}  // namespace zelmora::card_paint
