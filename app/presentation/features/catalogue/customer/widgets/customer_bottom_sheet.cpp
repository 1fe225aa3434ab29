/*
 * Shows grouped customers as a searchable list that paints its own cards, and closes with the
 * customer who was picked or who came back from the detail or create step. customerPickerRows()
 * flattens the groups into heading and card rows, the model holds them, and the delegate measures,
 * paints and hit-tests them. The sheet takes the customers' state in through render(), which
 * rebuilds the rows only when the page or the groups change. Work that may finish after the sheet
 * is gone checks alive_ or a QPointer first.
 */
#include "app/presentation/features/catalogue/customer/widgets/customer_bottom_sheet.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtGui/QImage>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <any>
#include <cmath>

#include "app/common/di/service_locator.h"
#include "app/common/utils/error_routing.h"
#include "app/common/utils/phone/phone_number_format.h"
#include "app/data/app_config/app_config.h"
#include "app/presentation/common/user/user_cubit.h"
#include "app/presentation/features/catalogue/customer/bloc/customer_bloc.h"
#include "app/presentation/features/catalogue/customer/bloc/customer_metrics_cubit.h"
#include "app/presentation/features/catalogue/customer/widgets/customer_modal_title_widget.h"
#include "app/presentation/features/catalogue/customer/widgets/tier_badge.h"
#include "app/presentation/features/crm/crm_entry.h"
#include "app/presentation/features/crm/crm_format.h"
#include "app/presentation/features/crm/crm_interactor.h"
#include "app/presentation/features/crm/crm_palette.h"
#include "app/presentation/features/crm/widgets/crm_components.h"
#include "app/presentation/features/crm/widgets/crm_kpi_strip.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/box_fit.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/placeholders.h"
#include "app/presentation/kit/pull_to_refresh.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/mixins/after_layout.h"
#include "app/presentation/theme/crm_colors.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"

namespace zelmora {

using namespace Qt::StringLiterals;

namespace {

// These are design units, not pixels: pass them through pickerPx() before they meet a painter or a
// rectangle.
constexpr double kPickerChipHeight = 28;  // .w
constexpr double kPickerEditWidth = 40;   // .w
constexpr double kPickerPadding = 12;     // .w
constexpr double kPickerAvatar = 40;      // .w
constexpr QRgb kPickerCardBorder = 0xFFE3E5E8;

double pickerPx(double design) {
  return Scale::w(design);
}

// Gives a row an identity from its contents. A heading for group A is "h|A"; a row of that group
// with the ids 7 and 9 is "c|A|7|9". A customer without an id is known by the phone number, and
// without that by the name.
QString pickerRowId(const CustomerPickerRow& row) {
  QString id = (row.isHeader ? u"h|"_s : u"c|"_s) + row.group;
  for (const Customer* c : row.cards)
    id += u'|' + c->id.value_or(c->phoneNumber.value_or(c->name()));
  return id;
}

bool sameText(const std::optional<QString>& value, const QString& key) {
  return value && !value->isEmpty() && *value == key;
}

}  // namespace

std::shared_ptr<const std::vector<CustomerPickerRow>> customerPickerRows(CustomerGroups groups,
                                                                         int perRow) {
  // At least one card a row, which also keeps the division below from a zero.
  const std::size_t per = static_cast<std::size_t>(std::max(1, perRow));
  // The rows share one allocation with the groups they point into.
  struct Held {
    CustomerGroups groups;
    std::vector<CustomerPickerRow> rows;
  };
  auto held = std::make_shared<Held>();
  held->groups = std::move(groups);
  if (held->groups) {
    // Counts the rows exactly as the loop below makes them: 5 customers at two a row take one
    // heading and (5 + 2 - 1) / 2 = 3 card rows, so 4. An empty group takes none, not even its
    // heading.
    std::size_t count = 0;
    for (const auto& [key, customers] : *held->groups)
      if (!customers.empty()) count += 1 + (customers.size() + per - 1) / per;
    held->rows.reserve(count);
    for (const auto& [key, customers] : *held->groups) {
      if (customers.empty()) continue;
      held->rows.push_back(CustomerPickerRow{true, key, {}});
      for (std::size_t i = 0; i < customers.size(); i += per) {
        CustomerPickerRow row{false, key, {}};
        for (std::size_t j = i; j < std::min(customers.size(), i + per); ++j)
          row.cards.push_back(&customers[j]);
        held->rows.push_back(std::move(row));
      }
    }
  }
  // An aliasing pointer: it points at the rows but keeps the whole Held alive. The cards are bare
  // pointers into the groups, so they stay valid for as long as someone holds this pointer, and no
  // longer on its account.
  return std::shared_ptr<const std::vector<CustomerPickerRow>>(held, &held->rows);
}

// The key may be an id, a phone number or a code, and a match on one of them is enough. More than
// one customer can therefore count as selected, for instance when one's code equals another's
// phone number.
bool isCustomerSelected(const Customer& customer, const std::optional<QString>& key) {
  if (!key || key->isEmpty()) return false;
  return sameText(customer.id, *key) || sameText(customer.phoneNumber, *key) ||
         sameText(customer.code, *key);
}

QString customerContactLine(const Customer& customer) {
  QStringList parts;
  const QString phone = formatPhoneNumber(customer.phoneNumber.value_or(QString()));
  if (!phone.isEmpty()) parts << phone;
  if (customer.email && !customer.email->isEmpty()) parts << *customer.email;
  return parts.join(u" · "_s);
}

// ---- the painted list --------------------------------------------------------------------

// What a kept painting shows besides its box: its kind, a text and a few measures; drawCached
// adds the box's size, the device's scale and the pixel phase.
struct CustomerCardDelegate::PaintedKey {
  enum Kind { face, avatar, badge } kind = face;
  QString text;
  // What a, b and c hold depends on the kind. A face has its selected flag, corner radius and edit
  // strip width; an avatar has its palette index in a; a badge has its background, its foreground
  // and its bordered flag.
  double a = 0;
  double b = 0;
  double c = 0;
  double width = 0;
  double height = 0;
  double scale = 0;
  double phaseX = 0;
  double phaseY = 0;
  bool operator==(const PaintedKey&) const = default;
  friend size_t qHash(const PaintedKey& k, size_t seed = 0) {
    return qHashMulti(seed, static_cast<int>(k.kind), k.text, k.a, k.b, k.c, k.width, k.height,
                      k.scale, k.phaseX, k.phaseY);
  }
};

struct CustomerCardDelegate::PaintedImages {
  QHash<PaintedKey, QImage> images;
  // The sum of the images' sizes; it has to change together with the hash, since drawCached()
  // decides by it when to empty the cache.
  qsizetype bytes = 0;
};

CustomerCardDelegate::CustomerCardDelegate(const CustomerPickerModel* model, QObject* parent)
    : QStyledItemDelegate(parent), model_(model), painted_(std::make_unique<PaintedImages>()) {}

CustomerCardDelegate::~CustomerCardDelegate() = default;

// Only the height carries meaning, as painting takes its width from the cell. The gap below a row
// is part of its height, and cardBox() leaves it out again. A row the model does not have gets a
// token size.
QSize CustomerCardDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
  const auto& rows = model_->rows();
  if (!rows || index.row() < 0 || index.row() >= static_cast<int>(rows->size())) return {1, 1};
  const CustomerPickerRow& row = (*rows)[static_cast<std::size_t>(index.row())];
  if (phone_) {
    // Rows 8 apart; a later section's heading adds the rest of the 16.
    double height = 0;
    if (row.isHeader)
      height = pickerPx(index.row() == 0 ? 0 : kPhoneSectionGap - kGap) +
               QFontMetricsF(Theme::font(14, true)).height();
    else if (!row.cards.empty())
      height = phoneRowHeight(*row.cards.front());
    return {1, static_cast<int>(std::lround(height + pickerPx(kGap)))};
  }
  // A card row keeps the gap under it; a later section's header adds the rest of the 14.
  double height = kCardHeight + kGap;
  // With a gap of 8 and a section gap of 14, the first heading takes 28 + 8 = 36 design units and
  // a later one (14 - 8) + 28 + 8 = 42, because the row above has already left 8 of its 14.
  if (row.isHeader) height = (index.row() == 0 ? 0 : kSectionGap - kGap) + kPickerChipHeight + kGap;
  return {1, static_cast<int>(std::lround(pickerPx(height)))};
}

