/*
 * Lays out, paints and handles input for the ingredient rows. layoutIngredientRow is the one
 * source of positions: the delegate uses it for row height and painting, and the list view for hit
 * tests, so clicks land where things are drawn. The model hands out a pointer to each ingredient
 * through a custom role. Mouse and keyboard input become a control name that activate checks and
 * passes to the action callback. The control chosen by keyboard is kept in the delegate, which
 * draws its frame, and is cleared when the current row changes.
 */
#include "app/presentation/features/inventory/screens/ingredient/widgets/ingredient_item_widget.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <cmath>

#include "app/common/utils/money_utils.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

constexpr int kChipLimit = 16;
// The chips' hues deepened for small text on their light faces.
constexpr QRgb kChipGrey = 0xFF4E5A65;
constexpr QRgb kChipAmber = 0xFF7A5400;
constexpr QRgb kChipGreen = 0xFF2F6B09;
constexpr QRgb kBorder = 0xFFE1E4E8;

// Only low stock and cost get a hue of their own; the other kinds, unit cost included, share the
// grey.
QRgb chipInk(IngredientChipKind kind) {
  switch (kind) {
    case IngredientChipKind::warningStock:
      return kChipAmber;
    case IngredientChipKind::cost:
      return kChipGreen;
    default:
      return kChipGrey;
  }
}

// The switch has no default, so a compiler that checks enum switches can point out a new kind
// without an icon. The empty path after it is reached only for a value outside the listed kinds.
QString chipIcon(IngredientChipKind kind) {
  switch (kind) {
    case IngredientChipKind::sku:
      return u"assets/icons/qr_code_2.svg"_s;
    case IngredientChipKind::purchaseUnit:
      return u"assets/icons/ic_inventory_unit.svg"_s;
    case IngredientChipKind::warningStock:
      return u"assets/icons/ic_inventory_warning_material.svg"_s;
    case IngredientChipKind::recipeCount:
      return u"assets/icons/ic_recipe.svg"_s;
    case IngredientChipKind::cost:
      return u"assets/icons/ic_cash.svg"_s;
    case IngredientChipKind::unitCost:
      return u"assets/icons/ic_return.svg"_s;
  }
  return {};
}

int px(double designWidth) {
  return Scale::px(Scale::w(designWidth));
}

// The layout measures with this font and paint draws with it. Both must go on using the same
// helper, or the chip boxes stop fitting their text.
QFont chipFont() {
  return Theme::font(TextRole::labelMedium);
}

QFont nameFont() {
  return Theme::font(TextRole::titleSmall);
}

QFont statusFont() {
  return Theme::font(TextRole::labelSmall);
}

// Measured for the pill's width and drawn inside it, so both places must take the word from here.
QString statusText(const IngredientModel& ingredient) {
  return ingredient.active ? u"Active"_s : u"Inactive"_s;
}

}  // namespace

// Text of exactly 16 characters stays whole; 17 or more keep the first 16 and gain an ellipsis,
// which makes 17 at most.
QString cutIngredientChipText(const QString& text) {
  return text.size() > kChipLimit ? text.left(kChipLimit) + u"…"_s : text;
}

