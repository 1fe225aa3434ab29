/*
 * Paints gift cards onto a list view, as wide tiles or as phone cards, and tells which control
 * lies under a point. For a row, paint takes the card from the model, turns it into display texts,
 * splits the cell into rectangles and draws from the back forwards: picture, shade, badges, texts,
 * "+" and focus frame. hitTest and controlRect work the same rectangles out again from the cell,
 * so no positions are stored and a tap matches the painting while the scale and the phone flag
 * stay the same. The cell size, the phone flag and the right to add are set from outside, and the
 * setters request no repaint.
 */
#include "app/presentation/features/catalogue/gift_card/widgets/gift_card_item_widget.h"

#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QStyle>

#include <algorithm>

#include "app/common/utils/date_time_utils.h"
#include "app/common/utils/money_utils.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/features/catalogue/gift_card/bloc/gift_card_bloc.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"

namespace zelmora {

using namespace Qt::StringLiterals;

namespace {
// These sizes are design units: the radius goes through Scale::r and the others through Scale::w
// before use, so none may be used as pixels directly.
constexpr double kRadius = 12;
constexpr double kPad = 8;
constexpr double kAddSide = 40;
constexpr double kPriceRow = 56;
constexpr double kPhonePad = 12;
constexpr double kPhoneAdd = 40;

// The phone card's parts inside its cell: the card above the gap, the "+" at the bottom end,
// the validity badge at the top end.
struct PhoneGeometry {
  QRectF card;
  QRectF add;
  // The most room the badge may take; paintPhone draws a pill as wide as its text against the
  // right end of this box.
  QRectF validity;
  // At a scale of 1, a cell of 360 x 198 gives a card of 360 x 190, the "+" at x 308, y 138 (190 -
  // 12 - 40), and a validity box from x 180 to 348. The max keeps the card's height from going
  // negative in a cell lower than the gap.
  static PhoneGeometry of(const QRectF& cell) {
    PhoneGeometry g;
    g.card = QRectF(cell.left(), cell.top(), cell.width(),
                    std::max(0.0, cell.height() - Scale::w(GiftCardItemDelegate::kPhoneGap)));
    const double pad = Scale::w(kPhonePad);
    const double add = Scale::w(kPhoneAdd);
    g.add = QRectF(g.card.right() - pad - add, g.card.bottom() - pad - add, add, add);
    const double badge = Scale::w(24);
    g.validity = QRectF(g.card.left() + g.card.width() / 2, g.card.top() + pad,
                        g.card.width() / 2 - pad, badge);
    return g;
  }
};

}  // namespace

// Sets an optional text just when its line is to be drawn; paintPhone closes up the room of the
// unset ones, so an unset text must stay empty rather than become a blank string.
GiftCardMobileTexts GiftCardMobileTexts::of(const GiftCard& card) {
  GiftCardMobileTexts texts;
  texts.name = card.name.value_or(QString());
  // The phone card prices the whole quantity: 25 with a quantity of 2 reads as 50, where the wide
  // card shows the price of one.
  const double charged = card.price * card.quantity;
  texts.price = formatCurrency(charged);
  if (card.balance != charged) {
    texts.struckBalance = formatCurrency(card.balance);
    texts.saving = t().main().saveValue({.value = formatCurrency(card.balance - card.price)});
  }
  if (const std::optional<DateTime> until = card.expired())
    texts.expiry =
        t().common().expirationDate() + DateTimeUtils::getDate(*until, {.isShowHhMM = true});
  // The unit alone decides here, and a missing count is passed on as 0; the wide card also asks
  // for a count above 0.
  if (card.periodTimeType)
    texts.validity = toName(*card.periodTimeType, card.expiredDate.value_or(0));
  return texts;
}

GiftCardItemTexts GiftCardItemTexts::of(const GiftCard& card) {
  GiftCardItemTexts texts;
  texts.balanceBadge = formatCurrency(card.balance);
  // Both parts of the period are needed: a count of 0, a missing count or a missing unit leaves
  // the badge out.
  if (card.expiredDate.value_or(0) > 0 && card.periodTimeType)
    texts.validity = toName(*card.periodTimeType, *card.expiredDate);
  texts.name = card.name.value_or(QString());
  if (const std::optional<DateTime> until = card.expired())
    texts.expiry = t().common().expirationDate() + DateTimeUtils::getDate(*until);
  texts.price = formatCurrency(card.price);
  // Equal amounts would only repeat the price, so the struck text stays unset; a price of 45 on a
  // balance of 50 shows 45 with 50 struck out.
  if (card.price != card.balance) texts.struckBalance = formatCurrency(card.balance);
  return texts;
}

// Works from the card's edges inwards. At a scale of 1 and a gap of 16, a 200 x 182 cell gives a
// card of 184 x 166 at (8, 8), a price row of 56 and a picture of 184 x 110 that ends at y 118.
// The steps depend on each other: the name hangs on the expiry, and the price's width on the "+".
GiftCardItemGeometry GiftCardItemGeometry::of(const QRectF& cell, double gap) {
  GiftCardItemGeometry g;
  // Half a gap on each side: two neighbouring cells add up to one full gap between their cards.
  g.card = cell.adjusted(gap / 2, gap / 2, -gap / 2, -gap / 2);
  const double pad = Scale::w(kPad);
  // The row never takes more than half the card, so a low cell still shows a picture: a card 80
  // high is split 40 and 40.
  const double row = std::min(Scale::w(kPriceRow), g.card.height() / 2);
  g.picture = QRectF(g.card.left(), g.card.top(), g.card.width(), g.card.height() - row);
  const double badgeHeight = Scale::w(24);
  // Two badges share the picture's width with three pads, one at each end and one between them,
  // hence 1.5 pads off each half. For a picture 184 wide that is 92 - 12 = 80, below the limit of
  // 96.
  const double badgeWidth = std::min(Scale::w(96), g.picture.width() / 2 - pad * 1.5);
  g.badge = QRectF(g.picture.left() + pad, g.picture.top() + pad, badgeWidth, badgeHeight);
  g.validity =
      QRectF(g.picture.right() - pad - badgeWidth, g.picture.top() + pad, badgeWidth, badgeHeight);
  const double line = QFontMetricsF(Theme::font(12, false)).lineSpacing();
  const double nameLine = QFontMetricsF(Theme::font(14, true)).lineSpacing();
  // Stacked upwards from the picture's lower edge. With the picture ending at 118 and lines of 15
  // and 18 units, the expiry starts at 95 and the two-line name box at 59.
  g.expiry = QRectF(g.picture.left() + pad, g.picture.bottom() - pad - line,
                    g.picture.width() - 2 * pad, line);
  g.name = QRectF(g.expiry.left(), g.expiry.top() - 2 * nameLine, g.expiry.width(), 2 * nameLine);
  // The "+" shrinks with a low row and keeps half a pad above and below: a row of 40 gives a side
  // of 32, while a row of 56 allows the full 40.
  const double add = std::min(Scale::w(kAddSide), row - pad);
  g.add = QRectF(g.card.right() - pad - add, g.picture.bottom() + (row - add) / 2, add, add);
  const double textWidth = std::max(0.0, g.add.left() - pad - (g.card.left() + pad));
  const double priceLine = QFontMetricsF(Theme::font(15, true)).lineSpacing();
  // Centres the price and the struck line as one block. The struck line's height is counted even
  // when nothing is struck, so prices sit at the same height across cards.
  const double top = g.picture.bottom() + (row - priceLine - line) / 2;
  g.price = QRectF(g.card.left() + pad, top, textWidth, priceLine);
  g.struck = QRectF(g.price.left(), g.price.bottom(), textWidth, line);
  return g;
}

GiftCardItemDelegate::GiftCardItemDelegate(const GiftCardListModel* model, QObject* parent)
    : QStyledItemDelegate(parent), model_(model) {}

double GiftCardItemDelegate::gap() const {
  return Scale::w(16);
}

// Ignores the option and the index, since all rows share one size; the list widget also calls it
// with empty arguments to read the current cell size.
QSize GiftCardItemDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
  return cell_;
}

