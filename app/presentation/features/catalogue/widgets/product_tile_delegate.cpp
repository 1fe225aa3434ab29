/*
 * Paints a product tile into its grid cell: card, picture or colour, type label, visibility badge,
 * name, prices and focus frame. TileGeometry::of derives the rectangles from the cell, and paint,
 * badgeRect and nameLinesIn all go through it, so the badge area and name lines they report agree
 * with what is drawn. Pictures come from TileImages, which answers from memory or starts a load
 * and returns null at once. When the load ends, onLoaded names the products that were waiting, and
 * the next paint finds the picture. Until then the tile shows a placeholder.
 */
#include "app/presentation/features/catalogue/widgets/product_tile_delegate.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QTextLayout>
#include <QtSvg/QSvgRenderer>
#include <QtWidgets/QStyle>

#include <algorithm>
#include <cmath>

#include "app/common/utils/error_routing.h"
#include "app/common/utils/money_utils.h"
#include "app/common/utils/string_utils.h"
#include "app/data/models/catalogue_enums.h"
#include "app/presentation/kit/box_fit.h"
#include "app/presentation/kit/image_cache.h"
#include "app/presentation/kit/string_color.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"

namespace zelmora {

// An item without a visibility counts as visible; whatever is neither visible nor unavailable gets
// the hidden badge.
TileBadge tileBadge(std::optional<ItemVisibilityEnum> visibility) {
  switch (visibility.value_or(ItemVisibilityEnum::visible)) {
    case ItemVisibilityEnum::visible:
      return {TileBadge::Icon::openEye, kBadgeVisible};
    case ItemVisibilityEnum::unavailable:
      return {TileBadge::Icon::crossedEye, kBadgeUnavailable};
    default:
      return {TileBadge::Icon::outlinedCrossedEye, kBadgeHidden};
  }
}

// Types other than these two carry no label, and paint then draws none.
std::optional<TileTypeLabel> tileTypeLabel(ProductType type) {
  if (type == ProductType::bundle) return TileTypeLabel{title(type), kTypeBundle};
  if (type == ProductType::billable) return TileTypeLabel{title(type), kTypeBillable};
  return std::nullopt;
}

namespace {

constexpr double kPadding = 8;     // .w, inside the card
constexpr double kBadgeSize = 28;  // .w
constexpr double kRadius = 12;     // .r

double nameSize(bool larger) {
  return larger ? 16 : 14;
}
double priceSize(bool larger) {
  return larger ? 16 : 14;
}
double struckSize(bool larger) {
  return larger ? 14 : 12;
}

QSvgRenderer& placeholder() {
  // Kept for the process like the kit's icons: no renderer outlives the application object.
  static auto* renderer =
      new QSvgRenderer(assetPath(QStringLiteral("assets/icons/img_default.svg")));
  return *renderer;
}

void drawEye(QPainter& p, const QRectF& box, TileBadge::Icon icon) {
  // In a 28 by 28 box at the origin the eye spans 5.6 to 22.4 across and 8.4 to 19.6 down.
  const QRectF eye =
      box.adjusted(box.width() * 0.2, box.height() * 0.3, -box.width() * 0.2, -box.height() * 0.3);
  QPainterPath lens;
  lens.moveTo(eye.left(), eye.center().y());
  // A quadratic curve rises only halfway to its control point, hence the overshoot. With the box
  // above, the centre is at 14 and the control at 8.4 - 5.6 = 2.8, so the curve peaks at 8.4, the
  // top of the eye.
  lens.quadTo(eye.center().x(), eye.top() - eye.height() * 0.5, eye.right(), eye.center().y());
  lens.quadTo(eye.center().x(), eye.bottom() + eye.height() * 0.5, eye.left(), eye.center().y());
  const double pupil = eye.height() * 0.32;
  QPen pen(Qt::white, std::max(1.5, box.width() * 0.07));
  pen.setCapStyle(Qt::RoundCap);
  p.setPen(pen);
  if (icon == TileBadge::Icon::outlinedCrossedEye) {
    p.setBrush(Qt::NoBrush);
    p.drawPath(lens);
    p.drawEllipse(eye.center(), pupil, pupil);
  } else {
    // The pupil is cut out of the white lens, so the badge's own colour shows through it.
    QPainterPath solid = lens;
    QPainterPath hole;
    hole.addEllipse(eye.center(), pupil, pupil);
    p.setBrush(Qt::white);
    p.setPen(Qt::NoPen);
    p.drawPath(solid.subtracted(hole));
    // The filled lens was drawn without a pen; the slash below needs it back.
    p.setPen(pen);
  }
  if (icon != TileBadge::Icon::openEye)
    p.drawLine(QPointF(box.left() + box.width() * 0.22, box.top() + box.height() * 0.2),
               QPointF(box.right() - box.width() * 0.22, box.bottom() - box.height() * 0.2));
}

}  // namespace

void paintTilePicture(QPainter& p, TileImages& images, const QString& address, const QString& id,
                      const QRectF& box) {
  // The fill stays under the picture too, so it shows through transparent parts. No clip is set
  // here; paint sets the rounded one before calling.
  p.fillRect(box, color(AppColors::skeletonBase));
  if (const QImage* picture = images.image(address, id)) {
    p.drawImage(fitRect(picture->size(), box, BoxFit::cover), *picture);
    return;
  }
  // The placeholder covers 40% of the shorter side, centred. It stands both for a picture still
  // loading and for one that failed.
  const double side = std::min(box.width(), box.height()) * 0.4;
  placeholder().render(
      &p, QRectF(box.center().x() - side / 2, box.center().y() - side / 2, side, side));
}

void paintTypeLabel(QPainter& p, const QRectF& box, const TileTypeLabel& label, double fontSize) {
  QPainterPath face;
  const double r = Scale::r(8);
  // Rounded at the top-left and bottom-right only.
  face.moveTo(box.left(), box.bottom());
  face.lineTo(box.left(), box.top() + r);
  face.quadTo(box.topLeft(), QPointF(box.left() + r, box.top()));
  face.lineTo(box.right(), box.top());
  face.lineTo(box.right(), box.bottom() - r);
  face.quadTo(box.bottomRight(), QPointF(box.right() - r, box.bottom()));
  face.closeSubpath();
  p.fillPath(face, color(label.face));
  const QFont font = Theme::font(fontSize, true);
  p.setFont(font);
  p.setPen(Qt::white);
  // The text is cut to the same width it is drawn in: 4 off each side makes the 8 in the elision.
  p.drawText(box.adjusted(4, 0, -4, 0), Qt::AlignCenter,
             QFontMetricsF(font).elidedText(label.text, Qt::ElideRight, box.width() - 8));
}

void paintTileBadge(QPainter& p, const QRectF& b, std::optional<ItemVisibilityEnum> visibility) {
  const TileBadge badge = tileBadge(visibility);
  QPainterPath face;
  const double r = Scale::r(8);
  // Only the bottom-left corner is rounded.
  face.moveTo(b.topLeft());
  face.lineTo(b.topRight());
  face.lineTo(b.bottomRight());
  face.lineTo(b.left() + r, b.bottom());
  face.quadTo(b.bottomLeft(), QPointF(b.left(), b.bottom() - r));
  face.closeSubpath();
  p.save();
  // Multiplies rather than sets the opacity, so the badge fades with its tile: on an unavailable
  // item it is 0.5 * 0.9 = 0.45.
  p.setOpacity(p.opacity() * 0.9);
  p.fillPath(face, color(badge.color));
  drawEye(p, b, badge.icon);
  p.restore();
}

QStringList tileNameLines(const QString& text, const QFont& font, const QRectF& box, int maxLines) {
  const QFontMetricsF metrics(font);
  // Only whole lines count: a box 50 high with a spacing of 20 has room for 2, even if maxLines is
  // 4. A box lower than one line gives an empty list.
  const int room = std::min(maxLines, static_cast<int>(box.height() / metrics.lineSpacing()));
  QStringList lines;
  QTextLayout layout(text, font);
  layout.beginLayout();
  for (int i = 0; i < room; ++i) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    // The width decides where the line breaks, so it must be set before textLength is read.
    line.setLineWidth(box.width());
    // The last line that has room takes the rest of the name, cut with an ellipsis.
    lines << (i + 1 == room ? metrics.elidedText(text.mid(line.textStart()).simplified(),
                                                 Qt::ElideRight, box.width())
                            : text.mid(line.textStart(), line.textLength()).trimmed());
  }
  layout.endLayout();
  return lines;
}

