/*
 * Builds the parts that stock report screens share: whole pages, a card list and the painting
 * steps of a card. A screen passes its state to stockReportPage to learn which page to show, and
 * the builders make the placeholders, the error text and the rows page. stockCardList hands input
 * events to its owner, which can then call popupStockUnits for a unit choice. Nothing is stored
 * here: each function works only from its arguments.
 */
#include "app/presentation/features/inventory/common/widgets/stock_report_parts.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QPainter>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QListView>
#include <QtWidgets/QMenu>

#include "app/presentation/kit/placeholders.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

int stockPx(double units) {
  return Scale::px(Scale::w(units));
}

// The page comes back without a parent, so the caller has to place it in one. Margins and spacing
// go through stockPx, while the Skeleton sizes are passed on in plain units.
QWidget* stockReportPlaceholders(const StockPlaceholderCard& shape) {
  auto* page = new QWidget;
  page->setObjectName(u"placeholders"_s);
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(stockPx(8));
  for (int i = 0; i < 6; ++i) {
    auto* card = new QWidget;
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(stockPx(12), stockPx(8), stockPx(12), stockPx(8));
    row->addWidget(new basekit::Skeleton(shape.tile, shape.tile, 8));
    auto* bars = new QVBoxLayout;
    bars->addWidget(new basekit::Skeleton(14, 220, 4));
    if (shape.idLine) bars->addWidget(new basekit::Skeleton(12, 140, 4));
    auto* blocks = new QHBoxLayout;
    for (int b = 0; b < shape.blocks; ++b)
      blocks->addWidget(new basekit::Skeleton(28, std::nullopt, 6));
    bars->addLayout(blocks);
    // The stretch of 1 gives the bars the width that the tile leaves free.
    row->addLayout(bars, 1);
    column->addWidget(card);
  }
  // The stretch takes the spare height, so the cards stay together at the top.
  column->addStretch(1);
  return page;
}

ThemedLabel* stockReportErrorText(QRgb colour) {
  auto* text = new ThemedLabel({}, TextRole::bodyMedium, QColor::fromRgba(colour));
  text->setObjectName(u"errorText"_s);
  text->setWordWrap(true);
  // A wrapped text in a centred column gets a narrow guessed width and is cut: give it one.
  text->setFixedWidth(Scale::px(Scale::w(400)));
  text->setAlignment(Qt::AlignCenter);
  return text;
}

// The order of the tests is the rule: rows win over the other two flags, so a reload or its
// failure keeps them on screen. Without rows, waiting and failed together give the placeholders.
StockReportPage stockReportPage(bool hasRows, bool waiting, bool failed) {
  if (hasRows) return StockReportPage::rows;
  if (waiting) return StockReportPage::placeholders;
  return failed ? StockReportPage::error : StockReportPage::empty;
}

QWidget* stockReportRows(QWidget* cards, QWidget* pagination) {
  auto* rows = new QWidget;
  rows->setObjectName(u"rows"_s);
  auto* column = new QVBoxLayout(rows);
  column->setContentsMargins(0, 0, 0, 0);
  // Only the cards stretch, so the paging bar keeps its own height at the bottom.
  column->addWidget(cards, 1);
  column->addWidget(pagination);
  return rows;
}

// The owner must not have a layout yet, since one is installed on it below. The view does not take
// ownership of the model.
QListView* stockCardList(QWidget* owner, QAbstractItemModel* model, const QString& name) {
  auto* view = new QListView(owner);
  view->setObjectName(name);
  view->setModel(model);
  // The view may measure one item and reuse its size for the rest, so the cards must all be
  // equally tall.
  view->setUniformItemSizes(true);
  view->setSelectionMode(QAbstractItemView::SingleSelection);
  view->setFrameShape(QFrame::NoFrame);
  view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  view->setFocusPolicy(Qt::StrongFocus);
  view->setStyleSheet(u"QListView { background: transparent; }"_s);
  // Mouse events arrive at the viewport and keys at the view itself, so the owner has to filter
  // both.
  view->viewport()->installEventFilter(owner);
  view->installEventFilter(owner);
  auto* column = new QVBoxLayout(owner);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(view);
  return view;
}

// The view must already have a model. With no rows there is no current card.
void keepStockCardCurrent(QListView* view) {
  QAbstractItemModel* model = view->model();
  if (model->rowCount() > 0 && !view->currentIndex().isValid())
    view->setCurrentIndex(model->index(0, 0));
}

void popupStockUnits(QWidget* owner, const QString& name, const std::vector<StockUnitItem>& units,
                     const QString& shown, const QPoint& at,
                     std::function<void(const QString& code)> onPick) {
  auto* menu = new QMenu(owner);
  menu->setObjectName(name);
  // popup() returns at once, so the menu cannot be deleted here and deletes itself when it closes.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  for (const StockUnitItem& unit : units) {
    QAction* action = menu->addAction(unit.label);
    action->setCheckable(true);
    action->setChecked(unit.code == shown);
    // The pick comes after this function has returned, so the callback and the code are captured
    // as copies. With owner as the context, the connection ends when the owner is destroyed.
    // Picking the unit already shown calls onPick too.
    QObject::connect(action, &QAction::triggered, owner,
                     [onPick, code = unit.code] { onPick(code); });
  }
  menu->popup(at);
}

// Without bold the font keeps the weight that its role has.
QFont stockCardFont(TextRole role, bool bold) {
  QFont font = Theme::font(role);
  if (bold) font.setBold(true);
  return font;
}

void stockCardText(QPainter& p, const QRect& rect, const QString& text, const QFont& font,
                   QRgb colour, int flags) {
  // The text is measured below with the same font, so the cut matches what is drawn.
  p.setFont(font);
  p.setPen(QColor::fromRgba(colour));
  p.drawText(rect, flags, QFontMetrics(font).elidedText(text, Qt::ElideRight, rect.width()));
}

void stockCardFace(QPainter& p, const QRect& rect, QRgb fill, double radius) {
  // The painter keeps this pen and brush afterwards, so later outlines need a pen of their own.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor::fromRgba(fill));
  p.drawRoundedRect(rect, radius, radius);
}

}  // namespace zelmora