// Returns null for an invalid index, a model without rows or a row past the end. The pointer leads
// into the model's row list, so it must not be kept across a change of rows.
const GiftCard* GiftCardItemDelegate::cardAt(const QModelIndex& index) const {
  if (!model_ || !index.isValid() || !model_->rows()) return nullptr;
  const auto row = static_cast<std::size_t>(index.row());
  return row < model_->rows()->size() ? &(*model_->rows())[row].card : nullptr;
}

// Must pick the same geometry and gap as hitTest and paint, or the reported place would drift from
// the painted one. An unknown name gives a null rectangle.
QRectF GiftCardItemDelegate::controlRect(const QRectF& cell, const QString& name) const {
  if (phone_) {
    const PhoneGeometry g = PhoneGeometry::of(cell);
    if (name == u"add"_s) return g.add;
    if (name == u"card"_s) return g.card;
    return {};
  }
  const GiftCardItemGeometry g = GiftCardItemGeometry::of(cell, gap());
  if (name == u"add"_s) return g.add;
  if (name == u"card"_s) return g.card;
  return {};
}

QString GiftCardItemDelegate::hitTest(const QRectF& cell, QPointF at) const {
  if (phone_) {
    const PhoneGeometry g = PhoneGeometry::of(cell);
    // The "+" lies inside the card, so it has to be tested first; the other way round each tap on
    // it would count as "card".
    if (g.add.contains(at)) return u"add"_s;
    if (g.card.contains(at)) return u"card"_s;
    return {};
  }
  const GiftCardItemGeometry g = GiftCardItemGeometry::of(cell, gap());
  if (g.add.contains(at)) return u"add"_s;
  if (g.card.contains(at)) return u"card"_s;
  return {};
}

