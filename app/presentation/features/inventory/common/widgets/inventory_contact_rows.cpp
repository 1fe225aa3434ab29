/*
 * Lays out and paints the list row of a contact. `layoutContactRow` is the single source of
 * geometry: `sizeHint` takes the height from it and `paint` the rectangles, both from the content
 * that a subclass supplies through `contentOf`. A part without text keeps an empty rectangle,
 * which tells `paint` to skip it. Each text takes one line and is elided when too long, so the
 * row's height follows from the content and not from the width.
 */
#include "app/presentation/features/inventory/common/widgets/inventory_contact_rows.h"

#include "app/common/di/app_handler.h"

#include <QtGui/QPainter>

#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

// The layout measures with these three fonts and `paint` draws with them; using another font in
// one place only would make the text miss its rectangle.
QFont contactNameFont() {
  return Theme::font(TextRole::titleSmall);
}
QFont contactLineFont() {
  return Theme::font(TextRole::bodySmall);
}
QFont contactChipFont() {
  return Theme::font(TextRole::labelMedium);
}

QString contactRowName(const ContactRowContent& content) {
  return content.name.isEmpty() ? u"—"_s : content.name;
}

}  // namespace

// Works in two passes: the first adds up the heights of the text and end columns, the second walks
// down the same steps and hands out rectangles. A gap changed in one pass must be changed in the
// other, or the columns no longer fit the height reported.
ContactRowGeometry layoutContactRow(const ContactRowContent& content, QRect rect) {
  ContactRowGeometry g;
  const int pad = inventoryRowPx(16);
  const int badge = inventoryRowPx(44);
  const int control = inventoryRowControlSide();
  const int gap = inventoryRowPx(8);
  // `QRect::right()` is the last pixel inside, not the edge after it, hence the "+ 1" wherever
  // something is aligned to it. With `right` at 383, a chip 60 wide starts at 324 and covers 324
  // to 383.
  const int right = rect.right() - pad;
  const int top = rect.top() + pad;
  const QFontMetrics chipMetrics(contactChipFont());
  const int chipHeight = chipMetrics.height() + inventoryRowPx(6);
  // A chip may always grow at least as wide as the two controls with their gap.
  const int chipMax = std::max(2 * control + gap, inventoryRowPx(180));
  const auto chipWidth = [&](const QString& text) {
    // Zero width marks a missing chip and is tested as such below. Otherwise the scaled 16 makes
    // room for the inset of 8 on each side that `paint` takes off again.
    return text.isEmpty()
               ? 0
               : std::min(chipMetrics.horizontalAdvance(text) + 4 + inventoryRowPx(16), chipMax);
  };

  // The end column: the code chip, the status badge, then the two controls (none on the phone,
  // whose cards swipe).
  const bool phone = AppHandler::instance().isSmallDevice();
  const int controlsWidth = phone ? 0 : 2 * control + gap;
  const int codeWidth = chipWidth(content.code);
  const int badgeWidth = chipWidth(content.badge);
  const int endWidth = std::max({controlsWidth, codeWidth, badgeWidth});
  // Every chip present brings its own gap below it. On the desktop a code without a badge gives
  // one chip height, one gap and the control's side.
  int endHeight = phone ? 0 : control;
  for (const int w : {codeWidth, badgeWidth})
    if (w > 0) endHeight += chipHeight + inventoryRowPx(6);

  const int textLeft = rect.left() + pad + badge + inventoryRowPx(12);
  // The text column gets what the end column leaves; in a very narrow row that is zero rather than
  // a negative width.
  const int textWidth = std::max(0, right - endWidth - inventoryRowPx(12) - textLeft);
  const QFontMetrics nameMetrics(contactNameFont());
  const QFontMetrics lineMetrics(contactLineFont());
  int textHeight = nameMetrics.height();
  for (const QString* line : {&content.phone, &content.address})
    if (!line->isEmpty()) textHeight += inventoryRowPx(4) + lineMetrics.height();
  if (!content.pills.empty()) textHeight += inventoryRowPx(8) + chipHeight;

  // The tallest of icon badge, text and end column sets the row's height, and the shorter ones are
  // centred against it.
  const int inner = std::max({badge, textHeight, endHeight});
  g.height = inner + 2 * pad;
  g.badge = QRect(rect.left() + pad, top + (inner - badge) / 2, badge, badge);
  int y = top + (inner - textHeight) / 2;
  g.name = QRect(textLeft, y, textWidth, nameMetrics.height());
  y += nameMetrics.height();
  if (!content.phone.isEmpty()) {
    y += inventoryRowPx(4);
    g.phoneLine = QRect(textLeft, y, textWidth, lineMetrics.height());
    y += lineMetrics.height();
  }
  if (!content.address.isEmpty()) {
    y += inventoryRowPx(4);
    g.addressLine = QRect(textLeft, y, textWidth, lineMetrics.height());
    y += lineMetrics.height();
  }
  if (!content.pills.empty()) {
    y += inventoryRowPx(8);
    int x = textLeft;
    // On the phone the end column sits at the top, and the pills (figures) take the row's
    // width under it rather than be cut.
    const int pillsRight = phone ? right + 1 : textLeft + textWidth;
    for (const QString& pill : content.pills) {
      // A pill past the right limit shrinks to what is left, down to zero. It is still added,
      // because `paint` pairs rectangles and texts by index.
      const int w = std::min(chipWidth(pill), std::max(0, pillsRight - x));
      g.pills.push_back(QRect(x, y, w, chipHeight));
      x += w + inventoryRowPx(6);
    }
  }
  int endY = phone ? top : top + (inner - endHeight) / 2;
  if (codeWidth > 0) {
    g.codeChip = QRect(right - codeWidth + 1, endY, codeWidth, chipHeight);
    endY += chipHeight + inventoryRowPx(6);
  }
  if (badgeWidth > 0) {
    g.statusBadge = QRect(right - badgeWidth + 1, endY, badgeWidth, chipHeight);
    endY += chipHeight + inventoryRowPx(6);
  }
  // `controls` stays empty here, so the button loop in `paint` draws nothing on the phone.
  if (phone) return g;
  g.controls = layoutInventoryRowButtons({InventoryRowControl::edit, InventoryRowControl::remove},
                                         right, endY, control);
  // Index 1 is the remove control, the second in the list passed above; reordering that list would
  // switch the wrong button.
  g.controls[1].active = content.deletable;
  return g;
}

