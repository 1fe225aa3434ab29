/*
 * Turns a material record into a painted list row and works out which control or chip lies under a
 * point. One layout function computes the rectangles of the badge, name, status, chips and
 * controls; size hint, painting and hit tests call it afresh instead of keeping its result, so
 * they agree only while they pass the same record, currency, width and print flag. Records reach
 * the delegate as pointers read from the item model under a custom role. A control that is run
 * ends in the action callback, which gets the control's name and the row's record.
 */
#include "app/presentation/features/inventory/ingredient/widgets/ingredient_item_widget.h"

#include "app/common/di/app_handler.h"

#include <QtGui/QPainter>

#include <cmath>

#include "app/common/utils/money_utils.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

// Counted in QChar units and without the ellipsis, so a cut text is 17 long.
constexpr int kChipLimit = 16;
// The chips' hues deepened for small text on their light faces.
constexpr QRgb kChipGrey = 0xFF4E5A65;
constexpr QRgb kChipAmber = 0xFF7A5400;
constexpr QRgb kChipGreen = 0xFF2F6B09;

// The SKU, purchase unit, recipe count and unit cost chips share the grey through the default
// branch.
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

// The switch has no default, so a compiler that warns about unhandled enum values can point at a
// kind added without an icon.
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

// This font and the two below serve both the layout, which measures with them, and paint, which
// draws with them. Setting another font in one place alone would make texts overrun or underfill
// their boxes.
QFont chipFont() {
  return Theme::font(TextRole::labelMedium);
}

QFont nameFont() {
  return Theme::font(TextRole::titleSmall);
}

QFont statusFont() {
  return Theme::font(TextRole::labelSmall);
}

QString statusText(const IngredientModel& ingredient) {
  return ingredient.active ? u"Active"_s : u"Inactive"_s;
}

}  // namespace

// A text of 16 stays whole; one of 20 becomes its first 16 and the ellipsis.
QString cutIngredientChipText(const QString& text) {
  return text.size() > kChipLimit ? text.left(kChipLimit) + u"…"_s : text;
}

// The order of the add calls is the order on screen. A missing, empty or non-positive value gives
// no chip, so a bare record yields an empty list.
std::vector<IngredientChip> ingredientChips(const IngredientModel& ingredient, Currency currency) {
  std::vector<IngredientChip> chips;
  // Every chip passes through here, so formatted amounts and unit costs are cut to the limit as
  // well as names.
  const auto add = [&](IngredientChipKind kind, const QString& text) {
    chips.push_back({kind, cutIngredientChipText(text)});
  };
  if (ingredient.sku && !ingredient.sku->isEmpty()) add(IngredientChipKind::sku, *ingredient.sku);
  if (ingredient.purchaseMeasureUnit && ingredient.purchaseMeasureUnit->name &&
      !ingredient.purchaseMeasureUnit->name->isEmpty())
    add(IngredientChipKind::purchaseUnit, *ingredient.purchaseMeasureUnit->name);
  // The test looks at the raw value and rounding comes after it, with halves going away from zero:
  // 2.5 is shown as 3.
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
      const double ratio = m.ratio.value_or(0);
      // Skipping ratios of zero or less also guards the division below; a unit without a name
      // would leave nothing to put before the amount.
      if (ratio <= 0 || !m.measureUnit || !m.measureUnit->name || m.measureUnit->name->isEmpty())
        continue;
      // The ratio says how many recipe units make one purchase unit, so a cost of 12000 at ratio
      // 1000 gives 12 per recipe unit. Both arguments go into one arg call, so a "%2" inside a
      // unit name is not replaced.
      add(IngredientChipKind::unitCost,
          u"%1: %2"_s.arg(*m.measureUnit->name,
                          formatCurrency(cost / ratio, {.currency = currency})));
    }
  }
  return chips;
}

