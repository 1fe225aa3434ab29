#pragma once

// Small painting steps the painted cards share: text measures, a rounded face, a tinted icon
// and one line of text cut with an ellipsis.

#include <QtCore/QRectF>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtGui/QImage>
#include <QtGui/QPainterPath>

#include <optional>

class QPainter;

namespace zelmora::card_paint {

double textWidth(const QString& text, const QFont& font);
// QFontMetricsF(font).height(), kept per font.
double lineHeight(const QFont& font);
// The height of `text` wrapped at `width`; at most `maxLines` lines when above 0.
double wrappedHeight(const QString& text, const QFont& font, double width, int maxLines = 0);
// A card's outline: rounded top corners, square bottom ones.
QPainterPath topRoundedFrame(const QRectF& card, double radius);
void fillRounded(QPainter& painter, const QRectF& box, double radius, QColor face);
// An icon rendered at a pixel size and tint, kept: boards repaint every card on each clock
// tick, and their few icons come at few sizes and tints.
const QImage& iconImage(const QString& asset, QSize size, std::optional<QColor> tint);
void drawIcon(QPainter& painter, const QString& asset, const QRectF& box,
              std::optional<QColor> tint);
void drawLine(QPainter& painter, const QRectF& box, const QString& text, const QFont& font,
              QRgb ink, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter);

}  // namespace zelmora::card_paint
