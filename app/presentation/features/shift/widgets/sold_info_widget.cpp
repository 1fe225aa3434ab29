/*
 * Turns a shift report's sold categories and toppings into flat lists of painted rows and shows
 * them next to the stock view behind a tab bar. soldRowsOf flattens the report, makeSoldRowModel
 * maps a row to item roles, and SoldRowDelegate paints from those roles, where an empty
 * TrailingRole marks a category line. SoldListWidget rebuilds its rows from the shared cubit's
 * state and picks placeholders, empty picture or list. SoldInfoWidget gives the same cubit to its
 * three pages and uses a tab's id as the page index, so the pages have to be added in SoldType's
 * order.
 */
#include "app/presentation/features/shift/widgets/sold_info_widget.h"

#include <QtCore/QEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

#include "app/presentation/features/shift/bloc/shift_management_cubit.h"
#include "app/presentation/features/shift/widgets/panel_pieces.h"
#include "app/presentation/features/shift/widgets/stock_management_widget.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/box_fit.h"
#include "app/presentation/kit/placeholders.h"
#include "app/presentation/kit/tab_primary.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

// A quantity of 0 still gives "x0" and not an empty string; the delegate relies on this to tell
// products from categories.
QString SoldRow::quantityText() const {
  return u"x"_s + QString::number(quantity);
}

namespace {

SoldRow productRow(const ShiftProduct& product, const QString& id) {
  return {.kind = SoldRow::Kind::product,
          .id = id,
          .name = product.name.value_or(QString()),
          .quantity = product.quantity.value_or(0)};
}

// Tiles 3.2 times as wide as high, 16 between columns, 12 between rows.
constexpr double kTileRatio = 3.2;
constexpr double kColumnGap = 16;
constexpr double kRowGap = 12;

}  // namespace

// Row ids carry positions as well as server ids, so categories with equal or missing ids still get
// distinct rows: the category at position 1 with id "a7" gives "c1:a7", and its first product
// "p1:a7:0".
std::vector<SoldRow> soldRowsOf(const std::vector<ShiftCategory>& categories) {
  std::vector<SoldRow> rows;
  for (std::size_t c = 0; c < categories.size(); ++c) {
    const ShiftCategory& category = categories[c];
    // c counts skipped categories too, so the number in an id is the position in the report, not
    // among the shown lines.
    if (category.products.empty()) continue;
    const QString key = u"%1:%2"_s.arg(c).arg(category.id.value_or(QString()));
    rows.push_back({.kind = SoldRow::Kind::category,
                    .id = u"c"_s + key,
                    .name = category.name.value_or(QString())});
    for (std::size_t p = 0; p < category.products.size(); ++p)
      rows.push_back(productRow(category.products[p], u"p%1:%2"_s.arg(key).arg(p)));
  }
  return rows;
}

// Toppings get no category line. The position keeps repeated toppings apart: the third one with id
// "b4" becomes "t2:b4".
std::vector<SoldRow> soldRowsOf(const std::vector<ShiftProduct>& toppings) {
  std::vector<SoldRow> rows;
  for (std::size_t i = 0; i < toppings.size(); ++i)
    rows.push_back(
        productRow(toppings[i], u"t%1:%2"_s.arg(i).arg(toppings[i].id.value_or(QString()))));
  return rows;
}

// The first function supplies role data, the second the row's id. A row's kind reaches the
// delegate just through TrailingRole, which is empty for a category.
SoldRowModel* makeSoldRowModel(QObject* parent) {
  return new SoldRowModel(
      [](const SoldRow& row, int role) -> QVariant {
        if (role == TitleRole) return row.name;
        if (role == TrailingRole)
          return row.kind == SoldRow::Kind::product ? row.quantityText() : QString();
        return {};
      },
      [](const SoldRow& row) { return row.id; }, parent);
}

// ---- delegate -----------------------------------------------------------------------------------

SoldRowDelegate::SoldRowDelegate(bool tiles, QObject* parent)
    : QStyledItemDelegate(parent), tiles_(tiles) {}