// The one place that says where a card lies, used for painting as well as for hit testing. Two
// cards share the width less the gap: a cell 408 wide with a gap of 8 gives 200 each, the second
// starting at 208. Headings, empty slots and unknown rows give an empty rectangle.
QRectF CustomerCardDelegate::cardBox(const QRectF& cell, int row, int slot) const {
  const auto& rows = model_->rows();
  if (!rows || row < 0 || row >= static_cast<int>(rows->size())) return {};
  const CustomerPickerRow& r = (*rows)[static_cast<std::size_t>(row)];
  if (r.isHeader || slot < 0 || slot >= static_cast<int>(r.cards.size())) return {};
  if (phone_)
    return QRectF(cell.left(), cell.top(), cell.width(),
                  phoneRowHeight(*r.cards[static_cast<std::size_t>(slot)]));
  const double gap = pickerPx(kGap);
  const double width = (cell.width() - gap) / 2;
  return QRectF(cell.left() + slot * (width + gap), cell.top(), width, pickerPx(kCardHeight));
}

QRectF CustomerCardDelegate::controlRect(const QRectF& cell, int row, int slot,
                                         const QString& name) const {
  const QRectF card = cardBox(cell, row, slot);
  if (card.isEmpty()) return {};
  if (name == u"card"_s) return card;
  if (name == u"edit"_s && editable_ && phone_) {
    // On phones the button is a square in the top right corner, no smaller than the minimum touch
    // target. paintPhoneRow() works out the same side for the icon and the name's width, so the
    // two formulas must change together.
    const double side = std::max<double>(Theme::kMinTouchTarget, pickerPx(kPhoneEditSide));
    return QRectF(card.right() - side, card.top(), side, side);
  }
  if (name == u"edit"_s && editable_) {
    const double w = pickerPx(kPickerEditWidth);
    return QRectF(card.right() - w, card.top(), w, card.height());
  }
  return {};
}

// Asks for the edit control before settling on the card, because the control lies inside the card.
// The second slot of a phone row or of a half-filled row has an empty box, which contains no
// point, and the gaps between cards hit nothing either.
std::optional<std::pair<int, QString>> CustomerCardDelegate::hitTest(const QRectF& cell, int row,
                                                                     QPointF at) const {
  for (int slot = 0; slot < 2; ++slot) {
    if (!cardBox(cell, row, slot).contains(at)) continue;
    if (controlRect(cell, row, slot, u"edit"_s).contains(at)) return std::pair{slot, u"edit"_s};
    return std::pair{slot, u"card"_s};
  }
  return std::nullopt;
}

void CustomerCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
  const auto& rows = model_->rows();
  if (!rows || index.row() < 0 || index.row() >= static_cast<int>(rows->size())) return;
  const CustomerPickerRow& row = (*rows)[static_cast<std::size_t>(index.row())];
  QPainter& p = *painter;
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF cell(option.rect);
  if (row.isHeader && phone_) {
    const QFont font = Theme::font(14, true);
    const double line = QFontMetricsF(font).height();
    p.setFont(font);
    p.setPen(color(AppColors::secondaryText));
    // Measured up from the cell's bottom, so the extra section gap that sizeHint() gives a later
    // heading falls above the text.
    p.drawText(QRectF(cell.left(), cell.bottom() + 1 - pickerPx(kGap) - line, cell.width(), line),
               Qt::AlignLeft | Qt::AlignVCenter, row.group);
  } else if (phone_) {
    // The keyboard's frame shows only while the list has the focus; the cursor itself is kept when
    // the focus leaves.
    const bool focused = option.widget && option.widget->hasFocus();
    if (!row.cards.empty())
      paintPhoneRow(p, cardBox(cell, index.row(), 0), *row.cards.front(),
                    focused && index.row() == cursorRow_ && cursorSlot_ == 0);
  } else if (row.isHeader) {
    // The key in a chip, then a rule to the right edge.
    const QRectF band(cell.left(), cell.bottom() + 1 - pickerPx(kGap + kPickerChipHeight),
                      cell.width(), pickerPx(kPickerChipHeight));
    const QFont font = Theme::font(14, true);
    const double textWidth = QFontMetricsF(font).horizontalAdvance(row.group);
    // At least as wide as it is high, so a one-letter key sits in a square instead of a sliver.
    const QRectF chip(band.left(), band.top(), std::max(band.height(), textWidth + pickerPx(20)),
                      band.height());
    p.setPen(Qt::NoPen);
    p.setBrush(color(AppColors::background));
    p.drawRoundedRect(chip, Scale::r(8), Scale::r(8));
    p.setFont(font);
    p.setPen(color(AppColors::text));
    p.drawText(chip, Qt::AlignCenter, row.group);
    p.setPen(QPen(QColor(kPickerCardBorder), 1));
    const double y = chip.center().y();
    p.drawLine(QPointF(chip.right() + pickerPx(8), y), QPointF(band.right(), y));
  } else {
    const bool focused = option.widget && option.widget->hasFocus();
    for (int slot = 0; slot < static_cast<int>(row.cards.size()); ++slot)
      paintCard(p, cardBox(cell, index.row(), slot), *row.cards[static_cast<std::size_t>(slot)],
                focused && index.row() == cursorRow_ && slot == cursorSlot_);
  }
  p.restore();
}

