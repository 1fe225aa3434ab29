/*
 * Paints the serving screen's tables as a four-column grid and switches the tab between a loading
 * placeholder, an empty picture and that grid. A state change reaches the tab's fill function,
 * which hands the table list to the grid's model; the delegate then draws the rows through
 * paintTableCard, asking the grid for cell size, focus and highlight. A click or key press ends in
 * openRow, which marks the table id as highlighted, starts the caller's sheet task and clears the
 * mark once that task completes.
 */
#include "app/presentation/features/serving_order/widgets/serving_tab_table_widget.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QPixmap>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStackedLayout>

#include <algorithm>
#include <cmath>

#include "app/common/utils/error_routing.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/features/serving_order/bloc/serving_order_bloc.h"
#include "app/presentation/features/serving_order/widgets/serving_order_card.h"
#include "app/presentation/features/serving_order/widgets/serving_tab_order_widget.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/box_fit.h"
#include "app/presentation/kit/placeholders.h"
#include "app/presentation/widgets/card_strip/card_paint.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

// Also the badge background in servingTableCardContrastPairs, so a new value here is measured
// against the white name as well.
constexpr QRgb kBadge = 0xFF22313F;
constexpr QRgb kPinIdle = 0xFF22313F;

// Four boxes (each twice as wide as high) in cells of a three-column grid.
class ServingTabTableShimmer final : public QWidget {
 public:
  // The boxes sit in no layout; they are plain children and get their place from resizeEvent.
  ServingTabTableShimmer() {
    setObjectName(u"servingTabTableShimmer"_s);
    for (int i = 0; i < 4; ++i) {
      auto* box = new Skeleton(100, 200, 24, this);
      box->setObjectName(u"servingOrdersByTableShimmer"_s);
      boxes_.push_back(box);
    }
  }

 protected:
  void resizeEvent(QResizeEvent*) override {
    const double side = Scale::w(ServingTableGrid::kSide);
    const double gap = Scale::w(ServingTableGrid::kGap);
    const double cellW = (width() - 2 * side - 2 * gap) / 3;
    const double cellH = cellW / ServingTableGrid::kAspect;
    // The height is bounded by the cell and by half its width, so the 2:1 box fits both ways. At
    // scale 1 and a width of 1000, cellW is 904 / 3 = 301.3, cellH is 137 and cellW / 2 is 150.7,
    // so a box becomes about 274 by 137.
    const double boxH = std::min(cellH, cellW / 2);
    for (std::size_t i = 0; i < boxes_.size(); ++i) {
      // Index 3 gives column 0 and row 1: the fourth box starts a second row.
      const int col = static_cast<int>(i % 3), row = static_cast<int>(i / 3);
      boxes_[i]->setGeometry(
          QRectF(side + col * (cellW + gap), row * (cellH + gap), boxH * 2, boxH).toAlignedRect());
    }
  }

 private:
  std::vector<QWidget*> boxes_;
};