// Tiles take the size that fitSoldTiles computed. Lines take the view's width, or a scaled 300
// while the option has none, and a height that depends on whether they are a category or a
// product.
QSize SoldRowDelegate::sizeHint(const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
  if (tiles_) return option.decorationSize;
  const int width = option.rect.width() > 0 ? option.rect.width() : panelPx(300);
  const bool category = index.data(TrailingRole).toString().isEmpty() && !tiles_;
  if (category)
    return {width, QFontMetrics(Theme::font(TextRole::titleSmall)).height() + panelPx(kGap)};
  // paint takes the gap off again: before scaling, a row of 54 has a face of 48 with 6 left free
  // below it.
  return {width, panelPx(SoldRowDelegate::kSquare) + panelPx(kGap)};
}

// The painter's state is saved here and restored on both ways out, because the view goes on to
// paint other rows with the same painter.
void SoldRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const {
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  const QString name = index.data(TitleRole).toString();
  const QString quantity = index.data(TrailingRole).toString();
  QRect cell = option.rect;
  if (!tiles_) cell.setHeight(cell.height() - panelPx(kGap));
  if (!tiles_ && quantity.isEmpty()) {
    // A category's name, in the accent colour.
    painter->setFont(Theme::font(TextRole::titleSmall));
    painter->setPen(color(AppColors::primary));
    painter->drawText(cell, Qt::AlignLeft | Qt::AlignVCenter,
                      painter->fontMetrics().elidedText(name, Qt::ElideRight, cell.width()));
    painter->restore();
    return;
  }
  const double radius = Scale::r(8);
  painter->setPen(Qt::NoPen);
  painter->setBrush(color(AppColors::fieldFill));
  painter->drawRoundedRect(QRectF(cell), radius, radius);
  const int inset = panelPx(4);
  // The inset comes off above and below: a face 48 high with an inset of 4 gives a side of 40. On
  // a tile lower than kSquare, the tile's height is the limit.
  const int side = std::min(panelPx(kSquare), cell.height()) - 2 * inset;
  // QRect::right() is left + width - 1, hence the + 1: in a cell from 0 that is 300 wide, x is 299
  // - 4 - 40 + 1 = 256, so the square ends at 295 and leaves 4 pixels free.
  const QRect square(cell.right() - inset - side + 1, cell.center().y() - side / 2, side, side);
  painter->setBrush(color(AppColors::surface));
  painter->drawRoundedRect(QRectF(square), radius, radius);
  painter->setPen(color(AppColors::text));
  painter->setFont(Theme::font(TextRole::titleSmall));
  painter->drawText(square, Qt::AlignCenter, quantity);
  painter->setFont(Theme::font(TextRole::bodyMedium));
  // The name starts 12 in and its width is cut by 20, which leaves 8 between the name and the
  // square.
  const QRect text(cell.left() + panelPx(12), cell.top(), square.left() - cell.left() - panelPx(20),
                   cell.height());
  // Two lines are elided as one line of double width, less an average character because word wrap
  // can leave the end of the first line unused.
  const QFontMetrics metrics(painter->font());
  // Names from the server are plain text: one line in the lists, two on the tiles.
  const QString shown = tiles_ ? metrics.elidedText(name, Qt::ElideRight,
                                                    text.width() * 2 - metrics.averageCharWidth())
                               : metrics.elidedText(name, Qt::ElideRight, text.width());
  painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter | (tiles_ ? Qt::TextWordWrap : 0),
                    shown);
  painter->restore();
}

// ---- lists --------------------------------------------------------------------------------------

QWidget* makeSoldPlaceholders(QWidget* parent) {
  auto* placeholders = new QWidget(parent);
  placeholders->setObjectName(u"soldPlaceholders"_s);
  auto* grid = new QGridLayout(placeholders);
  grid->setContentsMargins(0, 0, 0, panelPx(16));
  grid->setHorizontalSpacing(panelPx(kColumnGap));
  grid->setVerticalSpacing(panelPx(kRowGap));
  for (int i = 0; i < 6; ++i)
    grid->addWidget(new basekit::Skeleton(panelPx(40), std::nullopt, Scale::r(8), placeholders),
                    i / 2, i % 2);
  // Row 3 holds no widget and takes the spare height, so the tiles stay together at the top.
  grid->setRowStretch(3, 1);
  return placeholders;
}