// The picture is sized first and the name gets what remains. Take a 188 by 251 card with a pad of
// 8, name lines of 40 and a price of 20: the width allows 172, the height 251 - 32 - 60 = 159, so
// the side is 159. From the card's top the picture then ends at 167, the name runs from 175 to 219
// and the price starts at 223.
TileGeometry TileGeometry::of(const QRectF& cell, double gap, bool larger) {
  TileGeometry g;
  g.card = cell.adjusted(gap / 2, gap / 2, -gap / 2, -gap / 2);
  const double pad = Scale::w(kPadding);
  const int lines = larger ? 4 : 2;
  const double nameHeight =
      QFontMetricsF(Theme::font(nameSize(larger), false)).lineSpacing() * lines;
  const double priceHeight = QFontMetricsF(Theme::font(priceSize(larger), true)).lineSpacing();
  // The picture stays square and gives way to the name lines on short cards.
  const double side = std::max(0.0, std::min(g.card.width() - 2 * pad,
                                             g.card.height() - 4 * pad - nameHeight - priceHeight));
  g.picture = QRectF(g.card.center().x() - side / 2, g.card.top() + pad, side, side);
  // The badge takes at most a third of the picture's width and the type label at most 0.6, so the
  // two never overlap in the top row.
  const double badge = std::min(Scale::w(kBadgeSize), side / 3);
  g.badge = QRectF(g.picture.right() - badge, g.picture.top(), badge, badge);
  const QFontMetricsF typeMetrics(Theme::font(larger ? 13 : 12, true));
  g.typeLabel = QRectF(g.picture.left(), g.picture.top(), std::min(side * 0.6, side - badge),
                       typeMetrics.height() + pad / 2);
  const double textLeft = g.card.left() + pad;
  const double textWidth = g.card.width() - 2 * pad;
  g.prices = QRectF(textLeft, g.card.bottom() - pad - priceHeight, textWidth, priceHeight);
  const double nameTop = g.picture.bottom() + pad;
  // On a very short card the space can turn negative; the clamp makes it 0 and tileNameLines then
  // returns no lines.
  g.name = QRectF(textLeft, nameTop, textWidth, std::max(0.0, g.prices.top() - pad / 2 - nameTop));
  return g;
}

