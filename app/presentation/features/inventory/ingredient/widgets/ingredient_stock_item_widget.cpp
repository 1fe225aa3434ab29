/*
 * Paints stock report rows as cards and turns taps and keys on them into calls to the owner.
 * IngredientStockCardLayout computes the rectangles from the card's own, and the delegate, the hit
 * test and the unit popup share it, so the painted controls and the active areas agree. Taps and
 * keys meet in activate, which calls onRecreate_ directly or opens the unit popup, whose choice
 * goes to onUnit_. The widget does not change a row's selectedUnit itself: a new unit shows once
 * the owner passes updated rows to setRows.
 */
#include "app/presentation/features/inventory/ingredient/widgets/ingredient_stock_item_widget.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QListView>

#include "app/common/json/json_codec.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/features/inventory/common/widgets/stock_report_parts.h"
#include "app/presentation/features/inventory/ingredient/widgets/ingredient_stock_card_texts.h"
#include "app/presentation/theme/theme.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

// The card's faces, made once a paint rather than once a text.
struct StockCardFonts {
  QFont titleBold = stockCardFont(TextRole::titleSmall, true);
  QFont bodySmall = stockCardFont(TextRole::bodySmall);
  QFont bodyMedium = stockCardFont(TextRole::bodyMedium);
  QFont labelBold = stockCardFont(TextRole::labelMedium, true);
  QFont labelSmall = stockCardFont(TextRole::labelSmall);
};

}  // namespace

namespace stock_card_colors {
// Integer mix of one part hue and nine parts white, per channel: the accent 251, 115, 49 becomes
// 254, 241, 234. qRgb makes the result opaque, so the alpha of a translucent hue such as orange is
// dropped.
QRgb tint(QRgb hue) {
  const auto mix = [](int c) { return (c * 10 + 255 * 90) / 100; };
  return qRgb(mix(qRed(hue)), mix(qGreen(hue)), mix(qBlue(hue)));
}
}  // namespace stock_card_colors

IngredientStockCardLayout IngredientStockCardLayout::of(const QRect& rect) {
  IngredientStockCardLayout l;
  const int pad = stockPx(12);
  l.card = rect.adjusted(0, 0, 0, -stockPx(8));  // the gap under a card
  const QRect in = l.card.adjusted(pad, pad, -pad, -pad);
  const int badgeWidth = stockPx(170);
  l.tile = QRect(in.left(), in.top(), stockPx(40), stockPx(40));
  // QRect::right() is left + width - 1, so the + 1 makes the badge end exactly on the inner right
  // edge. The unit chip and the recreate button are aligned the same way.
  l.badge = QRect(in.right() - badgeWidth + 1, in.top() + stockPx(6), badgeWidth, stockPx(28));
  const int nameLeft = l.tile.right() + stockPx(12);
  // The name takes what is left between the tile and the badge, so widening the badge narrows both
  // the name and the id line.
  l.name = QRect(nameLeft, in.top(), l.badge.left() - nameLeft - pad, stockPx(22));
  l.id = QRect(nameLeft, in.top() + stockPx(24), l.name.width(), stockPx(18));
  const int lineTop = in.top() + stockPx(54);
  l.stockLine = QRect(in.left(), lineTop, in.width(), stockPx(32));
  l.unitChip =
      QRect(in.right() - stockPx(110) + 1, lineTop + stockPx(3), stockPx(110), stockPx(26));
  const int flowTop = lineTop + stockPx(42);
  l.flowCaption = QRect(in.left(), flowTop, in.width(), stockPx(20));
  const int cellTop = flowTop + stockPx(24);
  const int gap = stockPx(8);
  // Four equal cells with three gaps between them. Integer division can leave up to three pixels
  // free at the right: an inner width of 350 with gaps of 8 gives cells of 81 and 2 pixels over.
  const int cellWidth = (in.width() - 3 * gap) / 4;
  for (int i = 0; i < 4; ++i)
    l.cells.emplace_back(in.left() + i * (cellWidth + gap), cellTop, cellWidth, stockPx(64));
  const int footTop = cellTop + stockPx(74);
  l.net = QRect(in.left(), footTop, stockPx(200), stockPx(30));
  l.recreate = QRect(in.right() - stockPx(120) + 1, footTop, stockPx(120), stockPx(30));
  return l;
}

