/*
 * Lays out, paints and drives the rows of the unit list. layoutUnitRow() is the one source of
 * geometry: the delegate takes the row height and drawing boxes from it, and the view takes the
 * button boxes from it, so what is painted and what is tapped agree. The model hands out pointers
 * to its units through UnitRowPointerRole, which the delegate and view read instead of copying.
 * Manual units alone act and, off the phone, carry buttons; a press comes back through run() to
 * the owner's action.
 */
#include "app/presentation/features/inventory/unit/widgets/unit_item_widget.h"

#include "app/common/di/app_handler.h"

#include <QtGui/QPainter>

#include "app/i18n/locale_settings.h"
#include "app/presentation/features/inventory/unit/bloc/unit_rules.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

QFont unitNameFont() {
  return Theme::font(TextRole::titleSmall);
}
QFont unitLineFont() {
  return Theme::font(TextRole::bodySmall);
}
QFont unitBadgeFont() {
  return Theme::font(TextRole::labelSmall);
}

bool isManualUnit(const UnitModel& unit) {
  return unitTabOf(unit) == UnitTab::manualUnits;
}

QString unitTypeText(const UnitModel& unit) {
  return isManualUnit(unit) ? t().inventory().invUnitTypeManual()
                            : t().inventory().invUnitTypeDefault();
}

// A missing and an empty name both show as a dash, so the row never starts with a blank.
QString unitRowName(const UnitModel& unit) {
  return unit.name.value_or(QString()).isEmpty() ? u"—"_s : *unit.name;
}

}  // namespace

// The height comes from the fonts and from which lines the unit has, not from `rect`, so
// sizeHint() can pass a rectangle of height 0 and read `height` from the result.
UnitRowGeometry layoutUnitRow(const UnitModel& unit, QRect rect) {
  UnitRowGeometry g;
  const int pad = inventoryRowPx(16);
  const int badge = inventoryRowPx(44);
  const int control = inventoryRowControlSide();
  const int gap = inventoryRowPx(8);
  const bool manual = isManualUnit(unit);
  // The phone's cards have no buttons: a manual unit's swipes.
  const bool buttons = manual && !AppHandler::instance().isSmallDevice();
  // Space kept free at the right: with a button side of 40 and a gap of 8 it is 88. Rows without
  // buttons give that room to the text.
  const int controlsWidth = buttons ? 2 * control + gap : 0;
  const int right = rect.right() - pad;
  const int textLeft = rect.left() + pad + badge + inventoryRowPx(12);
  const int textRight = right - controlsWidth - (buttons ? inventoryRowPx(12) : 0);
  const int top = rect.top() + pad;

  const QFontMetrics nameMetrics(unitNameFont());
  const QFontMetrics badgeMetrics(unitBadgeFont());
  const QFontMetrics lineMetrics(unitLineFont());
  const int typeWidth = badgeMetrics.horizontalAdvance(unitTypeText(unit)) + 4 + inventoryRowPx(16);
  const int lineHeight = std::max(nameMetrics.height(), badgeMetrics.height() + inventoryRowPx(4));
  // The name takes only what it needs, so the type badge sits right after a short name. A long one
  // is held back to leave room for the badge and gap, and paint() shortens it with an ellipsis.
  const int nameWidth = std::min(nameMetrics.horizontalAdvance(unitRowName(unit)) + 4,
                                 textRight - textLeft - typeWidth - gap);
  g.name = QRect(textLeft, top, std::max(0, nameWidth), lineHeight);
  // QRect::right() is the last column inside the box, hence the + 1: a name at 80 and 100 wide has
  // right() 179, so with a gap of 8 the badge starts at 188.
  g.typeBadge = QRect(g.name.right() + 1 + gap,
                      top + (lineHeight - badgeMetrics.height() - inventoryRowPx(4)) / 2, typeWidth,
                      badgeMetrics.height() + inventoryRowPx(4));
  // `y` moves on only past lines that exist, so without a code the factor takes the code's place.
  // A missing line keeps its empty box, which paint() tests.
  int y = top + lineHeight + inventoryRowPx(4);
  const int line = lineMetrics.height();
  if (unit.code && !unit.code->isEmpty()) {
    g.codeLine = QRect(textLeft, y, std::max(0, textRight - textLeft), line);
    y += line + inventoryRowPx(2);
  }
  if (unitFactorText(unit)) {
    g.factorLine = QRect(textLeft, y, std::max(0, textRight - textLeft), line);
    y += line + inventoryRowPx(2);
  }
  // The badge sets the least height: with a badge of 44 and padding of 16, text 40 high gives 76
  // and text 60 high gives 92.
  g.height = std::max(badge, y - top) + 2 * pad;
  g.badge = QRect(rect.left() + pad, rect.top() + (g.height - badge) / 2, badge, badge);
  if (buttons) {
    g.controls = layoutInventoryRowButtons({UnitRowControl::edit, UnitRowControl::remove}, right,
                                           rect.top(), g.height);
    // Index 1 is the remove button, by the order of the names passed just above; the two must
    // change together. An unknown canDelete leaves the button inactive.
    g.controls[1].active = unit.canDelete.value_or(false);
  }
  return g;
}

UnitItemDelegate::UnitItemDelegate(QObject* parent) : InventoryRowDelegate(parent) {}

QSize UnitItemDelegate::sizeHint(const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
  const auto* unit = index.data(UnitRowPointerRole).value<const UnitModel*>();
  const int width = option.widget ? option.widget->width() : option.rect.width();
  // The height of the shortest row, 44 for the badge plus twice 16 of padding, for an index that
  // yields no unit.
  if (!unit) return QSize(width, inventoryRowPx(76));
  return QSize(width, layoutUnitRow(*unit, QRect(0, 0, width, 0)).height);
}

void UnitItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
  const auto* unit = index.data(UnitRowPointerRole).value<const UnitModel*>();
  // Leaves before beginRow(), so there is no endRow() owed.
  if (!unit) return;
  const bool manual = isManualUnit(*unit);
  // Only a row that acts turns grey under the keyboard.
  const RowPaint row = beginRow(painter, option, index, manual);
  const bool current = row.current;
  const QRect r = option.rect;
  const UnitRowGeometry g = layoutUnitRow(*unit, r);
  const QColor brand = color(AppColors::primary);
  const QColor grey = color(AppColors::secondaryText);
  // Orange for a default unit, grey for a manual one.
  // On the current row's grey a manual unit's badges go white, so they stay apart from the row.
  const QColor manualFace = current ? color(AppColors::surface) : color(AppColors::fieldFill);
  const QColor badgeFace = manual ? manualFace : color(AppColors::primaryLight);
  const QColor badgeInk = manual ? grey : brand;
  painter->setPen(Qt::NoPen);
  painter->setBrush(badgeFace);
  painter->drawRoundedRect(g.badge, Scale::r(8), Scale::r(8));
  QFont badgeFont = Theme::font(TextRole::labelLarge);
  badgeFont.setBold(true);
  painter->setFont(badgeFont);
  painter->setPen(badgeInk);
  painter->drawText(g.badge, Qt::AlignCenter, unitBadgeText(*unit));

  painter->setFont(unitNameFont());
  painter->setPen(color(AppColors::text));
  painter->drawText(
      g.name, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
      painter->fontMetrics().elidedText(unitRowName(*unit), Qt::ElideRight, g.name.width()));
  painter->setPen(Qt::NoPen);
  painter->setBrush(badgeFace);
  painter->drawRoundedRect(g.typeBadge, g.typeBadge.height() / 2.0, g.typeBadge.height() / 2.0);
  painter->setFont(unitBadgeFont());
  painter->setPen(badgeInk);
  painter->drawText(g.typeBadge, Qt::AlignCenter, unitTypeText(*unit));

  painter->setFont(unitLineFont());
  const auto drawLine = [&](QRect box, const QString& iconPath, const QString& text) {
    paintIconLine(painter, box, iconPath, text, grey);
  };
  // A box that is not empty also proves that the code is there, so it can be read without another
  // test.
  if (!g.codeLine.isEmpty()) drawLine(g.codeLine, u"assets/icons/ic_tag.svg"_s, *unit->code);
  if (const auto factor = unitFactorText(*unit); factor && !g.factorLine.isEmpty())
    drawLine(g.factorLine, u"assets/icons/ic_swap.svg"_s, *factor);

  // Default units, and all units on the phone, have no controls, so nothing is drawn for them
  // here.
  for (const InventoryRowButton& c : g.controls) {
    const bool isDelete = c.name == UnitRowControl::remove;
    paintButton(painter, c,
                isDelete ? u"assets/icons/ic_delete.svg"_s : u"assets/icons/ic_pencil.svg"_s,
                isDelete ? color(AppColors::error) : brand, row);
  }
  // Closes what beginRow() opened, so it stays after the last drawing of the row.
  endRow(painter, row);
}

namespace {

// The first function answers the model's roles. The second gives a row's key: its id, or its code
// when it has no id, or "" when it has neither.
UnitListModel_* newUnitRowsModel() {
  return new UnitListModel_(
      [](const UnitModel& row, int role) -> QVariant {
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
          return row.name.value_or(QString());
        // Points into the model's own list, so it must not be kept once setRows() has replaced the
        // rows.
        if (role == UnitRowPointerRole) return QVariant::fromValue(&row);
        return {};
      },
      [](const UnitModel& row) { return row.id.value_or(row.code.value_or(QString())); });
}

const UnitModel* unitAtRow(const QAbstractItemModel* model, int row) {
  return model->index(row, 0).data(UnitRowPointerRole).value<const UnitModel*>();
}

}  // namespace

// Delegates so that model and delegate exist before the base class is built, and are also kept
// here under their own types.
UnitListView::UnitListView(Action action, QWidget* parent)
    : UnitListView(newUnitRowsModel(), new UnitItemDelegate, std::move(action), parent) {}

UnitListView::UnitListView(UnitListModel_* model, UnitItemDelegate* delegate, Action action,
                           QWidget* parent)
    : InventoryRowListView(model, delegate, parent),
      model_(model),
      delegate_(delegate),
      action_(std::move(action)) {
  setObjectName(u"unitList"_s);
}

// Uses the same layout as paint(), so the boxes match the drawn buttons when `rect` is the row's.
// A row without a unit has no controls.
std::vector<InventoryRowButton> UnitListView::controlsOf(int row, QRect rect) const {
  const UnitModel* unit = unitAtRow(model_, row);
  return unit ? layoutUnitRow(*unit, rect).controls : std::vector<InventoryRowButton>{};
}

// Goes by the unit's type and not by its buttons, so a manual row acts on the phone too, where it
// has none.
bool UnitListView::rowActs(int row) const {
  const UnitModel* unit = unitAtRow(model_, row);
  return unit && isManualUnit(*unit);
}

// `row` must be a row of the current list, as it indexes the list directly. The action gets a
// reference to the model's unit, so it must copy what it needs beyond the call.
void UnitListView::run(int row, const QString& control) {
  if (action_) action_(control, (*model_->rows())[static_cast<std::size_t>(row)]);
}

}  // namespace zelmora