// Draws the whole cell itself without calling the base delegate, so selection and hover get no
// look of their own; the focus frame is the one state shown. The painter is shared between rows,
// hence the save and restore around both card forms.
void GiftCardItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
  const GiftCard* card = cardAt(index);
  if (!card) return;
  if (phone_) {
    painter->save();
    paintPhone(*painter, QRectF(option.rect), *card, option.state & QStyle::State_HasFocus);
    painter->restore();
    return;
  }
  QPainter& p = *painter;
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  const GiftCardItemGeometry g = GiftCardItemGeometry::of(QRectF(option.rect), gap());
  const GiftCardItemTexts texts = GiftCardItemTexts::of(*card);
  const double radius = Scale::r(kRadius);

  p.setPen(Qt::NoPen);
  p.setBrush(color(kTileFace));
  p.drawRoundedRect(g.card, radius, radius);

  // The picture with its top corners rounded.
  QPainterPath top;
  // The rounded shape reaches one radius below the picture, and the cut then removes that part
  // with its lower corners. What is left is round at the top and square where the picture meets
  // the price row.
  top.addRoundedRect(g.picture.adjusted(0, 0, 0, radius), radius, radius);
  QPainterPath cut;
  cut.addRect(g.picture);
  p.save();
  p.setClipPath(top.intersected(cut));
  paintTilePicture(p, images_, card->image.value_or(QString()), card->id.value_or(QString()),
                   g.picture);
  // Transparent to dark from 20 units below the top: the white texts sit on the dark end.
  QLinearGradient shade(g.picture.topLeft() + QPointF(0, Scale::w(20)), g.picture.bottomLeft());
  shade.setColorAt(0, QColor(0, 0, 0, 0));
  // The name's top as a fraction of the gradient's length, so the shade is already dark where the
  // text begins. With a picture 110 high and the name 51 below its top, it is (51 - 20) / 90,
  // about 0.34. The lower bound of 1 avoids a division by zero on a low picture, and the clamp
  // keeps the stop within 0 to 1, the range a gradient accepts.
  const double textTop = (g.name.top() - g.picture.top() - Scale::w(20)) /
                         std::max(1.0, g.picture.height() - Scale::w(20));
  shade.setColorAt(std::clamp(textTop, 0.0, 1.0), QColor(0, 0, 0, int(255 * kGiftCardShadeAlpha)));
  shade.setColorAt(1, QColor(0, 0, 0, int(255 * (kGiftCardShadeAlpha + 0.15))));
  p.fillRect(g.picture.adjusted(0, Scale::w(20), 0, 0), shade);
  // Ends the clip to the picture; the price row and the "+" lie below it and would otherwise not
  // appear.
  p.restore();

  const QFont badgeFont = Theme::font(12, true);
  p.setFont(badgeFont);
  const QFontMetricsF badgeMetrics(badgeFont);
  auto pill = [&](const QRectF& box, const QString& text, QColor face, QColor ink, bool right) {
    // Fits the pill to its text up to the box's width. At a scale of 1, a text of 40 gives a pill
    // of 52 and 44 for the text, so nothing is cut; a text of 90 in a box of 80 is shortened to
    // fit 72.
    const double width = std::min(box.width(), badgeMetrics.horizontalAdvance(text) + Scale::w(12));
    const QRectF face_(right ? box.right() - width : box.left(), box.top(), width, box.height());
    p.setPen(Qt::NoPen);
    p.setBrush(face);
    p.drawRoundedRect(face_, Scale::r(6), Scale::r(6));
    p.setPen(ink);
    p.drawText(face_, Qt::AlignCenter,
               badgeMetrics.elidedText(text, Qt::ElideRight, face_.width() - Scale::w(8)));
  };
  pill(g.badge, texts.balanceBadge, color(kGiftCardBadgeFace), Qt::white, false);
  if (texts.validity) pill(g.validity, *texts.validity, Qt::white, color(AppColors::text), true);

  p.setPen(Qt::white);
  const QFont nameFont = Theme::font(14, true);
  const double nameLine = QFontMetricsF(nameFont).lineSpacing();
  const QStringList lines = tileNameLines(texts.name, nameFont, g.name, 2);
  p.setFont(nameFont);
  // Lines are set against the bottom of the two-line box, so a name of one line stays next to the
  // expiry instead of leaving a hole above it.
  double y = g.name.bottom() - nameLine * lines.size();
  // The name box ends where the expiry begins, so a shift by the expiry's height moves the name
  // into the unused line.
  if (!texts.expiry) y += g.expiry.height();
  for (const QString& line : lines) {
    p.drawText(QRectF(g.name.left(), y, g.name.width(), nameLine), Qt::AlignLeft | Qt::AlignTop,
               line);
    y += nameLine;
  }
  const QFont small = Theme::font(12, false);
  if (texts.expiry) {
    p.setFont(small);
    p.drawText(g.expiry, Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(small).elidedText(*texts.expiry, Qt::ElideRight, g.expiry.width()));
  }

  const QFont priceFont = Theme::font(15, true);
  p.setFont(priceFont);
  p.setPen(color(AppColors::text));
  p.drawText(g.price, Qt::AlignLeft | Qt::AlignVCenter,
             QFontMetricsF(priceFont).elidedText(texts.price, Qt::ElideRight, g.price.width()));
  if (texts.struckBalance) {
    QFont struck = small;
    struck.setStrikeOut(true);
    p.setFont(struck);
    p.setPen(color(AppColors::secondaryText));
    p.drawText(
        g.struck, Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetricsF(struck).elidedText(*texts.struckBalance, Qt::ElideRight, g.struck.width()));
  }

  // The "+" control; greyed for a user who may not create orders.
  p.setPen(Qt::NoPen);
  p.setBrush(canAdd_ ? color(kGiftCardOrange) : color(AppColors::disabled));
  p.drawRoundedRect(g.add, Scale::r(8), Scale::r(8));
  p.setPen(QPen(canAdd_ ? QColor(Qt::white) : color(AppColors::disabledLabel), Scale::w(2.5),
                Qt::SolidLine, Qt::RoundCap));
  const QPointF c = g.add.center();
  // The arms follow the button's size: 40 wide gives 8.8 to each side of the centre, and a
  // shrunken "+" keeps its proportions.
  const double arm = g.add.width() * 0.22;
  p.drawLine(QPointF(c.x() - arm, c.y()), QPointF(c.x() + arm, c.y()));
  p.drawLine(QPointF(c.x(), c.y() - arm), QPointF(c.x(), c.y() + arm));

  if (option.state & QStyle::State_HasFocus) {
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(color(AppColors::focusFrame), 2));
    // A pen 2 wide reaches 1 to either side of its path, so the inset of 1 keeps the frame within
    // the card's edge.
    p.drawRoundedRect(g.card.adjusted(1, 1, -1, -1), radius, radius);
  }
  p.restore();
}

