/*
 * Shows a shift's start and current stock as two panels of rows whose unit can be changed through
 * a menu. A StockSource hides which cubit supplies the state; its notifications run
 * StockManagementWidget::render, which chooses loading, empty or panels and passes the stock on. A
 * StockPanel combines ingredients and stock-print rows into StockRows for its StockItemList. A
 * pick travels back through pickUnit and chooseStockUnit into the source's stock-print rows. Lists
 * are as high as their rows, so the outer scroll area does the scrolling and refit has to follow a
 * change of height.
 */
#include "app/presentation/features/shift/widgets/stock_management_widget.h"

#include <QtCore/QEvent>
#include <QtCore/QHash>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

#include "app/common/utils/money_utils.h"
#include "app/presentation/features/shift/bloc/shift_cubit.h"
#include "app/presentation/features/shift/bloc/shift_management_cubit.h"
#include "app/presentation/kit/box_fit.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/placeholders.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/view_effects.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

// ---- sources ------------------------------------------------------------------------------------

namespace {

// Adapts a cubit to StockSource. The two cubits answer the same calls but have different status
// types, hence the second template parameter. The shared pointer keeps the cubit alive as long as
// the adapter.
template <class Holder, class Status>
class HolderStockSource final : public StockSource {
 public:
  explicit HolderStockSource(std::shared_ptr<Holder> holder) : holder_(std::move(holder)) {}

  bool loading() const override { return holder_->state().status == Status::loading; }
  // No shift and a shift without a log both give nullopt.
  std::optional<StockLog> stockLog() const override {
    const auto& shift = holder_->state().shift;
    return shift ? shift->stockLog : std::nullopt;
  }
  // The reference leads to the holder's own rows, so a row has to be copied before it is changed
  // and handed to replaceStockPrintRow.
  const std::vector<IngredientStockToPrint>& stockPrint() const override {
    return holder_->stockPrint();
  }
  void replaceStockPrintRow(std::size_t index, IngredientStockToPrint row) override {
    holder_->replaceStockPrintRow(index, std::move(row));
  }
  // The new state is not passed on; the listener reads what it needs back through this interface.
  void listen(QObject* context, std::function<void()> changed) override {
    holder_->listen(context, [changed = std::move(changed)](const auto&) { changed(); });
  }

 private:
  std::shared_ptr<Holder> holder_;
};

const QString kArrowIcon = u"assets/icons/arrow_right_24.svg"_s;
const QString kEmptyPicture = u"assets/images/empty_cart.png"_s;

// The room above and below the empty picture.
int emptySpace() {
  return Scale::px(Scale::w(kitIsSmallDevice() ? 80 : 120));
}

QLabel* makeEmptyPicture(const char* name, QWidget* parent) {
  auto* picture = new QLabel(parent);
  picture->setObjectName(QString::fromLatin1(name));
  picture->setPixmap(QPixmap(assetPath(kEmptyPicture))
                         .scaledToHeight(Scale::px(Scale::w(120)), Qt::SmoothTransformation));
  picture->setAlignment(Qt::AlignCenter);
  return picture;
}

// A row of three cells with the column weights, as the delegate lays its cells.
QHBoxLayout* columnsLayout(QWidget* owner) {
  // These margins and this spacing have to change together with StockItemDelegate::cells, or the
  // headings no longer stand above the painted columns. Callers add the weights as stretch
  // factors.
  auto* row = new QHBoxLayout(owner);
  const int pad = Scale::px(Scale::w(StockItemDelegate::kPadding));
  row->setContentsMargins(pad, 0, pad, 0);
  row->setSpacing(Scale::px(Scale::w(StockItemDelegate::kSpacing)));
  return row;
}

}  // namespace

std::shared_ptr<StockSource> stockSourceOf(std::shared_ptr<ShiftCubit> holder) {
  return std::make_shared<HolderStockSource<ShiftCubit, ShiftStatus>>(std::move(holder));
}

std::shared_ptr<StockSource> stockSourceOf(std::shared_ptr<ShiftManagementCubit> holder) {
  return std::make_shared<HolderStockSource<ShiftManagementCubit, ShiftMgmStatus>>(
      std::move(holder));
}

// ---- rows ---------------------------------------------------------------------------------------