// Builds the chips in display order and skips those without a usable value, so an ingredient with
// none of the data gives an empty list. The length cut is applied in add, so it covers all kinds,
// including the combined name and price of a unit cost.
std::vector<IngredientChip> ingredientChips(const IngredientModel& ingredient, Currency currency) {
  std::vector<IngredientChip> chips;
  const auto add = [&](IngredientChipKind kind, const QString& text) {
    chips.push_back({kind, cutIngredientChipText(text)});
  };
  if (ingredient.sku && !ingredient.sku->isEmpty()) add(IngredientChipKind::sku, *ingredient.sku);
  if (ingredient.purchaseMeasureUnit && ingredient.purchaseMeasureUnit->name &&
      !ingredient.purchaseMeasureUnit->name->isEmpty())
    add(IngredientChipKind::purchaseUnit, *ingredient.purchaseMeasureUnit->name);
  // Zero, negative and missing levels give no chip. The value is rounded to a whole number with
  // halves away from zero, so 2.5 shows as 3.
  if (ingredient.warningStock && *ingredient.warningStock > 0)
    add(IngredientChipKind::warningStock, QString::number(std::llround(*ingredient.warningStock)));
  const auto& measures = ingredient.recipeMeasures;
  if (measures && !measures->empty())
    add(IngredientChipKind::recipeCount, QString::number(measures->size()));
  // A missing cost counts as 0, which drops the cost chip and the unit costs derived from it.
  const double cost = ingredient.costPerUnit.value_or(0);
  if (cost > 0) {
    add(IngredientChipKind::cost, formatCurrency(cost, {.currency = currency}));
    for (const IngredientRecipeMeasureModel& m :
         measures.value_or(std::vector<IngredientRecipeMeasureModel>{})) {
      // The cost is divided by the ratio: a cost of 12 with a ratio of 4 gives 3 for that unit. A
      // missing ratio becomes 0 and is skipped along with negative ones, which also keeps the
      // division away from zero.
      const double ratio = m.ratio.value_or(0);
      if (ratio <= 0 || !m.measureUnit || !m.measureUnit->name || m.measureUnit->name->isEmpty())
        continue;
      add(IngredientChipKind::unitCost,
          u"%1: %2"_s.arg(*m.measureUnit->name,
                          formatCurrency(cost / ratio, {.currency = currency})));
    }
  }
  return chips;
}

// Uses only the left, right and top edges of rect; the height is a result, returned in g.height.
// That is why sizeHint can pass a rectangle of height 0 while paint and the hit tests pass the
// real one and get the same arrangement for the same width.
IngredientRowGeometry layoutIngredientRow(const IngredientModel& ingredient, Currency currency,
                                          QRect rect, bool withPrint) {
  IngredientRowGeometry g;
  const int pad = px(16);
  const int badge = px(40);
  // The control size follows the scale but never falls below the minimum touch target.
  const int control = std::max(px(36), Theme::kMinTouchTarget);
  const int gap = px(8);
  // The controls at the right end, in reading order.
  std::vector<QString> names;
  const bool hasSku = ingredient.sku && !ingredient.sku->isEmpty();
  if (withPrint && hasSku) names.push_back(IngredientRowControl::print);
  names.push_back(IngredientRowControl::edit);
  names.push_back(IngredientRowControl::remove);
  // Edit and remove are in the list in every case, so there is at least one gap. With print as
  // well, three controls of 48 and gaps of 8 take 160 pixels.
  const int controlsWidth = int(names.size()) * control + int(names.size() - 1) * gap;
  const int right = rect.right() - pad;
  const int textLeft = rect.left() + pad + badge + px(12);
  const int textRight = right - controlsWidth - px(12);
  const int top = rect.top() + pad;

  const QFontMetrics nameMetrics(nameFont());
  const QFontMetrics statusMetrics(statusFont());
  const QString status = statusText(ingredient);
  // Must cover what paint puts in the pill: a margin, the 12-unit mark, a gap and the word. The
  // extra 4 pixels allow for rounding in the text width.
  const int statusWidth = statusMetrics.horizontalAdvance(status) + 4 + px(8) + px(12) + px(4);
  const int lineHeight = std::max(nameMetrics.height(), statusMetrics.height() + px(4));
  const QString name = ingredient.name.value_or(QString()).isEmpty() ? u"—"_s : *ingredient.name;
  // A few pixels of slack: the painter's metrics may round a little wider.
  const int slack = 4;
  // The name gives way first: with 300 pixels for text, a pill of 80 and a gap of 8, it gets at
  // most 212, and paint elides the rest. In a very narrow row this can go below zero, so the next
  // line clamps it.
  const int nameWidth = std::min(nameMetrics.horizontalAdvance(name) + slack,
                                 textRight - textLeft - statusWidth - gap);
  g.name = QRect(textLeft, top, std::max(0, nameWidth), lineHeight);
  // QRect::right() is the last pixel inside the rectangle, so 1 is added to get the first pixel
  // after the name. The pill is centred in the height of the line.
  g.status =
      QRect(g.name.right() + 1 + gap, top + (lineHeight - statusMetrics.height() - px(4)) / 2,
            statusWidth, statusMetrics.height() + px(4));

  // Chips wrap onto further lines.
  const QFontMetrics chipMetrics(chipFont());
  const int chipHeight = chipMetrics.height() + px(6);
  const int icon = px(12);
  int x = textLeft;
  int y = top + lineHeight + px(8);
  // Starts at the end of the name line, so a row without chips doesn't reserve space for a chip
  // line.
  int bottom = top + lineHeight;
  for (const IngredientChip& chip : ingredientChips(ingredient, currency)) {
    const int w = px(8) + icon + px(4) + chipMetrics.horizontalAdvance(chip.text) + slack + px(8);
    // The first chip of a line never wraps, since a new line would give it no more room. With text
    // from 80 to 300 and chips 100 wide with gaps of 6, the first starts at 80, the second at 186
    // and ends in time, and the third would reach 392 and wraps.
    if (x > textLeft && x + w > textRight) {
      x = textLeft;
      y += chipHeight + px(6);
    }
    // A chip wider than the whole line is cut to the line's width. x still advances by the full
    // width, so the next chip is sure to wrap.
    g.chips.emplace_back(chip, QRect(x, y, std::min(w, textRight - textLeft), chipHeight));
    x += w + px(6);
    bottom = y + chipHeight;
  }
  // The taller of badge and text block sets the height, with padding above and below: a badge of
  // 40 beside a text block of 20, with padding of 16, gives 72. The badge and controls are centred
  // on this, so they are placed only after the chips.
  g.height = std::max(badge, bottom - top) + 2 * pad;
  g.badge = QRect(rect.left() + pad, rect.top() + (g.height - badge) / 2, badge, badge);
  // right is itself a pixel that the last control covers, hence the 1: with right at 783 and a
  // width of 160 the controls start at 624 and end on 783.
  int cx = right - controlsWidth + 1;
  for (const QString& n : names) {
    // Only remove can be inactive, and a missing canDelete counts as not deletable.
    const bool active = n != IngredientRowControl::remove || ingredient.canDelete.value_or(false);
    g.controls.push_back(
        {n, QRect(cx, rect.top() + (g.height - control) / 2, control, control), active});
    cx += control + gap;
  }
  return g;
}

