/*
 * Paints the report's cards in a list view and lets the user pick a card's unit by mouse or
 * keyboard. The rows live in a shared vector in the model; the delegate turns a row into texts and
 * draws them, and openUnits() builds the same texts again to fill the popup. Painting, click test
 * and popup position all take their rectangles from WarningStockCardLayout::of(), so a change
 * there moves them together. A picked unit only goes out through onUnit_; the card changes when
 * setRows() brings new rows.
 */
#include "app/presentation/features/inventory/warning_stock/widgets/warning_stock_item_widget.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QListView>

#include "app/i18n/locale_settings.h"
#include "app/presentation/features/inventory/common/widgets/stock_report_parts.h"
#include "app/presentation/features/inventory/warning_stock/widgets/warning_stock_card_texts.h"
#include "app/presentation/theme/theme.h"
#include "app/presentation/theme/warning_stock_colors.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

// Multiplies before dividing, since percent / 100 would be 0 in whole numbers. The result is cut
// off: 10 percent gives 2550 / 100 = 25.
QColor warnWithAlpha(QRgb hue, int percent) {
  QColor c = QColor::fromRgba(hue);
  c.setAlpha(255 * percent / 100);
  return c;
}

void warnText(QPainter& p, const QRect& rect, const QString& text, TextRole role, QRgb colour,
              int flags = Qt::AlignLeft | Qt::AlignVCenter, bool bold = false) {
  stockCardText(p, rect, text, stockCardFont(role, bold), colour, flags);
}

// A part of the stock line: the label over the value, an initial on a tint of its colour.
void warnPart(QPainter& p, const QRect& rect, const QString& glyph, const QString& label,
              const QString& value, QRgb hue, QRgb ink) {
  // Centred in the height of the part: with a height of 44 and an icon of 28, unscaled, it sits 8
  // below the top.
  const QRect icon(rect.left(), rect.top() + (rect.height() - stockPx(28)) / 2, stockPx(28),
                   stockPx(28));
  stockCardFace(p, icon, warnWithAlpha(hue, 10).rgba(), stockPx(6));
  warnText(p, icon, glyph, TextRole::labelMedium, ink, Qt::AlignCenter, true);
  const int left = icon.right() + stockPx(8);
  const QRect top(left, rect.top(), rect.right() - left, rect.height() / 2);
  const QRect bottom(left, rect.top() + rect.height() / 2, rect.right() - left, rect.height() / 2);
  warnText(p, top, label, TextRole::labelSmall, AppColors::secondaryText,
           Qt::AlignLeft | Qt::AlignBottom);
  warnText(p, bottom, value, TextRole::titleSmall, ink, Qt::AlignLeft | Qt::AlignTop, true);
}

}  // namespace

// A pure function of the row's rectangle, in the same coordinates as that rectangle. The 8 taken
// off the bottom is the gap between one card and the next.
WarningStockCardLayout WarningStockCardLayout::of(const QRect& rect) {
  WarningStockCardLayout l;
  const int pad = stockPx(12);
  l.card = rect.adjusted(0, 0, 0, -stockPx(8));
  const QRect in = l.card.adjusted(pad, pad, -pad, -pad);
  l.tile = QRect(in.left(), in.top(), stockPx(36), stockPx(36));
  const int pillWidth = stockPx(140);
  // QRect::right() is the last column inside, hence the + 1: with right() at 299 and a width of
  // 140 the pill starts at 160 and ends on 299.
  l.pill = QRect(in.right() - pillWidth + 1, in.top() + stockPx(4), pillWidth, stockPx(28));
  const int nameLeft = l.tile.right() + stockPx(12);
  l.name = QRect(nameLeft, in.top(), l.pill.left() - nameLeft - pad, stockPx(40));
  l.divider = QRect(in.left(), in.top() + stockPx(48), in.width(), 1);
  const int lineTop = l.divider.bottom() + stockPx(10);
  const int lineHeight = stockPx(44);
  const int chipWidth = stockPx(120);
  l.unitChip = QRect(in.right() - chipWidth + 1, lineTop + (lineHeight - stockPx(28)) / 2,
                     chipWidth, stockPx(28));
  // The two quantities share equally what the chip leaves, less two gaps: from 12 to a chip at 216
  // with a pad of 12, each gets (204 - 24) / 2 = 90.
  const int partWidth = (l.unitChip.left() - in.left() - 2 * pad) / 2;
  l.stockPart = QRect(in.left(), lineTop, partWidth, lineHeight);
  l.warningPart = QRect(l.stockPart.right() + pad, lineTop, partWidth, lineHeight);
  return l;
}

void WarningStockItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const {
  // Null when the view has been given another kind of model; then nothing is drawn.
  const auto* model = dynamic_cast<const WarningStockCardModel*>(index.model());
  if (!model || !model->rows() || index.row() >= model->rowCount()) return;
  const WarningStockCardRow& row = (*model->rows())[static_cast<std::size_t>(index.row())];
  const auto texts = warning_card::cardTexts(row.stock, row.rowNumber, row.selectedUnit);
  const WarningStockColors::Look look = WarningStockColors::of(texts.status);
  const auto& tr = t().inventory();
  const WarningStockCardLayout l = WarningStockCardLayout::of(option.rect);
  QPainter& p = *painter;
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  const bool current =
      option.state & QStyle::State_HasFocus || (option.state & QStyle::State_Selected);
  p.setBrush(QColor::fromRgba(AppColors::surface));
  p.setPen(current ? QPen(QColor::fromRgba(AppColors::focusFrame), 2)
                   : QPen(warnWithAlpha(look.hue, 25), 1));
  // Half a pixel inwards, so that a one pixel frame falls on whole pixels and is not smeared by
  // the antialiasing.
  p.drawRoundedRect(QRectF(l.card).adjusted(0.5, 0.5, -0.5, -0.5), stockPx(12), stockPx(12));

  // Header: the number, the name, the status pill.
  stockCardFace(p, l.tile, warnWithAlpha(look.hue, 12).rgba(), stockPx(8));
  warnText(p, l.tile, QString::number(texts.number), TextRole::labelLarge, look.text,
           Qt::AlignCenter, true);
  {
    const QFont bold = stockCardFont(TextRole::titleSmall, true);
    p.setFont(bold);
    p.setPen(QColor::fromRgba(AppColors::text));
    const QFontMetrics m(bold);
    QString shown = texts.name;
    const int most = m.lineSpacing() * 2;
    // Takes off one character at a time until the wrapped name fits two lines, and stops at one
    // character so that the loop ends even in a very narrow card.
    while (shown.size() > 1 && m.boundingRect(l.name, Qt::TextWordWrap, shown).height() > most)
      shown.chop(1);
    // One more character goes to make room for the ellipsis: a name of 30 that fits at 24 is shown
    // as 23 characters and the ellipsis.
    if (shown.size() < texts.name.size()) {
      shown.chop(1);
      shown += u"\u2026"_s;
    }
    p.drawText(l.name, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignVCenter, shown);
  }
  p.setBrush(QColor::fromRgba(backgroundColor(texts.status)));
  p.setPen(QPen(warnWithAlpha(look.hue, 35), 1));
  // A radius of half the height makes the ends full half circles.
  p.drawRoundedRect(QRectF(l.pill).adjusted(0.5, 0.5, -0.5, -0.5), l.pill.height() / 2.0,
                    l.pill.height() / 2.0);
  warnText(p, l.pill, texts.statusTitle, TextRole::labelSmall, look.text, Qt::AlignCenter, true);

  p.fillRect(l.divider, QColor::fromRgba(AppColors::switchTrackOff));

  // The stock line.
  warnPart(p, l.stockPart, u"\u25A3"_s, tr.invWarningStockTableInStock(), texts.stock,
           WarningStockColors::accent.hue, WarningStockColors::accent.text);
  // Without a usable level the part takes the colours of the unknown status, so the fallback text
  // does not look like a warning.
  const WarningStockColors::Look warn =
      texts.hasWarning ? WarningStockColors::warning : WarningStockColors::unknown;
  warnPart(p, l.warningPart, u"!"_s, tr.invWarningStockTableWarningStock(), texts.warning, warn.hue,
           warn.text);
  // The line stands about midway in the gap of 12 between the two parts; the next one does the
  // same before the chip.
  p.fillRect(QRect(l.stockPart.right() + stockPx(6), l.stockPart.top() + stockPx(6), 1,
                   l.stockPart.height() - stockPx(12)),
             QColor::fromRgba(AppColors::switchTrackOff));
  p.fillRect(QRect(l.warningPart.right() + stockPx(6), l.warningPart.top() + stockPx(6), 1,
                   l.warningPart.height() - stockPx(12)),
             QColor::fromRgba(AppColors::switchTrackOff));

  // The unit chip, with an arrow when there is a choice.
  p.setBrush(warnWithAlpha(WarningStockColors::accent.hue, 8));
  p.setPen(QPen(warnWithAlpha(WarningStockColors::accent.hue, 60), 1));
  p.drawRoundedRect(QRectF(l.unitChip).adjusted(0.5, 0.5, -0.5, -0.5), stockPx(6), stockPx(6));
  const bool choice = texts.unitControl == warning_card::UnitControl::choice;
  // With a choice, 22 is kept free on the right for the arrow, which is drawn 16 wide starting 20
  // from the edge, so a long label cannot run under it.
  const QRect label = l.unitChip.adjusted(stockPx(8), 0, choice ? -stockPx(22) : -stockPx(8), 0);
  warnText(p, label, texts.unitLabel, TextRole::labelMedium, WarningStockColors::accent.text,
           choice ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter, true);
  if (choice)
    warnText(
        p,
        QRect(l.unitChip.right() - stockPx(20), l.unitChip.top(), stockPx(16), l.unitChip.height()),
        u"\u25BE"_s, TextRole::labelMedium, WarningStockColors::accent.text, Qt::AlignCenter);
  p.restore();
}