// Paints through an image kept for the same key, size, scale and pixel phase. On a miss draw()
// runs on a fresh image with the box moved to 0,0, so it must work from the rectangle it is handed
// and not from the card's place. Whatever else changes the picture belongs in the key, or an older
// picture is shown in its stead.
void CustomerCardDelegate::drawCached(
    QPainter& p, const QRectF& box, PaintedKey key,
    const std::function<void(QPainter&, const QRectF&)>& draw) const {
  const QTransform& device = p.deviceTransform();
  const double scale = device.m11();
  // Only a shift and an even scale keep the image's pixels on the device's; else paint.
  if (device.type() > QTransform::TxScale || scale <= 0 || device.m22() != scale || box.isEmpty()) {
    draw(p, box);
    return;
  }
  // Splits the position into whole device pixels and a rest. A corner at 10.25 gives the origin 10
  // and the phase 0.25; the drawing is shifted by 0.25 inside the image, so its edges are smoothed
  // as if painted in place. At that phase a box 40 wide at scale 1.5 needs 60.25 pixels, rounded
  // up to 61.
  const QPointF at = device.map(box.topLeft());
  const QPointF origin(std::floor(at.x()), std::floor(at.y()));
  const QPointF phase = at - origin;
  key.width = box.width();
  key.height = box.height();
  key.scale = scale;
  key.phaseX = phase.x();
  key.phaseY = phase.y();
  QHash<PaintedKey, QImage>& images = painted_->images;
  auto found = images.constFind(key);
  if (found == images.cend()) {
    QImage image(static_cast<int>(std::ceil(phase.x() + box.width() * scale)),
                 static_cast<int>(std::ceil(phase.y() + box.height() * scale)),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
      QPainter q(&image);
      q.setRenderHints(p.renderHints());
      // The phase is in device pixels, so it is applied before the scale; the other way round it
      // would be scaled too.
      q.translate(phase);
      q.scale(scale, scale);
      draw(q, QRectF(QPointF(0, 0), box.size()));
    }
    // Set after the painting: a painter opened on an image with a pixel ratio applies that ratio
    // itself, and the explicit scale above would then count twice.
    image.setDevicePixelRatio(scale);
    // Bounded: the tiles vary with the customers scrolled past, the faces with the width.
    if (painted_->bytes + image.sizeInBytes() > 8 * 1024 * 1024) {
      // The whole cache goes at once when the next image would pass 8 MiB, and visible cards fill
      // it again as they are painted.
      images.clear();
      painted_->bytes = 0;
    }
    painted_->bytes += image.sizeInBytes();
    found = images.insert(key, image);
  }
  p.drawImage(device.inverted().map(origin), *found);
}

// Lays a card out from the right edge inwards: the edit strip, then the metrics column, each
// moving right further left, and the name block gets what remains. Face, avatar and badge go
// through the cache, while the texts are painted directly.
void CustomerCardDelegate::paintCard(QPainter& p, const QRectF& box, const Customer& c,
                                     bool focused) const {
  const bool selected = isCustomerSelected(c, key_);
  const double radius = Scale::r(12);
  const double editWidth = editable_ ? pickerPx(kPickerEditWidth) : 0;
  const int icon = static_cast<int>(std::lround(pickerPx(18)));
  drawCached(
      p, box, {.kind = PaintedKey::face, .a = selected ? 1.0 : 0.0, .b = radius, .c = editWidth},
      [&](QPainter& q, const QRectF& face) {
        q.setPen(QPen(selected ? color(AppColors::primary) : QColor(kPickerCardBorder), 1));
        q.setBrush(selected ? color(AppColors::primaryLight) : color(AppColors::surface));
        // Half a pixel in on each side, so the one-pixel outline stays inside the box and is not
        // cut off at the image's edge.
        q.drawRoundedRect(face.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
        if (editWidth <= 0) return;
        const QRectF edit(face.right() - editWidth, face.top(), editWidth, face.height());
        q.drawLine(QPointF(edit.left(), edit.top() + 1), QPointF(edit.left(), edit.bottom() - 1));
        const QImage pencil = SvgIcon::render(u"assets/icons/ic_pencil.svg"_s, QSize(icon, icon),
                                              color(AppColors::disabledLabel));
        q.drawImage(QPointF(edit.center().x() - icon / 2.0, edit.center().y() - icon / 2.0),
                    pencil);
      });

  const double pad = pickerPx(kPickerPadding);
  double right = editable_ ? box.right() - editWidth - pad : box.right() - pad;

  const double avatar = pickerPx(kPickerAvatar);
  const QRectF avatarBox(box.left() + pad, box.center().y() - avatar / 2, avatar, avatar);
  const std::optional<QString> seed =
      c.id && !c.id->isEmpty() ? c.id : std::optional<QString>(c.name());
  const QString fullName = c.name();
  // The key holds the initials and the colour index instead of the customer, so customers who
  // agree in both share one picture.
  drawCached(p, avatarBox,
             {.kind = PaintedKey::avatar,
              .text = CrmFormat::initials(fullName),
              .a = double(CrmPalette::avatarIndex(seed))},
             [&](QPainter& q, const QRectF& tile) { paintCrmAvatar(q, tile, seed, fullName); });

  std::optional<CustomerMetrics> figures;
  if (crm_ && metrics_) figures = metrics_->metricsFor(c.phoneNumber);
  if (crm_) {
    const MetricsColumnTexts texts = metricsColumnTexts(c.pointsBalance, figures);
    if (!texts.isEmpty()) {
      const QSizeF size = metricsColumnSize(texts);
      const QRectF column(right - size.width(), box.center().y() - size.height() / 2, size.width(),
                          size.height());
      paintMetricsColumn(p, column, texts);
      right = column.left() - pickerPx(8);
    }
  }

  const double left = avatarBox.right() + pad;
  const double width = std::max(1.0, right - left);
  const QFont nameFont = Theme::font(15, true);
  const QFont smallFont = Theme::font(13, false);
  const double nameLine = QFontMetricsF(nameFont).height();
  const double smallLine = QFontMetricsF(smallFont).height();
  const std::optional<DateTime> dob = c.dob;
  const QString contact = customerContactLine(c);
  // Height of the text block, centred on the card. With a name line of 20, small lines of 16 and a
  // gap of 2, contact and birthday bring it to 20 + 18 + 18 = 56, so the name starts 28 above the
  // middle.
  const double lines = nameLine + (contact.isEmpty() ? 0 : smallLine + pickerPx(2)) +
                       (dob ? smallLine + pickerPx(2) : 0);
  double y = box.center().y() - lines / 2;

  std::optional<TierBadgeLook> badge;
  if (crm_) badge = rowTierBadge(c.tierName, figures);
  double nameWidth = width;
  QSizeF badgeSize;
  if (badge) {
    badgeSize = tierBadgeSize(*badge);
    // Room for the badge is set aside before the name is shortened, so a long name cannot push the
    // badge off the card.
    nameWidth = std::max(1.0, width - badgeSize.width() - pickerPx(6));
  }
  p.setFont(nameFont);
  p.setPen(selected ? color(AppColors::primary) : color(AppColors::text));
  const QString name = QFontMetricsF(nameFont).elidedText(fullName, Qt::ElideRight, nameWidth);
  p.drawText(QRectF(left, y, nameWidth, nameLine), Qt::AlignLeft | Qt::AlignVCenter, name);
  if (badge) {
    // Placed after the width the shortened name really takes, not after the room set aside, so the
    // badge follows closely on a short name.
    const double x = left + QFontMetricsF(nameFont).horizontalAdvance(name) + pickerPx(6);
    const TierBadgeLook& look = *badge;
    drawCached(p, QRectF(QPointF(x, y + (nameLine - badgeSize.height()) / 2), badgeSize),
               {.kind = PaintedKey::badge,
                .text = look.label,
                .a = double(look.colors.background),
                .b = double(look.colors.foreground),
                .c = look.bordered ? 1.0 : 0.0},
               [&look](QPainter& q, const QRectF& pill) { paintTierBadge(q, pill, look); });
  }
  y += nameLine + pickerPx(2);
  if (!contact.isEmpty()) {
    p.setFont(smallFont);
    p.setPen(selected ? QColor(CrmColors::selectedContact) : color(AppColors::secondaryText));
    p.drawText(QRectF(left, y, width, smallLine), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(smallFont).elidedText(contact, Qt::ElideRight, width));
    y += smallLine + pickerPx(2);
  }
  if (dob) paintBirthdayRow(p, QRectF(left, y, width, smallLine), birthdayLook(*dob, selected));

  if (focused) {
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(color(AppColors::focusFrame), 2));
    p.drawRoundedRect(box.adjusted(1, 1, -1, -1), radius, radius);
  }
}