// Only the left, top and width of the rectangle are used; its height is ignored because the
// result's height comes out of the chip wrapping. Text runs from the badge to the controls, so
// whatever changes the controls can also change the row's height.
IngredientRowGeometry layoutIngredientRow(const IngredientModel& ingredient, Currency currency,
                                          QRect rect, bool withPrint) {
  IngredientRowGeometry g;
  const int pad = inventoryRowPx(16);
  const int badge = inventoryRowPx(40);
  const int control = inventoryRowControlSide();
  const int gap = inventoryRowPx(8);
  // The controls at the right end, in reading order; none on the phone, whose cards swipe.
  std::vector<QString> names;
  const bool phone = AppHandler::instance().isSmallDevice();
  const bool hasSku = ingredient.sku && !ingredient.sku->isEmpty();
  if (!phone) {
    // Printing needs a SKU, so a row without one has one control fewer and more room for text.
    if (withPrint && hasSku) names.push_back(IngredientRowControl::print);
    names.push_back(IngredientRowControl::edit);
    names.push_back(IngredientRowControl::remove);
  }
  // With three controls of 40 and a gap of 8 this is 3 * 40 + 2 * 8 = 136. The empty case is split
  // off because the gap term would otherwise come out as -8.
  const int controlsWidth =
      names.empty() ? 0 : int(names.size()) * control + int(names.size() - 1) * gap;
  const int right = rect.right() - pad;
  const int textLeft = rect.left() + pad + badge + inventoryRowPx(12);
  const int textRight = right - controlsWidth - (names.empty() ? 0 : inventoryRowPx(12));
  const int top = rect.top() + pad;

  const QFontMetrics nameMetrics(nameFont());
  const QFontMetrics statusMetrics(statusFont());
  const QString status = statusText(ingredient);
  // Text width plus 4 pixels of slack and 8 + 12 + 4 units for the mark and its margins. paint
  // starts the text 6 + 12 + 4 units in, so a change to either sum has to be matched in the other.
  const int statusWidth = statusMetrics.horizontalAdvance(status) + 4 + inventoryRowPx(8) +
                          inventoryRowPx(12) + inventoryRowPx(4);
  const int lineHeight = std::max(nameMetrics.height(), statusMetrics.height() + inventoryRowPx(4));
  const QString name = ingredient.name.value_or(QString()).isEmpty() ? u"—"_s : *ingredient.name;
  // A few pixels of slack: the painter's metrics may round a little wider.
  const int slack = 4;
  // The name gives way to the status: with text from 84 to 300, a status of 80 and a gap of 8, it
  // gets at most 128. On a very narrow row this goes negative, which the next line clamps to 0.
  const int nameWidth = std::min(nameMetrics.horizontalAdvance(name) + slack,
                                 textRight - textLeft - statusWidth - gap);
  g.name = QRect(textLeft, top, std::max(0, nameWidth), lineHeight);
  // QRect::right() is the last pixel inside the rectangle, hence the + 1 before the gap.
  g.status = QRect(g.name.right() + 1 + gap,
                   top + (lineHeight - statusMetrics.height() - inventoryRowPx(4)) / 2, statusWidth,
                   statusMetrics.height() + inventoryRowPx(4));

  // Chips wrap onto further lines.
  const QFontMetrics chipMetrics(chipFont());
  const int chipHeight = chipMetrics.height() + inventoryRowPx(6);
  const int icon = inventoryRowPx(12);
  int x = textLeft;
  int y = top + lineHeight + inventoryRowPx(8);
  // Starts at the end of the name line, so a row without chips does not count the space above
  // them.
  int bottom = top + lineHeight;
  for (const IngredientChip& chip : ingredientChips(ingredient, currency)) {
    const int w = inventoryRowPx(8) + icon + inventoryRowPx(4) +
                  chipMetrics.horizontalAdvance(chip.text) + slack + inventoryRowPx(8);
    // A chip wraps if it would cross the right edge: at x 220 with width 90 and an edge of 300 it
    // moves down. The first test keeps a chip wider than the whole line where it is, instead of
    // leaving an empty line above it; its box is then narrowed to the line.
    if (x > textLeft && x + w > textRight) {
      x = textLeft;
      y += chipHeight + inventoryRowPx(6);
    }
    g.chips.emplace_back(chip, QRect(x, y, std::min(w, textRight - textLeft), chipHeight));
    x += w + inventoryRowPx(6);
    bottom = y + chipHeight;
  }
  // The badge sets the minimum: 40 plus twice the padding of 16 gives 72, the height sizeHint
  // falls back to when there is no record.
  g.height = std::max(badge, bottom - top) + 2 * pad;
  // Badge and controls are centred in the final height, so they can be placed only after the chips
  // have wrapped.
  g.badge = QRect(rect.left() + pad, rect.top() + (g.height - badge) / 2, badge, badge);
  g.controls = layoutInventoryRowButtons(names, right, rect.top(), g.height);
  // Deleting needs an explicit canDelete; an absent flag leaves the control visible but inactive.
  // The others act on every row.
  for (InventoryRowButton& c : g.controls)
    c.active = c.name != IngredientRowControl::remove || ingredient.canDelete.value_or(false);
  return g;
}