const std::vector<StockDetail>& StockRow::details() const {
  // The static empty vector allows a reference to be returned when there is no ingredient or no
  // detail list. Otherwise the reference leads into the ingredient, which the row's shared pointer
  // keeps alive.
  static const std::vector<StockDetail> kNone;
  return ingredient && ingredient->stockDetail ? *ingredient->stockDetail : kNone;
}

QString StockRow::name() const {
  return ingredient ? ingredient->ingredientName.value_or(QString()) : QString();
}

// selected has to be a valid position in details(), as it is not checked here. rowFrom and
// chooseStockUnit set it to positions that exist.
QString StockRow::unitName() const {
  return selected ? details()[*selected].unitName.value_or(QString()) : QString();
}

QString StockRow::quantityText() const {
  return Ex::toQuantityFormat(quantity);
}

namespace {

// Finds the first row with the ingredient's id. An ingredient without an id is turned away before
// the search, because two missing ids would compare equal and match an unrelated row.
std::optional<std::size_t> printRowOf(const IngredientStock& ingredient,
                                      const std::vector<IngredientStockToPrint>& stockPrint) {
  if (!ingredient.ingredientId) return std::nullopt;
  for (std::size_t i = 0; i < stockPrint.size(); ++i)
    if (stockPrint[i].ingredientId == ingredient.ingredientId) return i;
  return std::nullopt;
}

}  // namespace

namespace {

// Builds a row from the ingredient and, if there is one, the current or start side of its
// stock-print row. Without a print row, the first detail gives the amount and the unit.
StockRow rowFrom(std::shared_ptr<const IngredientStock> ingredient, bool isCurrent,
                 const IngredientStockToPrint* print) {
  StockRow row{.ingredient = std::move(ingredient)};
  const auto& details = row.details();
  std::optional<QString> unit;
  if (print) {
    row.quantity =
        (isCurrent ? print->currentAmount : print->startAmount).value_or(QString()).toDouble();
    unit = isCurrent ? print->currentUnitName : print->startUnitName;
  } else if (!details.empty()) {
    row.quantity = details.front().amount.value_or(0);
  }
  // No unit name, be it from a missing print row or from one without the name, selects the first
  // detail.
  if (!unit) {
    if (!details.empty()) row.selected = 0;
  } else {
    // A name that matches no detail leaves selected empty: the unit then reads "" while the
    // printed quantity stays.
    const auto match = std::find_if(details.begin(), details.end(),
                                    [&](const StockDetail& d) { return d.unitName == unit; });
    if (match != details.end()) row.selected = static_cast<std::size_t>(match - details.begin());
  }
  return row;
}

}  // namespace

StockRow stockRowOf(std::shared_ptr<const IngredientStock> ingredient, bool isCurrent,
                    const std::vector<IngredientStockToPrint>& stockPrint) {
  // The search comes before the move, which leaves ingredient empty. The pointer into stockPrint
  // is used during the call and not kept.
  const auto found = ingredient ? printRowOf(*ingredient, stockPrint) : std::nullopt;
  return rowFrom(std::move(ingredient), isCurrent, found ? &stockPrint[*found] : nullptr);
}

// Switches the row to another of its units and records the choice in the source. False means
// nothing was changed, so the caller can skip the refresh. An index in range also proves that
// row.ingredient is set, since details() is empty without one.
bool chooseStockUnit(StockRow& row, std::size_t index, bool isCurrent, StockSource& source) {
  const auto& details = row.details();
  if (index >= details.size()) return false;
  const StockDetail& chosen = details[index];
  const std::optional<QString> currentCode =
      row.selected ? details[*row.selected].unitCode : std::nullopt;
  // Codes are compared, not positions, so picking a detail with the code already selected changes
  // nothing.
  if (chosen.unitCode == currentCode) return false;
  const double amount = chosen.amount.value_or(0);
  if (const auto found = printRowOf(*row.ingredient, source.stockPrint())) {
    // stockPrint() is read-only, so a copy is edited and handed back. It changes the unit and
    // amount of one side; the other side returns as it was.
    IngredientStockToPrint print = source.stockPrint()[*found];
    (isCurrent ? print.currentUnitName : print.startUnitName) = chosen.unitName;
    (isCurrent ? print.currentAmount : print.startAmount) = Ex::toQuantityFormat(amount);
    source.replaceStockPrintRow(*found, std::move(print));
  }
  // The row changes even if the ingredient has no stock-print row; the choice then lives in the
  // row alone.
  row.quantity = amount;
  row.selected = index;
  return true;
}