namespace {

// Shared by phoneRowHeight() and paintPhoneRow(), so that the height is measured with the fonts
// the row is painted in.
QFont phoneNameFont() {
  return Theme::font(15, true);
}

QFont phoneSmallFont() {
  return Theme::font(13, false);
}

}  // namespace

// Adds up the same steps by which paintPhoneRow() moves y; a line added there has to be added
// here. At scale 1, with a name line of 20, a small line of 16, the extras and no birthday, it is
// 20 + 4 + 16 + 20 + 4 = 64, and 88 with the padding of 12 above and below. Short rows are raised
// to the minimum.
double CustomerCardDelegate::phoneRowHeight(const Customer& c) const {
  const double pad = pickerPx(kPickerPadding);
  const double small = QFontMetricsF(phoneSmallFont()).height();
  // The badge's line is kept whenever the extras show: figures that arrive later move nothing.
  double left = QFontMetricsF(phoneNameFont()).height() + pickerPx(4) + small;
  if (crm_) left += pickerPx(20) + pickerPx(4);
  if (c.dob) left += pickerPx(2) + small;
  return std::max(left + 2 * pad, std::max<double>(Theme::kMinTouchTarget, pickerPx(64)));
}

void CustomerCardDelegate::paintPhoneRow(QPainter& p, const QRectF& box, const Customer& c,
                                         bool focused) const {
  const bool selected = isCustomerSelected(c, key_);
  const double radius = Scale::r(12);
  p.setPen(selected ? QPen(color(AppColors::primary), 1.5) : QPen(QColor(kPickerCardBorder), 1));
  p.setBrush(selected ? color(AppColors::primaryLight) : color(AppColors::fieldFill));
  p.drawRoundedRect(box.adjusted(0.75, 0.75, -0.75, -0.75), radius, radius);

  const double pad = pickerPx(kPickerPadding);
  const double editSide =
      editable_ ? std::max<double>(Theme::kMinTouchTarget, pickerPx(kPhoneEditSide)) : 0;
  if (editable_) {
    const int icon = static_cast<int>(std::lround(pickerPx(18)));
    const QRectF corner(box.right() - editSide, box.top(), editSide, editSide);
    p.drawImage(QPointF(corner.center().x() - icon / 2.0, corner.center().y() - icon / 2.0),
                SvgIcon::render(u"assets/icons/ic_edit.svg"_s, QSize(icon, icon),
                                color(AppColors::primary)));
  }
  double right = box.right() - pad;
  const QFont nameFont = phoneNameFont();
  const QFont smallFont = phoneSmallFont();
  const double nameLine = QFontMetricsF(nameFont).height();
  const double smallLine = QFontMetricsF(smallFont).height();
  const double left = box.left() + pad;
  double y = box.top() + pad;
  // The name leaves the corner to the edit button.
  const double nameWidth = std::max(1.0, box.right() - std::max(editSide, pad) - left);
  p.setFont(nameFont);
  p.setPen(selected ? color(AppColors::primary) : color(AppColors::text));
  p.drawText(QRectF(left, y, nameWidth, nameLine), Qt::AlignLeft | Qt::AlignVCenter,
             QFontMetricsF(nameFont).elidedText(c.name(), Qt::ElideRight, nameWidth));
  y += nameLine + pickerPx(4);

  std::optional<CustomerMetrics> figures;
  if (crm_ && metrics_) figures = metrics_->metricsFor(c.phoneNumber);
  if (crm_) {
    const MetricsColumnTexts texts = metricsColumnTexts(c.pointsBalance, figures);
    if (!texts.isEmpty()) {
      const QSizeF size = metricsColumnSize(texts);
      // The column starts below the name line, so it narrows the badge and the lines under the
      // name but not the name itself.
      const QRectF column(right - size.width(), y, size.width(), size.height());
      paintMetricsColumn(p, column, texts);
      right = column.left() - pickerPx(8);
    }
  }
  const double width = std::max(1.0, right - left);
  if (crm_) {
    if (const std::optional<TierBadgeLook> badge = rowTierBadge(c.tierName, figures)) {
      const QSizeF size = tierBadgeSize(*badge);
      paintTierBadge(p,
                     QRectF(QPointF(left, y), QSizeF(std::min(size.width(), width), size.height())),
                     *badge);
    }
    // Moves on whether or not there is a badge, as phoneRowHeight() counts this line whenever the
    // extras show.
    y += pickerPx(20) + pickerPx(4);
  }
  const QString description = c.descriptionInfo();
  p.setFont(smallFont);
  p.setPen(selected ? QColor(CrmColors::selectedContact) : color(AppColors::secondaryText));
  p.drawText(QRectF(left, y, width, smallLine), Qt::AlignLeft | Qt::AlignVCenter,
             QFontMetricsF(smallFont).elidedText(description, Qt::ElideRight, width));
  y += smallLine + pickerPx(2);
  if (c.dob) paintBirthdayRow(p, QRectF(left, y, width, smallLine), birthdayLook(*c.dob, selected));

  if (focused) {
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(color(AppColors::focusFrame), 2));
    p.drawRoundedRect(box.adjusted(1, 1, -1, -1), radius, radius);
  }
}

