/*
 * Paints the tiles and chips of the menu, category and product views as Qt item delegates. Each
 * paint() looks up its record by row and returns if there is none. It then sets opacity and offset
 * from the entrance clock and draws the face, the content and last the focus frame, all inside one
 * save() and restore(). Menus and categories share the helpers of the unnamed namespace. Product
 * tiles take their rectangles from ProductTileV2Geometry::of(), so badgeRect() and nameLinesIn()
 * work from the same numbers as paint(). Without a clock the entrance values are 1 and tiles stand
 * in their final place.
 */
#include "app/presentation/features/catalogue/widgets/menu/menu_tile_delegates.h"

#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtSvg/QSvgRenderer>
#include <QtWidgets/QStyle>

#include <algorithm>
#include <cmath>

#include "app/common/di/app_handler.h"
#include "app/presentation/kit/box_fit.h"
#include "app/presentation/kit/string_color.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"

namespace zelmora {

using namespace std::chrono_literals;

QColor tileFace(const std::optional<QString>& colorText, QColor fallback) {
  // A missing text goes on as an empty string, so toColor() alone decides what counts as a colour.
  const std::optional<QColor> own = toColor(colorText.value_or(QString()));
  return own ? *own : fallback;
}

QColor inkOn(const QColor& face) {
  // A translucent face lies over the white page.
  const double a = face.alphaF();
  // Each channel is mixed as value * a + 255 * (1 - a) and cut to an integer: a red of 100 at a =
  // 0.5 gives 50 + 127.5, so 177. At a = 1 the face is unchanged, at a = 0 it is white.
  const QColor over(int(face.red() * a + 255 * (1 - a)), int(face.green() * a + 255 * (1 - a)),
                    int(face.blue() * a + 255 * (1 - a)));
  const double dark = contrastRatio(AppColors::text, over.rgb());
  const double light = contrastRatio(0xFFFFFFFF, over.rgb());
  // Equal contrast goes to the dark text.
  return dark >= light ? color(AppColors::text) : QColor(Qt::white);
}

bool isInert(const HomeMenu& menu) {
  return menu.visibility != ItemVisibilityEnum::visible;
}

// Narrower than the menu overload: a menu is inert in every state but visible, a category in the
// unavailable state alone.
bool isInert(const Category& category) {
  return category.visibility == ItemVisibilityEnum::unavailable;
}

namespace {

template <typename Row>
const Row* rowAt(const RecordListModel<Row>* rows, const QModelIndex& index) {
  // The result points into the model's list and is no copy, so it must not be kept past a change
  // of rows. Null covers a missing model, an invalid index, an absent list and a row past the end.
  if (!rows || !index.isValid() || !rows->rows()) return nullptr;
  // A valid index has a row of 0 or more, so the cast to an unsigned type cannot wrap.
  const auto at = static_cast<std::size_t>(index.row());
  return at < rows->rows()->size() ? &(*rows->rows())[at] : nullptr;
}

// The static is set on the first call, so the SVG is loaded when a selected chip is first painted.
// Every chip then shares the one renderer.
QSvgRenderer& returnIcon() {
  // Kept for the process like the kit's icons.
  static auto* renderer = new QSvgRenderer(assetPath(QStringLiteral("assets/icons/ic_return.svg")));
  return *renderer;
}

// The name centred in `box` on up to `maxLines` lines.
void drawCentredName(QPainter& p, const QString& name, const QFont& font, const QRectF& box,
                     int maxLines) {
  // Neither name helper sets a pen, so the caller must choose the ink before calling.
  p.setFont(font);
  const QStringList lines = tileNameLines(name, font, box, maxLines);
  const double line = QFontMetricsF(font).lineSpacing();
  // The block of lines is centred as a whole: with a centre at 100 and two lines of 20, y starts
  // at 80 and the lines fill 80 to 120.
  double y = box.center().y() - line * lines.size() / 2;
  for (const QString& text : lines) {
    p.drawText(QRectF(box.left(), y, box.width(), line), Qt::AlignCenter, text);
    y += line;
  }
}

void drawFocus(QPainter& p, const QStyleOptionViewItem& option, const QRectF& card, double r) {
  if (!(option.state & QStyle::State_HasFocus)) return;
  p.save();
  // Full opacity makes the frame of a half-opaque or still fading tile as clear as any other. The
  // painter's translation and scale stay in force, so the frame moves with its tile.
  p.setOpacity(1);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(color(AppColors::focusFrame), 2));
  // A pen 2 wide reaches 1 to each side of its path, so the inset of 1 keeps the stroke within the
  // card.
  p.drawRoundedRect(card.adjusted(1, 1, -1, -1), r, r);
  p.restore();
}

// The picture of `address` clipped to the rounded `box`.
void drawClippedPicture(QPainter& p, TileImages& images, const std::optional<QString>& address,
                        const std::optional<QString>& id, const QRectF& box, double r) {
  QPainterPath clip;
  clip.addRoundedRect(box, r, r);
  // The clip must end with the picture, or it would cut off the name drawn below it afterwards.
  p.save();
  p.setClipPath(clip);
  paintTilePicture(p, images, address.value_or(QString()), id.value_or(QString()), box);
  p.restore();
}

// The name on one line in `box`, elided to its width.
void drawElidedName(QPainter& p, const QString& name, const QFont& font, const QRectF& box,
                    Qt::Alignment align) {
  p.setFont(font);
  p.drawText(box, align, QFontMetricsF(font).elidedText(name, Qt::ElideRight, box.width()));
}

// The return icon before a selected chip's name, fading in over 200 ms while it slides in from
// 20 pixels to the left over 300 ms; its width.
double drawReturnIcon(QPainter& p, const EntranceClock* clock, int index, QPointF at, double side) {
  const double fade = clock ? clock->progress(index, 200ms) : 1.0;
  const double slide = clock ? clock->progress(index, 300ms) : 1.0;
  p.save();
  // Multiplying by the current opacity keeps the dimming and the entrance fade already set for the
  // chip.
  p.setOpacity(p.opacity() * fade);
  // `at` is the middle of the icon's left edge at rest. With at.x() = 100 and slide = 0.25 the
  // icon is drawn at 100 - 15 = 85.
  returnIcon().render(&p, QRectF(at.x() - 20 * (1 - slide), at.y() - side / 2, side, side));
  p.restore();
  return side;
}

// Where a tile's picture sits: `inset` from the card's top and sides, its name `textGap` below.
struct TilePictureLayout {
  double inset;
  double textGap;
  double radius;
};

// With `images`, the picture above the name on one line; without, the name centred on up to
// two lines.
void drawTileContent(QPainter& p, TileImages* images, const std::optional<QString>& name,
                     const std::optional<QString>& address, const std::optional<QString>& id,
                     const QRectF& card, const TilePictureLayout& layout) {
  const QString text = name.value_or(QString());
  const QFont font = Theme::font(16, true);
  // The null pointer is the switch to colour mode; there is no separate flag.
  if (!images) {
    const double pad = Scale::w(12);
    drawCentredName(p, text, font, card.adjusted(pad, pad, -pad, -pad), 2);
    return;
  }
  const double pad = Scale::w(8);
  const double line = QFontMetricsF(font).lineSpacing();
  // The height is what remains after the inset, the name line and two pads: a card 200 high with
  // inset 8, pad 8 and a line of 20 leaves 200 - 8 - 16 - 20 = 156. A card too short for the line
  // gets a picture of height 0 instead of a negative one.
  const QRectF picture(card.left() + layout.inset, card.top() + layout.inset,
                       card.width() - 2 * layout.inset,
                       std::max(0.0, card.height() - layout.inset - 2 * pad - line));
  drawClippedPicture(p, *images, address, id, picture, layout.radius);
  drawElidedName(
      p, text, font,
      QRectF(card.left() + pad, picture.bottom() + layout.textGap, card.width() - 2 * pad, line),
      Qt::AlignCenter);
}

}  // namespace

