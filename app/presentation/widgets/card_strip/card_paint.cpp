#include "app/presentation/widgets/card_strip/card_paint.h"

#include <QtCore/QHash>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>
#include <cmath>
#include <functional>

#include "app/presentation/kit/box_fit.h"
#include "app/presentation/kit/svg_icon.h"

namespace zelmora::card_paint {

namespace {

// Cards of a board repeat the same few texts (table names, sizes, numbers): shaping each again
// for every card made most of a board's layout. Measures are kept per font, width and text, for
// the thread that lays the cards out, and dropped whole once many were kept. The font itself is
// the key: its text key is formatted anew on each call and cost more than a shaped line.
struct CardMeasureKey {
  QFont font;
  qint64 width;  // 1/64 pixel; -1: an advance, -2: the line height
  QString text;
  bool operator==(const CardMeasureKey&) const = default;
};

size_t qHash(const CardMeasureKey& key, size_t seed = 0) {
  return qHashMulti(seed, key.font, key.width, key.text);
}

template <typename Value>
Value keptMeasure(const QString& text, const QFont& f, qint64 width,
                  const std::function<Value()>& measure) {
  thread_local QHash<CardMeasureKey, Value> kept;
  CardMeasureKey key{f, width, text};
  if (const auto found = kept.constFind(key); found != kept.cend()) return *found;
  if (kept.size() >= 4096) kept.clear();
  Value value = measure();
  kept.insert(std::move(key), value);
  return value;
}

double cardMeasure(const QString& text, const QFont& f, qint64 width,
                   const std::function<double()>& measure) {
  return keptMeasure(text, f, width, measure);
}

}  // namespace

double textWidth(const QString& text, const QFont& f) {
  return cardMeasure(text, f, -1, [&] { return QFontMetricsF(f).horizontalAdvance(text); });
}

double lineHeight(const QFont& f) {
  return cardMeasure(QString(), f, -2, [&] { return QFontMetricsF(f).height(); });
}

double wrappedHeight(const QString& text, const QFont& f, double width, int maxLines) {
  if (text.isEmpty()) return 0;
  const double wide = std::max(1.0, width);
  const double h = cardMeasure(text, f, std::llround(wide * 64), [&] {
    return QFontMetricsF(f).boundingRect(QRectF(0, 0, wide, 1e6), Qt::TextWordWrap, text).height();
  });
  return maxLines > 0 ? std::min(h, lineHeight(f) * maxLines) : h;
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

const QImage& iconImage(const QString& asset, QSize size, std::optional<QColor> tint) {
  thread_local QHash<QString, QImage> kept;
  const QString key = asset + u'|' + QString::number(size.width()) + u'x' +
                      QString::number(size.height()) + u'|' +
                      (tint ? QString::number(tint->rgba(), 16) : QString());
  if (const auto found = kept.constFind(key); found != kept.cend()) return *found;
  if (kept.size() > 512) kept.clear();
  return *kept.insert(key, SvgIcon::render(assetPath(asset), size, tint));
}

void drawIcon(QPainter& p, const QString& asset, const QRectF& box, std::optional<QColor> tint) {
  const QSize size(static_cast<int>(std::lround(box.width())),
                   static_cast<int>(std::lround(box.height())));
  p.drawImage(box.topLeft(), iconImage(asset, size, tint));
}

void drawLine(QPainter& p, const QRectF& box, const QString& text, const QFont& f, QRgb ink,
              Qt::Alignment align) {
  p.setFont(f);
  p.setPen(QColor::fromRgba(ink));
  // A line cut to its box, kept as the measures are: cutting shapes the whole text again.
  const double wide = std::max(0.0, box.width());
  const QString shown = keptMeasure<QString>(text, f, std::llround(wide * 64), [&] {
    return QFontMetricsF(f).elidedText(text, Qt::ElideRight, wide);
  });
  p.drawText(box, static_cast<int>(align) | Qt::TextSingleLine, shown);
}

}  // namespace zelmora::card_paint