// The row's key is the ingredient's id; a missing ingredient or id gives an empty key.
StockItemModel* makeStockItemModel(QObject* parent) {
  return new StockItemModel(
      [](const StockRow& row, int role) -> QVariant {
        switch (role) {
          case TitleRole:
            return row.name();
          case StockUnitRole:
            return row.unitName();
          case StockQuantityRole:
            return row.quantityText();
          default:
            return {};
        }
      },
      [](const StockRow& row) {
        return row.ingredient ? row.ingredient->ingredientId.value_or(QString()) : QString();
      },
      parent);
}

// ---- delegate -----------------------------------------------------------------------------------

StockItemDelegate::StockItemDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

// Headings, placeholders and painted cells take their weights from here, so their columns agree on
// both kinds of device.
const std::array<int, 3>& stockColumnFlex() {
  return kitIsSmallDevice() ? kMobileStockColumnFlex : kStockColumnFlex;
}

int StockItemDelegate::rowHeight() {
  return Scale::px(Scale::w(kitIsSmallDevice() ? kMobileRowHeight : kRowHeight));
}

// The distance from one row's top to the next. sizeHint and StockItemList::setRows both rely on
// it; if they differed, the fixed list height would cut rows off or leave space below them.
int StockItemDelegate::rowPitch() {
  return rowHeight() + Scale::px(Scale::w(kGap));
}

// Splits a row into its name, measure and quantity cells by weight, after the padding at both ends
// and two spacings are taken off. The cells are rowHeight high and not as high as the rect, which
// includes the gap below the row.
std::array<QRect, 3> StockItemDelegate::cells(const QRect& row) {
  const int pad = Scale::px(Scale::w(kPadding));
  const int spacing = Scale::px(Scale::w(kSpacing));
  const int height = rowHeight();
  const std::array<int, 3>& flex = stockColumnFlex();
  const int total = flex[0] + flex[1] + flex[2];
  // A row too narrow for its padding and spacing gives 0 here instead of a negative width.
  const int free = std::max(0, row.width() - 2 * pad - 2 * spacing);
  std::array<QRect, 3> out;
  int x = row.left() + pad;
  for (std::size_t i = 0; i < 3; ++i) {
    // The last cell takes what is left, so integer division loses no pixels: 100 free pixels with
    // weights 1, 1 and 1 give 33, 33 and 34.
    const int width = i == 2 ? row.left() + row.width() - pad - x : free * flex[i] / total;
    out[i] = QRect(x, row.top(), std::max(0, width), height);
    x += width + spacing;
  }
  return out;
}

// The one place that defines the measure box: paint draws it, controlAt tests clicks against it
// and the unit menu opens at it, so the drawn box and the clickable one stay the same.
QRect StockItemDelegate::measureRect(const QRect& row) {
  const QRect cell = cells(row)[1];
  const int inset = Scale::px(Scale::w(7));
  return cell.adjusted(0, inset, 0, -inset);
}

QString StockItemDelegate::controlAt(const QRect& row, QPoint point) {
  return measureRect(row).contains(point) ? kStockMeasureControl : QString();
}