IngredientItemDelegate::IngredientItemDelegate(Currency currency, QObject* parent)
    : QStyledItemDelegate(parent), currency_(currency) {}

// The width decides how many lines the chips need and so the height. It is taken from the view
// when there is one, and from option.rect otherwise.
QSize IngredientItemDelegate::sizeHint(const QStyleOptionViewItem& option,
                                       const QModelIndex& index) const {
  const auto* ingredient = index.data(IngredientRowPointerRole).value<const IngredientModel*>();
  if (!ingredient) return QSize(option.rect.width(), px(72));
  const int width = option.widget ? option.widget->width() : option.rect.width();
  const IngredientRowGeometry g =
      layoutIngredientRow(*ingredient, currency_, QRect(0, 0, width, 0), true);
  return QSize(width, g.height);
}

// Paints from back to front: row face and border, badge, name, status pill, chips, controls. save
// and restore keep the painter's font, pen and brush changes from leaking into the next row.
void IngredientItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
  const auto* ingredient = index.data(IngredientRowPointerRole).value<const IngredientModel*>();
  if (!ingredient) return;
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  const QRect r = option.rect;
  const bool first = index.row() == 0;
  const bool last = index.row() == index.model()->rowCount() - 1;
  const bool current = option.state.testFlag(QStyle::State_HasFocus) ||
                       option.state.testFlag(QStyle::State_Selected);
  // One joined block: the first row rounds the top, the last the bottom.
  const double radius = Scale::r(12);
  // The half-pixel inset puts the 1-pixel border on pixel centres, so it draws sharp and stays
  // inside the row.
  QPainterPath face;
  face.addRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
  // Rounding is applied to all four corners first; these rectangles then square off the corners
  // that touch a neighbouring row. A single row is both first and last and stays rounded all
  // round.
  if (!first) face.addRect(QRectF(r.left() + 0.5, r.top(), r.width() - 1, radius));
  if (!last) face.addRect(QRectF(r.left() + 0.5, r.bottom() - radius, r.width() - 1, radius));
  // The added rectangles overlap the rounded one, and with the default odd-even rule the overlap
  // would become a hole. simplified then merges the shapes, so the border follows only the outer
  // edge.
  face.setFillRule(Qt::WindingFill);
  painter->setPen(Qt::NoPen);
  painter->setBrush(current ? color(AppColors::fieldFill) : color(AppColors::surface));
  painter->drawPath(face.simplified());
  painter->setPen(QPen(color(kBorder), 1));
  painter->setBrush(Qt::NoBrush);
  painter->drawPath(face.simplified());
  if (!first) painter->drawLine(r.topLeft() + QPointF(1, 0), r.topRight() - QPointF(1, 0));

  const IngredientRowGeometry g = layoutIngredientRow(*ingredient, currency_, r, true);
  const QColor brand = color(AppColors::primary);
  const QColor grey = color(AppColors::secondaryText);
  painter->setPen(Qt::NoPen);
  painter->setBrush(ingredient->active ? color(AppColors::primaryLight)
                                       : color(AppColors::disabled));
  painter->drawRoundedRect(g.badge, Scale::r(8), Scale::r(8));
  const int iconSize = px(22);
  painter->drawImage(
      QRect(g.badge.center() - QPoint(iconSize / 2, iconSize / 2), QSize(iconSize, iconSize)),
      SvgIcon::render(u"assets/icons/ic_inventory_material.svg"_s, QSize(iconSize, iconSize),
                      ingredient->active ? brand : grey));

  painter->setFont(nameFont());
  painter->setPen(color(AppColors::text));
  const QString name = ingredient->name.value_or(QString()).isEmpty() ? u"—"_s : *ingredient->name;
  painter->drawText(g.name, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                    painter->fontMetrics().elidedText(name, Qt::ElideRight, g.name.width()));

  // Status: "Active" with a check in orange, "Inactive" with a cross in grey.
  painter->setPen(Qt::NoPen);
  painter->setBrush(ingredient->active ? color(AppColors::primaryLight)
                                       : color(AppColors::disabled));
  painter->drawRoundedRect(g.status, g.status.height() / 2.0, g.status.height() / 2.0);
  const QColor statusInk = ingredient->active ? brand : color(AppColors::disabledLabel);
  const int mark = px(12);
  painter->drawImage(QRect(g.status.left() + px(6), g.status.center().y() - mark / 2, mark, mark),
                     SvgIcon::render(ingredient->active ? u"assets/icons/ic_check.svg"_s
                                                        : u"assets/icons/ic_close.svg"_s,
                                     QSize(mark, mark), statusInk));
  painter->setFont(statusFont());
  painter->setPen(statusInk);
  painter->drawText(g.status.adjusted(px(6) + mark + px(4), 0, 0, 0),
                    Qt::AlignLeft | Qt::AlignVCenter, statusText(*ingredient));

  painter->setFont(chipFont());
  for (const auto& [chip, box] : g.chips) {
    const QColor ink = color(chipInk(chip.kind));
    painter->setPen(Qt::NoPen);
    painter->setBrush(color(AppColors::fieldFill));
    painter->drawRoundedRect(box, Scale::r(6), Scale::r(6));
    const int icon = px(12);
    painter->drawImage(QRect(box.left() + px(8), box.center().y() - icon / 2, icon, icon),
                       SvgIcon::render(chipIcon(chip.kind), QSize(icon, icon), ink));
    painter->setPen(ink);
    // The insets repeat the left margin, icon, gap and right margin that the layout added to the
    // chip's width. Change them in both places together.
    const QRect text = box.adjusted(px(8) + icon + px(4), 0, -px(8), 0);
    painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      painter->fontMetrics().elidedText(chip.text, Qt::ElideRight, text.width()));
  }

  for (const IngredientRowGeometry::Control& c : g.controls) {
    QString icon = u"assets/icons/ic_pencil.svg"_s;
    QColor ink = brand;
    if (c.name == IngredientRowControl::print) icon = u"assets/icons/ic_print.svg"_s;
    if (c.name == IngredientRowControl::remove) {
      icon = u"assets/icons/ic_delete.svg"_s;
      ink = c.active ? color(AppColors::error) : color(AppColors::outline);
    }
    painter->setPen(Qt::NoPen);
    // On the current row's grey the faces go white, so the controls stay apart from the row.
    const QColor faceColor = current ? color(AppColors::surface) : color(AppColors::fieldFill);
    painter->setBrush(c.active ? faceColor : color(AppColors::disabled));
    painter->drawRoundedRect(c.rect, Scale::r(8), Scale::r(8));
    const int s = px(18);
    painter->drawImage(QRect(c.rect.center() - QPoint(s / 2, s / 2), QSize(s, s)),
                       SvgIcon::render(icon, QSize(s, s), ink));
    // focused_ is one value for the whole delegate, so the test for the current row keeps the
    // frame from appearing on every row. The inset of 1 keeps the 2-pixel line inside the control.
    if (current && focused_ == c.name) {
      painter->setPen(QPen(color(AppColors::focusFrame), 2));
      painter->setBrush(Qt::NoBrush);
      painter->drawRoundedRect(QRectF(c.rect).adjusted(1, 1, -1, -1), Scale::r(8), Scale::r(8));
    }
  }
  painter->restore();
}