// This space is taken out of the cell itself: grid tiles give up half of it on each side, chips
// all of it on the right.
double MenuCatalogueDelegate::gap() const {
  return Scale::w(12);
}

// --- menu tiles ---

const HomeMenu* MenuTileDelegate::menuAt(const QModelIndex& index) const {
  return rowAt(rows_, index);
}

void MenuTileDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
  const HomeMenu* menu = menuAt(index);
  if (!menu) return;
  QPainter& p = *painter;
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  // The entrance opacity and the dimming multiply, so an inert tile fades in to 0.5 and not to 1.
  p.setOpacity(opacityAt(index.row()) * (isInert(*menu) ? 0.5 : 1.0));
  // At slide 0 the tile stands 50 to the left, at 0.5 it stands 25 to the left, and at 1 it is in
  // place.
  p.translate(-50 * (1 - slideAt(index.row())), 0);
  const double g = gap();
  const QRectF card = QRectF(option.rect).adjusted(g / 2, g / 2, -g / 2, -g / 2);
  const double r = Scale::r(12);
  // With pictures shown the menu's own colour is ignored and the card stays white.
  const QColor face = showImage_ ? QColor(Qt::white) : tileFace(menu->backgroundColor, Qt::white);
  p.setPen(QPen(color(kTileBorder), 1));
  p.setBrush(face);
  p.drawRoundedRect(card, r, r);
  // The outline pen is replaced here because drawTileContent() writes the name with the current
  // pen.
  p.setPen(inkOn(face));
  const double pad = Scale::w(8);
  // images_ is mutable in the base class, which lets this const method pass it on for changing.
  drawTileContent(p, showImage_ ? &images_ : nullptr, menu->name, menu->imageUrl, menu->id, card,
                  {.inset = pad, .textGap = pad / 2, .radius = Scale::r(8)});
  drawFocus(p, option, card, r);
  p.restore();
}