QLabel* makeSoldEmptyPicture(QWidget* parent) {
  auto* empty = new QLabel(parent);
  empty->setObjectName(u"soldEmpty"_s);
  empty->setPixmap(QPixmap(assetPath(u"assets/images/empty_cart.png"_s))
                       .scaledToHeight(panelPx(120), Qt::SmoothTransformation));
  empty->setAlignment(Qt::AlignCenter);
  return empty;
}

// The model and the delegate are children of the list and are deleted with it. model is an output:
// the caller keeps it to set rows later. With tiles, fitSoldTiles has to run as well before the
// cells have their proper size.
QListView* makeSoldList(bool tiles, SoldRowModel*& model, QWidget* parent) {
  auto* list = new QListView(parent);
  model = makeSoldRowModel(list);
  list->setModel(model);
  list->setItemDelegate(new SoldRowDelegate(tiles, list));
  list->setFrameShape(QFrame::NoFrame);
  list->setSelectionMode(QAbstractItemView::NoSelection);
  list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list->viewport()->setAutoFillBackground(false);
  list->setStyleSheet(u"QListView { background: transparent; }"_s);
  enableDragScrolling(list);
  // IconMode with wrapping gives the grid. Static movement stops the user from dragging tiles
  // about, and Adjust lays them out again when the view is resized.
  if (tiles) {
    list->setViewMode(QListView::IconMode);
    list->setFlow(QListView::LeftToRight);
    list->setWrapping(true);
    list->setResizeMode(QListView::Adjust);
    list->setMovement(QListView::Static);
    list->setUniformItemSizes(true);
  }
  return list;
}

// Derives the sizes from the viewport's width, so it has to run again when that changes. Before
// scaling, a width of 400 gives cells of 200, tiles of 192 by 192 / 3.2 = 60, and a grid step of
// 200 by 72. The limit of 1 keeps the cell and tile widths positive while the viewport has no
// width.
void fitSoldTiles(QListView* list) {
  const int width = list->viewport()->width();
  const int cell = std::max(1, width / 2);
  const int tile = std::max(1, cell - panelPx(kColumnGap) / 2);
  list->setGridSize(QSize(cell, static_cast<int>(tile / kTileRatio) + panelPx(kRowGap)));
  // No icon is drawn: the view passes this size to SoldRowDelegate::sizeHint as decorationSize.
  list->setIconSize(QSize(tile, static_cast<int>(tile / kTileRatio)));
  list->setSpacing(0);
}

// Puts the alternatives in one column, of which render shows what fits the state. The header is
// built for products alone, so header_, title_ and badge_ stay null for toppings and have to be
// tested before use.
SoldListWidget::SoldListWidget(SoldType type, std::shared_ptr<ShiftManagementCubit> holder,
                               QWidget* parent)
    : QWidget(parent), type_(type), holder_(std::move(holder)) {
  const bool tiles = type_ == SoldType::topping;
  setObjectName(tiles ? u"soldToppings"_s : u"soldProducts"_s);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(panelPx(32));

  placeholders_ = makeSoldPlaceholders(this);
  column->addWidget(placeholders_, 1);
  empty_ = makeSoldEmptyPicture(this);
  column->addWidget(empty_, 1);

  if (!tiles) {
    header_ = new QWidget(this);
    auto* row = new QHBoxLayout(header_);
    row->setContentsMargins(0, 0, 0, 0);
    title_ = panelText("soldItemsTitle", TextRole::titleMedium, header_);
    row->addWidget(title_, 1);
    badge_ = panelText("soldItemsBadge", TextRole::titleSmall, header_, 0xFFFFFFFF);
    badge_->setAlignment(Qt::AlignCenter);
    badge_->setMinimumWidth(panelPx(54));
    badge_->setStyleSheet(
        u"#soldItemsBadge { background: %1; border-radius: %2px; padding: %3px; }"_s
            .arg(color(AppColors::primary).name())
            .arg(Scale::px(Scale::r(8)))
            .arg(panelPx(4)));
    row->addWidget(badge_);
    column->addWidget(header_);
  }

  list_ = makeSoldList(tiles, model_, this);
  list_->setObjectName(tiles ? u"soldToppingList"_s : u"soldProductList"_s);
  column->addWidget(list_, 1);

  // The null event asks for the title's first text without a call to the base class.
  changeEvent(nullptr);
  // Bound last, since render uses the widgets and the model made above.
  bindState(this, *holder_, [this](const ShiftManagementState&) { render(); });
}