// Draws from back to front: the row's face, the name, the measure box with its unit and arrow,
// then the quantity. The gap below the face is left unpainted.
void StockItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  const auto cell = cells(option.rect);
  const QRect face(option.rect.left(), option.rect.top(), option.rect.width(), rowHeight());
  painter->setPen(Qt::NoPen);
  painter->setBrush(color(AppColors::fieldFill));
  painter->drawRoundedRect(QRectF(face), Scale::r(8), Scale::r(8));

  // Names from the server are painted as plain text.
  painter->setPen(color(AppColors::text));
  painter->setFont(Theme::font(TextRole::bodyMedium));
  const QString name = index.data(TitleRole).toString();
  const QFontMetrics metrics(painter->font());
  // Two lines at most, the second cut with an ellipsis.
  QString shown = name;
  // The height is measured first, so a name that fits on two lines is painted whole. A longer one
  // is elided to two line widths less an average character, to allow for the room word wrap
  // wastes.
  if (metrics.boundingRect(cell[0], Qt::TextWordWrap, name).height() > 2 * metrics.lineSpacing()) {
    shown =
        metrics.elidedText(name, Qt::ElideRight, cell[0].width() * 2 - metrics.averageCharWidth());
  }
  painter->drawText(cell[0], Qt::AlignVCenter | Qt::AlignLeft | Qt::TextWordWrap, shown);

  const QRect measure = measureRect(option.rect);
  painter->setBrush(color(AppColors::surface));
  painter->setPen(QPen(color(AppColors::outline), 1));
  // A pen is centred on its path, so moving the path in by half the pen's width keeps the stroke
  // inside the box: 0.5 for this 1 pixel line, 1 for the 2 pixel focus frame below.
  painter->drawRoundedRect(QRectF(measure).adjusted(0.5, 0.5, -0.5, -0.5), Scale::r(6),
                           Scale::r(6));
  // The frame marks the current row while the list has the keyboard focus, and so shows where
  // Enter or Space will open the menu.
  const bool focused =
      (option.state & QStyle::State_HasFocus) && option.widget && option.widget->hasFocus();
  if (focused) {
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(color(AppColors::focusFrame), 2));
    painter->drawRoundedRect(QRectF(measure).adjusted(1, 1, -1, -1), Scale::r(6), Scale::r(6));
  }
  const int arrow = Scale::px(Scale::w(18));
  const int inner = Scale::px(Scale::w(8));
  // Before scaling, the text starts 8 in and ends 8 + 18 + 4 = 30 short of the right edge: the
  // margin, the arrow and half a margin between arrow and text.
  const QRect unitText = measure.adjusted(inner, 0, -inner - arrow - inner / 2, 0);
  painter->setPen(color(AppColors::text));
  painter->setFont(Theme::font(TextRole::bodySmall));
  const QFontMetrics small(painter->font());
  painter->drawText(unitText, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextWordWrap,
                    small.elidedText(index.data(StockUnitRole).toString(), Qt::ElideRight,
                                     unitText.width() * 2 - small.averageCharWidth()));
  // The icon is turned a quarter clockwise; as it is square, it keeps its size.
  QTransform down;
  down.rotate(90);
  const QImage icon =
      SvgIcon::render(kArrowIcon, QSize(arrow, arrow), color(AppColors::text)).transformed(down);
  painter->drawImage(QPoint(measure.right() - inner - arrow + 1, measure.center().y() - arrow / 2),
                     icon);

  painter->setPen(color(AppColors::text));
  painter->setFont(Theme::font(TextRole::titleSmall));
  painter->drawText(cell[2], Qt::AlignVCenter | Qt::AlignLeft,
                    index.data(StockQuantityRole).toString());
  painter->restore();
}

QSize StockItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
  return QSize(option.rect.width(), rowPitch());
}

// Makes the painted measure box work as a button: a left release inside it reports the row and
// counts as handled. Other events return false and are left to the view.
bool StockItemDelegate::editorEvent(QEvent* event, QAbstractItemModel*,
                                    const QStyleOptionViewItem& option, const QModelIndex& index) {
  if (event->type() != QEvent::MouseButtonRelease) return false;
  auto* mouse = static_cast<QMouseEvent*>(event);
  if (mouse->button() != Qt::LeftButton) return false;
  if (controlAt(option.rect, mouse->position().toPoint()).isEmpty()) return false;
  if (onMeasure_) onMeasure_(index.row());
  return true;
}

// ---- list ---------------------------------------------------------------------------------------