IngredientListView::IngredientListView(Currency currency, Action action, QWidget* parent)
    : QListView(parent), currency_(currency), action_(std::move(action)) {
  setObjectName(u"ingredientList"_s);
  // The first function answers the view's roles, the second gives a key for a row: its id, else
  // its name, else an empty string.
  model_ = new IngredientListModel_(
      [](const IngredientModel& row, int role) -> QVariant {
        if (role == Qt::DisplayRole) return row.name.value_or(QString());
        if (role == Qt::AccessibleTextRole) return row.name.value_or(QString());
        // Passes the row's address and not a copy, so readers use it at once and must not keep it
        // after the rows are replaced.
        if (role == IngredientRowPointerRole) return QVariant::fromValue(&row);
        return {};
      },
      [](const IngredientModel& row) { return row.id.value_or(row.name.value_or(QString())); },
      this);
  setModel(model_);
  delegate_ = new IngredientItemDelegate(currency, this);
  setItemDelegate(delegate_);
  setFrameShape(QFrame::NoFrame);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  // The rows draw the keyboard's place themselves.
  setProperty("focusFrame", false);
  viewport()->setAutoFillBackground(false);
  // A new width can wrap the chips differently and change row heights, so the list lays itself out
  // again on resize. For the same reason the items can't be declared uniform in size.
  setResizeMode(QListView::Adjust);
  setUniformItemSizes(false);
}

