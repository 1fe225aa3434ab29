/*
 * Turns audits into rows of ready texts and flags, and paints those rows as cards. auditCardRow
 * does the warehouse lookup, the formatting and the decisions on what is allowed, so painting only
 * reads. The model from newAuditCardModel hands out a pointer to its row under AuditCardRowRole,
 * and InvAuditItemDelegate::paint fetches it there. Neighbouring cards join into one surface,
 * rounded only at the top of the first row and the bottom of the last.
 */
#include "app/presentation/features/inventory/audit/widgets/inv_audit_item_widget.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QListView>
#include <algorithm>

#include "app/common/utils/date_time_utils.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/features/inventory/audit/widgets/audit_detail_rows.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"

using namespace Qt::Literals::StringLiterals;
using namespace zelmora::units;

namespace zelmora {

namespace {

constexpr QRgb kAmber = 0xFFFFC226;
constexpr QRgb kDeletedGrey = 0xFFA7ADB2;
constexpr QRgb kChipFace = 0xFFF4F5F5;

// The hue darkened in small steps until it reads at 4.5:1 on `face`.
QRgb deepenedOn(QRgb hue, QRgb face) {
  QColor c = QColor::fromRgba(hue);
  // Contrast is tested before each step, so a hue that already reads well is returned unchanged.
  // Each step divides the brightness by 1.06; 40 of them bring it to about a tenth, and the limit
  // ends the loop even if 4.5 is never reached.
  for (int step = 0; step < 40 && contrastRatio(c.rgba(), face) < 4.5; ++step) c = c.darker(106);
  return c.rgba();
}

// A missing date is shown as the current time, so a caller for which "no date" has a meaning must
// test for it first.
QString cardDate(const std::optional<DateTime>& at) {
  return DateTimeUtils::getDate(at.value_or(DateTimeUtils::now()),
                                {.format = u"MM/dd/yyyy, HH:mm"_s});
}

}  // namespace

// No status, or one not tested here, keeps the grey pair. The text colour is derived from the
// chosen pair, so a changed hue or tint needs no third value.
AuditStatusColors auditStatusColors(std::optional<StatusAuditEnum> status) {
  QRgb hue = 0xFF7D848B, tint = 0xFFF1F2F3;
  if (status == StatusAuditEnum::draft) hue = 0xFF005BAA, tint = 0xFFEAF7FE;
  if (status == StatusAuditEnum::success) hue = 0xFFFB7331, tint = 0xFFFEE3D6;
  if (status == StatusAuditEnum::balance) hue = 0xFF13CE66, tint = 0xFFEDF9E7;
  return {hue, tint, deepenedOn(hue, tint)};
}

// The sum is signed, so +3 on one line and -3 on another cancel out. A line without a difference,
// like an audit without lines, adds nothing.
QString formatDifferenceTotal(const AuditModel& audit) {
  double total = 0;
  if (audit.inventoryAuditItems)
    for (const AuditItemModel& line : *audit.inventoryAuditItems)
      total += line.differenceQty.value_or(0);
  return shortestTwoDecimals(total);
}

// A text of 28 characters stays whole; one of 29 becomes its first 28 and the ellipsis.
QString cutAuditChipText(const QString& text) {
  return text.size() > 28 ? text.left(28) + u"…"_s : text;
}

AuditCardRow auditCardRow(const AuditModel& audit, const std::vector<WarehouseModel>& warehouses) {
  AuditCardRow row;
  row.id = audit.id.value_or(QString());
  row.status = audit.status;
  row.name = audit.name.value_or(u"—"_s);
  // Points into `warehouses` and is used only within this call; the row takes the name, not the
  // pointer.
  const WarehouseModel* listed = nullptr;
  if (audit.warehouseId) {
    const auto found =
        std::find_if(warehouses.begin(), warehouses.end(),
                     [&](const WarehouseModel& w) { return w.id == audit.warehouseId; });
    if (found != warehouses.end()) listed = &*found;
  }
  // The name from the list goes before the one carried by the audit, which serves when the
  // warehouse is not listed or is listed without a name.
  if (listed && listed->name)
    row.warehouse = listed->name;
  else if (audit.warehouse && audit.warehouse->name)
    row.warehouse = audit.warehouse->name;
  // Two different questions: the name is marked as deleted if either source says so, but only the
  // listed warehouse's deletion blocks modifying and balancing below.
  const bool listedDeleted = listed && listed->deletedAt;
  row.warehouseDeleted = listedDeleted || (audit.warehouse && audit.warehouse->deletedAt);
  row.created = cardDate(audit.createdAt);
  const auto& lines = audit.inventoryAuditItems;
  row.lineCount = lines ? static_cast<int>(lines->size()) : 0;
  row.difference = formatDifferenceTotal(audit);
  // Compares the formatted text rather than the sum, so the highlight agrees with the number
  // shown. It relies on zero being written exactly as "0.0".
  row.differenceNonZero = row.difference != u"0.0"_s;
  // The test is needed because cardDate would print the current time for an audit with no balance
  // date.
  if (audit.balanceDate) row.balanced = cardDate(audit.balanceDate);
  const bool balanced = audit.status == StatusAuditEnum::balance;
  row.canModify = !balanced && !listedDeleted;
  // The check for an empty list matters because all_of is true for no lines at all. A line without
  // an active flag counts as inactive, and one such line is enough to refuse balancing.
  row.canBalance = audit.status == StatusAuditEnum::success && !listedDeleted && lines &&
                   !lines->empty() &&
                   std::all_of(lines->begin(), lines->end(),
                               [](const AuditItemModel& l) { return l.active.value_or(false); });
  // Unlike modifying, deleting stays possible when the warehouse itself is deleted.
  row.canDelete = !balanced;
  return row;
}

// The row role carries a pointer to the model's own row, not a copy, so a reader should use it at
// once and not keep it. Its type must stay `const AuditCardRow*`, the type paint asks for. The
// second function gives the row's key, its id.
AuditCardModel* newAuditCardModel(QObject* parent) {
  return new AuditCardModel(
      [](const AuditCardRow& row, int role) -> QVariant {
        if (role == TitleRole) return row.name;
        if (role == AuditCardRowRole) return QVariant::fromValue(&row);
        return {};
      },
      [](const AuditCardRow& row) { return row.id; }, parent);
}

namespace {

// One chip: its text on the chip face, returns the chip's right edge.
qreal drawChip(QPainter* p, QPointF at, const QString& text, QRgb ink, bool struck = false,
               QRgb face = kChipFace) {
  // Setting the font anew also drops the strike-out that an earlier chip may have left on the
  // painter.
  p->setFont(Theme::font(TextRole::bodySmall));
  const QFontMetricsF metrics(p->font());
  const qreal pad = 8_w;
  const QRectF chip(at, QSizeF(metrics.horizontalAdvance(text) + 2 * pad, metrics.height() + 6_w));
  p->setPen(Qt::NoPen);
  p->setBrush(color(face));
  p->drawRoundedRect(chip, 6_r, 6_r);
  QFont font = p->font();
  font.setStrikeOut(struck);
  p->setFont(font);
  p->setPen(color(ink));
  p->drawText(chip, Qt::AlignCenter, text);
  return chip.right();
}

}  // namespace

// Works from the card's edges inwards: surface, divider and focus frame first, then the status
// tile, the badge, the name and two rows of chips. A missing row returns before save, so save and
// restore stay paired.
void InvAuditItemDelegate::paint(QPainter* p, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
  const auto* row = index.data(AuditCardRowRole).value<const AuditCardRow*>();
  if (!row) return;
  p->save();
  p->setRenderHint(QPainter::Antialiasing);
  // Set after save, so restore ends the row's opacity and the next row does not inherit it.
  if (opacity_) p->setOpacity(opacity_(index.row()));
  const bool first = index.row() == 0;
  const bool last = index.row() == index.model()->rowCount() - 1;
  const QRectF card = QRectF(option.rect).adjusted(16_w, 0, -16_w, 0);
  QPainterPath face;
  face.addRoundedRect(card, 12_r, 12_r);
  // Squares the corners that meet a neighbour by laying a rectangle over that half of the rounded
  // card. A single row is both first and last and keeps all four corners round.
  if (!first) face.addRect(card.adjusted(0, 0, 0, -card.height() / 2));
  if (!last) face.addRect(card.adjusted(0, card.height() / 2, 0, 0));
  // The added halves overlap the rounded shape; under the default odd-even rule the overlap would
  // become a hole.
  face.setFillRule(Qt::WindingFill);
  p->fillPath(face.simplified(), color(AppColors::surface));
  if (!last) {
    p->setPen(QPen(color(AppColors::switchTrackOff), 1));
    p->drawLine(card.bottomLeft() + QPointF(16_w, 0), card.bottomRight() - QPointF(16_w, 0));
  }
  if (option.state & QStyle::State_HasFocus) {
    p->setPen(QPen(color(AppColors::focusFrame), 2));
    p->setBrush(Qt::NoBrush);
    p->drawRoundedRect(card.adjusted(2, 2, -2, -2), 10_r, 10_r);
  }

  const AuditStatusColors colours = auditStatusColors(row->status);
  const QRectF tile(card.left() + 16_w, card.top() + 16_w, 48_w, 48_w);
  p->setPen(Qt::NoPen);
  p->setBrush(color(colours.tint));
  p->drawRoundedRect(tile, 10_r, 10_r);
  p->setPen(QPen(color(colours.hue), 2.5_w));
  p->setBrush(Qt::NoBrush);
  // Leaves 48 - 30 = 18 by 48 - 24 = 24 units in the tile for the outlined sheet.
  const QRectF sheet = tile.adjusted(15_w, 12_w, -15_w, -12_w);
  p->drawRoundedRect(sheet, 3_r, 3_r);
  p->drawLine(QPointF(sheet.left() + 4_w, sheet.center().y()),
              QPointF(sheet.right() - 4_w, sheet.center().y()));

  const qreal left = tile.right() + 16_w;
  // The right limit of the name. A badge moves it to 12 units before its own left edge; without a
  // status the name may use the full width.
  qreal right = card.right() - 16_w;
  // First row: the badge at the right, the name before it.
  p->setFont(Theme::font(TextRole::titleSmall));
  const QFontMetricsF titleMetrics(p->font());
  if (row->status) {
    const QString badge = title(*row->status);
    p->setFont(Theme::font(TextRole::labelMedium));
    const QFontMetricsF metrics(p->font());
    const QRectF chip(right - metrics.horizontalAdvance(badge) - 20_w, card.top() + 16_w,
                      metrics.horizontalAdvance(badge) + 20_w, metrics.height() + 6_w);
    p->setPen(Qt::NoPen);
    p->setBrush(color(colours.tint));
    p->drawRoundedRect(chip, 10_r, 10_r);
    p->setPen(color(colours.text));
    p->drawText(chip, Qt::AlignCenter, badge);
    right = chip.left() - 12_w;
  }
  // The badge changed the font, so the title font is set again to match titleMetrics, which
  // measured the name.
  p->setFont(Theme::font(TextRole::titleSmall));
  p->setPen(color(AppColors::text));
  const QRectF nameBox(left, card.top() + 16_w, right - left, titleMetrics.height() + 6_w);
  p->drawText(nameBox, Qt::AlignLeft | Qt::AlignVCenter,
              titleMetrics.elidedText(row->name, Qt::ElideRight, nameBox.width()));

  const QFontMetricsF chipMetrics(Theme::font(TextRole::bodySmall));
  // A chip is its text height plus 6 units, so a step of 14 leaves a gap of 8 between the two
  // rows.
  const qreal rowStep = chipMetrics.height() + 14_w;
  QPointF at(left, nameBox.bottom() + 8_w);
  // Without a warehouse `at` does not move, and the creation date takes the first place in the
  // row.
  if (row->warehouse)
    at.setX(drawChip(p, at, cutAuditChipText(*row->warehouse),
                     row->warehouseDeleted ? kDeletedGrey : AppColors::secondaryText,
                     row->warehouseDeleted) +
            8_w);
  drawChip(p, at, row->created, AppColors::secondaryText);

  at = QPointF(left, at.y() + rowStep);
  const Translations& texts = t();
  at.setX(drawChip(p, at,
                   cutAuditChipText(texts.inventory().numberIngredients({.n = row->lineCount})),
                   AppColors::secondaryText) +
          8_w);
  const QString difference = texts.inventory().differenceValue() + u": "_s + row->difference;
  at.setX(drawChip(p, at, cutAuditChipText(difference),
                   row->differenceNonZero ? AppColors::text : AppColors::secondaryText, false,
                   row->differenceNonZero ? kAmber : kChipFace) +
          8_w);
  if (row->balanced) drawChip(p, at, u"✓ "_s + *row->balanced, 0xFF1F6E3A, false, 0xFFEDF9E7);
  p->restore();
}

// The height is fixed and does not follow the content, so anything that makes the layout in paint
// taller needs a larger kHeight as well.
QSize InvAuditItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
  return QSize(option.rect.width(), qRound(double(kHeight) * 1_w));
}

}  // namespace zelmora