// The same height for every row; it includes the gap that the layout leaves under the card.
QSize WarningStockItemDelegate::sizeHint(const QStyleOptionViewItem& option,
                                         const QModelIndex&) const {
  return {option.rect.width(), stockPx(kCardHeight)};
}

WarningStockItemWidget::WarningStockItemWidget(OnUnit onUnit, QWidget* parent)
    : QWidget(parent), onUnit_(std::move(onUnit)) {
  model_ = new WarningStockCardModel(
      [](const WarningStockCardRow& row, int role) -> QVariant {
        if (role == TitleRole) return row.stock.ingredientName.value_or(QString());
        return {};
      },
      [](const WarningStockCardRow& row) {
        // The number is part of the key so that two rows of one ingredient, or rows without an id,
        // stay distinct on a page: "a1#21" and "a1#22".
        return row.stock.ingredientId.value_or(QString()) + u'#' + QString::number(row.rowNumber);
      },
      this);
  view_ = stockCardList(this, model_, u"warningStockCards"_s);
  view_->setItemDelegate(new WarningStockItemDelegate(view_));
}

// The rows are swapped as a whole and never edited in place. The current card is seen to
// afterwards, once the model holds the new rows.
void WarningStockItemWidget::setRows(std::vector<WarningStockCardRow> rows) {
  model_->setRows(std::make_shared<const std::vector<WarningStockCardRow>>(std::move(rows)));
  keepStockCardCurrent(view_);
}

// Returns true only if the popup was asked for. A row of -1, which an invalid current index gives,
// is turned down, as is a card with fewer than two units.
bool WarningStockItemWidget::openUnits(int row) {
  if (!model_->rows() || row < 0 || row >= model_->rowCount()) return false;
  // A copy, so it stays valid even if setRows() replaces the vector meanwhile.
  const WarningStockCardRow card = (*model_->rows())[static_cast<std::size_t>(row)];
  const auto texts = warning_card::cardTexts(card.stock, card.rowNumber, card.selectedUnit);
  if (texts.unitControl != warning_card::UnitControl::choice) return false;
  std::vector<StockUnitItem> units;
  for (const auto& unit : texts.units) units.push_back({unit.code, unit.label});
  // visualRect() is in viewport coordinates, so the popup's position is mapped from the viewport
  // and not from this widget.
  const QRect rect = view_->visualRect(model_->index(row));
  // The handler keeps the ingredient id and not the row index, since the rows may have changed by
  // the time a unit is picked. A row without an id opens the popup but reports nothing, as there
  // is no key to store the choice under.
  popupStockUnits(
      this, u"warningStockUnits"_s, units, texts.unit,
      view_->viewport()->mapToGlobal(WarningStockCardLayout::of(rect).unitChip.bottomLeft()),
      [this, id = card.stock.ingredientId.value_or(QString())](const QString& code) {
        if (!id.isEmpty() && onUnit_) onUnit_(id, code);
      });
  return true;
}

// Relies on being installed on both the view, for keys, and its viewport, for the mouse, because a
// scroll area receives its mouse events on the viewport.
bool WarningStockItemWidget::eventFilter(QObject* watched, QEvent* event) {
  if (watched == view_->viewport() && event->type() == QEvent::MouseButtonRelease) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint at = mouse->position().toPoint();
    const QModelIndex index = view_->indexAt(at);
    if (index.isValid() &&
        WarningStockCardLayout::of(view_->visualRect(index)).unitChip.contains(at))
      openUnits(index.row());
    // The release is passed on in any case, so the view can finish its own handling of the click.
    return false;
  }
  if (watched == view_ && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Space) {
      // Space opens the units of the current card. It is swallowed even when there is no choice to
      // offer, so the view does not use it for its selection.
      openUnits(view_->currentIndex().row());
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace zelmora