// visualRect is in viewport coordinates and already includes scrolling, so the rectangles can be
// compared directly with mouse positions. A row without an ingredient gives an empty geometry.
IngredientRowGeometry IngredientListView::geometryOf(int row) const {
  const QModelIndex index = model_->index(row);
  const auto* ingredient = index.data(IngredientRowPointerRole).value<const IngredientModel*>();
  if (!ingredient) return {};
  return layoutIngredientRow(*ingredient, currency_, visualRect(index), true);
}

// Looks at the controls first, then the SKU chip, and takes any other spot in the row as the row
// itself. An empty name means there is no row at the position. Inactive controls are reported too;
// activate turns them away.
QString IngredientListView::controlAt(QPoint pos) const {
  const QModelIndex index = indexAt(pos);
  if (!index.isValid()) return {};
  const IngredientRowGeometry g = geometryOf(index.row());
  for (const auto& c : g.controls)
    if (c.rect.contains(pos)) return c.name;
  for (const auto& [chip, box] : g.chips)
    if (chip.kind == IngredientChipKind::sku && box.contains(pos)) return IngredientRowControl::sku;
  return IngredientRowControl::row;
}

// Gives an empty rectangle for a control the row doesn't have, such as print on an ingredient
// without a SKU.
QRect IngredientListView::controlRect(int row, const QString& control) const {
  const IngredientRowGeometry g = geometryOf(row);
  for (const auto& c : g.controls)
    if (c.name == control) return c.rect;
  return {};
}