StockItemList::StockItemList(OnPick onPick, QWidget* parent)
    : QListView(parent), onPick_(std::move(onPick)) {
  // The list stands at full height inside an outer scroll area, hence the hidden scroll bars and
  // the fixed vertical policy. Selection is off, but the current index still moves and serves as
  // the keyboard's position.
  setObjectName(u"stockRows"_s);
  model_ = makeStockItemModel(this);
  delegate_ = new StockItemDelegate(this);
  // The clicked row becomes current first, so the keyboard goes on from there once the menu has
  // closed.
  delegate_->setOnMeasure([this](int row) {
    setCurrentIndex(model_->index(row));
    openUnitMenu(row);
  });
  setModel(model_);
  setItemDelegate(delegate_);
  setFrameShape(QFrame::NoFrame);
  setSelectionMode(QAbstractItemView::NoSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setUniformItemSizes(true);
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setAutoFillBackground(false);
  setStyleSheet(u"QListView { background: transparent; }"_s);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// The height is set along with the rows, so the list has no need to scroll itself. If no index is
// current after the exchange, the first row becomes current and the keys have a row to act on.
void StockItemList::setRows(std::shared_ptr<const std::vector<StockRow>> rows) {
  model_->setRows(std::move(rows));
  setFixedHeight(model_->rowCount() * StockItemDelegate::rowPitch());
  if (!currentIndex().isValid() && model_->rowCount() > 0) setCurrentIndex(model_->index(0));
}

QPoint StockItemList::measureCentre(int row) const {
  return StockItemDelegate::measureRect(rowRect(row)).center();
}

QMenu* StockItemList::unitMenu() const {
  return qobject_cast<QMenu*>(menu_.data());
}

// Opens the menu without blocking: popup returns at once and a later choice arrives through
// onPick_. A row outside the model gives null.
QMenu* StockItemList::openUnitMenu(int row) {
  const auto& rows = model_->rows();
  if (!rows || row < 0 || row >= static_cast<int>(rows->size())) return nullptr;
  // An earlier menu is closed first so that two are not open together; WA_DeleteOnClose makes it
  // delete itself.
  if (menu_) menu_->close();
  const StockRow& shown = (*rows)[static_cast<std::size_t>(row)];
  auto* menu = new QMenu(this);
  menu->setObjectName(u"stockUnitMenu"_s);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->setStyleSheet(u"QMenu::item { min-height: 48px; padding: 0 24px; }"_s);
  QAction* active = nullptr;
  for (std::size_t i = 0; i < shown.details().size(); ++i) {
    // Plain text: an ampersand in a unit's name is no shortcut.
    QString text = shown.details()[i].unitName.value_or(QString());
    text.replace(u'&', u"&&"_s);
    QAction* action = menu->addAction(text);
    action->setObjectName(u"stockUnit%1"_s.arg(i));
    if (shown.selected == i) active = action;
    // row and i are captured by value because the menu outlives this call, and the rows may be
    // exchanged while it is open.
    connect(action, &QAction::triggered, this, [this, row, i] {
      if (onPick_) onPick_(row, i);
    });
  }
  if (active) menu->setActiveAction(active);
  const QRect cell = StockItemDelegate::measureRect(rowRect(row));
  // Given an action, popup places the menu so that this entry lies at the point; the selected unit
  // then appears at the lower left corner of the measure box.
  menu->popup(viewport()->mapToGlobal(cell.bottomLeft()), active);
  menu_ = menu;
  return menu;
}

// Return, Enter and Space do for the current row what a click on its measure box does. Without a
// current row they go to the base class.
void StockItemList::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
    if (currentIndex().isValid()) {
      openUnitMenu(currentIndex().row());
      event->accept();
      return;
    }
  }
  // Left unaccepted, so that Escape travels on to the parent widgets instead of ending at the
  // list.
  if (key == Qt::Key_Escape) {
    event->ignore();
    return;
  }
  QListView::keyPressEvent(event);
}

// A list entered with Tab gets a current row, so there is a place for the focus frame.
void StockItemList::focusInEvent(QFocusEvent* event) {
  if (!currentIndex().isValid() && model_->rowCount() > 0) setCurrentIndex(model_->index(0));
  QListView::focusInEvent(event);
}

// ---- panel --------------------------------------------------------------------------------------