// The handler has the first say; a key it does not claim goes on to the list's usual handling.
void CustomerPickerListView::keyPressEvent(QKeyEvent* event) {
  if (onKey && onKey(event)) {
    event->accept();
    return;
  }
  QListView::keyPressEvent(event);
}

// ---- the sheet -----------------------------------------------------------------------------

CustomerBottomSheet::CustomerBottomSheet(CustomerPickerDeps deps, std::optional<QString> key,
                                         QWidget* parent)
    : CustomerBottomSheet(std::move(deps), std::move(key), Form::regular, parent) {}

CustomerMobileBottomSheet::CustomerMobileBottomSheet(CustomerPickerDeps deps,
                                                     std::optional<QString> key, QWidget* parent)
    : CustomerBottomSheet(std::move(deps), std::move(key), Form::phone, parent) {}

// Fills in the dependencies the caller left out before it builds anything, because the strip and
// the create button ask crmOn(), which needs the switch. The bindings come last, when the widgets
// their callbacks touch exist.
CustomerBottomSheet::CustomerBottomSheet(CustomerPickerDeps deps, std::optional<QString> key,
                                         Form form, QWidget* parent)
    : QWidget(parent), deps_(std::move(deps)), key_(std::move(key)), phone_(form == Form::phone) {
  setObjectName(u"customerPicker"_s);
  if (!deps_.crmSwitch) deps_.crmSwitch = [] { return Config::crmEnabled().value_or(false); };
  if (!deps_.newMetrics)
    deps_.newMetrics = [] { return CustomerMetricsCubit::make(ServiceLocator::instance()); };
  if (!deps_.timers) deps_.timers = qtTimerScheduler();
  if (phone_ && !deps_.interactor)
    deps_.interactor = ServiceLocator::instance().tryGet<CrmInteractor>();

  auto* column = new QVBoxLayout(this);
  const int side = Scale::px(pickerPx(phone_ ? 16 : 24));
  column->setContentsMargins(side, Scale::px(pickerPx(8)), side, 0);
  column->setSpacing(Scale::px(pickerPx(phone_ ? 12 : 16)));
  if (phone_ && crmExtras()) {
    kpi_ = new CrmKpiStrip(std::nullopt, true, this);
    kpi_->setObjectName(u"customerPickerKpi"_s);
    column->addWidget(kpi_);
  }

  auto* searchRow = new QHBoxLayout;
  searchRow->setSpacing(Scale::px(pickerPx(12)));
  CustomTextFormFieldOptions searchOptions;
  searchOptions.initialText = deps_.customers ? deps_.customers->filter() : QString();
  searchOptions.hintText = kitText("crm.searchHint");
  searchOptions.showSearchIcon = true;
  searchOptions.showClearButton = true;
  searchOptions.onChanged = [this](const QString& text) {
    if (deps_.customers) deps_.customers->add(SetCustomerFilterEvent{text});
  };
  search_ = new CustomTextFormField(std::move(searchOptions));
  search_->setObjectName(u"customerSearch"_s);
  searchRow->addWidget(search_, 1);
  // Creating needs the customer service: with the switch off it always fails.
  const bool canCreate = crmOn() && deps_.createCustomer;
  // Decided once, while the sheet is built. Without it neither create_ nor add_ is made here,
  // which is why later code tests both before using them.
  if (canCreate) {
    create_ = newCrmPrimaryButton(kitText("common.create"), u"assets/icons/ic_add.svg"_s,
                                  [this] { startCreate(); });
    create_->setObjectName(u"customerCreate"_s);
    searchRow->addWidget(create_);
  }
  column->addLayout(searchRow);

  stack_ = new QStackedWidget;
  column->addWidget(stack_, 1);

  // The delegate paints the rows itself, so this text serves whoever asks the model for it, such
  // as accessibility tools: the group for a heading, the joined names for a card row.
  model_ = new CustomerPickerModel(
      [](const CustomerPickerRow& row, int role) -> QVariant {
        if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole) return {};
        if (row.isHeader) return row.group;
        QStringList names;
        for (const Customer* c : row.cards) names << c->name();
        return names.join(u", "_s);
      },
      [](const CustomerPickerRow& row) { return pickerRowId(row); }, this);
  delegate_ = new CustomerCardDelegate(model_, this);
  delegate_->setPhoneRows(phone_);
  delegate_->setSelectedKey(key_);
  // Without a detail step there is no edit control, neither painted nor hit, and a click anywhere
  // on a card picks it.
  delegate_->setEditable(static_cast<bool>(deps_.showDetail));

  list_ = new CustomerPickerListView;
  list_->setObjectName(u"customerPickerList"_s);
  list_->setModel(model_);
  list_->setItemDelegate(delegate_);
  // The list's own selection is switched off because it works by rows, while a row here can hold
  // two cards; the sheet keeps its own cursor and key instead.
  list_->setSelectionMode(QAbstractItemView::NoSelection);
  list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_->setFrameShape(QFrame::NoFrame);
  list_->setFocusPolicy(Qt::StrongFocus);
  list_->setStyleSheet(u"QListView { background: transparent; }"_s);
  // The keys named here count as handled even when they change nothing, such as Enter without a
  // cursor, so the list's own row navigation does not step in beside the sheet's cursor.
  list_->onKey = [this](QKeyEvent* event) {
    switch (event->key()) {
      case Qt::Key_Return:
      case Qt::Key_Enter:
        pick(cursorRow_, cursorSlot_);
        return true;
      case Qt::Key_F2:
        openDetail(cursorRow_, cursorSlot_);
        return true;
      case Qt::Key_Left:
      case Qt::Key_Right:
      case Qt::Key_Up:
      case Qt::Key_Down:
        moveCursor(event->key());
        return true;
      default:
        return false;
    }
  };
  // Two filters because the events arrive in two places: mouse events at the viewport, focus
  // events at the list itself.
  list_->viewport()->installEventFilter(this);
  list_->installEventFilter(this);

  page_ = new QWidget;
  auto* pageColumn = new QVBoxLayout(page_);
  pageColumn->setContentsMargins(0, 0, 0, 0);
  pageColumn->setSpacing(0);
  refresher_ = new PullToRefresh(
      list_, [this] { refresh(); }, deps_.timers);
  // Reaching the end asks for the next page.
  refresher_->setOnLoad([this] { loadNextPage(); });
  footer_ = refresher_->loadFooter();
  footer_->setObjectName(u"customerPickerFooter"_s);
  pageColumn->addWidget(refresher_, 1);
  stack_->addWidget(page_);

  empty_ = new QWidget;
  empty_->setObjectName(u"customerPickerEmpty"_s);
  auto* emptyColumn = new QVBoxLayout(empty_);
  emptyColumn->setSpacing(Scale::px(pickerPx(12)));
  emptyColumn->addStretch(1);
  auto* picture = new QLabel;
  picture->setPixmap(QPixmap(assetPath(u"assets/images/normal_empty.png"_s))
                         .scaledToHeight(Scale::px(pickerPx(120)), Qt::SmoothTransformation));
  picture->setAlignment(Qt::AlignCenter);
  emptyColumn->addWidget(picture);
  auto* noData =
      new ThemedLabel(kitText("crm.noData"), TextRole::bodyLarge, color(AppColors::secondaryText));
  noData->setObjectName(u"customerPickerNoData"_s);
  noData->setAlignment(Qt::AlignCenter);
  emptyColumn->addWidget(noData);
  if (canCreate) {
    add_ = newCrmPrimaryButton(kitText("crm.addCustomer"), u"assets/icons/ic_add.svg"_s,
                               [this] { startCreate(); });
    add_->setObjectName(u"customerPickerAdd"_s);
    emptyColumn->addWidget(add_, 0, Qt::AlignHCenter);
  }
  emptyColumn->addStretch(2);
  stack_->addWidget(empty_);

  // The refresher took the list as its child, which moved it to the end of the Tab order.
  QWidget* beforeList = create_ ? static_cast<QWidget*>(create_) : search_->editor();
  // Each call puts its second widget right after its first, so the chain is built from the front:
  // search, create, list, add, passing over the buttons that were not made.
  if (create_) setTabOrder(search_->editor(), create_);
  setTabOrder(beforeList, list_);
  if (add_) setTabOrder(list_, add_);

  if (deps_.user)
    bindState(this, *deps_.user, [this](const UserState&) {
      const bool was = delegate_->crmExtras();
      delegate_->setCrmExtras(crmExtras());
      // The phone rows' heights follow the extras.
      if (phone_ && was != delegate_->crmExtras()) list_->doItemsLayout();
      list_->viewport()->update();
    });
  if (deps_.customers)
    bindState(this, *deps_.customers, [this](const CustomerState& s) { render(s); });
  if (deps_.customers && kpi_)
    bindSlice(
        this, *deps_.customers,
        [](const CustomerState& s) { return std::pair(s.total, s.overallTotal); },
        [this](const std::pair<std::int64_t, std::int64_t>&) { redrawKpi(); });
  redrawKpi();
}