// Works from the edges inwards: the time and count hang from the top, the served text and the
// badge stand on the bottom. The view shares one painter between its rows, so save and restore
// keep this card's pen, brush and hints out of the next one.
void paintTableCard(QPainter& p, const ServingTable& table, const QRectF& box, bool highlighted,
                    bool focused) {
  using namespace card_paint;
  const ScaleFactors s = Scale::instance().factors();
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  const double radius = s.r(24);
  QPainterPath frame;
  frame.addRoundedRect(box, radius, radius);
  p.fillPath(frame, color(highlighted ? ServingColors::unservedRow : AppColors::surface));
  if (highlighted) {
    p.setPen(QPen(color(ServingColors::accent), 1));
    p.drawPath(frame);
  }
  const double pad = s.w(16);
  const QFont body = Theme::font(TextRole::bodyMedium);
  const double icon = s.r(20);
  const double lineH = std::max(icon, QFontMetricsF(body).height());
  double x = box.left() + pad;
  const double y = box.top() + pad;
  const double pin = s.r(24);
  // The limit for the top line's text, kept clear of the pin. A card 288 wide at x = 0 and scale 1
  // gives 288 - 16 - 24 - 8 = 240.
  const double right = box.right() - pad - pin - s.w(8);
  const QString time = servingTimeAgoText(table.createdAt);
  const QString count = servingCountItemText(table.itemQuantity.value_or(0));
  drawIcon(p, u"assets/icons/ic_clock.svg"_s, QRectF(x, y + (lineH - icon) / 2, icon, icon),
           color(ServingColors::grey));
  x += icon + s.w(8);
  // The time takes its natural width at most, and never a negative one when the card is narrower
  // than its icons.
  const double timeW = std::min(textWidth(time, body), std::max(0.0, right - x));
  drawLine(p, QRectF(x, y, timeW, lineH), time, body, ServingColors::grey);
  x += timeW + s.w(16);
  // The count is dropped, icon and all, when its icon would reach the pin's side. With the limit
  // at 240, a time that fills its whole room ends at 240, x becomes 256 and nothing more is drawn
  // on this line.
  if (x + icon < right) {
    drawIcon(p, u"assets/icons/ic_food.svg"_s, QRectF(x, y + (lineH - icon) / 2, icon, icon),
             color(ServingColors::grey));
    x += icon + s.w(8);
    drawLine(p, QRectF(x, y, std::max(0.0, right - x), lineH), count, body, ServingColors::grey);
  }
  drawIcon(p, u"assets/icons/ic_pin.svg"_s,
           QRectF(box.right() - pad - pin, y + (lineH - pin) / 2, pin, pin),
           color(servingTableAnyServed(table) ? ServingColors::accent : kPinIdle));
  // "Served" over the count, the name's badge in the bottom right corner.
  const QFont label = Theme::font(TextRole::bodyMedium);
  const QFont big = Theme::font(TextRole::displaySmall);
  const double bigH = QFontMetricsF(big).height();
  const double labelH = QFontMetricsF(label).height();
  const double badgeW = std::max(s.w(80), 40.0), badgeH = std::max(s.h(44), 40.0);
  const QRectF badge(box.right() - badgeW, box.bottom() - badgeH, badgeW, badgeH);
  // The served text ends before the badge, which has a floor of 40 by 40 and so can take a larger
  // share of a small card.
  const double textW = std::max(0.0, badge.left() - box.left() - pad - s.w(8));
  const double bottom = box.bottom() - pad;
  drawLine(p, QRectF(box.left() + pad, bottom - bigH - labelH, textW, labelH),
           t().servingOrder().served(), label, ServingColors::grey);
  drawLine(p, QRectF(box.left() + pad, bottom - bigH, textW, bigH), servingTableServedText(table),
           big, ServingColors::accent);
  // Only the top left and bottom right corners are curved. The bottom right one uses the card's
  // own radius, so the badge follows the frame there, while its other two corners stay square
  // against the card's edges.
  const double r = s.r(24);
  QPainterPath b;
  b.moveTo(badge.left(), badge.top() + r);
  b.quadTo(badge.topLeft(), QPointF(badge.left() + r, badge.top()));
  b.lineTo(badge.topRight());
  b.lineTo(badge.right(), badge.bottom() - r);
  b.quadTo(badge.bottomRight(), QPointF(badge.right() - r, badge.bottom()));
  b.lineTo(badge.bottomLeft());
  b.closeSubpath();
  p.fillPath(b, color(kBadge));
  QString name = table.tableName.value_or(QString());
  if (name.isEmpty()) name = u"..."_s;
  drawLine(p, badge.adjusted(s.w(8), 0, -s.w(8), 0), name, Theme::font(TextRole::titleMedium),
           0xFFFFFFFF, Qt::AlignCenter);
  if (focused) {
    p.setPen(QPen(color(AppColors::focusFrame), 2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(box.adjusted(-3, -3, 3, 3), radius + 2, radius + 2);
  }
  p.restore();
}

}  // namespace

// An absent order list, item list or delivered quantity adds nothing, so lines with 2, none and 1
// delivered give 3.
std::int64_t servingTableServedCount(const ServingTable& table) {
  std::int64_t served = 0;
  for (const auto& order : table.orders.value_or(std::vector<ServingTableOrder>{}))
    for (const auto& line : order.items.value_or(std::vector<ServingOrderItem>{}))
      served += line.deliveryQty.value_or(0);
  return served;
}

// Stops at the first line with a delivery, which is enough to colour the pin on the card and in
// the sheet.
bool servingTableAnyServed(const ServingTable& table) {
  for (const auto& order : table.orders.value_or(std::vector<ServingTableOrder>{}))
    for (const auto& line : order.items.value_or(std::vector<ServingOrderItem>{}))
      if (line.deliveryQty.value_or(0) > 0) return true;
  return false;
}

// The total is the table's own itemQuantity, not a sum over the lines, so the two halves come from
// different fields of the record.
QString servingTableServedText(const ServingTable& table) {
  return QString::number(servingTableServedCount(table)) + u'/' +
         QString::number(table.itemQuantity.value_or(0));
}

// Mirrors the colours paintTableCard uses for text: two inks on each of the two card faces, plus
// the badge, five pairs in all. A colour changed in the painting must be changed here too, or the
// check measures something that is no longer drawn.
std::vector<ContrastPair> servingTableCardContrastPairs() {
  std::vector<ContrastPair> pairs;
  for (QRgb face : {AppColors::surface, ServingColors::unservedRow}) {
    pairs.push_back({"serving table time, count and label", ServingColors::grey, face});
    pairs.push_back({"serving table served count", ServingColors::accent, face});
  }
  pairs.push_back({"serving table name badge", 0xFFFFFFFF, kBadge});
  return pairs;
}

// ---- grid ------------------------------------------------------------------------------------

ServingTableCardDelegate::ServingTableCardDelegate(ServingTableGrid* grid)
    : QStyledItemDelegate(grid), grid_(grid) {}

// The same size goes to setGridSize in resizeEvent, so the item fills its grid cell and the paint
// rectangle includes the gap.
QSize ServingTableCardDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
  return grid_->cellSize();
}

void ServingTableCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const {
  const auto& rows = grid_->tableModel()->rows();
  // The row is checked against the current list because the record is read from the list directly,
  // not through a model role.
  if (!rows || index.row() < 0 || index.row() >= static_cast<int>(rows->size())) return;
  const ServingTable& table = (*rows)[static_cast<std::size_t>(index.row())];
  const double gap = Scale::w(ServingTableGrid::kGap);
  // Each cell carries its gap on the right and at the bottom; taking it off here leaves the
  // visible card.
  const QRectF box = QRectF(option.rect).adjusted(0, 0, -gap, -gap);
  paintTableCard(*painter, table, box, grid_->isHighlighted(table.tableId.value_or(QString())),
                 grid_->hasFocus() && grid_->currentIndex() == index);
}

ServingTableGrid::ServingTableGrid(std::function<QCoro::Task<>(QString)> open, QWidget* parent)
    : QListView(parent), open_(std::move(open)) {
  setObjectName(u"servingTableGrid"_s);
  // The model offers the table name only, for display and accessibility. The other card texts are
  // read from the record while painting.
  model_ = new ServingTableModel(
      [](const ServingTable& table, int role) -> QVariant {
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
          return table.tableName.value_or(QString());
        return {};
      },
      [](const ServingTable& table) { return table.tableId.value_or(QString()); }, this);
  delegate_ = new ServingTableCardDelegate(this);
  setModel(model_);
  setItemDelegate(delegate_);
  setViewMode(QListView::IconMode);
  setMovement(QListView::Static);
  setResizeMode(QListView::Adjust);
  setFlow(QListView::LeftToRight);
  setWrapping(true);
  setUniformItemSizes(true);
  setSelectionMode(QAbstractItemView::NoSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The wheel scrolls; a bar would take a column's room.
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setFrameShape(QFrame::NoFrame);
  setFocusPolicy(Qt::StrongFocus);
  setAutoScroll(false);
  viewport()->setAutoFillBackground(false);
  const int side = Scale::px(Scale::w(kSide));
  // The last column already ends in a gap, so the right margin is smaller by that much: at scale 1
  // it is 32 - 16 = 16, and the cell's own 16 brings the visible margin back to 32, equal to the
  // left.
  setViewportMargins(side, 0, side - Scale::px(Scale::w(kGap)), Scale::px(Scale::w(kSide)));
  connect(this, &QListView::clicked, this, [this](const QModelIndex& i) { openRow(i.row()); });
}

// One pixel is held back before dividing so that four cells stay narrower than the viewport and
// the fourth does not wrap. A viewport of 1217 with a gap of 16 gives a width of 304 and a height
// of 130 + 16 = 146. The aspect ratio applies to the card without its gap.
QSize ServingTableGrid::cellSize() const {
  const int width = std::max(1, (viewport()->width() - 1) / kColumns);
  const int gap = Scale::px(Scale::w(kGap));
  return {width, static_cast<int>((width - gap) / kAspect) + gap};
}

void ServingTableGrid::setTables(SharedList<ServingTable> tables) {
  model_->setRows(std::move(tables));
  // The elapsed time is worked out during painting, so a repaint also brings that text up to date.
  viewport()->update();
}

void ServingTableGrid::resizeEvent(QResizeEvent* event) {
  // The base class runs first; the cell size is then derived from the viewport's width.
  QListView::resizeEvent(event);
  setGridSize(cellSize());
}

void ServingTableGrid::keyPressEvent(QKeyEvent* event) {
  const bool press = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
                     event->key() == Qt::Key_Space;
  // Without a current card the key goes on to the list view, as do the arrows that move the
  // current card.
  if (press && currentIndex().isValid()) {
    openRow(currentIndex().row());
    event->accept();
    return;
  }
  QListView::keyPressEvent(event);
}

// The id is copied out of the record, since the list may be replaced while the sheet is open.
void ServingTableGrid::openRow(int row) {
  const auto& rows = model_->rows();
  if (!open_ || !rows || row < 0 || row >= static_cast<int>(rows->size())) return;
  const QString id = (*rows)[static_cast<std::size_t>(row)].tableId.value_or(QString());
  // Marked by id rather than by row, so a refresh that reorders the tables leaves the highlight on
  // the right card.
  highlighted_.insert(id);
  viewport()->update();
  // The lambda captures nothing and takes its values as parameters, because a coroutine keeps its
  // parameters in its own frame while captures would die with the temporary lambda. The guarded
  // pointer covers a grid destroyed while the sheet was still showing.
  unawaited([](QPointer<ServingTableGrid> self, QCoro::Task<> shown, QString id) -> QCoro::Task<> {
    co_await std::move(shown);
    if (!self) co_return;
    self->highlighted_.erase(id);
    self->viewport()->update();
  }(QPointer<ServingTableGrid>(this), open_(id), id));
}

// ---- the tab ---------------------------------------------------------------------------------

ServingTabTableWidget::ServingTabTableWidget(std::shared_ptr<ServingOrderBloc> bloc,
                                             std::function<QCoro::Task<>(QString)> open,
                                             QWidget* parent)
    : QWidget(parent) {
  setObjectName(u"servingTabTable"_s);
  stack_ = new QStackedLayout(this);
  placeholder_ = new ServingTabTableShimmer;
  empty_ = servingEmptyCart(u"servingTableEmpty"_s);
  grid_ = new ServingTableGrid(std::move(open));
  stack_->addWidget(placeholder_);
  stack_->addWidget(empty_);
  stack_->addWidget(grid_);
  // The order inside the braces matters: the last three members share the type QWidget*, so a
  // swapped pair would compile and show the wrong form.
  bindServingTabForms(
      this, {stack_, placeholder_, empty_, grid_}, bloc,
      [](const ServingOrderState& s) {
        // The list is compared by address: a new list object triggers a refill even if its
        // contents are equal.
        return ServingTabWatch{s.byTableStatus, s.servingOrdersByTable.get()};
      },
      [this](const ServingOrderState& s) {
        // The grid gets the list before the answer is given, so an empty or absent list also
        // clears the old cards.
        grid_->setTables(s.servingOrdersByTable);
        return s.servingOrdersByTable && !s.servingOrdersByTable->empty();
      });
}

QString ServingTabTableWidget::form() const {
  return ServingTabForms{stack_, placeholder_, empty_, grid_}.form(u"grid"_s);
}

}  // namespace zelmora