StockPanel::StockPanel(bool isCurrent, std::shared_ptr<StockSource> source,
                       std::function<void()> onResized, QWidget* parent)
    : QWidget(parent),
      isCurrent_(isCurrent),
      source_(std::move(source)),
      onResized_(std::move(onResized)) {
  setObjectName(isCurrent ? u"currentStockPanel"_s : u"startStockPanel"_s);
  // A QWidget subclass needs this attribute to paint the background of its style sheet.
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet(u"#%1 { background: %2; border-radius: %3px; }"_s
                    .arg(objectName(), color(AppColors::surface).name())
                    .arg(Scale::px(Scale::r(12))));
  auto* column = new QVBoxLayout(this);
  const int pad = Scale::px(Scale::w(16));
  column->setContentsMargins(pad, pad, pad, pad);
  column->setSpacing(Scale::px(Scale::w(8)));

  title_ = new ThemedLabel(QString(), TextRole::titleMedium, this);
  title_->setObjectName(u"stockPanelTitle"_s);
  column->addWidget(title_);

  auto* header = new QWidget(this);
  auto* headerRow = columnsLayout(header);
  for (std::size_t i = 0; i < 3; ++i) {
    headers_[i] =
        new ThemedLabel(QString(), TextRole::labelLarge, color(AppColors::secondaryText), header);
    headers_[i]->setObjectName(u"stockHeader%1"_s.arg(i));
    // Ignored takes the text's own width out of the layout, so the weights alone set the columns.
    // A long translated heading would otherwise push its column out of line with the cells.
    headers_[i]->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    headerRow->addWidget(headers_[i], stockColumnFlex()[i]);
  }
  column->addWidget(header);

  placeholders_ = new QWidget(this);
  placeholders_->setObjectName(u"stockPlaceholders"_s);
  auto* placeholderColumn = new QVBoxLayout(placeholders_);
  placeholderColumn->setContentsMargins(0, 0, 0, 0);
  placeholderColumn->setSpacing(Scale::px(Scale::w(StockItemDelegate::kGap)));
  for (int r = 0; r < kPlaceholderRows; ++r) {
    auto* line = new QWidget(placeholders_);
    line->setObjectName(u"stockPlaceholderRow"_s);
    auto* cells = columnsLayout(line);
    for (int flex : stockColumnFlex()) {
      auto* box =
          new basekit::Skeleton(StockItemDelegate::rowHeight(), std::nullopt, Scale::r(8), line);
      box->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
      cells->addWidget(box, flex);
    }
    placeholderColumn->addWidget(line);
  }
  column->addWidget(placeholders_);

  empty_ = makeEmptyPicture("stockPanelEmpty", this);
  const int space = emptySpace();
  empty_->setContentsMargins(0, space, 0, space);
  column->addWidget(empty_);

  list_ = new StockItemList([this](int row, std::size_t detail) { pickUnit(row, detail); }, this);
  column->addWidget(list_);
  showMore_ = new ShowMoreWidget([this] { toggleAll(); }, false, this);
  column->addWidget(showMore_, 0, Qt::AlignHCenter);
  retranslate();
  // Starts in the empty state. This has to come after list_ and showMore_ are made, because fill
  // uses them.
  showStock({}, true);
}

// The rows live in the list's model and the panel keeps no second copy. Treat the reference as
// valid until the next list_->setRows.
const std::vector<StockRow>& StockPanel::shownRows() const {
  static const std::vector<StockRow> kNone;
  return list_->rows()->rows() ? *list_->rows()->rows() : kNone;
}

void StockPanel::retranslate() {
  title_->setText(kitText(isCurrent_ ? "common.currentStock" : "common.startStock"));
  headers_[0]->setText(kitText("common.ingredient"));
  headers_[1]->setText(kitText("common.measure"));
  headers_[2]->setText(kitText("common.quantity"));
}

// Clears the stock and the rows as well as hiding them, so the next showStock builds its rows anew
// and starts collapsed.
void StockPanel::showLoading() {
  stock_.clear();
  expanded_ = false;
  list_->setRows(nullptr);
  placeholders_->show();
  empty_->hide();
  list_->hide();
  showMore_->hide();
}

// Takes over new stock, unless it equals the stock shown; then the rows stay and keep the units
// picked in them. fresh forces the rebuild even for equal stock.
void StockPanel::showStock(std::vector<IngredientStock> stock, bool fresh) {
  const bool same = std::equal(stock.begin(), stock.end(), stock_.begin(), stock_.end(),
                               [](const IngredientStock& a, const auto& b) { return a == *b; });
  // The test of the placeholders matters after showLoading, which empties stock_: an empty new
  // stock would count as the same and leave the placeholders up.
  if (!fresh && same && placeholders_->isHidden()) return;
  stock_.clear();
  stock_.reserve(stock.size());
  for (IngredientStock& ingredient : stock)
    stock_.push_back(std::make_shared<const IngredientStock>(std::move(ingredient)));
  expanded_ = false;
  // fill keeps rows already in the list by their position, so the old ones have to go first or
  // they would stand in for the new ingredients.
  list_->setRows(nullptr);
  fill();
}

// fill runs before onResized_, because the owner then measures the panel's new height.
void StockPanel::toggleAll() {
  expanded_ = !expanded_;
  fill();
  if (onResized_) onResized_();
}