// Without a customers' bloc a default state supplies the totals, so the strip can be drawn before
// there is data and also without a source of it.
void CustomerBottomSheet::redrawKpi() {
  if (!kpi_) return;
  const CustomerState empty;
  const CustomerState& state = deps_.customers ? deps_.customers->state() : empty;
  kpi_->setKpi(CustomerModalTitleWidget::figures(summary_, state.total, state.overallTotal));
}

// The lambda captures nothing and takes what it needs as arguments: a coroutine keeps its
// parameters in its own frame, whereas captures would be gone with the temporary lambda at the
// first suspension. Holding the interactor there also keeps it alive until the answer comes.
void CustomerBottomSheet::loadSummary() {
  if (!phone_ || !crmOn() || !deps_.interactor) return;
  std::shared_ptr<bool> alive = alive_;
  QPointer<CustomerBottomSheet> self = this;
  unawaited([](std::shared_ptr<CrmInteractor> interactor, std::shared_ptr<bool> alive,
               QPointer<CustomerBottomSheet> self) -> QCoro::Task<> {
    auto response = co_await interactor->getSummary();
    // A failure leaves the list's totals and zeros.
    if (!*alive || self.isNull() || !response.isSuccess || !response.data) co_return;
    self->summary_ = *response.data;
    self->redrawKpi();
  }(deps_.interactor, std::move(alive), std::move(self)));
}

// Lowered before anything else is torn down. A QPointer is cleared only later, in the base class's
// destruction, so the shared flag is what tells waiting coroutines that this part of the object is
// already gone.
CustomerBottomSheet::~CustomerBottomSheet() {
  *alive_ = false;
  if (metrics_) metrics_->close();
}

bool CustomerBottomSheet::crmOn() const {
  return deps_.crmSwitch && deps_.crmSwitch();
}

// The extras need a user as well as the switch; the switch is asked again on every call, so the
// answer can change while the sheet is open.
bool CustomerBottomSheet::crmExtras() const {
  return deps_.user && crmEntryEnabled(deps_.user->state(), crmOn());
}

QWidget* CustomerBottomSheet::currentPage() const {
  return stack_->currentWidget();
}

// The work is done on the first showing only. The first page is requested just when the bloc holds
// no groups yet; customers it already has are shown without another request.
void CustomerBottomSheet::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (std::exchange(firstShown_, true)) return;
  loadSummary();
  QPointer<CustomerBottomSheet> self = this;
  // A turn after showing, like every screen: the sheet's frame takes the focus as it opens.
  afterFirstLayout(this, [self] {
    if (!self) return;
    self->search_->editor()->setFocus(Qt::OtherFocusReason);
    if (!self->deps_.customers) return;
    if (self->deps_.customers->mapCustomers()->empty())
      self->deps_.customers->add(GetCustomersEvent{1, {}});
  });
}