// Changes the painter's font, pen, brush and render hints without putting them back; the caller
// has to save and restore around it, as paint does.
void GiftCardItemDelegate::paintPhone(QPainter& p, const QRectF& cell, const GiftCard& card,
                                      bool focused) const {
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  const PhoneGeometry g = PhoneGeometry::of(cell);
  const GiftCardMobileTexts texts = GiftCardMobileTexts::of(card);
  const double radius = Scale::r(kRadius);
  const double pad = Scale::w(kPhonePad);

  QPainterPath face;
  face.addRoundedRect(g.card, radius, radius);
  p.save();
  p.setClipPath(face);
  p.fillRect(g.card, color(kTileFace));
  paintTilePicture(p, images_, card.image.value_or(QString()), card.id.value_or(QString()), g.card);
  // Transparent at the top to dark at the bottom, where the white and green texts sit.
  QLinearGradient shade(g.card.topLeft(), g.card.bottomLeft());
  shade.setColorAt(0, QColor(0, 0, 0, 0));
  // A fixed stop is used here: on a card 190 high the shade reaches this darkness 66.5 units down.
  shade.setColorAt(0.35, QColor(0, 0, 0, int(255 * kGiftCardShadeAlpha)));
  shade.setColorAt(1, QColor(0, 0, 0, int(255 * (kGiftCardShadeAlpha + 0.15))));
  p.fillRect(g.card, shade);
  p.restore();

  if (texts.validity) {
    const QFont font = Theme::font(12, true);
    const QFontMetricsF metrics(font);
    const double width =
        std::min(g.validity.width(), metrics.horizontalAdvance(*texts.validity) + Scale::w(16));
    const QRectF pill(g.validity.right() - width, g.validity.top(), width, g.validity.height());
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRoundedRect(pill, Scale::r(6), Scale::r(6));
    p.setFont(font);
    p.setPen(color(AppColors::text));
    p.drawText(pill, Qt::AlignCenter,
               metrics.elidedText(*texts.validity, Qt::ElideRight, pill.width() - Scale::w(8)));
  }

  // The texts from the bottom up, left of the "+".
  const double left = g.card.left() + pad;
  // Ends the texts 8 units before the "+": with the "+" at 308 and a left edge of 12, they get
  // 288. The minimum of 1 keeps the width positive on a very narrow card.
  const double width = std::max(1.0, g.add.left() - Scale::w(8) - left);
  const QFont nameFont = Theme::font(15, true);
  const QFont priceFont = Theme::font(20, true);
  const QFont small = Theme::font(12, false);
  const double smallLine = QFontMetricsF(small).lineSpacing();
  const double priceLine = QFontMetricsF(priceFont).lineSpacing();
  const double nameLine = QFontMetricsF(nameFont).lineSpacing();
  // Walks up from the bottom and takes room just for the lines that exist. With a card bottom of
  // 190 and lines of 15, 25 and 18, both small lines put the expiry at 163, the saving at 148, the
  // price at 123 and the name at 105; without them the price drops to 153 and the name to 135.
  double y = g.card.bottom() - pad;
  if (texts.expiry) y -= smallLine;
  const double expiryTop = y;
  if (texts.saving) y -= smallLine;
  const double savingTop = y;
  y -= priceLine;
  const double priceTop = y;
  y -= nameLine;
  const double nameTop = y;

  p.setPen(Qt::white);
  p.setFont(nameFont);
  p.drawText(QRectF(left, nameTop, width, nameLine), Qt::AlignLeft | Qt::AlignVCenter,
             QFontMetricsF(nameFont).elidedText(texts.name, Qt::ElideRight, width));
  p.setFont(priceFont);
  p.setPen(QColor::fromRgba(GiftCardColors::phonePrice));
  // The measured width, not the full one, so that the struck value can follow right after it. A
  // price 70 wide from x 12 puts the struck value at 88 with 212 left; when the price fills the
  // line, the struck value's room falls to 1.
  const double priceWidth =
      std::min(width, QFontMetricsF(priceFont).horizontalAdvance(texts.price));
  p.drawText(QRectF(left, priceTop, priceWidth, priceLine), Qt::AlignLeft | Qt::AlignVCenter,
             QFontMetricsF(priceFont).elidedText(texts.price, Qt::ElideRight, width));
  if (texts.struckBalance) {
    QFont struck = small;
    struck.setStrikeOut(true);
    p.setFont(struck);
    p.setPen(Qt::white);
    const double x = left + priceWidth + Scale::w(6);
    const double room = std::max(1.0, left + width - x);
    p.drawText(QRectF(x, priceTop, room, priceLine), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(struck).elidedText(*texts.struckBalance, Qt::ElideRight, room));
  }
  p.setFont(small);
  if (texts.saving) {
    p.setPen(QColor::fromRgba(GiftCardColors::phonePrice));
    p.drawText(QRectF(left, savingTop, width, smallLine), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(small).elidedText(*texts.saving, Qt::ElideRight, width));
  }
  if (texts.expiry) {
    p.setPen(Qt::white);
    p.drawText(QRectF(left, expiryTop, width, smallLine), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(small).elidedText(*texts.expiry, Qt::ElideRight, width));
  }

  p.setPen(Qt::NoPen);
  p.setBrush(canAdd_ ? color(kGiftCardOrange) : color(AppColors::disabled));
  p.drawRoundedRect(g.add, Scale::r(8), Scale::r(8));
  p.setPen(QPen(canAdd_ ? QColor(Qt::white) : color(AppColors::disabledLabel), Scale::w(2.5),
                Qt::SolidLine, Qt::RoundCap));
  const QPointF c = g.add.center();
  const double arm = g.add.width() * 0.22;
  p.drawLine(QPointF(c.x() - arm, c.y()), QPointF(c.x() + arm, c.y()));
  p.drawLine(QPointF(c.x(), c.y() - arm), QPointF(c.x(), c.y() + arm));

  if (focused) {
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(color(AppColors::focusFrame), 2));
    p.drawRoundedRect(g.card.adjusted(1, 1, -1, -1), radius, radius);
  }
}

}  // namespace zelmora