// Shows the first kCollapsedRows ingredients while collapsed, otherwise the whole stock; at
// exactly kCollapsedRows there is nothing to fold and the toggle stays hidden. Collapsing drops
// the later rows. Expanding makes them again, with unit and amount from their stock-print rows
// where these exist.
void StockPanel::fill() {
  placeholders_->hide();
  empty_->setVisible(stock_.empty());
  list_->setVisible(!stock_.empty());
  const bool long_ = stock_.size() > kCollapsedRows;
  showMore_->setVisible(long_);
  showMore_->setExpanded(expanded_);
  const std::size_t count = long_ && !expanded_ ? kCollapsedRows : stock_.size();
  // Rows already shown keep their state; rows made now read the stock-print rows (the first
  // of each ingredient, found by id).
  const auto& print = source_->stockPrint();
  QHash<QString, std::size_t> printRows;
  printRows.reserve(static_cast<qsizetype>(print.size()));
  // Runs backwards because insert overwrites: with one id at positions 0 and 2, 2 goes in first
  // and 0 replaces it, the same first match that printRowOf finds. The test before the decrement
  // also ends the loop correctly for an unsigned i and an empty list.
  for (std::size_t i = print.size(); i-- > 0;)
    if (print[i].ingredientId) printRows.insert(*print[i].ingredientId, i);
  auto rows = std::make_shared<std::vector<StockRow>>();
  rows->reserve(count);
  const auto& shown = shownRows();
  for (std::size_t i = 0; i < count; ++i) {
    if (i < shown.size()) {
      rows->push_back(shown[i]);
      continue;
    }
    const auto& ingredient = stock_[i];
    const auto found = ingredient->ingredientId ? printRows.constFind(*ingredient->ingredientId)
                                                : printRows.cend();
    rows->push_back(
        rowFrom(ingredient, isCurrent_, found != printRows.cend() ? &print[*found] : nullptr));
  }
  list_->setRows(std::move(rows));
}

// The menu may answer after the rows have changed, so row is checked against the rows shown now;
// chooseStockUnit checks detail.
void StockPanel::pickUnit(int row, std::size_t detail) {
  const auto& shown = shownRows();
  if (row < 0 || static_cast<std::size_t>(row) >= shown.size()) return;
  StockRow changed = shown[static_cast<std::size_t>(row)];
  if (!chooseStockUnit(changed, detail, isCurrent_, *source_)) return;
  // The list's rows are shared and const, so the change goes into a copy of the whole vector,
  // which then replaces them.
  auto rows = std::make_shared<std::vector<StockRow>>(shown);
  (*rows)[static_cast<std::size_t>(row)] = std::move(changed);
  list_->setRows(std::move(rows));
}

// ---- view ---------------------------------------------------------------------------------------

StockManagementWidget::StockManagementWidget(std::shared_ptr<StockSource> source,
                                             std::shared_ptr<TimerScheduler> timers,
                                             QWidget* parent)
    : QWidget(parent), source_(std::move(source)), timers_(std::move(timers)) {
  setObjectName(u"stockManagement"_s);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  scroll_ = new QScrollArea(this);
  scroll_->setObjectName(u"stockScroll"_s);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setWidgetResizable(true);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Tab goes to the rows and toggles, not to the scroll area around them.
  scroll_->setFocusPolicy(Qt::NoFocus);
  outer->addWidget(scroll_);
  // The scroll area and this picture share the outer layout; render shows one of the two.
  empty_ = makeEmptyPicture("stockEmpty", this);
  outer->addWidget(empty_);

  auto* content = new QWidget;
  content->setObjectName(u"stockContent"_s);
  auto* contentColumn = new QVBoxLayout(content);
  contentColumn->setContentsMargins(0, 0, 0, 0);
  // The box clips the panels while its height runs to theirs.
  box_ = new QWidget(content);
  box_->setObjectName(u"stockPanelsBox"_s);
  // No layout ties column_ to box_, so the box's resizes are watched to keep the column's geometry
  // in step.
  box_->installEventFilter(this);
  contentColumn->addWidget(box_);
  contentColumn->addStretch(1);
  scroll_->setWidget(content);

  column_ = new QWidget(box_);
  auto* panels = new QVBoxLayout(column_);
  panels->setContentsMargins(0, 0, 0, 0);
  panels->setSpacing(Scale::px(Scale::w(16)));
  // Both panels share this callback, since the box's height is the sum of the two.
  const auto resized = [this] { refit(true); };
  start_ = new StockPanel(false, source_, resized, column_);
  current_ = new StockPanel(true, source_, resized, column_);
  panels->addWidget(start_);
  panels->addWidget(current_);

  // A row's list follows the current row down the outer scroll.
  for (StockPanel* panel : {start_, current_}) {
    StockItemList* list = panel->list();
    // Without the focus test, the current row that setRows chooses for new data would scroll the
    // view on its own. The margin of one row height around the row's centre brings the whole row
    // into view.
    connect(list->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this, list](const QModelIndex& index) {
              if (!index.isValid() || !list->hasFocus()) return;
              const QRect row = list->rowRect(index.row());
              const QPoint centre = list->viewport()->mapTo(scroll_->widget(), row.center());
              scroll_->ensureVisible(centre.x(), centre.y(), 0, row.height());
            });
  }
  source_->listen(this, [this] { render(); });
  // Shows the state that is already there, without waiting for a notification.
  render();
}