// --- menu chips ---

const HomeMenu* MenuChipDelegate::menuAt(const QModelIndex& index) const {
  return rowAt(rows_, index);
}

bool MenuChipDelegate::isSelected(const HomeMenu& menu) const {
  // The first test matters when nothing is selected: two empty optionals compare equal, so a menu
  // without an id would otherwise count as selected.
  return selected_ && menu.id == selected_;
}

// The size depends on the selection, and setSelectedId() only stores the id, so the view has to
// ask for sizes again after a change. With a scale of 1 and a name 100 wide, the chip is 140, or
// 172 when selected, and the cell adds the gap of 12.
QSize MenuChipDelegate::chipSize(const HomeMenu& menu) const {
  const QFontMetricsF metrics(Theme::font(18, true));
  const double pad = Scale::w(20);
  double width = metrics.horizontalAdvance(menu.name.value_or(QString())) + 2 * pad;
  if (isSelected(menu)) width += Scale::w(24) + Scale::w(8);
  // The limit applies before the gap is added. paint() elides names that no longer fit.
  width = std::min(width, Scale::w(320));
  return QSize(int(std::ceil(width + gap())), Scale::px(Scale::w(kHeight)));
}

QSize MenuChipDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
  const HomeMenu* menu = menuAt(index);
  // A missing row takes no width but keeps the height of the strip.
  return menu ? chipSize(*menu) : QSize(0, Scale::px(Scale::w(kHeight)));
}

std::optional<double> MenuChipDelegate::shimmerAt(int index) const {
  const HomeMenu* menu = rows_ ? menuAt(rows_->index(index)) : nullptr;
  // The sweep needs a selected chip and a running clock; without either the chip is painted plain.
  if (!menu || !isSelected(*menu) || !clock_ || !clock_->isRunning()) return std::nullopt;
  const auto since = clock_->sinceTurn(index);
  // A negative time means the chip's turn has not come. Both ends are cut here, so the result is
  // at least 0 and stays below 1.
  if (since.count() < 0 || since >= kShimmer) return std::nullopt;
  // The casts avoid integer division, which would give 0 throughout: 300 ms of 1,200 must give
  // 0.25.
  return double(since.count()) / double(kShimmer.count());
}

void MenuChipDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
  const HomeMenu* menu = menuAt(index);
  if (!menu) return;
  QPainter& p = *painter;
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setOpacity(opacityAt(index.row()) * (isInert(*menu) ? 0.5 : 1.0));
  p.translate(0, -20 * (1 - slideAt(index.row())));
  const bool selected = isSelected(*menu);
  // The chip leaves the whole gap at its right, matching the gap that chipSize() adds to the
  // width.
  const QRectF chip = QRectF(option.rect).adjusted(0, 1, -gap(), -1);
  const double r = Scale::r(16);
  p.setPen(QPen(color(selected ? AppColors::primary : kChipOutline), selected ? 1.5 : 1));
  p.setBrush(color(selected ? kMenuPanel : kChipFace));
  p.drawRoundedRect(chip.adjusted(0.5, 0.5, -0.5, -0.5), r, r);
  if (auto sweep = shimmerAt(index.row())) {
    QPainterPath clip;
    clip.addRoundedRect(chip, r, r);
    p.save();
    p.setClipPath(clip);
    const double band = chip.width() * 0.5;
    // The band starts wholly left of the chip and leaves it wholly at the right. For a chip 200
    // wide the band is 100: at sweep 0 it starts at -100 from the left edge, at 0.5 at 50, and
    // near 1 it approaches 200.
    const double x = chip.left() - band + (chip.width() + band) * *sweep;
    QLinearGradient shine(x, 0, x + band, 0);
    QColor orange = color(kMenuOrange);
    orange.setAlphaF(0.3);
    // Copied from the orange so that the gradient's stops differ in alpha alone.
    QColor clear = orange;
    clear.setAlphaF(0);
    shine.setColorAt(0, clear);
    shine.setColorAt(0.5, orange);
    shine.setColorAt(1, clear);
    p.fillRect(QRectF(x, chip.top(), band, chip.height()), shine);
    p.restore();
  }
  const QFont font = Theme::font(18, true);
  const QFontMetricsF metrics(font);
  const QString name = menu->name.value_or(QString());
  const double icon = selected ? Scale::w(24) : 0;
  const double spacing = selected ? Scale::w(8) : 0;
  // Uses the same padding, icon and spacing as chipSize(), so a chip under the width limit has
  // room for its full name. Change these numbers in both places together.
  const double room = chip.width() - 2 * Scale::w(20) - icon - spacing;
  const QString shown = metrics.elidedText(name, Qt::ElideRight, room);
  const double width = icon + spacing + metrics.horizontalAdvance(shown);
  // Icon and name are centred as one group, so x is the left edge of the icon when there is one
  // and of the name otherwise.
  double x = chip.center().x() - width / 2;
  if (selected) {
    drawReturnIcon(p, clock_, index.row(), QPointF(x, chip.center().y()), icon);
    x += icon + spacing;
  }
  p.setFont(font);
  p.setPen(color(selected ? AppColors::primary : AppColors::text));
  // What is left of `width` is the advance of the shown text; the extra 1 leaves slack for
  // rounding at the last glyph.
  p.drawText(QRectF(x, chip.top(), width - icon - spacing + 1, chip.height()),
             Qt::AlignLeft | Qt::AlignVCenter, shown);
  drawFocus(p, option, chip, r);
  p.restore();
}

// --- category tiles ---

const Category* CategoryTileDelegate::categoryAt(const QModelIndex& index) const {
  return rowAt(rows_, index);
}

// Without a clock the result is the final 1.02, not 1.
double CategoryTileDelegate::scaleAt(int index) const {
  // After the slide it grows to 1.02 over 200 ms and stays there.
  const double grow =
      clock_ ? clock_->progress(index, 200ms, QEasingCurve::InOutCubic, EntranceClock::kSlide)
             : 1.0;
  return 1.0 + 0.02 * grow;
}

void CategoryTileDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
  const Category* category = categoryAt(index);
  if (!category) return;
  QPainter& p = *painter;
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.setOpacity(opacityAt(index.row()) * (isInert(*category) ? 0.5 : 1.0));
  // With a scale of 1 the margin is 12 + 4 = 16, so a cell of 160 holds a card of 144. Grown to
  // 1.02 it is 146.88 wide, 1.44 more on each side, well inside the margin of 8.
  const double g = gap() + Scale::w(4);  // room for the grown tile
  const QRectF card = QRectF(option.rect).adjusted(g / 2, g / 2, -g / 2, -g / 2);
  const double scale = scaleAt(index.row());
  p.translate(-50 * (1 - slideAt(index.row())), 0);
  // Painter transforms act on coordinates in reverse order: the card's centre goes to the origin,
  // is scaled there, goes back, and only then slides. The tile therefore grows about its own
  // centre and the slide of 50 is not scaled.
  p.translate(card.center());
  p.scale(scale, scale);
  p.translate(-card.center());
  const double r = Scale::r(12);
  const QColor face =
      showImage_ ? color(kChipFace) : tileFace(category->backgroundColor, color(kChipFace));
  p.setPen(Qt::NoPen);
  p.setBrush(face);
  p.drawRoundedRect(card, r, r);
  p.setPen(inkOn(face));
  drawTileContent(p, showImage_ ? &images_ : nullptr, category->name, category->imageUrl,
                  category->id, card, {.inset = 0, .textGap = Scale::w(8), .radius = r});
  drawFocus(p, option, card, r);
  p.restore();
}

// --- category chips ---

int CategoryChipDelegate::height() {
  // The phone height is used as it is, while the wide height goes through the scale.
  return AppHandler::instance().isSmallDevice() ? kPhoneHeight : Scale::px(Scale::w(kHeight));
}

const Category* CategoryChipDelegate::categoryAt(const QModelIndex& index) const {
  return rowAt(rows_, index);
}

QSize CategoryChipDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
  const Category* category = categoryAt(index);
  // Wide chips, and rows without a category, take the fixed cell size.
  if (!category || !AppHandler::instance().isSmallDevice()) return cell_;
  const QFontMetricsF metrics(Theme::font(15, true));
  const bool selected = isSelected(*category);
  const double icon = selected ? std::min(Scale::w(20), metrics.lineSpacing()) + Scale::w(6) : 0;
  // The closing 2 pays for the pixel that paint() takes off at each side. With a scale of 1 and a
  // name 80 wide, an unselected chip needs 24 + 80 + 12 + 2 = 118. No upper limit applies, so a
  // long name makes a long chip.
  const double width = 2 * Scale::w(12) + icon +
                       metrics.horizontalAdvance(category->name.value_or(QString())) + gap() + 2;
  return QSize(int(std::ceil(width)), cell_.height());
}

bool CategoryChipDelegate::isSelected(const Category& category) const {
  // As with menus, an empty selection must not match a category that has no id.
  return selected_ && category.id == selected_;
}

void CategoryChipDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
  const Category* category = categoryAt(index);
  if (!category) return;
  QPainter& p = *painter;
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.setOpacity(opacityAt(index.row()) * (isInert(*category) ? 0.5 : 1.0));
  p.translate(0, -20 * (1 - slideAt(index.row())));
  const bool selected = isSelected(*category);
  const QRectF chip = QRectF(option.rect).adjusted(1, 1, -gap() - 1, -1);
  const double r = Scale::r(10);
  p.setPen(Qt::NoPen);
  p.setBrush(color(kChipFace));
  p.drawRoundedRect(chip, r, r);
  const QFont font = Theme::font(15, true);
  const QFontMetricsF metrics(font);
  const double line = metrics.lineSpacing();
  const double pad = Scale::w(6);
  QRectF text = chip.adjusted(pad, 0, -pad, 0);
  if (showImage_ && !AppHandler::instance().isSmallDevice()) {
    // The bottom margin holds the text row: with a chip 82 high, pad 6 and a line of 18, the
    // picture is 82 - 6 - 30 = 46 high. The name starts 3 below it and ends 9 above the chip's
    // edge.
    const QRectF picture = chip.adjusted(pad, pad, -pad, -(2 * pad + line));
    drawClippedPicture(p, images_, category->imageUrl, category->id, picture, Scale::r(8));
    text = QRectF(chip.left() + pad, picture.bottom() + pad / 2, chip.width() - 2 * pad, line);
  }
  // Limited to the line height so that the icon does not stand taller than the text row.
  const double icon = selected ? std::min(Scale::w(20), line) : 0;
  const double spacing = selected ? Scale::w(6) : 0;
  const QString shown = metrics.elidedText(category->name.value_or(QString()), Qt::ElideRight,
                                           text.width() - icon - spacing);
  const double width = icon + spacing + metrics.horizontalAdvance(shown);
  double x = text.center().x() - width / 2;
  if (selected) {
    drawReturnIcon(p, clock_, index.row(), QPointF(x, text.center().y()), icon);
    x += icon + spacing;
  }
  p.setFont(font);
  p.setPen(color(selected ? AppColors::primary : AppColors::text));
  p.drawText(QRectF(x, text.top(), width - icon - spacing + 1, text.height()),
             Qt::AlignLeft | Qt::AlignVCenter, shown);
  if (selected) {
    const double border = Scale::w(2);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(color(AppColors::primary), border));
    // Inset by half its width, the border lies inside the chip. It comes after the picture and the
    // text, so neither can cover it.
    p.drawRoundedRect(chip.adjusted(border / 2, border / 2, -border / 2, -border / 2), r, r);
  }
  drawFocus(p, option, chip, r);
  p.restore();
}

// --- product tiles ---

const Product* ProductTileDelegateV2::productAt(const QModelIndex& index) const {
  // rowAt() does not fit here because a row wraps a pointer to its product. That pointer is
  // returned as it is, so one null test by the caller covers both a missing row and a missing
  // product.
  if (!rows_ || !index.isValid() || !rows_->rows()) return nullptr;
  const auto at = static_cast<std::size_t>(index.row());
  return at < rows_->rows()->size() ? (*rows_->rows())[at].product : nullptr;
}

// Works out the card first, then picture and name for one of three layouts, and last the badge and
// type label, which hang on the corners of the picture or, in colour mode, of the padded card.
ProductTileV2Geometry ProductTileV2Geometry::of(const QRectF& cell, double gap, bool isLarge,
                                                bool colorMode, bool phone) {
  ProductTileV2Geometry g;
  g.card = cell.adjusted(gap / 2, gap / 2, -gap / 2, -gap / 2);
  const double pad = Scale::w(8);
  const QRectF inner = g.card.adjusted(pad, pad, -pad, -pad);
  const double line = QFontMetricsF(Theme::font(15, true)).lineSpacing();
  if (phone && !colorMode) {
    // The square takes the full height but at most half the width: an inner area of 300 by 90
    // gives a side of 90 and, with pad 8, leaves 300 - 90 - 8 = 202 for the name.
    const double side = std::min(inner.height(), inner.width() / 2);
    g.picture = QRectF(inner.left(), inner.top() + (inner.height() - side) / 2, side, side);
    g.name = QRectF(g.picture.right() + pad, inner.top(),
                    std::max(1.0, inner.right() - g.picture.right() - pad), inner.height());
  } else if (colorMode) {
    // Colour mode comes here on the phone too. The deeper top inset leaves space for the type
    // label and the badge.
    g.name = inner.adjusted(Scale::w(4), Scale::w(20), -Scale::w(4), -Scale::w(8));
    g.picture = QRectF();
  } else {
    // The picture keeps its ratio and gives way to the name line on short tiles.
    const double ratio = isLarge ? 2.0 : 1.375;
    double width = inner.width();
    double height = width / ratio;
    const double room = std::max(0.0, inner.height() - pad - line);
    // An inner area of 200 by 110 at ratio 2 asks for a height of 100. With pad 8 and a line of 20
    // there is room for 82, so the picture shrinks to 164 by 82 and is centred across the tile.
    if (height > room) {
      height = room;
      width = height * ratio;
    }
    g.picture = QRectF(inner.center().x() - width / 2, inner.top(), width, height);
    g.name = QRectF(inner.left(), inner.bottom() - line, inner.width(), line);
  }
  const QRectF corner = colorMode ? inner : g.picture;
  // A third of the corner's height, between 1 and the scaled 28: a picture 82 high gets a badge of
  // about 27.3.
  const double badge = std::min(Scale::w(28), std::max(1.0, corner.height() / 3));
  g.badge = QRectF(corner.right() - badge, corner.top(), badge, badge);
  const QFontMetricsF typeMetrics(Theme::font(12, true));
  // The label takes 60% of the width or what the badge leaves, whichever is less, which keeps the
  // two from overlapping.
  g.typeLabel =
      QRectF(corner.left(), corner.top(), std::min(corner.width() * 0.6, corner.width() - badge),
             typeMetrics.height() + pad / 2);
  return g;
}