// Mouse and keyboard actions both pass through here, so this is the place where inactive controls
// are stopped.
void IngredientListView::activate(int row, const QString& control) {
  if (row < 0 || row >= model_->rowCount() || !action_) return;
  // Copied on purpose: the action may lead to the model's rows being replaced, and a reference
  // into them would then dangle.
  const IngredientModel ingredient = (*model_->rows())[static_cast<std::size_t>(row)];
  const IngredientRowGeometry g = geometryOf(row);
  // The row and SKU names are not among the controls, so they pass this loop and reach the action.
  for (const auto& c : g.controls)
    if (c.name == control && !c.active) return;  // grey and inert
  action_(control, ingredient);
}

void IngredientListView::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint pos = event->position().toPoint();
  const QModelIndex index = indexAt(pos);
  QListView::mouseReleaseEvent(event);
  // The base class sees the release of every button, but only a left click on a row starts an
  // action.
  if (event->button() != Qt::LeftButton || !index.isValid()) return;
  activate(index.row(), controlAt(pos));
}

void IngredientListView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  // Without this the frame would stay on the same control in the next row, and Enter there would
  // trigger it. The constructor sets the model before it creates delegate_, so the null check
  // covers a call in between.
  if (delegate_) delegate_->setFocusedControl(QString());
  QListView::currentChanged(current, previous);
}

void IngredientListView::keyPressEvent(QKeyEvent* event) {
  const QModelIndex current = currentIndex();
  // With no current row, Up and Down both select the first one; other keys go to the base class.
  if (!current.isValid()) {
    if (model_->rowCount() > 0 && (event->key() == Qt::Key_Down || event->key() == Qt::Key_Up)) {
      setCurrentIndex(model_->index(0));
      return;
    }
    QListView::keyPressEvent(event);
    return;
  }
  const IngredientRowGeometry g = geometryOf(current.row());
  std::vector<QString> names;
  for (const auto& c : g.controls) names.push_back(c.name);
  // Gives end() when no control is chosen, which the cases below treat as the row as a whole.
  const auto at = std::find(names.begin(), names.end(), delegate_->focusedControl());
  switch (event->key()) {
    case Qt::Key_Right:
      // Right goes from the row to its first control and then stops at the last one: print, edit,
      // remove, remove.
      delegate_->setFocusedControl(at == names.end()              ? names.front()
                                   : std::next(at) == names.end() ? *at
                                                                  : *std::next(at));
      viewport()->update();
      return;
    case Qt::Key_Left:
      // Left walks back the same way, and from the first control it returns to the row as a whole,
      // stored as an empty name.
      delegate_->setFocusedControl(at == names.end() || at == names.begin() ? QString()
                                                                            : *std::prev(at));
      viewport()->update();
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space: {
      // With no control chosen, Enter and Space act on the row, the same as clicking beside its
      // controls.
      const QString control = delegate_->focusedControl().isEmpty() ? IngredientRowControl::row
                                                                    : delegate_->focusedControl();
      activate(current.row(), control);
      return;
    }
    case Qt::Key_Delete:
      // Works without first moving to the remove control, and activate still ignores it when the
      // ingredient can't be deleted.
      activate(current.row(), IngredientRowControl::remove);
      return;
    default:
      QListView::keyPressEvent(event);
  }
}

}  // namespace zelmora