IngredientItemDelegate::IngredientItemDelegate(Currency currency, QObject* parent)
    : InventoryRowDelegate(parent), currency_(currency) {}

// The width decides how the chips wrap and so the height, which is why the widget's own width is
// preferred to the option's rectangle.
QSize IngredientItemDelegate::sizeHint(const QStyleOptionViewItem& option,
                                       const QModelIndex& index) const {
  const auto* ingredient = index.data(IngredientRowPointerRole).value<const IngredientModel*>();
  if (!ingredient) return QSize(option.rect.width(), inventoryRowPx(72));
  const int width = option.widget ? option.widget->width() : option.rect.width();
  const IngredientRowGeometry g =
      layoutIngredientRow(*ingredient, currency_, QRect(0, 0, width, 0), true);
  return QSize(width, g.height);
}

void IngredientItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
  const auto* ingredient = index.data(IngredientRowPointerRole).value<const IngredientModel*>();
  // Leaving before beginRow keeps beginRow and endRow paired on every path.
  if (!ingredient) return;
  const RowPaint row = beginRow(painter, option, index);
  const QRect r = option.rect;
  const IngredientRowGeometry g = layoutIngredientRow(*ingredient, currency_, r, true);
  const QColor brand = color(AppColors::primary);
  const QColor grey = color(AppColors::secondaryText);
  painter->setPen(Qt::NoPen);
  painter->setBrush(ingredient->active ? color(AppColors::primaryLight)
                                       : color(AppColors::disabled));
  painter->drawRoundedRect(g.badge, Scale::r(8), Scale::r(8));
  const int iconSize = inventoryRowPx(22);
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
  // A radius of half the height gives the pill its fully round ends.
  painter->drawRoundedRect(g.status, g.status.height() / 2.0, g.status.height() / 2.0);
  const QColor statusInk = ingredient->active ? brand : color(AppColors::disabledLabel);
  const int mark = inventoryRowPx(12);
  painter->drawImage(
      QRect(g.status.left() + inventoryRowPx(6), g.status.center().y() - mark / 2, mark, mark),
      SvgIcon::render(
          ingredient->active ? u"assets/icons/ic_check.svg"_s : u"assets/icons/ic_close.svg"_s,
          QSize(mark, mark), statusInk));
  painter->setFont(statusFont());
  painter->setPen(statusInk);
  painter->drawText(g.status.adjusted(inventoryRowPx(6) + mark + inventoryRowPx(4), 0, 0, 0),
                    Qt::AlignLeft | Qt::AlignVCenter, statusText(*ingredient));

  painter->setFont(chipFont());
  for (const auto& [chip, box] : g.chips) {
    const QColor ink = color(chipInk(chip.kind));
    painter->setPen(Qt::NoPen);
    painter->setBrush(color(AppColors::fieldFill));
    painter->drawRoundedRect(box, Scale::r(6), Scale::r(6));
    const int icon = inventoryRowPx(12);
    painter->drawImage(
        QRect(box.left() + inventoryRowPx(8), box.center().y() - icon / 2, icon, icon),
        SvgIcon::render(chipIcon(chip.kind), QSize(icon, icon), ink));
    painter->setPen(ink);
    // These insets mirror the ones summed up in the layout's chip width, so the text is shortened
    // mainly when its box was narrowed to the line.
    const QRect text =
        box.adjusted(inventoryRowPx(8) + icon + inventoryRowPx(4), 0, -inventoryRowPx(8), 0);
    painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      painter->fontMetrics().elidedText(chip.text, Qt::ElideRight, text.width()));
  }

  for (const InventoryRowButton& c : g.controls) {
    // Pencil and brand colour are the edit control's look; print replaces the icon, delete both
    // icon and colour.
    QString icon = u"assets/icons/ic_pencil.svg"_s;
    QColor ink = brand;
    if (c.name == IngredientRowControl::print) icon = u"assets/icons/ic_print.svg"_s;
    if (c.name == IngredientRowControl::remove) {
      icon = u"assets/icons/ic_delete.svg"_s;
      ink = color(AppColors::error);
    }
    paintButton(painter, c, icon, ink, row);
  }
  endRow(painter, row);
}