void CustomerBottomSheet::ensureMetrics() {
  // Marked as made before the factory runs, so it is asked once at most, even when it gives
  // nothing; after that the cards go without figures.
  if (std::exchange(metricsMade_, true)) return;
  metrics_ = deps_.newMetrics ? deps_.newMetrics() : nullptr;
  delegate_->setMetrics(metrics_);
  if (!metrics_) return;
  QPointer<QWidget> viewport = list_->viewport();
  // A repaint is enough when figures arrive, as no row's height depends on them.
  bindState(this, *metrics_, [viewport](const CustomerMetricsState&) {
    if (viewport) viewport->update();
  });
}

void CustomerBottomSheet::askMetrics() {
  if (!crmExtras()) return;
  ensureMetrics();
  if (!metrics_ || !deps_.customers) return;
  std::vector<std::optional<QString>> phones;
  for (const auto& [key, customers] : *deps_.customers->mapCustomers())
    for (const Customer& c : customers) phones.push_back(c.phoneNumber);
  unawaited(metrics_->loadFor(std::move(phones)));
}

// Runs for every state but rebuilds the rows only when the page number or the groups object
// differs from the last one. The groups are compared by address, so a change made inside the same
// object would go unnoticed. The empty page, the add button and the repaint are brought up to date
// each time.
void CustomerBottomSheet::render(const CustomerState& state) {
  delegate_->setCrmExtras(crmExtras());
  const bool changed = lastPage_ != state.page || lastGroups_ != state.mapCustomers.get();
  if (changed) {
    lastPage_ = state.page;
    lastGroups_ = state.mapCustomers.get();
    if (state.page == 1) refresher_->controller()->clearAllLoaded();
    askMetrics();
    // The keyboard's card follows its customer through a page that rebuilt the rows.
    const Customer* focused = customerAt(cursorRow_, cursorSlot_);
    // A copy, because focused points into the old rows, and setRows() may drop the last hold on
    // them and on the customers behind them.
    const std::optional<Customer> keep = focused ? std::optional<Customer>(*focused) : std::nullopt;
    model_->setRows(customerPickerRows(state.mapCustomers, phone_ ? 1 : 2));
    std::optional<std::pair<int, int>> at;
    if (keep) {
      const auto& rows = *model_->rows();
      for (std::size_t r = 0; r < rows.size() && !at; ++r)
        for (std::size_t s = 0; s < rows[r].cards.size(); ++s)
          if (*rows[r].cards[s] == *keep) at = std::pair{static_cast<int>(r), static_cast<int>(s)};
    }
    // The search compares whole customers, so one whose data changed with the reload is not found
    // again and the cursor is cleared.
    if (at)
      setCursor(at->first, at->second);
    else
      setCursor(-1, 0);
  }
  const bool none = state.customerCount() == 0;
  // An empty result shows the empty page only once loading has ended; until then the list page
  // stays, so the message does not flash up before the first answer.
  stack_->setCurrentWidget(state.status != CustomerStatus::loading && none ? empty_ : page_);
  // "Add customer" only for a search that found nobody.
  if (add_) add_->setVisible(!state.filter.trimmed().isEmpty());
  list_->viewport()->update();
}

// The pointer leads into the model's current rows: copy the customer before anything that may call
// setRows() or suspend. A heading has no cards, so it gives null like a row or slot out of range.
const Customer* CustomerBottomSheet::customerAt(int row, int slot) const {
  const auto& rows = model_->rows();
  if (!rows || row < 0 || row >= static_cast<int>(rows->size())) return nullptr;
  const CustomerPickerRow& r = (*rows)[static_cast<std::size_t>(row)];
  if (slot < 0 || slot >= static_cast<int>(r.cards.size())) return nullptr;
  return r.cards[static_cast<std::size_t>(slot)];
}

std::optional<std::pair<int, int>> CustomerBottomSheet::positionOf(const QString& key) const {
  const auto& rows = model_->rows();
  if (!rows) return std::nullopt;
  for (std::size_t r = 0; r < rows->size(); ++r)
    for (std::size_t s = 0; s < (*rows)[r].cards.size(); ++s)
      if (isCustomerSelected(*(*rows)[r].cards[s], key))
        return std::pair{static_cast<int>(r), static_cast<int>(s)};
  return std::nullopt;
}

QRect CustomerBottomSheet::controlRect(int row, int slot, const QString& name) const {
  const QRect cell = list_->visualRect(model_->index(row));
  return delegate_->controlRect(QRectF(cell), row, slot, name).toAlignedRect();
}

// The sheet and the delegate each hold the cursor, so change it through here to keep the painted
// frame and the keys on the same card. A row of -1 means no cursor and leaves the scroll position
// alone.
void CustomerBottomSheet::setCursor(int row, int slot) {
  cursorRow_ = row;
  cursorSlot_ = slot;
  delegate_->setCursor(row, slot);
  if (row >= 0) list_->scrollTo(model_->index(row));
  list_->viewport()->update();
}

bool CustomerBottomSheet::moveCursor(int key) {
  const auto& rows = model_->rows();
  if (!rows || rows->empty()) return false;
  const int count = static_cast<int>(rows->size());
  const auto cardsIn = [&](int r) {
    return static_cast<int>((*rows)[static_cast<std::size_t>(r)].cards.size());
  };
  // Steps over headings in either direction and gives -1 when no card row is left that way.
  const auto nextCardRow = [&](int from, int step) {
    for (int r = from + step; r >= 0 && r < count; r += step)
      if (cardsIn(r) > 0) return r;
    return -1;
  };
  // Without a valid cursor the first arrow key, whichever it is, lands on the first card.
  if (!customerAt(cursorRow_, cursorSlot_)) {
    const int first = nextCardRow(-1, 1);
    if (first >= 0) setCursor(first, 0);
    return first >= 0;
  }
  int row = cursorRow_;
  int slot = cursorSlot_;
  switch (key) {
    case Qt::Key_Right:
      if (slot + 1 < cardsIn(row)) {
        ++slot;
      } else if (const int next = nextCardRow(row, 1); next >= 0) {
        row = next;
        slot = 0;
      }
      break;
    case Qt::Key_Left:
      if (slot > 0) {
        --slot;
      } else if (const int prev = nextCardRow(row, -1); prev >= 0) {
        row = prev;
        slot = cardsIn(prev) - 1;
      }
      break;
    // Keeps the column where it can. Over rows of 2, 2 and 1 cards, Down from the second card of
    // the middle row lands on slot min(1, 0) = 0 of the last. From the last card row it asks for
    // more customers and the cursor stays.
    case Qt::Key_Down:
      if (const int next = nextCardRow(row, 1); next >= 0) {
        row = next;
        slot = std::min(slot, cardsIn(next) - 1);
      } else {
        loadMore();
      }
      break;
    case Qt::Key_Up:
      if (const int prev = nextCardRow(row, -1); prev >= 0) {
        row = prev;
        slot = std::min(slot, cardsIn(prev) - 1);
      }
      break;
    default:
      return false;
  }
  setCursor(row, slot);
  return true;
}