// struckPrice stays unset without a selected discount, and paint takes that as the sign to draw a
// single price.
TileTexts TileTexts::of(const Product& product, const PriceSession& session) {
  TileTexts t;
  t.name = product.name.value_or(QString());
  t.price = formatCurrency(ProductExt::itemDiscountPriceWithoutTax(product, session));
  if (ProductExt::hasSelectedDiscount(product, session)) {
    Product sorted = product;  // the lowest size price sorts the sizes in place
    t.struckPrice = formatCurrency(ProductExt::itemPriceWithoutTax(sorted));
  }
  return t;
}

// What a running fetch shares with TileImages. An address starts in waiting and moves to loaded or
// failed when its load ends; a failed one is not requested again while this state lives.
struct TileImages::State {
  TileImages* owner = nullptr;
  QHash<QString, QImage> loaded;
  QSet<QString> failed;
  QHash<QString, QSet<QString>> waiting;  // address -> the products shown with it
};

namespace {

QCoro::Task<> fetchTilePicture(std::weak_ptr<TileImages::State> weak, QString address);

}  // namespace

TileImages::TileImages() : state_(std::make_shared<State>()) {
  state_->owner = this;
}

// A fetch that has resumed may still hold the state; with owner cleared it cannot call back into
// the destroyed object.
TileImages::~TileImages() {
  state_->owner = nullptr;
}

// Null means no address, a failed load or one still running. The pointer leads into the loaded
// hash, where a later insert may move the entry, so use it at once and do not keep it.
const QImage* TileImages::image(const QString& address, const QString& productId) {
  const QString url = getImageUrl(address.trimmed());
  if (url.isEmpty() || state_->failed.contains(url)) return nullptr;
  auto found = state_->loaded.constFind(url);
  if (found != state_->loaded.constEnd()) return &found.value();
  auto waiting = state_->waiting.find(url);
  // A load for this address is already running; the product joins its waiting set instead of
  // starting a second one.
  if (waiting != state_->waiting.end()) {
    waiting->insert(productId);
    return nullptr;
  }
  // Registered before the fetch starts, because the task runs at once up to its first suspension
  // and removes this entry when it finishes.
  state_->waiting.insert(url, QSet<QString>{productId});
  unawaited(fetchTilePicture(state_, url));
  return nullptr;
}

namespace {

// Both parameters are taken by value, since they must live in the coroutine's frame after the
// caller has returned.
QCoro::Task<> fetchTilePicture(std::weak_ptr<TileImages::State> weak, QString address) {
  QImage image = co_await ImageCache::instance().load(address);
  // Locked only after the wait, so a pending load does not keep the state alive; if TileImages is
  // gone, the result is dropped.
  auto state = weak.lock();
  if (!state) co_return;
  if (image.isNull())
    state->failed.insert(address);
  else
    state->loaded.insert(address, std::move(image));
  // The result is stored and the waiting entry removed before the callback, so a repaint it
  // triggers finds everything settled.
  const QSet<QString> ids = state->waiting.take(address);
  if (state->owner && state->owner->onLoaded) state->owner->onLoaded(ids);
}

}  // namespace

ProductTileDelegate::ProductTileDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

double ProductTileDelegate::gap() const {
  return Scale::w(12);
}