QSize ContactRowDelegate::sizeHint(const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
  const int width = option.widget ? option.widget->width() : option.rect.width();
  ContactRowContent content;
  // Without a record the row gets the height of one whose icon badge is the tallest part: 44 plus
  // twice the padding of 16.
  if (!contentOf(index, content)) return QSize(width, inventoryRowPx(76));
  // The layout does not read the rectangle's height, so zero will do.
  return QSize(width, layoutContactRow(content, QRect(0, 0, width, 0)).height);
}

void ContactRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
  ContactRowContent content;
  if (!contentOf(index, content)) return;
  // Comes after the early return, so that each `beginRow` is matched by the `endRow` at the end.
  const RowPaint row = beginRow(painter, option, index);
  const ContactRowGeometry g = layoutContactRow(content, option.rect);
  const QColor brand = color(AppColors::primary);
  const QColor grey = color(AppColors::secondaryText);
  const QColor tint = color(AppColors::primaryLight);
  // On the current row's grey the chips go white, so they stay apart from the row.
  const QColor chipFace = row.current ? color(AppColors::surface) : tint;
  // The current row's face would swallow the grey chips too, so they follow the same switch.
  const QColor greyFace = row.current ? color(AppColors::surface) : color(AppColors::fieldFill);

  painter->setPen(Qt::NoPen);
  painter->setBrush(content.greyIcon ? greyFace : tint);
  painter->drawRoundedRect(g.badge, Scale::r(8), Scale::r(8));
  const int icon = inventoryRowPx(22);
  painter->drawImage(
      QRect(g.badge.center() - QPoint(icon / 2, icon / 2), QSize(icon, icon)),
      SvgIcon::render(content.icon, QSize(icon, icon), content.greyIcon ? grey : brand));

  painter->setFont(contactNameFont());
  painter->setPen(color(AppColors::text));
  painter->drawText(
      g.name, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
      painter->fontMetrics().elidedText(contactRowName(content), Qt::ElideRight, g.name.width()));
  painter->setFont(contactLineFont());
  if (!g.phoneLine.isEmpty())
    paintIconLine(painter, g.phoneLine, u"assets/icons/ic_phone.svg"_s, content.phone, grey);
  if (!g.addressLine.isEmpty())
    paintIconLine(painter, g.addressLine, u"assets/icons/ic_pin.svg"_s, content.address, grey);

  // Set before the chips are drawn, since the lambda elides with the painter's current font
  // metrics.
  painter->setFont(contactChipFont());
  const auto chip = [&](QRect box, const QString& text, const QColor& face, const QColor& ink) {
    painter->setPen(Qt::NoPen);
    painter->setBrush(face);
    painter->drawRoundedRect(box, Scale::r(6), Scale::r(6));
    painter->setPen(ink);
    // The side insets keep the text off the rounded ends; a text wider than the remainder is
    // elided, as happens to chips held at the layout's maximum width.
    const QRect inside = box.adjusted(inventoryRowPx(8), 0, -inventoryRowPx(8), 0);
    painter->drawText(inside, Qt::AlignCenter | Qt::TextSingleLine,
                      painter->fontMetrics().elidedText(text, Qt::ElideRight, inside.width()));
  };
  for (std::size_t i = 0; i < g.pills.size(); ++i)
    chip(g.pills[i], content.pills[i], greyFace, grey);
  if (!g.codeChip.isEmpty()) chip(g.codeChip, content.code, chipFace, brand);
  if (!g.statusBadge.isEmpty()) chip(g.statusBadge, content.badge, greyFace, grey);

  // The buttons are told apart by name and not by position, so icon and colour follow the control
  // itself.
  for (const InventoryRowButton& c : g.controls) {
    const bool isDelete = c.name == InventoryRowControl::remove;
    paintButton(painter, c,
                isDelete ? u"assets/icons/ic_delete.svg"_s : u"assets/icons/ic_pencil.svg"_s,
                isDelete ? color(AppColors::error) : brand, row);
  }
  endRow(painter, row);
}

}  // namespace zelmora
