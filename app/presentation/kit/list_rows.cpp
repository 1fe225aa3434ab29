/*
 * Paints the rows of model-backed lists and turns on drag scrolling for them. The view asks
 * sizeHint for a height and paint for the pixels. The texts and the struck flag come from the
 * index through the ListRole roles, so the delegate keeps no state between rows. paint measures
 * the trailing text first, and the title and subtitle share the width that leaves.
 */
#include "app/presentation/kit/list_rows.h"

#include <QtGui/QPainter>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QScroller>

#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"

namespace zelmora {

ListRowDelegate::ListRowDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

QSize ListRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
  // One height for every row, so views can use uniform sizes.
  return {0, Scale::px(Scale::w(kRowHeight))};
}

void ListRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const {
  // The painter is shared with the view and the other rows, so the fonts, pens and antialiasing
  // set below are undone by the restore at the end.
  painter->save();
  const QRect r = option.rect;
  const bool selected = option.state & QStyle::State_Selected;
  painter->fillRect(r, selected ? color(AppColors::primaryLight) : color(AppColors::surface));
  // QRect::bottom() is top + height - 1, so this one-pixel divider lies inside the row and the
  // next row does not paint over it.
  painter->fillRect(QRect(r.left(), r.bottom(), r.width(), 1), color(AppColors::disabled));

  const int pad = Scale::px(Scale::w(16));
  const QRect content = r.adjusted(pad, 0, -pad, 0);
  const bool struck = index.data(StruckRole).toBool();
  QFont title = Theme::font(TextRole::titleMedium);
  QFont detail = Theme::font(TextRole::bodySmall);
  QFont trailing = Theme::font(TextRole::headlineMedium);
  for (QFont* f : {&title, &detail, &trailing}) f->setStrikeOut(struck);
  const QColor main = color(struck ? AppColors::secondaryLabel : AppColors::text);

  const QString trailingText = index.data(TrailingRole).toString();
  const int trailingWidth = QFontMetrics(trailing).horizontalAdvance(trailingText);
  painter->setFont(trailing);
  painter->setPen(selected ? color(AppColors::primary) : main);
  painter->drawText(content, Qt::AlignRight | Qt::AlignVCenter, trailingText);

  // The left texts stop one pad short of the trailing text: in a row 400 px wide with a pad of 16
  // and a trailing text of 60, content is 368 wide and left 292. An empty trailing text still
  // costs the pad.
  const QRect left = content.adjusted(0, 0, -(trailingWidth + pad), 0);
  const QString subtitle = index.data(SubtitleRole).toString();
  const QFontMetrics titleMetrics(title);
  painter->setFont(title);
  painter->setPen(main);
  const QString titleText =
      titleMetrics.elidedText(index.data(TitleRole).toString(), Qt::ElideRight, left.width());
  if (subtitle.isEmpty()) {
    painter->drawText(left, Qt::AlignLeft | Qt::AlignVCenter, titleText);
  } else {
    // In a row 64 px high, half is 32: the title rests on the middle line and the subtitle starts
    // at 34, two pixels below it.
    const int half = left.height() / 2;
    painter->drawText(left.adjusted(0, 0, 0, -half), Qt::AlignLeft | Qt::AlignBottom, titleText);
    painter->setFont(detail);
    painter->setPen(color(AppColors::secondaryText));
    painter->drawText(left.adjusted(0, half + 2, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                      QFontMetrics(detail).elidedText(subtitle, Qt::ElideRight, left.width()));
  }
  // The keyboard's current row inside a focused list wears the theme's focus frame.
  if (option.state & QStyle::State_HasFocus) {
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(color(AppColors::focusFrame), 2));
    painter->drawRoundedRect(QRectF(r).adjusted(2, 2, -2, -2), Scale::r(6), Scale::r(6));
  }
  painter->restore();
}

void enableDragScrolling(QAbstractScrollArea* area) {
  // Touch scrolls by itself; the mouse needs the left-button gesture.
  QScroller::grabGesture(area->viewport(), QScroller::LeftMouseButtonGesture);
}

}  // namespace zelmora