StockManagementWidget::~StockManagementWidget() = default;

bool StockManagementWidget::resizing() const {
  return resize_ && resize_->isRunning();
}

// A missing log or list counts as empty stock. One filled side is enough for the panels mode; the
// other panel then shows its own empty picture.
void StockManagementWidget::render() {
  const Mode was = mode_;
  if (source_->loading()) {
    mode_ = Mode::loading;
    start_->showLoading();
    current_->showLoading();
  } else {
    const auto log = source_->stockLog();
    std::vector<IngredientStock> startStock =
        log && log->startStock ? *log->startStock : std::vector<IngredientStock>{};
    std::vector<IngredientStock> currentStock =
        log && log->currentStock ? *log->currentStock : std::vector<IngredientStock>{};
    mode_ = startStock.empty() && currentStock.empty() ? Mode::empty : Mode::panels;
    if (mode_ == Mode::panels) {
      // The empty mode leaves the panels' old content in place and loading clears it, so on the
      // way back to panels the rows are rebuilt even if the stock compares equal.
      const bool fresh = was != Mode::panels;
      start_->showStock(std::move(startStock), fresh);
      current_->showStock(std::move(currentStock), fresh);
    }
  }
  scroll_->setVisible(mode_ != Mode::empty);
  empty_->setVisible(mode_ == Mode::empty);
  // The box animates only between two states that both show the panels.
  refit(was == Mode::panels && mode_ == Mode::panels);
}

// Fits the box to the height of both panels, at once or animated. Call it after the panels have
// changed. A call during an animation ends that one and goes on from the height reached so far.
void StockManagementWidget::refit(bool animate) {
  // Read from the panels themselves: the column's cached hints trail until its next layout pass.
  int target = column_->layout()->spacing();
  for (StockPanel* panel : {start_, current_}) {
    // Applies pending layout changes, so the hint counts widgets that were just shown, hidden or
    // resized.
    panel->layout()->activate();
    target += panel->layout()->totalSizeHint().height();
  }
  // Dropped before a height is set, or the old animation could go on changing the box.
  resize_.reset();
  placePanels();
  if (!animate || target == box_->height()) {
    toHeight_ = target;
    box_->setFixedHeight(target);
    placePanels();
    return;
  }
  fromHeight_ = box_->height();
  toHeight_ = target;
  // Grown at once below, so the panels lay out at their final height while the box clips them.
  resize_ = std::make_unique<TimedAnimation>(std::chrono::milliseconds(kResizeMs), timers_);
  // Going from 300 to 500, v = 0.25 gives 300 + 200 * 0.25 = 350. When the box shrinks, the
  // difference is negative and the same formula holds.
  connect(resize_.get(), &TimedAnimation::valueChanged, this, [this](double v) {
    box_->setFixedHeight(fromHeight_ + static_cast<int>((toHeight_ - fromHeight_) * v));
  });
  resize_->forward();
}

// Takes the larger of the final and the present height. Growing from 300 to 500, the column is
// laid out at 500 while the box is still lower; shrinking from 500 to 300, it follows the box
// down.
void StockManagementWidget::placePanels() {
  column_->setGeometry(0, 0, box_->width(), std::max(toHeight_, box_->height()));
}

// Changes of the box's width and height reach the column here. The event is passed on and not
// consumed.
bool StockManagementWidget::eventFilter(QObject* watched, QEvent* event) {
  if (watched == box_ && event->type() == QEvent::Resize) placePanels();
  return QWidget::eventFilter(watched, event);
}

// The labels hold finished strings from kitText, so both panels have to set them again for a new
// language.
void StockManagementWidget::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) {
    start_->retranslate();
    current_->retranslate();
  }
  QWidget::changeEvent(event);
}

}  // namespace zelmora
