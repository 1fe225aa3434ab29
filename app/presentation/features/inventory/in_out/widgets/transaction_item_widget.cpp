/*
 * Turns stock movement records into painted cards and shows a page of them in a list.
 * TransactionItemWidget hands the rows to its model and the first number to its delegate. On each
 * paint the delegate looks up the record, has transactionCardLook make its texts and passes them
 * to paintCard, which takes the places of the parts from TransactionCardLayout::of. Language and
 * scale are therefore read afresh with every paint. Glyph images and fonts are kept in two caches
 * that are filled while painting and shared by the cards.
 */
#include "app/presentation/features/inventory/in_out/widgets/transaction_item_widget.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QListView>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/common/utils/money_utils.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

// Gives whole pixels at each call, so a sum of converted parts can differ by a pixel from the
// converted sum. Widths that must agree have to add up the same parts.
int cardPx(double units) {
  return Scale::px(Scale::w(units));
}

enum class MoveGlyph {
  arrowDownLeft,
  arrowUpRight,
  swapArrows,
  binCross,
  binOutline,
  scale,
  question,
  receipt,
  calendar,
  tag,
  money
};

// The cards' small line icons, drawn in `ink` inside `box`.
void drawMoveGlyph(QPainter& p, const QRectF& box, MoveGlyph glyph, const QColor& ink) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  // The shapes use a 24 by 24 grid, centred in the box and scaled by its shorter side. A box of 48
  // by 32 gives s = 32, an origin moved 8 to the right and a factor of 1.33, so the 2.2 wide pen
  // comes out at about 2.9.
  const double s = std::min(box.width(), box.height());
  p.translate(box.center().x() - s / 2, box.center().y() - s / 2);
  p.scale(s / 24.0, s / 24.0);
  p.setPen(QPen(ink, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  QPainterPath path;
  switch (glyph) {
    case MoveGlyph::arrowDownLeft:
      path.moveTo(18, 6), path.lineTo(6, 18), path.moveTo(6, 9), path.lineTo(6, 18),
          path.lineTo(15, 18);
      break;
    case MoveGlyph::arrowUpRight:
      path.moveTo(6, 18), path.lineTo(18, 6), path.moveTo(9, 6), path.lineTo(18, 6),
          path.lineTo(18, 15);
      break;
    case MoveGlyph::swapArrows:
      path.moveTo(4, 8), path.lineTo(20, 8), path.moveTo(16, 4), path.lineTo(20, 8),
          path.lineTo(16, 12);
      path.moveTo(20, 16), path.lineTo(4, 16), path.moveTo(8, 12), path.lineTo(4, 16),
          path.lineTo(8, 20);
      break;
    // Both bins share the lid and the body; the cross is added for binCross alone.
    case MoveGlyph::binCross:
    case MoveGlyph::binOutline:
      path.moveTo(4, 6), path.lineTo(20, 6), path.moveTo(9, 6), path.lineTo(9, 3.5),
          path.lineTo(15, 3.5), path.lineTo(15, 6);
      path.moveTo(6, 6), path.lineTo(7, 20.5), path.lineTo(17, 20.5), path.lineTo(18, 6);
      if (glyph == MoveGlyph::binCross)
        path.moveTo(9.5, 10), path.lineTo(14.5, 16), path.moveTo(14.5, 10), path.lineTo(9.5, 16);
      break;
    case MoveGlyph::scale:
      path.moveTo(12, 4), path.lineTo(12, 20), path.moveTo(7, 20), path.lineTo(17, 20);
      path.moveTo(4, 7), path.lineTo(20, 7);
      path.moveTo(4, 7), path.lineTo(2, 13), path.lineTo(6, 13), path.lineTo(4, 7);
      path.moveTo(20, 7), path.lineTo(18, 13), path.lineTo(22, 13), path.lineTo(20, 7);
      break;
    // Drawn as text: the path stays empty, so the drawPath after the switch adds nothing. The
    // pixel size of 20 belongs to the 24 grid and replaces the theme's size, since the painter's
    // scale already fits the grid to the box.
    case MoveGlyph::question: {
      QFont font = Theme::font(14, true);
      font.setPixelSize(20);
      p.setFont(font);
      p.setPen(ink);
      p.drawText(QRectF(0, 0, 24, 24), Qt::AlignCenter, u"?"_s);
      break;
    }
    case MoveGlyph::receipt:
      path.moveTo(6, 3), path.lineTo(18, 3), path.lineTo(18, 21), path.lineTo(15, 19),
          path.lineTo(12, 21), path.lineTo(9, 19), path.lineTo(6, 21), path.closeSubpath();
      path.moveTo(9, 8), path.lineTo(15, 8), path.moveTo(9, 12), path.lineTo(15, 12);
      break;
    case MoveGlyph::calendar:
      path.addRoundedRect(QRectF(4, 5.5, 16, 14.5), 2, 2);
      path.moveTo(4, 10), path.lineTo(20, 10), path.moveTo(8.5, 3.5), path.lineTo(8.5, 7),
          path.moveTo(15.5, 3.5), path.lineTo(15.5, 7);
      break;
    case MoveGlyph::tag:
      path.moveTo(3.5, 4), path.lineTo(11.5, 4), path.lineTo(20.5, 13), path.lineTo(13, 20.5),
          path.lineTo(3.5, 11.5), path.closeSubpath();
      path.addEllipse(QPointF(8, 8.5), 1.4, 1.4);
      break;
    case MoveGlyph::money:
      path.addRoundedRect(QRectF(2, 6, 20, 12), 2, 2);
      path.addEllipse(QPointF(12, 12), 3, 3);
      break;
  }
  p.drawPath(path);
  p.restore();
}

// A glyph is stroked once a shape, size, colour and pixel ratio and then copied: every card of a
// page shows the same few, and stroking them was a tenth of a card's cost. A painter that is
// turned or scaled strokes them in place.
void paintMoveGlyph(QPainter& p, const QRect& box, MoveGlyph glyph, const QColor& ink) {
  const QTransform& at = p.transform();
  const qreal ratio = p.device() ? p.device()->devicePixelRatioF() : 1.0;
  // A stored image is copied pixel for pixel, which stays sharp only when the painter is moved by
  // whole pixels. An offset of 12.0 passes, 12.5 does not.
  const bool shifted = at.type() <= QTransform::TxTranslate && at.dx() == std::floor(at.dx()) &&
                       at.dy() == std::floor(at.dy());
  if (!shifted || box.isEmpty()) {
    drawMoveGlyph(p, box, glyph, ink);
    return;
  }
  struct Key {
    MoveGlyph glyph;
    QSize size;
    QRgb ink;
    qreal ratio;
    bool operator==(const Key&) const = default;
  };
  struct Drawn {
    Key key;
    QImage image;
  };
  // Lives as long as the program and is shared by the callers without a lock, so glyphs have to be
  // painted from one thread.
  static std::vector<Drawn> drawn;
  // The position is left out, so one image serves the same glyph wherever it appears. The ink
  // counts with its alpha, and the ratio keeps images for screens of different density apart.
  const Key key{glyph, box.size(), ink.rgba(), ratio};
  auto found =
      std::find_if(drawn.begin(), drawn.end(), [&](const Drawn& d) { return d.key == key; });
  if (found == drawn.end()) {
    // Emptying the list at 64 entries bounds both its memory and the linear search. This
    // invalidates `found`, which is set again after the push.
    if (drawn.size() >= 64) drawn.clear();
    // The image holds device pixels: a box of 14 by 14 at a ratio of 1.5 needs 21 by 21. Setting
    // the ratio on the image lets the drawing go on in the box's own units.
    QImage image((QSizeF(box.size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    // A new QImage has undefined contents, so it is cleared before a glyph is blended onto it.
    image.fill(Qt::transparent);
    QPainter q(&image);
    drawMoveGlyph(q, QRectF(QPointF(0, 0), QSizeF(box.size())), glyph, ink);
    // The painter has to let go of the image before the image is moved into the cache.
    q.end();
    drawn.push_back({key, std::move(image)});
    found = drawn.end() - 1;
  }
  p.drawImage(box.topLeft(), found->image);
}

// Without a default branch a compiler can warn when a new kind is not handled here; such a kind
// would fall through to the question mark.
MoveGlyph kindGlyph(TransactionKind kind) {
  switch (kind) {
    case TransactionKind::import:
      return MoveGlyph::arrowDownLeft;
    case TransactionKind::exportOut:
      return MoveGlyph::arrowUpRight;
    case TransactionKind::warehouse:
      return MoveGlyph::swapArrows;
    case TransactionKind::destruction:
      return MoveGlyph::binCross;
    case TransactionKind::lost:
      return MoveGlyph::binOutline;
    case TransactionKind::balance:
      return MoveGlyph::scale;
    case TransactionKind::unknown:
      break;
  }
  return MoveGlyph::question;
}

QString cardElided(const QFont& font, const QString& text, int width) {
  return QFontMetrics(font).elidedText(text, Qt::ElideRight, width);
}

// Leaves its font and pen set on the painter, so the caller has to save and restore around it.
// fromRgba keeps the alpha of `ink`, which a QColor made straight from a QRgb would drop.
void cardText(QPainter& p, const QRect& rect, const QString& text, const QFont& font, QRgb ink,
              int flags = Qt::AlignLeft | Qt::AlignVCenter) {
  p.setFont(font);
  p.setPen(QColor::fromRgba(ink));
  p.drawText(rect, flags, cardElided(font, text, rect.width()));
}

// A figure is never cut: in a cell too narrow for it (a phone's card) its font shrinks to fit.
void cardFigure(QPainter& p, const QRect& rect, const QString& text, QFont font, QRgb ink,
                int flags) {
  const int wide = QFontMetrics(font).horizontalAdvance(text);
  // The second test keeps an empty text, which measures 0, out of the division below even when the
  // cell's width is negative.
  if (wide > rect.width() && wide > 0) {
    // Qt reports a pixel size of -1 for a font set in points, so the size is read, and later
    // written, in the unit the font uses.
    const double size = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF();
    // Shrinks by the ratio of cell to text, rounded down: size 18 with a text of 90 in a cell of
    // 60 gives 12. The lower bound of 1 is there because Qt refuses sizes of zero or less.
    const double fitted = std::max(1.0, std::floor(size * rect.width() / wide));
    if (font.pixelSize() > 0)
      font.setPixelSize(static_cast<int>(fitted));
    else
      font.setPointSizeF(fitted);
  }
  cardText(p, rect, text, font, ink, flags);
}

// Two lines at most, the second ending in an ellipsis.
void cardTwoLines(QPainter& p, const QRect& rect, const QString& text, const QFont& font,
                  QRgb ink) {
  const QFontMetrics metrics(font);
  QString first = text;
  QString rest;
  // The loop drops one character at a time but keeps at least one, so the first line has something
  // to show even in a very narrow rectangle.
  if (metrics.horizontalAdvance(text) > rect.width()) {
    // Break at the last space that fits, else inside the word.
    int cut = static_cast<int>(text.size());
    while (cut > 1 && metrics.horizontalAdvance(text.left(cut)) > rect.width()) --cut;
    // One character more than fits is searched, so a space right after the cut counts. If nine
    // characters of "Raw brown sugar" fit, the space at 9 is found and the lines are "Raw brown"
    // and "sugar"; without it the break would fall back to the space at 3.
    const int space = static_cast<int>(text.left(cut + 1).lastIndexOf(u' '));
    // A space at 0 would leave the first line empty, and -1 means there is none; both keep the cut
    // where it was.
    if (space > 0) cut = space;
    first = text.left(cut);
    // Without the trim the second line would begin with the space of the break. A rest of nothing
    // but spaces becomes empty and counts as a single line.
    rest = text.mid(cut).trimmed();
  }
  p.setFont(font);
  p.setPen(QColor::fromRgba(ink));
  const int line = metrics.height();
  const int lines = rest.isEmpty() ? 1 : 2;
  // The lines are centred as a block: in a height of 40 with lines of 17, two start 3 down and a
  // single one starts 11 down.
  const int top = rect.top() + (rect.height() - lines * line) / 2;
  p.drawText(QRect(rect.left(), top, rect.width(), line), Qt::AlignLeft | Qt::AlignVCenter, first);
  if (!rest.isEmpty())
    p.drawText(QRect(rect.left(), top + line, rect.width(), line), Qt::AlignLeft | Qt::AlignVCenter,
               metrics.elidedText(rest, Qt::ElideRight, rect.width()));
}

// The card's fonts, made again only when the scale changes: a font of the theme's families
// costs more to make than a card's texts cost to draw.
struct CardFonts {
  // Differs from the first scale read, so the first call makes the fonts.
  double at = -1;
  QFont name, heavy, badge, code, date, label, value;
};
const CardFonts& cardFonts() {
  static CardFonts fonts;
  // The scaled size of 100 stands for the text scale as a whole. The reference handed out stays
  // valid, but the fonts behind it are replaced when this number changes.
  const double at = Scale::sp(100);
  if (fonts.at != at) {
    fonts.at = at;
    fonts.name = Theme::font(14, true);
    fonts.heavy = fonts.name;
    fonts.heavy.setWeight(QFont::Black);
    fonts.badge = Theme::font(12, true);
    fonts.code = Theme::font(13, true);
    fonts.date = Theme::font(12, false);
    fonts.label = Theme::font(TextRole::labelSmall);
    fonts.value = fonts.code;
  }
  return fonts;
}

const QFont& badgeFont() {
  return cardFonts().badge;
}

// Adds up the same parts that paintCard places: padding, icon, gap, text, padding. At one pixel a
// unit, a label of 50 gives 8 + 14 + 4 + 50 + 8 = 84, and no label gives 30. A change to the
// badge's insides has to be made in both places, or the label is elided or sits off centre.
int badgeWidthFor(const QString& label) {
  const int text = label.isEmpty() ? 0 : QFontMetrics(badgeFont()).horizontalAdvance(label);
  return cardPx(8) + cardPx(14) + (label.isEmpty() ? 0 : cardPx(4) + text) + cardPx(8);
}

}  // namespace

// The outline, number tile, badge and code of a card take their colours from this one look, so
// they change together.
StockMoveColors::Look transactionKindLook(TransactionKind kind) {
  namespace c = StockMoveColors;
  switch (kind) {
    case TransactionKind::import:
      return c::importKind;
    case TransactionKind::exportOut:
      return c::exportKind;
    case TransactionKind::warehouse:
      return c::warehouseKind;
    case TransactionKind::destruction:
      return c::destructionKind;
    case TransactionKind::lost:
      return c::lostKind;
    case TransactionKind::balance:
      return c::balanceKind;
    case TransactionKind::unknown:
      break;
  }
  return c::unknownKind;
}

// The empty text of an unknown kind leaves the badge with its glyph alone; badgeWidthFor and
// paintCard both test for it.
QString transactionKindLabel(TransactionKind kind) {
  const auto& tr = t().inventory();
  switch (kind) {
    case TransactionKind::import:
      return tr.invStockImport();
    case TransactionKind::exportOut:
      return tr.invStockExport();
    case TransactionKind::warehouse:
      return tr.invTransactionWarehouse();
    case TransactionKind::destruction:
      return tr.invTransactionDestruction();
    case TransactionKind::lost:
      return tr.invTransactionLost();
    case TransactionKind::balance:
      return tr.invTransactionBalance();
    case TransactionKind::unknown:
      break;
  }
  return {};
}

TransactionCardLook transactionCardLook(const InOutTransactionItemModel& item,
                                        std::optional<int> number) {
  // Missing and empty texts are treated alike, so neither leaves a blank place on the card.
  const auto orDash = [](const std::optional<QString>& text) {
    return text && !text->isEmpty() ? *text : u"-"_s;
  };
  TransactionCardLook look;
  // Parsed once, so the badge and the route are worked out from the same type.
  const inventory::TransactionTypeEnum type =
      inventory::transactionTypeFromString(item.transactionType);
  look.kind = transactionKindOf(type);
  look.kindLabel = transactionKindLabel(look.kind);
  if (number) look.number = QString::number(*number);
  look.name = orDash(item.ingredientName);
  look.code = orDash(item.code);
  look.date = inOutCardDate(item);
  // Missing names become empty texts and missing deletion flags count as false.
  look.route = describeTransType({.type = type,
                                  .sourceText = item.sourceName.value_or(QString()),
                                  .destinationText = item.destinationName.value_or(QString()),
                                  .deletedSource = item.deletedSource.value_or(false),
                                  .deletedDestination = item.deletedDestination.value_or(false),
                                  .orderNumber = inOutOrderNumber(item.code)});
  // A missing quantity still shows its unit: with kg it reads "- kg", while 2.5 reads "2.50 kg".
  look.quantity =
      inOutQuantityText(item.requestQuantity) + u" "_s + item.measureUnitCode.value_or(QString());
  // A missing cost or total counts as 0 and is formatted as an amount, unlike the missing quantity
  // above.
  look.unitCost = formatCurrency(item.unitCost.value_or(0));
  look.total = formatCurrency(item.total.value_or(0));
  return look;
}

TransactionCardLayout TransactionCardLayout::of(const QRect& rect, bool hasTile) {
  TransactionCardLayout l;
  // Offsets from the card's top in design units, turned into pixels once each.
  const auto at = [&rect](double units) { return rect.top() + cardPx(units); };
  l.card = QRect(rect.left(), rect.top(), rect.width(), cardPx(207));  // 8 units of gap below
  const int pad = cardPx(12);
  const int left = l.card.left() + pad;
  // QRect::right() is the last column inside, hence the + 1 in the width. A card 400 wide from 0
  // with a padding of 12 gives left 12, right 387 and width 376.
  const int right = l.card.right() - pad;
  const int width = right - left + 1;
  // Header: 12 .. 52.
  l.tile = hasTile ? QRect(left, at(16), cardPx(32), cardPx(32)) : QRect();
  const int nameLeft = hasTile ? l.tile.right() + 1 + cardPx(10) : left;
  // Starts with no width just past the right padding, so moving only its left edge keeps the
  // badge's right edge in line with the sections below. Tile, badge and name share a middle 32
  // units down: 16 + 16, 19 + 13 and 12 + 20.
  l.badge = QRect(right + 1, at(19), 0, cardPx(26));  // the painter sets its width
  l.name = QRect(nameLeft, at(12), right - nameLeft + 1, cardPx(40));
  l.dividers[0] = at(60);
  // Code and date: 69 .. 89.
  const int dateWidth = std::min(width / 2, cardPx(160));
  // The 28 units are 20 for the icon left of the code and 8 of gap before the date. At one pixel a
  // unit, a width of 376 gives the date 160 and leaves 188 for the code.
  l.code = QRect(left + cardPx(20), at(69), width - dateWidth - cardPx(28), cardPx(20));
  l.date = QRect(right - dateWidth + 1 + cardPx(20), at(69), dateWidth - cardPx(20), cardPx(20));
  l.dividers[1] = at(97);
  // Route: 106 .. 134.
  l.routeIcon = QRect(left, at(112), cardPx(16), cardPx(16));
  l.route = QRect(left + cardPx(24), at(106), width - cardPx(24), cardPx(28));
  l.dividers[2] = at(142);
  // Metrics: 151 .. 195.
  const int cell = width / 3;
  // The last cell takes what the division leaves over: 376 splits into 125, 125 and 126.
  for (int i = 0; i < 3; ++i)
    l.metrics[i] = QRect(left + i * cell, at(151), i == 2 ? width - 2 * cell : cell, cardPx(44));
  return l;
}

void paintTransactionReceiptGlyph(QPainter& painter, const QRect& rect, const QColor& ink) {
  paintMoveGlyph(painter, rect, MoveGlyph::receipt, ink);
}

void paintTransactionKindGlyph(QPainter& painter, const QRect& rect, TransactionKind kind,
                               const QColor& ink) {
  paintMoveGlyph(painter, rect, kindGlyph(kind), ink);
}

// Works from the look alone, without a model or index, so a card can also be painted outside the
// list. The parts overlap and are painted from back to front.
void TransactionItemDelegate::paintCard(QPainter& p, const QRect& rect,
                                        const TransactionCardLook& look, bool focused) {
  namespace c = StockMoveColors;
  const StockMoveColors::Look kind = transactionKindLook(look.kind);
  TransactionCardLayout l = TransactionCardLayout::of(rect, look.number.has_value());
  const int badgeWidth = badgeWidthFor(look.kindLabel);
  // The order matters: the badge grows leftwards first, and the name then ends 10 units before its
  // new left edge.
  l.badge.setLeft(l.badge.left() - badgeWidth);
  l.name.setRight(l.badge.left() - cardPx(10));
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  const double radius = cardPx(12);
  // A faint shadow two units down: only its rim below the card shows, so only the rim is
  // blended (a whole translucent card under the white one cost a full-card blend per card).
  p.setPen(Qt::NoPen);
  const QRectF shadowRim(l.card.left() + 1, l.card.bottom() - radius, l.card.width() - 2,
                         radius + cardPx(2) + 1);
  // The widest pass comes first and is the faintest: alpha 5, then 8, then 11. Where the passes
  // overlap they add up, so the shadow darkens towards the card.
  for (int spread = 2; spread >= 0; --spread) {
    p.setBrush(QColor(0, 0, 0, 5 + 3 * (2 - spread)));
    p.drawRoundedRect(shadowRim.adjusted(-spread, 0, spread, spread - 2), radius, radius);
  }
  // The face, then its one-pixel outline filled as a ring: stroking a card-sized rounded
  // rectangle cost a third of a card.
  p.setBrush(QColor::fromRgba(AppColors::surface));
  p.drawRoundedRect(QRectF(l.card).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
  // A painter path fills by the odd-even rule unless told otherwise, so the inner rectangle cuts a
  // hole and only the ring is painted.
  QPainterPath outline;
  outline.addRoundedRect(QRectF(l.card), radius + 0.5, radius + 0.5);
  outline.addRoundedRect(QRectF(l.card).adjusted(1, 1, -1, -1), radius - 0.5, radius - 0.5);
  p.fillPath(outline, QColor::fromRgba(c::withOpacity(kind.hue, 20)));
  // The pen is 2 wide and centred one pixel inside the edge, so the frame covers the outline and
  // stays within the card.
  if (focused) {
    p.setPen(QPen(QColor::fromRgba(AppColors::focusFrame), 2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(l.card).adjusted(1, 1, -1, -1), radius, radius);
  }
  // Header.
  if (look.number) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(c::withOpacity(kind.hue, 12)));
    p.drawRoundedRect(l.tile, cardPx(8), cardPx(8));
    cardText(p, l.tile, *look.number, cardFonts().heavy, kind.text, Qt::AlignCenter);
  }
  cardTwoLines(p, l.name, look.name, cardFonts().name, AppColors::text);
  p.setPen(QPen(QColor::fromRgba(c::withOpacity(kind.hue, 35)), 1));
  p.setBrush(QColor::fromRgba(c::withOpacity(kind.hue, 10)));
  // Moving the edges in by half a pixel centres the one-pixel pen on a pixel row instead of
  // between two. Half the height as radius makes the ends round.
  p.drawRoundedRect(QRectF(l.badge).adjusted(0.5, 0.5, -0.5, -0.5), l.badge.height() / 2.0,
                    l.badge.height() / 2.0);
  // The centre of a rectangle of even height is rounded up the screen, which the + 1 makes good.
  // At one pixel a unit, a badge from 19 to 44 has its centre at 31, so the icon runs from 25 to
  // 38 with 6 free above and below.
  const QRect badgeIcon(l.badge.left() + cardPx(8), l.badge.center().y() - cardPx(7) + 1,
                        cardPx(14), cardPx(14));
  paintMoveGlyph(p, badgeIcon, kindGlyph(look.kind), QColor::fromRgba(kind.text));
  if (!look.kindLabel.isEmpty())
    cardText(p,
             QRect(badgeIcon.right() + 1 + cardPx(4), l.badge.top(),
                   l.badge.right() - badgeIcon.right() - cardPx(4), l.badge.height()),
             look.kindLabel, badgeFont(), kind.text);
  // Section lines on whole pixel rows: filled, not stroked (a stroked line of a card's width
  // went through the antialiased stroker, a tenth of a card's cost).
  const QColor dividerInk = QColor::fromRgba(c::divider);
  // Both corner points belong to a QRect, so equal y values give a line one pixel high.
  const auto divider = [&](int y) {
    p.fillRect(QRect(QPoint(l.card.left() + cardPx(12), y), QPoint(l.card.right() - cardPx(12), y)),
               dividerInk);
  };
  divider(l.dividers[0]);
  // Code and date.
  const int icon = cardPx(14);
  // The icon stands in the 20 units that the layout left free before the text: 14 for itself and 6
  // of gap.
  paintMoveGlyph(p, QRect(l.code.left() - cardPx(20), l.code.center().y() - icon / 2, icon, icon),
                 MoveGlyph::receipt, QColor::fromRgba(kind.text));
  cardText(p, l.code, look.code, cardFonts().code, kind.text);
  paintMoveGlyph(p, QRect(l.date.left() - cardPx(20), l.date.center().y() - icon / 2, icon, icon),
                 MoveGlyph::calendar, QColor::fromRgba(c::dateText));
  cardText(p, l.date, look.date, cardFonts().date, c::dateText);
  divider(l.dividers[1]);
  // Route.
  paintMoveGlyph(p, l.routeIcon, MoveGlyph::swapArrows, QColor::fromRgba(AppColors::secondaryText));
  paintTransactionRoute(p, l.route, look.route);
  divider(l.dividers[2]);
  // Metrics.
  const struct {
    QString label;
    QString value;
    StockMoveColors::Look look;
    MoveGlyph glyph;
  } cells[3] = {
      {t().inventory().requestedQuantity(), look.quantity, c::quantityMetric, MoveGlyph::scale},
      {t().inventory().unitCost(), look.unitCost, c::unitCostMetric, MoveGlyph::tag},
      {t().common().printerTotal(), look.total, c::totalMetric, MoveGlyph::money},
  };
  for (int i = 0; i < 3; ++i) {
    // The first cell begins at the card's padding and needs no inset; the others keep 10 units
    // from the line on their left.
    const QRect cell = l.metrics[i].adjusted(i == 0 ? 0 : cardPx(10), 0, -cardPx(4), 0);
    if (i > 0)
      p.fillRect(QRect(QPoint(l.metrics[i].left(), l.metrics[i].top() + cardPx(4)),
                       QPoint(l.metrics[i].left(), l.metrics[i].bottom() - cardPx(4))),
                 dividerInk);
    // A narrow card (a phone's) gives the tiles' room to the figures.
    int textLeft = cell.left();
    // The limit is scaled like the card itself. Leaving the tiles out gives each text 36 units
    // more, 28 of tile and 8 of gap.
    if (l.card.width() >= cardPx(kRoomyCardWidth)) {
      const QRect tile(cell.left(), cell.center().y() - cardPx(14) + 1, cardPx(28), cardPx(28));
      p.setPen(Qt::NoPen);
      p.setBrush(QColor::fromRgba(c::withOpacity(cells[i].look.hue, 10)));
      p.drawRoundedRect(tile, cardPx(6), cardPx(6));
      paintMoveGlyph(p, tile.adjusted(cardPx(6), cardPx(6), -cardPx(6), -cardPx(6)), cells[i].glyph,
                     QColor::fromRgba(cells[i].look.text));
      textLeft = tile.right() + 1 + cardPx(8);
    }
    const QRect text(textLeft, cell.top(), cell.right() - textLeft + 1, cell.height());
    // The label sits at the bottom of the upper half and the figure at the top of the lower half,
    // so the two meet at the cell's middle.
    cardText(p, QRect(text.left(), text.top(), text.width(), text.height() / 2), cells[i].label,
             cardFonts().label, AppColors::secondaryText, Qt::AlignLeft | Qt::AlignBottom);
    cardFigure(p,
               QRect(text.left(), text.top() + text.height() / 2, text.width(), text.height() / 2),
               cells[i].value, cardFonts().value, cells[i].look.text, Qt::AlignLeft | Qt::AlignTop);
  }
  // Takes back the pen, brush, font and render hint that the helpers changed, so the next row
  // starts from the view's own settings.
  p.restore();
}

void TransactionItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
  // Any other model, a proxy in between included, leaves the row unpainted. The row number is then
  // used directly as the place in the shared rows.
  const auto* model = dynamic_cast<const TransactionCardModel*>(index.model());
  if (!model || !model->rows()) return;
  const InOutTransactionItemModel& item = (*model->rows())[static_cast<std::size_t>(index.row())];
  // With a first number of 21, the row at index 3 shows 24.
  const std::optional<int> number =
      firstNumber_ ? std::optional<int>(*firstNumber_ + index.row()) : std::nullopt;
  // A selected card keeps its frame when the list loses the keyboard focus.
  const bool focused =
      (option.state & QStyle::State_HasFocus) || (option.state & QStyle::State_Selected);
  paintCard(*painter, option.rect, transactionCardLook(item, number), focused);
}

// Has to cover what the layout uses, 207 units of card and 8 of gap. It may not depend on the
// index, because the view is told that its rows have one size.
QSize TransactionItemDelegate::sizeHint(const QStyleOptionViewItem& option,
                                        const QModelIndex&) const {
  return {option.rect.width(), cardPx(kRowHeight)};
}

TransactionItemWidget::TransactionItemWidget(QWidget* parent) : QWidget(parent) {
  model_ = new TransactionCardModel(
      [](const InOutTransactionItemModel& row, int role) -> QVariant {
        if (role == TitleRole) return row.ingredientName.value_or(QString());
        return {};
      },
      [](const InOutTransactionItemModel& row) {
        // The slash keeps pairs apart that would otherwise run together: 1 with 23 and 12 with 3
        // give "1/23" and "12/3".
        return row.transactionId.value_or(QString()) + u'/' + row.ingredientId.value_or(QString());
      },
      this);
  view_ = new QListView(this);
  view_->setObjectName(u"transactionCards"_s);
  view_->setModel(model_);
  // A view does not own its delegate, so the delegate is made a child of the view to be deleted
  // with it.
  delegate_ = new TransactionItemDelegate(view_);
  view_->setItemDelegate(delegate_);
  // Lets the view measure one row and reuse the size.
  view_->setUniformItemSizes(true);
  view_->setSelectionMode(QAbstractItemView::SingleSelection);
  view_->setFrameShape(QFrame::NoFrame);
  // Rows are tall, so scrolling by whole items would jump a card at a time.
  view_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  view_->setFocusPolicy(Qt::StrongFocus);
  view_->setStyleSheet(u"QListView { background: transparent; }"_s);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(view_);
}

void TransactionItemWidget::setRows(SharedList<InOutTransactionItemModel> rows,
                                    std::optional<int> firstNumber) {
  // Compared before the new number is stored, else the change could not be seen. The number is set
  // before the rows, so a repaint caused by the model already uses it.
  const bool renumbered = delegate_->firstNumber() != firstNumber;
  delegate_->setFirstNumber(firstNumber);
  model_->setRows(std::move(rows));
  // The number lives in the delegate, and the model cannot announce its change; the same rows
  // under new numbers need this repaint.
  if (renumbered) view_->viewport()->update();
  // Gives the arrow keys a card to start from; a current card that is still valid is kept, and an
  // empty list has none.
  if (model_->rowCount() > 0 && !view_->currentIndex().isValid())
    view_->setCurrentIndex(model_->index(0));
}

}  // namespace zelmora