// Null covers a missing model, an invalid index, absent rows and a row beyond the list; paint then
// leaves the cell blank.
const Product* ProductTileDelegate::productAt(const QModelIndex& index) const {
  if (!model_ || !index.isValid() || !model_->rows()) return nullptr;
  const auto row = static_cast<std::size_t>(index.row());
  return row < model_->rows()->size() ? (*model_->rows())[row].product : nullptr;
}

// Uses the same font, rectangle and line limit as paint, so the result is the lines as drawn, cuts
// included.
QStringList ProductTileDelegate::nameLinesIn(const Product& product, const QRectF& cell) const {
  return tileNameLines(product.name.value_or(QString()), Theme::font(nameSize(larger_), false),
                       TileGeometry::of(cell, gap(), larger_).name, nameLines());
}

// Only a manager's tiles have a badge, so for others there is no area to hit.
std::optional<QRectF> ProductTileDelegate::badgeRect(const QRectF& cell) const {
  if (!manager_) return std::nullopt;
  return TileGeometry::of(cell, gap(), larger_).badge;
}

// The index plays no part: all tiles share one size.
QSize ProductTileDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
  return cell_;
}

void ProductTileDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
  const Product* product = productAt(index);
  if (!product) return;
  QPainter& p = *painter;
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  const TileGeometry g = TileGeometry::of(QRectF(option.rect), gap(), larger_);
  const bool unavailable = product->visibility == ItemVisibilityEnum::unavailable;
  // Holds for all that follows up to the focus frame, which sets its own opacity.
  if (unavailable) p.setOpacity(0.5);

  p.setPen(Qt::NoPen);
  p.setBrush(color(kTileFace));
  p.drawRoundedRect(g.card, Scale::r(kRadius), Scale::r(kRadius));

  // The picture, or the item's own colour when the shop shows colours.
  QPainterPath square;
  square.addRoundedRect(g.picture, Scale::r(8), Scale::r(8));
  // An inner save, so that the rounded clip covers the picture and type label but not the badge
  // and texts drawn after it.
  p.save();
  p.setClipPath(square);
  if (colorMode_) {
    // When the item has no usable colour of its own, the disabled colour fills the square.
    const std::optional<QColor> own = toColor(product->backgroundColor.value_or(QString()));
    p.fillRect(g.picture, own.value_or(color(AppColors::disabled)));
  } else {
    paintTilePicture(p, images_, product->photo.value_or(QString()),
                     product->id.value_or(QString()), g.picture);
  }
  if (auto label = tileTypeLabel(product->type))
    paintTypeLabel(p, g.typeLabel, *label, larger_ ? 13 : 12);
  p.restore();

  if (manager_) paintTileBadge(p, g.badge, product->visibility);

  const TileTexts texts = TileTexts::of(*product, session_);
  p.setPen(color(AppColors::text));
  const QFont nameFont = Theme::font(nameSize(larger_), false);
  p.setFont(nameFont);
  const double lineHeight = QFontMetricsF(nameFont).lineSpacing();
  double y = g.name.top();
  for (const QString& line : tileNameLines(texts.name, nameFont, g.name, nameLines())) {
    p.drawText(QRectF(g.name.left(), y, g.name.width(), lineHeight), Qt::AlignLeft | Qt::AlignTop,
               line);
    y += lineHeight;
  }
  const QFont priceFont = Theme::font(priceSize(larger_), true);
  p.setFont(priceFont);
  const QFontMetricsF priceMetrics(priceFont);
  const QString price = priceMetrics.elidedText(texts.price, Qt::ElideRight, g.prices.width());
  p.drawText(g.prices, Qt::AlignLeft | Qt::AlignVCenter, price);
  if (texts.struckPrice) {
    QFont struck = Theme::font(struckSize(larger_), false);
    struck.setStrikeOut(true);
    p.setFont(struck);
    p.setPen(color(AppColors::secondaryText));
    // The old price starts 6 scaled units after the price as drawn, elision included: at scale 1,
    // a price 40 wide puts it at 46, and it is cut to the width left over.
    const double left = priceMetrics.horizontalAdvance(price) + Scale::w(6);
    const QRectF rest = g.prices.adjusted(left, 0, 0, 0);
    p.drawText(rest, Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(struck).elidedText(*texts.struckPrice, Qt::ElideRight, rest.width()));
  }

  if (option.state & QStyle::State_HasFocus) {
    // Full opacity again, so the frame is equally clear on an unavailable tile. The inset of 1
    // keeps the 2 wide stroke, centred on its path, within the card.
    p.setOpacity(1);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(color(AppColors::focusFrame), 2));
    p.drawRoundedRect(g.card.adjusted(1, 1, -1, -1), Scale::r(kRadius), Scale::r(kRadius));
  }
  p.restore();
}

}  // namespace zelmora
