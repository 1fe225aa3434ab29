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
constexpr double kRadius = 12;
constexpr double kPad = 8;
constexpr double kAddSide = 40;
constexpr double kPriceRow = 56;
}  // namespace

GiftCardItemTexts GiftCardItemTexts::of(const GiftCard& card) {
  GiftCardItemTexts texts;
  texts.balanceBadge = formatCurrency(card.balance);
  if (card.expiredDate.value_or(0) > 0 && card.periodTimeType)
    texts.validity = toName(*card.periodTimeType, *card.expiredDate);
  texts.name = card.name.value_or(QString());
  if (const std::optional<DateTime> until = card.expired())
    texts.expiry = t().common().expirationDate() + DateTimeUtils::getDate(*until);
  texts.price = formatCurrency(card.price);
  if (card.price != card.balance) texts.struckBalance = formatCurrency(card.balance);
  return texts;
}

GiftCardItemGeometry GiftCardItemGeometry::of(const QRectF& cell, double gap) {
  GiftCardItemGeometry g;
  g.card = cell.adjusted(gap / 2, gap / 2, -gap / 2, -gap / 2);
  const double pad = Scale::w(kPad);
  const double row = std::min(Scale::w(kPriceRow), g.card.height() / 2);
  g.picture = QRectF(g.card.left(), g.card.top(), g.card.width(), g.card.height() - row);
  const double badgeHeight = Scale::w(24);
  const double badgeWidth = std::min(Scale::w(96), g.picture.width() / 2 - pad * 1.5);
  g.badge = QRectF(g.picture.left() + pad, g.picture.top() + pad, badgeWidth, badgeHeight);
  g.validity =
      QRectF(g.picture.right() - pad - badgeWidth, g.picture.top() + pad, badgeWidth, badgeHeight);
  const double line = QFontMetricsF(Theme::font(12, false)).lineSpacing();
  const double nameLine = QFontMetricsF(Theme::font(14, true)).lineSpacing();
  g.expiry = QRectF(g.picture.left() + pad, g.picture.bottom() - pad - line,
                    g.picture.width() - 2 * pad, line);
  g.name = QRectF(g.expiry.left(), g.expiry.top() - 2 * nameLine, g.expiry.width(), 2 * nameLine);
  const double add = std::min(Scale::w(kAddSide), row - pad);
  g.add = QRectF(g.card.right() - pad - add, g.picture.bottom() + (row - add) / 2, add, add);
  const double textWidth = std::max(0.0, g.add.left() - pad - (g.card.left() + pad));
  const double priceLine = QFontMetricsF(Theme::font(15, true)).lineSpacing();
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

QSize GiftCardItemDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
  return cell_;
}

const GiftCard* GiftCardItemDelegate::cardAt(const QModelIndex& index) const {
  if (!model_ || !index.isValid() || !model_->rows()) return nullptr;
  const auto row = static_cast<std::size_t>(index.row());
  return row < model_->rows()->size() ? &(*model_->rows())[row].card : nullptr;
}

QRectF GiftCardItemDelegate::controlRect(const QRectF& cell, const QString& name) const {
  const GiftCardItemGeometry g = GiftCardItemGeometry::of(cell, gap());
  if (name == u"add"_s) return g.add;
  if (name == u"card"_s) return g.card;
  return {};
}

QString GiftCardItemDelegate::hitTest(const QRectF& cell, QPointF at) const {
  const GiftCardItemGeometry g = GiftCardItemGeometry::of(cell, gap());
  if (g.add.contains(at)) return u"add"_s;
  if (g.card.contains(at)) return u"card"_s;
  return {};
}

void GiftCardItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
  const GiftCard* card = cardAt(index);
  if (!card) return;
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
  const double textTop = (g.name.top() - g.picture.top() - Scale::w(20)) /
                         std::max(1.0, g.picture.height() - Scale::w(20));
  shade.setColorAt(std::clamp(textTop, 0.0, 1.0), QColor(0, 0, 0, int(255 * kGiftCardShadeAlpha)));
  shade.setColorAt(1, QColor(0, 0, 0, int(255 * (kGiftCardShadeAlpha + 0.15))));
  p.fillRect(g.picture.adjusted(0, Scale::w(20), 0, 0), shade);
  p.restore();

  const QFont badgeFont = Theme::font(12, true);
  p.setFont(badgeFont);
  const QFontMetricsF badgeMetrics(badgeFont);
  auto pill = [&](const QRectF& box, const QString& text, QColor face, QColor ink, bool right) {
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
  double y = g.name.bottom() - nameLine * lines.size();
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
  const double arm = g.add.width() * 0.22;
  p.drawLine(QPointF(c.x() - arm, c.y()), QPointF(c.x() + arm, c.y()));
  p.drawLine(QPointF(c.x(), c.y() - arm), QPointF(c.x(), c.y() + arm));

  if (option.state & QStyle::State_HasFocus) {
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(color(AppColors::focusFrame), 2));
    p.drawRoundedRect(g.card.adjusted(1, 1, -1, -1), radius, radius);
  }
  p.restore();
}

}  // namespace zelmora