// A missing shift is read as an empty report, so outside loading it leads to the empty picture.
// The three conditions exclude one another: just one of placeholders, picture and list is visible.
void SoldListWidget::render() {
  const auto& state = holder_->state();
  const bool loading = state.status == ShiftMgmStatus::loading;
  const ShiftModel report = state.shift ? *state.shift : ShiftModel{};
  const bool tiles = type_ == SoldType::topping;
  const bool empty = tiles ? report.toppings.empty() : report.categories.empty();
  placeholders_->setVisible(loading);
  empty_->setVisible(!loading && empty);
  list_->setVisible(!loading && !empty);
  if (header_) header_->setVisible(!loading && !empty);
  if (badge_) badge_->setText(QString::number(report.itemQuantity));
  model_->setRows(std::make_shared<const std::vector<SoldRow>>(
      tiles ? soldRowsOf(report.toppings) : soldRowsOf(report.categories)));
  fitGrid();
}

// Products stay in list mode and get their width from the view, so they need no fitting.
void SoldListWidget::fitGrid() {
  if (type_ == SoldType::topping) fitSoldTiles(list_);
}

void SoldListWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  fitGrid();
}

// The constructor passes null, so event is tested before it is read or forwarded.
void SoldListWidget::changeEvent(QEvent* event) {
  if (!event || event->type() == QEvent::LanguageChange)
    if (title_) title_->setText(kitText("common.soldItemTab"));
  if (event) QWidget::changeEvent(event);
}

// ---- card ---------------------------------------------------------------------------------------

namespace {

// Ids are the tabs' positions in SoldType's order.
std::vector<TabPrimaryItem> soldTabs() {
  std::vector<TabPrimaryItem> tabs;
  for (SoldType type : {SoldType::item, SoldType::topping, SoldType::stock})
    tabs.push_back({QString::number(static_cast<int>(type)), toName(type)});
  return tabs;
}

}  // namespace

// The pages are built without a parent; the stacked widget owns them once they are added. The tab
// bar is made after them because its callback reaches pages_ through select.
SoldInfoWidget::SoldInfoWidget(std::shared_ptr<ShiftManagementCubit> holder,
                               std::shared_ptr<TimerScheduler> timers, QWidget* parent)
    : QWidget(parent) {
  makePanelCard(this, u"soldInfo"_s);
  auto* column = new QVBoxLayout(this);
  const int pad = panelPx(16);
  column->setContentsMargins(pad, pad, pad, pad);
  column->setSpacing(pad);
  pages_ = new QStackedWidget(this);
  products_ = new SoldListWidget(SoldType::item, holder);
  toppings_ = new SoldListWidget(SoldType::topping, holder);
  stock_ = new StockManagementWidget(stockSourceOf(holder), std::move(timers));
  pages_->addWidget(products_);
  pages_->addWidget(toppings_);
  pages_->addWidget(stock_);
  column->addWidget(pages_, 1);
  tabs_ = new TabPrimaryWidget(soldTabs(), [this](const QString& id) { select(id); });
  tabs_->setObjectName(u"soldInfoTabs"_s);
  column->addWidget(tabs_);
  retranslate();
}

// Text that is no number and positions outside 0 to 2 are ignored, which keeps the cast and the
// page index in range. "1" shows the toppings page.
void SoldInfoWidget::select(const QString& id) {
  bool ok = false;
  const int position = id.toInt(&ok);
  if (!ok || position < 0 || position > 2) return;
  selected_ = static_cast<SoldType>(position);
  pages_->setCurrentIndex(position);
}

// The ids come out as before and just the texts are read anew, so select goes on working with the
// new items.
void SoldInfoWidget::retranslate() {
  tabs_->setItems(soldTabs());
}

void SoldInfoWidget::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(event);
}

}  // namespace zelmora