namespace {

// The first function answers the roles, the second identifies a row by its id, or by its name if
// it has none.
IngredientListModel_* newIngredientRowsModel() {
  return new IngredientListModel_(
      [](const IngredientModel& row, int role) -> QVariant {
        if (role == Qt::DisplayRole) return row.name.value_or(QString());
        if (role == Qt::AccessibleTextRole) return row.name.value_or(QString());
        // The variant holds a const pointer to the row itself, so readers must ask for exactly
        // that pointer type and not keep it beyond a change of the list.
        if (role == IngredientRowPointerRole) return QVariant::fromValue(&row);
        return {};
      },
      [](const IngredientModel& row) { return row.id.value_or(row.name.value_or(QString())); });
}

// Gives null if the index carries no record, which both hit tests check for.
const IngredientModel* ingredientAtRow(const QAbstractItemModel* model, int row) {
  return model->index(row, 0).data(IngredientRowPointerRole).value<const IngredientModel*>();
}

}  // namespace

// Model and delegate are created here so that the private constructor can hand them to the base
// class and also keep them under their concrete types.
IngredientListView::IngredientListView(Currency currency, Action action, QWidget* parent)
    : IngredientListView(newIngredientRowsModel(), new IngredientItemDelegate(currency), currency,
                         std::move(action), parent) {}

IngredientListView::IngredientListView(IngredientListModel_* model,
                                       IngredientItemDelegate* delegate, Currency currency,
                                       Action action, QWidget* parent)
    : InventoryRowListView(model, delegate, parent),
      model_(model),
      delegate_(delegate),
      currency_(currency),
      action_(std::move(action)) {
  setObjectName(u"ingredientList"_s);
}

std::vector<InventoryRowButton> IngredientListView::controlsOf(int row, QRect rect) const {
  const IngredientModel* ingredient = ingredientAtRow(model_, row);
  if (!ingredient) return {};
  return layoutIngredientRow(*ingredient, currency_, rect, true).controls;
}

// Only the SKU chip reacts to a tap; a point on another chip gives an empty name.
QString IngredientListView::spotAt(int row, QRect rect, QPoint pos) const {
  const IngredientModel* ingredient = ingredientAtRow(model_, row);
  if (!ingredient) return {};
  for (const auto& [chip, box] : layoutIngredientRow(*ingredient, currency_, rect, true).chips)
    if (chip.kind == IngredientChipKind::sku && box.contains(pos)) return IngredientRowControl::sku;
  return {};
}

// The row must be a valid position in the model's list, since it is used as an index directly.
// Without an action nothing happens.
void IngredientListView::run(int row, const QString& control) {
  if (action_) action_(control, (*model_->rows())[static_cast<std::size_t>(row)]);
}

}  // namespace zelmora