ProductTileV2Geometry ProductTileDelegateV2::geometry(const QRectF& cell) const {
  return ProductTileV2Geometry::of(cell, gap(), large_, colorMode(), phone_);
}

std::optional<QRectF> ProductTileDelegateV2::badgeRect(const QRectF& cell) const {
  // The same condition as in paint(), so a rectangle is given only when a badge is drawn. It is
  // the place at rest, without the entrance offset.
  if (!manager_) return std::nullopt;
  return geometry(cell).badge;
}

QStringList ProductTileDelegateV2::nameLinesIn(const Product& product, const QRectF& cell) const {
  // Font, rectangle and line limit match those paint() hands to drawCentredName(). A wide tile
  // with a picture is drawn by drawElidedName() instead.
  return tileNameLines(product.name.value_or(QString()), Theme::font(15, true), geometry(cell).name,
                       nameLines());
}

void ProductTileDelegateV2::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
  const Product* product = productAt(index);
  if (!product) return;
  QPainter& p = *painter;
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  const bool unavailable = product->visibility == ItemVisibilityEnum::unavailable;
  p.setOpacity(opacityAt(index.row()) * (unavailable ? 0.5 : 1.0));
  // The tile rises into place: at slide 0 it stands 30 below, at 0.5 it stands 15 below.
  p.translate(0, 30 * (1 - slideAt(index.row())));
  const ProductTileV2Geometry g = geometry(QRectF(option.rect));
  const double r = Scale::r(12);
  const QColor face =
      colorMode() ? tileFace(product->backgroundColor, color(kTileFace)) : color(kTileFace);
  p.setPen(QPen(color(kProductBorder), 2));
  p.setBrush(face);
  p.drawRoundedRect(g.card.adjusted(1, 1, -1, -1), r, r);
  const QFont font = Theme::font(15, true);
  const QString name = product->name.value_or(QString());
  if (colorMode()) {
    p.setPen(inkOn(face));
    drawCentredName(p, name, font, g.name, nameLines());
  } else {
    drawClippedPicture(p, images_, product->photo, product->id, g.picture, Scale::r(8));
    p.setPen(color(AppColors::text));
    if (phone_)
      drawCentredName(p, name, font, g.name, nameLines());
    else
      drawElidedName(p, name, font, g.name, Qt::AlignLeft | Qt::AlignVCenter);
  }
  // Label and badge come after the picture because they lie over its top corners.
  if (auto label = tileTypeLabel(product->type)) paintTypeLabel(p, g.typeLabel, *label, 12);
  if (manager_) paintTileBadge(p, g.badge, product->visibility);
  drawFocus(p, option, g.card, r);
  p.restore();
}

}  // namespace zelmora