// Only the first call pops. A detail that returns after a card was picked would otherwise pop a
// second time and take away whatever lies beneath the sheet.
void CustomerBottomSheet::close(const Customer& customer) {
  if (std::exchange(closing_, true)) return;
  if (auto* navigator = Navigator::of(this)) navigator->pop(std::any(CustomerPickResult{customer}));
}

void CustomerBottomSheet::pick(int row, int slot) {
  if (const Customer* c = customerAt(row, slot)) close(*c);
}

void CustomerBottomSheet::openDetail(int row, int slot) {
  const Customer* c = customerAt(row, slot);
  if (!c || !deps_.showDetail) return;
  unawaited(runDetail(*c));
}

// Takes the customer by value, so it lives in the coroutine's frame while the list may be rebuilt
// behind the detail. Afterwards the sheet itself may be gone, hence the checks before self is
// used. No customer back means the detail ended without a choice, and the sheet stays open.
QCoro::Task<> CustomerBottomSheet::runDetail(Customer customer) {
  std::shared_ptr<bool> alive = alive_;
  QPointer<CustomerBottomSheet> self = this;
  auto shown = deps_.showDetail(this, std::move(customer));
  std::optional<Customer> back = co_await std::move(shown);
  if (!*alive || !self || !back) co_return;
  self->close(*back);
}

// Asks the switch again, since it may have gone off after the buttons were made.
void CustomerBottomSheet::startCreate() {
  if (!deps_.createCustomer || !crmOn()) return;
  unawaited(runCreate());
}

QCoro::Task<> CustomerBottomSheet::runCreate() {
  std::shared_ptr<bool> alive = alive_;
  QPointer<CustomerBottomSheet> self = this;
  auto shown = deps_.createCustomer(this);
  std::optional<Customer> created = co_await std::move(shown);
  if (!*alive || !self || !created) co_return;
  self->close(*created);
}

// Reloads the summary along with the first page. Every way out reports to the refresh controller,
// at once when there is no bloc to ask, so that the pull does not wait for an answer that cannot
// come.
void CustomerBottomSheet::refresh() {
  loadSummary();
  if (!deps_.customers) {
    refresher_->controller()->refreshFailed();
    return;
  }
  QPointer<PullToRefresh> refresher = refresher_;
  deps_.customers->add(GetCustomersEvent{1, [refresher](std::optional<QString> error) {
                                           if (!refresher) return;
                                           // A superseded load ends quietly: the newer one
                                           // brings the list.
                                           if (error && *error != u"superseded"_s)
                                             refresher->controller()->refreshFailed();
                                           else
                                             refresher->controller()->refreshCompleted();
                                         }});
}

bool CustomerBottomSheet::noMoreData() const {
  return refresher_->controller()->load() == RefreshController::Load::allLoaded;
}

// Goes through the refresher, which was given loadNextPage() as its callback, instead of calling
// that directly, so the footer's state belongs to one controller.
void CustomerBottomSheet::loadMore() {
  refresher_->loadMore();
}

// Every path has to tell the paging controller how the request ended. It is abandoned at once when
// there is no bloc, when a load is already running or when the list is empty, as there is no page
// to follow.
void CustomerBottomSheet::loadNextPage() {
  RefreshController* paging = refresher_->controller();
  const CustomerState* state = deps_.customers ? &deps_.customers->state() : nullptr;
  if (!state || state->status == CustomerStatus::loading || state->customerCount() == 0)
    return paging->loadAbandoned();
  QPointer<CustomerBottomSheet> self = this;
  deps_.customers->add(GetCustomersEvent{std::nullopt, [self](std::optional<QString> error) {
                                           if (!self) return;
                                           RefreshController* paging =
                                               self->refresher_->controller();
                                           // A superseded request is no failure, so it is dropped
                                           // without an error. After a success the bloc's current
                                           // state says whether more pages follow or the end is
                                           // reached.
                                           if (error && *error == u"superseded"_s)
                                             paging->loadAbandoned();
                                           else if (error)
                                             paging->loadFailed();
                                           else if (self->deps_.customers->state().hasReachMax)
                                             paging->setAllLoaded();
                                           else
                                             paging->loadCompleted();
                                         }});
}

// Watches without consuming: for the list and its viewport it returns false, so both still handle
// their own events. Clicks are read here because the delegate paints the cards and there are no
// child widgets to receive them.
bool CustomerBottomSheet::eventFilter(QObject* watched, QEvent* event) {
  if (watched == list_) {
    // Tabbed into: the first card in sight takes the keyboard (a click picks its own card).
    if (event->type() == QEvent::FocusIn && !customerAt(cursorRow_, cursorSlot_)) {
      const auto reason = static_cast<QFocusEvent*>(event)->reason();
      if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) {
        const QRect shown = list_->viewport()->rect();
        for (int row = 0; row < model_->rowCount(); ++row)
          if (customerAt(row, 0) && list_->visualRect(model_->index(row)).intersects(shown)) {
            setCursor(row, 0);
            break;
          }
      }
    }
    // The card's frame depends on the focus, so gaining or losing it calls for a repaint.
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
      list_->viewport()->update();
    return false;
  }
  if (watched != list_->viewport()) return QWidget::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease: {
      const auto tap = tap_.take(event);
      if (!tap) break;
      const QPoint at = tap->releasedAt;
      const QModelIndex index = list_->indexAt(at);
      // Press and release must fall on the same row; a finger or mouse that slid to another row
      // picks nothing. Which card and control were meant is then read from the point of release.
      if (!index.isValid() || list_->indexAt(tap->pressedAt) != index) break;
      const auto hit = delegate_->hitTest(QRectF(list_->visualRect(index)), index.row(), at);
      if (!hit) break;
      // The cursor moves to the clicked card first, so when the detail closes without a choice the
      // keyboard goes on from there.
      setCursor(index.row(), hit->first);
      if (hit->second == u"edit"_s)
        openDetail(index.row(), hit->first);
      else
        pick(index.row(), hit->first);
      break;
    }
    default:
      break;
  }
  return false;
}

}  // namespace zelmora