QString IngredientStockCardLayout::controlAt(const QRect& rect, const QPoint& point) {
  // `rect` must be the same item rectangle that was painted, in the same coordinates as `point`;
  // eventFilter passes the view's visualRect and a viewport position.
  const IngredientStockCardLayout l = of(rect);
  if (l.unitChip.contains(point)) return kStockUnitChipControl;
  if (l.recreate.contains(point)) return kStockRecreateControl;
  return {};
}

void IngredientStockItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const {
  const auto* model = dynamic_cast<const IngredientStockCardModel*>(index.model());
  // Nothing is painted for a foreign model or before the first rows are set. This return comes
  // before save(), so save and restore stay paired.
  if (!model || !model->rows()) return;
  const IngredientStockCardRow& row = (*model->rows())[static_cast<std::size_t>(index.row())];
  const IngredientStockModel& s = row.stock;
  namespace c = stock_card_colors;
  const auto& tr = t().inventory();
  QPainter& p = *painter;
  const StockCardFonts f;
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  const IngredientStockCardLayout l = IngredientStockCardLayout::of(option.rect);
  stockCardFace(p, l.card, AppColors::surface, stockPx(12));
  // The keyboard's card.
  if ((option.state & QStyle::State_HasFocus) || (option.state & QStyle::State_Selected)) {
    // The 2 pixel pen is centred on its path, so the inset of 1 keeps the whole frame inside the
    // card.
    p.setPen(QPen(QColor::fromRgba(AppColors::focusFrame), 2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(l.card.adjusted(1, 1, -1, -1), stockPx(12), stockPx(12));
  }
  // Header.
  stockCardFace(p, l.tile, c::tint(c::accent), stockPx(8));
  stockCardText(p, l.tile, QString::number(row.rowNumber), f.titleBold, c::accentText,
                Qt::AlignCenter);
  stockCardText(p, l.name, s.ingredientName.value_or(tr.invStockUnknownIngredient()), f.titleBold,
                AppColors::text);
  stockCardText(p, l.id, s.ingredientId.value_or(tr.invTableNA()), f.bodySmall,
                AppColors::secondaryText);
  // An ending amount of zero, or a missing one, counts as down and is painted red. The net pill in
  // the footer differs: there zero counts as up.
  const bool ending = s.amountEnd.value_or(0) > 0;
  stockCardFace(p, l.badge, c::tint(ending ? c::green : c::red), stockPx(14));
  stockCardText(p, l.badge.adjusted(stockPx(8), 0, -stockPx(8), 0),
                (ending ? u"\u2197 "_s : u"\u2198 "_s) + tr.invStockEnding() + u" "_s +
                    stock_card::moneyText(s.amountEnd),
                f.labelBold, ending ? c::greenText : c::redText, Qt::AlignCenter);
  p.setPen(QColor::fromRgba(AppColors::disabled));
  p.drawLine(l.card.left() + stockPx(12), l.stockLine.top() - stockPx(6),
             l.card.right() - stockPx(12), l.stockLine.top() - stockPx(6));
  // Current stock in the effective unit.
  const QString unit = stock_card::effectiveUnit(s, row.selectedUnit);
  stockCardText(p, l.stockLine, tr.invStockCurrentStock(), f.bodyMedium, AppColors::text);
  // The quantity ends 8 units left of the chip: it starts 130 before the chip and is 122 wide.
  const QRect qtyRect(l.unitChip.left() - stockPx(130), l.stockLine.top(), stockPx(122),
                      l.stockLine.height());
  stockCardText(p, qtyRect, stock_card::quantityText(stock_card::quantityIn(s.inStock, unit)),
                f.titleBold, c::accentText, Qt::AlignRight | Qt::AlignVCenter);
  const auto units = stock_card::unitChoices(s);
  QString chip = tr.invTableNA();
  if (units.size() == 1) {
    const StockQuantityMap::Value label = s.measureUnits->entry(0).value;
    chip = label.isText() ? QString::fromUtf8(label.text()) : QString();
  } else if (units.size() > 1) {
    chip.clear();
    // The chip shows the label of the effective unit. If the row does not have that unit, no label
    // matches and only the arrow remains.
    for (const auto& u : units)
      if (u.code == unit) chip = u.label;
    chip += u" \u25BE"_s;
  }
  // Must agree with the test in activate, which refuses the unit chip for fewer than two units;
  // otherwise the chip would look active and do nothing, or the reverse.
  const bool choosable = units.size() > 1;
  stockCardFace(p, l.unitChip, choosable ? c::tint(c::accent) : AppColors::fieldFill, stockPx(13));
  stockCardText(p, l.unitChip.adjusted(stockPx(6), 0, -stockPx(6), 0), chip, f.labelBold,
                choosable ? c::accentText : AppColors::text, Qt::AlignCenter);
  // Stock flow.
  stockCardText(p, l.flowCaption, u"\u21C4 Stock Flow"_s, f.labelBold, AppColors::secondaryText);
  // The order must match the rectangles in l.cells, which are taken by the same index. The maps
  // are pointed to inside the row instead of being copied on each paint.
  const struct {
    QString label;
    QRgb hue, text;
    const std::optional<StockQuantityMap>* map;
    std::optional<double> amount;
  } cells[] = {
      {tr.invStockBegin(), c::blue, c::blueText, &s.inStockBegin, s.amountBegin},
      {tr.invStockImport(), c::green, c::greenText, &s.inStockImport, s.amountImport},
      {tr.invStockExport(), c::orange, c::orangeText, &s.inStockExport, s.amountExport},
      {tr.invStockLost(), c::red, c::redText, &s.inStockLost, s.amountLost},
  };
  for (int i = 0; i < 4; ++i) {
    const QRect cell = l.cells[static_cast<std::size_t>(i)];
    stockCardFace(p, cell, c::tint(cells[i].hue), stockPx(8));
    const QRect in = cell.adjusted(stockPx(8), stockPx(4), -stockPx(8), -stockPx(4));
    // Label, quantity and amount get a third each. At a scale of 1 the cell is 64 high, 56 without
    // its margins, so each line gets 18 and 2 pixels stay free at the bottom.
    const int third = in.height() / 3;
    stockCardText(p, QRect(in.left(), in.top(), in.width(), third), cells[i].label, f.labelSmall,
                  cells[i].text);
    stockCardText(p, QRect(in.left(), in.top() + third, in.width(), third),
                  stock_card::quantityText(stock_card::quantityIn(*cells[i].map, unit)),
                  f.titleBold, cells[i].text);
    stockCardText(p, QRect(in.left(), in.top() + 2 * third, in.width(), third),
                  stock_card::moneyText(cells[i].amount), f.labelSmall, AppColors::text);
  }
  // Footer.
  const bool up = stock_card::netAmount(s) >= 0;
  stockCardFace(p, l.net, c::tint(up ? c::green : c::red), stockPx(15));
  stockCardText(p, l.net, (up ? u"\u2191 "_s : u"\u2193 "_s) + stock_card::netText(s), f.labelBold,
                up ? c::greenText : c::redText, Qt::AlignCenter);
  // Recreate needs an id to hand over, so a row without one gets the inert colours, matching the
  // refusal in activate.
  const bool live = s.ingredientId.has_value();
  stockCardFace(p, l.recreate, live ? AppColors::primary : c::inert, stockPx(8));
  stockCardText(p, l.recreate, u"\u21BB "_s + tr.invStockRecreate(), f.labelBold,
                live ? AppColors::surface : c::inertText, Qt::AlignCenter);
  p.restore();
}

QSize IngredientStockItemDelegate::sizeHint(const QStyleOptionViewItem& option,
                                            const QModelIndex&) const {
  // The fixed height has to cover everything the layout stacks up. Unscaled, the footer ends 224
  // below the inner top; with 12 of padding above and below and the gap of 8 that makes 256 of the
  // 258. Moving a part down in the layout means checking kCardHeight too.
  return {option.rect.width(), stockPx(kCardHeight)};
}

IngredientStockItemWidget::IngredientStockItemWidget(OnUnit onUnit, OnRecreate onRecreate,
                                                     QWidget* parent)
    : QWidget(parent), onUnit_(std::move(onUnit)), onRecreate_(std::move(onRecreate)) {
  model_ = new IngredientStockCardModel(
      [](const IngredientStockCardRow& row, int role) -> QVariant {
        if (role == TitleRole) return row.stock.ingredientName.value_or(QString());
        return {};
      },
      [](const IngredientStockCardRow& row) {
        // A row without an id is identified by its number instead, for example "#3", so such rows
        // stay distinct as long as their numbers differ.
        return row.stock.ingredientId.value_or(u"#"_s + QString::number(row.rowNumber));
      },
      this);
  view_ = stockCardList(this, model_, u"ingredientStockCards"_s);
  view_->setItemDelegate(new IngredientStockItemDelegate(view_));
}

void IngredientStockItemWidget::setRows(std::vector<IngredientStockCardRow> rows) {
  // The rows are replaced as one shared constant vector, never edited in place. The current card
  // is dealt with afterwards, when the model already holds the new rows.
  model_->setRows(std::make_shared<const std::vector<IngredientStockCardRow>>(std::move(rows)));
  keepStockCardCurrent(view_);
}

bool IngredientStockItemWidget::activate(int row, const QString& control) {
  // The range check also covers the -1 that eventFilter passes when the view has no current card.
  // Later code, openUnits included, indexes the rows without checking again.
  if (!model_->rows() || row < 0 || row >= model_->rowCount()) return false;
  const IngredientStockCardRow& card = (*model_->rows())[static_cast<std::size_t>(row)];
  if (control == kStockRecreateControl) {
    if (!card.stock.ingredientId) return false;  // inert without an id
    if (onRecreate_) onRecreate_(*card.stock.ingredientId);
    return true;
  }
  if (control == kStockUnitChipControl) {
    if (stock_card::unitChoices(card.stock).size() < 2) return false;
    openUnits(row);
    return true;
  }
  return false;
}

void IngredientStockItemWidget::openUnits(int row) {
  // Works on a copy of the row, so the popup's data does not depend on the model keeping these
  // rows.
  const IngredientStockCardRow card = (*model_->rows())[static_cast<std::size_t>(row)];
  std::vector<StockUnitItem> units;
  for (const auto& unit : stock_card::unitChoices(card.stock))
    units.push_back({unit.code, unit.label});
  const QRect rect = view_->visualRect(model_->index(row));
  popupStockUnits(
      this, u"ingredientStockUnits"_s, units,
      stock_card::effectiveUnit(card.stock, card.selectedUnit),
      view_->viewport()->mapToGlobal(IngredientStockCardLayout::of(rect).unitChip.bottomLeft()),
      [this, id = card.stock.ingredientId.value_or(QString())](const QString& code) {
        if (!id.isEmpty() && onUnit_) onUnit_(id, code);
      });
}

bool IngredientStockItemWidget::eventFilter(QObject* watched, QEvent* event) {
  if (watched == view_->viewport() && event->type() == QEvent::MouseButtonRelease) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const QModelIndex index = view_->indexAt(mouse->position().toPoint());
    if (index.isValid()) {
      const QString control = IngredientStockCardLayout::controlAt(view_->visualRect(index),
                                                                   mouse->position().toPoint());
      if (!control.isEmpty()) activate(index.row(), control);
    }
    // The release is not consumed, even when a control was hit, so the list view still handles it.
    return false;
  }
  if (watched == view_ && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    const int row = view_->currentIndex().row();
    if (key->key() == Qt::Key_Space) {
      activate(row, kStockUnitChipControl);
      // Consumed even when activate refuses, so the list view never applies its own handling of
      // Space; Return and Enter below work alike.
      return true;
    }
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      activate(row, kStockRecreateControl);
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace zelmora
