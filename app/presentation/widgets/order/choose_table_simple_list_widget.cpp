/*
 * Places one card per table on a child widget of the scroll area, working out the geometry by hand
 * instead of through a Qt layout. The constructor and setTables both go through rebuild, which
 * replaces the cards and ends in layoutCards; resizeEvent calls layoutCards alone, so a new size
 * moves the same cards. cards_ keeps the list order, because a card's index alone decides its
 * cell.
 */
#include "app/presentation/widgets/order/choose_table_simple_list_widget.h"

#include <QtWidgets/QScrollBar>

#include <cmath>

#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/theme/scale.h"

namespace zelmora {

namespace {

constexpr double kBottomMargin = 32;

}  // namespace

ChooseTableSimpleListWidget::GridLook ChooseTableSimpleListWidget::lookFor(bool smallDevice) {
  if (smallDevice) return {2, true, 12, 12, 1.15};
  return {5, false, 8, 16, 1.0};
}

ChooseTableSimpleListWidget::ChooseTableSimpleListWidget(
    SharedList<TableInfo> tables, OnTableChanged onTableChanged,
    std::shared_ptr<SelectTableCubit> selectTable, std::shared_ptr<TableCubit> tableCubit,
    QWidget* parent)
    : QScrollArea(parent),
      tables_(std::move(tables)),
      onTableChanged_(std::move(onTableChanged)),
      selectTable_(std::move(selectTable)),
      tableCubit_(std::move(tableCubit)) {
  setObjectName(QStringLiteral("chooseTableSimpleList"));
  setFrameShape(QFrame::NoFrame);
  // layoutCards sizes the grid itself; a resizable scroll area would fit it to the viewport
  // instead.
  setWidgetResizable(false);
  const bool sideways = lookFor(kitIsSmallDevice()).sideways;
  setHorizontalScrollBarPolicy(sideways ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(sideways ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
  grid_ = new QWidget;
  setWidget(grid_);
  // setWidget turns the background fill on, which marks the grid opaque so nothing below is
  // drawn under it; the grid paints nothing itself, so it must stay see-through to the sheet.
  grid_->setAutoFillBackground(false);
  setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
  viewport()->setAutoFillBackground(false);
  rebuild();
}

void ChooseTableSimpleListWidget::setTables(SharedList<TableInfo> tables) {
  if (tables == tables_) return;
  tables_ = std::move(tables);
  rebuild();
}

void ChooseTableSimpleListWidget::rebuild() {
  for (auto* card : cards_) {
    // Deletion waits for the event loop, so the old card is hidden now to keep it from showing
    // among the new ones.
    card->hide();
    card->deleteLater();  // a card may be reporting the tap that led here
  }
  cards_.clear();
  for (const TableInfo& table : *tables_) {
    auto* card = new TableItemBasicWidget(table, onTableChanged_, selectTable_, tableCubit_, grid_);
    // A child created under a parent that is already visible stays hidden until it is shown.
    card->show();
    cards_.push_back(card);
  }
  layoutCards();
}

void ChooseTableSimpleListWidget::resizeEvent(QResizeEvent* event) {
  QScrollArea::resizeEvent(event);
  layoutCards();
}

void ChooseTableSimpleListWidget::layoutCards() {
  const GridLook look = lookFor(kitIsSmallDevice());
  const QSize room = viewport()->size();
  const double main = Scale::w(look.mainGap);
  const double cross = Scale::w(look.crossGap);
  const int n = static_cast<int>(cards_.size());
  // Rounds up, so a partly filled line counts: 7 cards at 5 a row give (7 + 4) / 5 = 2 lines.
  const int lines = (n + look.count - 1) / look.count;
  if (!look.sideways) {
    // Clamped because a viewport narrower than its gaps would give a negative width. At a scale of
    // 1 and a width of 564, a cell is (564 - 4 * 16) / 5 = 100, and index 6 (row 1, column 1)
    // starts at x 116, y 108.
    const double cellW = std::max(0.0, (room.width() - cross * (look.count - 1)) / look.count);
    const double cellH = cellW / look.aspectRatio;
    for (int i = 0; i < n; ++i) {
      const int r = i / look.count;
      const int c = i % look.count;
      cards_[static_cast<size_t>(i)]->setGeometry(
          QRectF(c * (cellW + cross), r * (cellH + main), cellW, cellH).toRect());
    }
    const double height = lines > 0 ? lines * cellH + (lines - 1) * main : 0;
    grid_->resize(room.width(), static_cast<int>(std::ceil(height + Scale::w(kBottomMargin))));
    return;
  }
  // Sideways: `count` rows, cells filled down each column first.
  const double usable = room.height() - Scale::w(kBottomMargin);
  // At a scale of 1 and a height of 244, 212 is usable and a cell is (212 - 12) / 2 = 100 high and
  // 115 wide; index 3 lands in column 1, row 1, at x 127, y 112.
  const double cellH = std::max(0.0, (usable - cross * (look.count - 1)) / look.count);
  const double cellW = cellH * look.aspectRatio;
  for (int i = 0; i < n; ++i) {
    const int c = i / look.count;
    const int r = i % look.count;
    cards_[static_cast<size_t>(i)]->setGeometry(
        QRectF(c * (cellW + main), r * (cellH + cross), cellW, cellH).toRect());
  }
  const double width = lines > 0 ? lines * cellW + (lines - 1) * main : 0;
  grid_->resize(static_cast<int>(std::ceil(width)), room.height());
}

}  // namespace zelmora
