/*
 * Turns a stock-take and the stock records around it into display-ready text, decides which
 * actions its status and warehouse allow, and paints the lines. auditDetailRows pairs each audit
 * line with a stock record and formats names, figures and units once, so painting only places
 * finished strings. The model made here hands the delegate a pointer to a row through
 * AuditDetailRowRole, and both paint and sizeHint read that row. Those two must agree on when a
 * row is open, since one reserves the height the other fills. The functions keep no state between
 * calls.
 */
#include "app/presentation/features/inventory/audit/widgets/audit_detail_rows.h"

#include <QtCore/QHash>
#include <QtGui/QPainter>
#include <algorithm>
#include <string>

#include "app/common/json/number_text.h"
#include "app/common/utils/logger.h"
#include "app/common/utils/money_utils.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"

using namespace Qt::Literals::StringLiterals;
using namespace zelmora::units;

namespace zelmora {

// Matches the stored status text against the three known values. Anything else gives nullopt,
// which makes both permission checks below refuse.
std::optional<StatusAuditEnum> auditStatusOf(const InventoryAuditModel& audit) {
  for (const StatusAuditEnum s :
       {StatusAuditEnum::draft, StatusAuditEnum::success, StatusAuditEnum::balance})
    if (audit.status == value(s)) return s;
  return std::nullopt;
}

namespace {

// The result points into `shared`, so it must not outlive or survive a change to that vector. A
// missing warehouse id, an id not in the list and a deleted warehouse all give null.
const WarehouseModel* liveWarehouse(const InventoryAuditModel& audit,
                                    const std::vector<WarehouseModel>& shared) {
  if (!audit.warehouseId) return nullptr;
  const auto found = std::find_if(shared.begin(), shared.end(), [&](const WarehouseModel& w) {
    return w.id == audit.warehouseId;
  });
  return found != shared.end() && !found->deletedAt ? &*found : nullptr;
}

// A missing figure reads "--", which keeps it distinct from a counted 0.
QString cell(const std::optional<double>& value) {
  return value ? formatNumber(*value) : u"--"_s;
}

}  // namespace

// Draft and success pass; balance and unknown statuses fail, as does an audit whose warehouse is
// gone or deleted.
bool checkCanModify(const InventoryAuditModel& audit, const std::vector<WarehouseModel>& shared) {
  const auto status = auditStatusOf(audit);
  return status && *status != StatusAuditEnum::balance && liveWarehouse(audit, shared);
}

// Narrower than checkCanModify: a draft can be modified but not balanced. An unknown status is
// nullopt, which compares unequal to success.
bool checkCanBalance(const InventoryAuditModel& audit, const std::vector<WarehouseModel>& shared) {
  return auditStatusOf(audit) == StatusAuditEnum::success && liveWarehouse(audit, shared);
}

// Drops trailing zeros but keeps one decimal: "12.50" becomes "12.5", "3.00" becomes "3.0", and
// "1.25" stays.
QString shortestTwoDecimals(double value) {
  std::string text = fixedHalfAway(value, 2);
  // Returning here also protects whole numbers from the loop below, which would cut "100" down to
  // "1" if no point stopped it.
  if (text.find('.') == std::string::npos) return QString::fromStdString(text + ".0");
  while (text.back() == '0' && text[text.size() - 2] != '.') text.pop_back();
  return QString::fromStdString(text);
}

// Finds the unit name in order of preference: the sole measure when the line has no code, the
// ingredient's measure with the line's code, then the general unit list. Without a stock record or
// measures the result is empty and nothing is logged.
QString auditMeasureUnitTitle(const InventoryAuditItemModel& stored,
                              const IngredientQuantityModel* stock,
                              const std::vector<UnitModel>* units) {
  if (!stock || !stock->ingredient || !stock->ingredient->recipeMeasures) return {};
  const auto& measures = *stock->ingredient->recipeMeasures;
  const auto unitName = [](const IngredientRecipeMeasureDetailModel& m) {
    return m.measureUnit ? m.measureUnit->name.value_or(QString()) : QString();
  };
  if (measures.empty()) return {};
  // A line in another unit than the one measure must not read as that unit (1,000-fold off).
  if (measures.size() == 1 && !stored.measureUnitCode) return unitName(measures.front());
  for (const auto& m : measures)
    if (m.measureUnitCode == stored.measureUnitCode) return unitName(m);
  // `units` may be null, in which case this fallback is skipped and the miss is logged.
  if (units && stored.measureUnitCode)
    for (const UnitModel& unit : *units)
      if (unit.code == stored.measureUnitCode) return unit.name.value_or(QString());
  logger().e(u"audit detail: no measure %1 for %2"_s.arg(stored.measureUnitCode.value_or(QString()),
                                                         stored.ingredientId.value_or(QString())));
  return {};
}

std::vector<AuditDetailLineRow> auditDetailRows(const InventoryAuditModel& audit,
                                                const std::vector<IngredientQuantityModel>& stock,
                                                const std::vector<UnitModel>* units) {
  std::vector<AuditDetailLineRow> rows;
  if (!audit.inventoryAuditItems) return rows;
  QHash<QString, const IngredientQuantityModel*> firstStock;
  firstStock.reserve(static_cast<qsizetype>(stock.size()));
  // insert overwrites an earlier entry, so walking backwards leaves the first stock record for
  // each ingredient. With records A1, B1, A2, ingredient A ends up at A1.
  for (auto it = stock.rbegin(); it != stock.rend(); ++it)
    firstStock.insert(it->ingredientId.value_or(QString()), &*it);
  rows.reserve(audit.inventoryAuditItems->size());
  int position = 0;
  for (const InventoryAuditItemModel& line : *audit.inventoryAuditItems) {
    const QString id = line.ingredientId.value_or(QString());
    const IngredientQuantityModel* match = firstStock.value(id, nullptr);
    AuditDetailLineRow row;
    row.key = id + u'#' + QString::number(position++);
    row.inStock = cell(line.inStockQty);
    row.actual = cell(line.actualQty);
    row.difference = cell(line.differenceQty);
    if (match) {
      row.expandable = true;
      const QString unit = auditMeasureUnitTitle(line, match, units);
      row.name = match->ingredient ? match->ingredient->name.value_or(QString()) : QString();
      const std::optional<QString> sku = match->ingredient ? match->ingredient->sku : std::nullopt;
      row.subtitle = (sku ? *sku + u" | "_s : QString()) + unit;
      // This order must match the labels in the delegate's paint, which pairs them by index.
      const std::optional<double> figures[4] = {match->inStockQty, match->lostQty,
                                                match->requestedQty, match->defectiveQty};
      for (int i = 0; i < 4; ++i) {
        row.panel[static_cast<std::size_t>(i)] =
            figures[i] ? shortestTwoDecimals(*figures[i]) : u"--"_s;
        if (!unit.isEmpty()) row.panel[static_cast<std::size_t>(i)] += u' ' + unit;
      }
    } else {
      // With no stock record the id stands in for the name, painted in the secondary colour, and
      // the row stays closed to expansion.
      row.name = id;
      row.nameIsId = true;
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

// Missing quantities add 0 here, so an audit without lines totals 0 rather than "--".
AuditDetailTotals auditDetailTotals(const InventoryAuditModel& audit) {
  double actual = 0, difference = 0;
  if (audit.inventoryAuditItems)
    for (const InventoryAuditItemModel& line : *audit.inventoryAuditItems) {
      actual += line.actualQty.value_or(0);
      difference += line.differenceQty.value_or(0);
    }
  return {formatNumber(actual), formatNumber(difference)};
}

AuditDetailLineModel* newAuditDetailLineModel(QObject* parent) {
  return new AuditDetailLineModel(
      [](const AuditDetailLineRow& row, int role) -> QVariant {
        if (role == TitleRole) return row.name;
        // The variant holds a const pointer, not a copy. The delegate must ask for exactly this
        // pointer type, or it gets null and paints nothing.
        if (role == AuditDetailRowRole) return QVariant::fromValue(&row);
        return {};
      },
      [](const AuditDetailLineRow& row) { return row.key; }, parent);
}

void AuditDetailLineDelegate::paint(QPainter* p, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
  const auto* row = index.data(AuditDetailRowRole).value<const AuditDetailLineRow*>();
  if (!row) return;
  p->save();
  p->setRenderHint(QPainter::Antialiasing);
  const QRectF all(option.rect);
  // The fixed top strip of the row. An open row is taller, so the focus frame stays on this strip
  // while the divider sits below the panel.
  const QRectF line(all.left(), all.top(), all.width(), 64_w);
  p->setPen(QPen(color(AppColors::switchTrackOff), 1));
  p->drawLine(all.bottomLeft(), all.bottomRight());
  if (option.state & QStyle::State_HasFocus) {
    p->setPen(QPen(color(AppColors::focusFrame), 2));
    p->setBrush(Qt::NoBrush);
    p->drawRoundedRect(line.adjusted(2, 2, -2, -2), 6_r, 6_r);
  }
  // Ten equal parts between the 16_w margins: four for the name, two for each of three figures. At
  // 432 wide with 1_w equal to 1, a part is 40 and the figures start at 176, 256 and 336, ending
  // at 416.
  const qreal unit = (line.width() - 32_w) / 10;
  qreal x = line.left() + 16_w;
  if (row->expandable) {
    p->setPen(QPen(color(AppColors::secondaryText), 2));
    const QPointF c(x + 8_w, line.center().y());
    // The arrow points down when open and right when closed.
    if (row->expanded)
      p->drawPolyline(
          QPolygonF({c + QPointF(-5_w, -3_w), c + QPointF(0, 3_w), c + QPointF(5_w, -3_w)}));
    else
      p->drawPolyline(
          QPolygonF({c + QPointF(-3_w, -5_w), c + QPointF(3_w, 0), c + QPointF(-3_w, 5_w)}));
  }
  // The arrow's space is kept even on rows without one, so names line up.
  const qreal nameLeft = x + 24_w;
  const QRectF nameBox(nameLeft, line.top() + 10_w, unit * 4 - 24_w, 24_w);
  const QFont title = Theme::font(TextRole::titleSmall);
  p->setFont(title);
  p->setPen(color(row->nameIsId ? AppColors::secondaryText : AppColors::text));
  p->drawText(nameBox, Qt::AlignLeft | Qt::AlignVCenter,
              QFontMetricsF(title).elidedText(row->name, Qt::ElideRight, nameBox.width()));
  const QFont small = Theme::font(TextRole::bodySmall);
  p->setFont(small);
  p->setPen(color(AppColors::secondaryText));
  const QRectF subBox(nameLeft, nameBox.bottom() + 2_w, nameBox.width(), 20_w);
  p->drawText(subBox, Qt::AlignLeft | Qt::AlignVCenter,
              QFontMetricsF(small).elidedText(row->subtitle, Qt::ElideRight, subBox.width()));
  QFont bold = Theme::font(TextRole::titleSmall);
  p->setFont(bold);
  p->setPen(color(AppColors::text));
  const QString cells[3] = {row->inStock, row->actual, row->difference};
  for (int i = 0; i < 3; ++i) {
    const QRectF box(line.left() + 16_w + unit * (4 + 2 * i), line.top(), unit * 2, line.height());
    p->drawText(box, Qt::AlignRight | Qt::AlignVCenter, cells[i]);
  }
  // Same condition as in sizeHint; if they differ, the panel paints over the next row or leaves a
  // gap.
  if (row->expanded && row->expandable) {
    const QRectF panel(nameLeft, line.bottom(), all.width() - nameLeft - 16_w, 88_w);
    p->setPen(Qt::NoPen);
    p->setBrush(color(AppColors::fieldFill));
    p->drawRoundedRect(panel, 8_r, 8_r);
    const Translations& texts = t();
    const QString labels[4] = {texts.inventory().inStock(), texts.inventory().lost(),
                               texts.inventory().requestedQuantity(),
                               texts.inventory().invStockDefective()};
    for (int i = 0; i < 4; ++i) {
      // Fills a two-by-two grid row by row. Index 3 lands in the right column, 48_w down, and ends
      // at 84_w inside the 88_w panel.
      const QRectF box(panel.left() + 12_w + (i % 2) * panel.width() / 2,
                       panel.top() + 8_w + (i / 2) * 40_w, panel.width() / 2 - 24_w, 36_w);
      p->setFont(small);
      p->setPen(color(AppColors::secondaryText));
      p->drawText(box, Qt::AlignLeft | Qt::AlignVCenter, labels[i]);
      p->setFont(bold);
      p->setPen(color(AppColors::text));
      p->drawText(box, Qt::AlignRight | Qt::AlignVCenter, row->panel[static_cast<std::size_t>(i)]);
    }
  }
  p->restore();
}

// Adds the panel's height only for an open, expandable row. The sum is scaled before rounding, so
// the two parts don't each gather a rounding error.
QSize AuditDetailLineDelegate::sizeHint(const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const {
  const auto* row = index.data(AuditDetailRowRole).value<const AuditDetailLineRow*>();
  const bool open = row && row->expanded && row->expandable;
  return QSize(option.rect.width(), qRound((open ? kRowHeight + kPanelHeight : kRowHeight) * 1_w));
}

}  // namespace zelmora
