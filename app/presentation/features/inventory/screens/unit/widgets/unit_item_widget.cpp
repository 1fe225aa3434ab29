/*
 * Lays out and paints the unit rows and turns taps and keys into actions. layoutUnitRow() is the
 * single source of positions: sizeHint() takes its height, paint() its boxes and the view its
 * control rects, so what is drawn and what is hit agree. Taps and keys both end in activate(),
 * which holds back default units and inactive controls before calling the action. The delegate
 * stores which control the keyboard is on; the view moves it with Left and Right and clears it
 * when the current row changes.
 */
#include "app/presentation/features/inventory/screens/unit/widgets/unit_item_widget.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include "app/i18n/locale_settings.h"
#include "app/presentation/features/inventory/screens/unit/unit_rules.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

constexpr QRgb kUnitRowBorder = 0xFFE1E4E8;

int unitRowPx(double designWidth) {
  return Scale::px(Scale::w(designWidth));
}

// These fonts are shared by layoutUnitRow(), which measures with them, and paint(), which draws
// with them. Changing a font in only one of the two would make text miss its box.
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

QString unitRowName(const UnitModel& unit) {
  // A missing name and an empty one both show the dash, so the dereference is reached only when a
  // name is there.
  return unit.name.value_or(QString()).isEmpty() ? u"—"_s : *unit.name;
}

}  // namespace

// Uses only the left, top and width of `rect`; the height is worked out from the content and
// returned in the geometry. Calling it with the same unit, position and width gives the same
// boxes, which painting and hit-testing rely on.
UnitRowGeometry layoutUnitRow(const UnitModel& unit, QRect rect) {
  UnitRowGeometry g;
  const int pad = unitRowPx(16);
  const int badge = unitRowPx(44);
  const int control = std::max(unitRowPx(36), Theme::kMinTouchTarget);
  const int gap = unitRowPx(8);
  const bool manual = isManualUnit(unit);
  const int controlsWidth = manual ? 2 * control + gap : 0;
  // QRect::right() is the last pixel inside the rect, not the one after it, which is why + 1
  // appears wherever a box is placed from a right edge.
  const int right = rect.right() - pad;
  const int textLeft = rect.left() + pad + badge + unitRowPx(12);
  // Default units have no controls, so their text runs on to the right padding.
  const int textRight = right - controlsWidth - (manual ? unitRowPx(12) : 0);
  const int top = rect.top() + pad;

  const QFontMetrics nameMetrics(unitNameFont());
  const QFontMetrics badgeMetrics(unitBadgeFont());
  const QFontMetrics lineMetrics(unitLineFont());
  const int typeWidth = badgeMetrics.horizontalAdvance(unitTypeText(unit)) + 4 + unitRowPx(16);
  const int lineHeight = std::max(nameMetrics.height(), badgeMetrics.height() + unitRowPx(4));
  // The type badge keeps its full width and the name gives way: with 200 px for text, a 60 px
  // badge and a gap of 8, the name gets at most 132 and is elided when painted. In a very narrow
  // row this turns negative, so it is cut to 0 below.
  const int nameWidth = std::min(nameMetrics.horizontalAdvance(unitRowName(unit)) + 4,
                                 textRight - textLeft - typeWidth - gap);
  g.name = QRect(textLeft, top, std::max(0, nameWidth), lineHeight);
  g.typeBadge =
      QRect(g.name.right() + 1 + gap, top + (lineHeight - badgeMetrics.height() - unitRowPx(4)) / 2,
            typeWidth, badgeMetrics.height() + unitRowPx(4));
  // y moves on only past lines that exist, so units without a code or factor get shorter rows. A
  // missing line leaves its rect empty, which paint() takes as nothing to draw.
  int y = top + lineHeight + unitRowPx(4);
  const int line = lineMetrics.height();
  if (unit.code && !unit.code->isEmpty()) {
    g.codeLine = QRect(textLeft, y, std::max(0, textRight - textLeft), line);
    y += line + unitRowPx(2);
  }
  if (unitFactorText(unit)) {
    g.factorLine = QRect(textLeft, y, std::max(0, textRight - textLeft), line);
    y += line + unitRowPx(2);
  }
  // The badge sets the least height: at scale 1, a text block of 40 gives max(44, 40) + 32 = 76,
  // and one of 58 gives 90. The badge and controls are placed after this because they are centred
  // in the final height.
  g.height = std::max(badge, y - top) + 2 * pad;
  g.badge = QRect(rect.left() + pad, rect.top() + (g.height - badge) / 2, badge, badge);
  if (manual) {
    const int cy = rect.top() + (g.height - control) / 2;
    // With controls of 44, a gap of 8 and `right` at 283, the pencil covers 188 to 231 and delete
    // 240 to 283. The order of the pushes is also the keyboard's order.
    g.controls.push_back(
        {UnitRowControl::edit, QRect(right - controlsWidth + 1, cy, control, control), true});
    // Delete is listed even when it may not act, so the row keeps its shape. A canDelete that is
    // not set counts as no.
    g.controls.push_back({UnitRowControl::remove, QRect(right - control + 1, cy, control, control),
                          unit.canDelete.value_or(false)});
  }
  return g;
}

UnitItemDelegate::UnitItemDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

QSize UnitItemDelegate::sizeHint(const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
  const auto* unit = index.data(UnitRowPointerRole).value<const UnitModel*>();
  const int width = option.widget ? option.widget->width() : option.rect.width();
  // The same 76 that a row with a short text block gets: badge 44 plus twice the padding of 16.
  if (!unit) return QSize(width, unitRowPx(76));
  // The zero height is fine, as the layout ignores the rect's own height.
  return QSize(width, layoutUnitRow(*unit, QRect(0, 0, width, 0)).height);
}

void UnitItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
  const auto* unit = index.data(UnitRowPointerRole).value<const UnitModel*>();
  if (!unit) return;
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  // The function may return values below 0 or above 1, such as for rows whose fade has not begun
  // or is over; the clamp turns these into hidden and solid.
  if (opacity_) painter->setOpacity(std::clamp(opacity_(index.row()), 0.0, 1.0));
  const QRect r = option.rect;
  const bool first = index.row() == 0;
  const bool last = index.row() == index.model()->rowCount() - 1;
  const bool current = option.state.testFlag(QStyle::State_HasFocus) ||
                       option.state.testFlag(QStyle::State_Selected);
  const bool manual = isManualUnit(*unit);
  const double radius = Scale::r(12);
  // Rows join into one block. The path starts with four round corners, then a strip squares the
  // top unless the row is first, and another squares the bottom unless it is last. A single row is
  // both and stays round all over.
  QPainterPath face;
  face.addRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
  if (!first) face.addRect(QRectF(r.left() + 0.5, r.top(), r.width() - 1, radius));
  if (!last) face.addRect(QRectF(r.left() + 0.5, r.bottom() - radius, r.width() - 1, radius));
  // The strips overlap the rounded rect. The default odd-even rule would leave holes there; with
  // the winding rule simplified() merges them into one outline.
  face.setFillRule(Qt::WindingFill);
  const QPainterPath outline = face.simplified();
  painter->setPen(Qt::NoPen);
  // Only manual units get the highlight, as default units do nothing when activated.
  painter->setBrush(current && manual ? color(AppColors::fieldFill) : color(AppColors::surface));
  painter->drawPath(outline);
  painter->setPen(QPen(color(kUnitRowBorder), 1));
  painter->setBrush(Qt::NoBrush);
  painter->drawPath(outline);
  if (!first) painter->drawLine(r.topLeft() + QPointF(1, 0), r.topRight() - QPointF(1, 0));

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
  const int icon = unitRowPx(12);
  // Elides with the painter's current font, so unitLineFont() has to be set before this is called.
  const auto drawLine = [&](QRect box, const QString& iconPath, const QString& text) {
    painter->drawImage(QRect(box.left(), box.center().y() - icon / 2, icon, icon),
                       SvgIcon::render(iconPath, QSize(icon, icon), grey));
    painter->setPen(grey);
    const QRect textBox = box.adjusted(icon + unitRowPx(6), 0, 0, 0);
    painter->drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      painter->fontMetrics().elidedText(text, Qt::ElideRight, textBox.width()));
  };
  // A codeLine with a size means the layout found a code, so the dereference holds.
  if (!g.codeLine.isEmpty()) drawLine(g.codeLine, u"assets/icons/ic_tag.svg"_s, *unit->code);
  if (const auto factor = unitFactorText(*unit); factor && !g.factorLine.isEmpty())
    drawLine(g.factorLine, u"assets/icons/ic_swap.svg"_s, *factor);

  for (const UnitRowGeometry::Control& c : g.controls) {
    const bool isDelete = c.name == UnitRowControl::remove;
    const QString iconPath =
        isDelete ? u"assets/icons/ic_delete.svg"_s : u"assets/icons/ic_pencil.svg"_s;
    // An inactive control is drawn in outline grey whichever it is; the delete red and the
    // pencil's brand colour are for controls that act.
    const QColor ink = !c.active  ? color(AppColors::outline)
                       : isDelete ? color(AppColors::error)
                                  : brand;
    const QColor faceColor = current ? color(AppColors::surface) : color(AppColors::fieldFill);
    painter->setPen(Qt::NoPen);
    painter->setBrush(c.active ? faceColor : color(AppColors::disabled));
    painter->drawRoundedRect(c.rect, Scale::r(8), Scale::r(8));
    const int s = unitRowPx(18);
    painter->drawImage(QRect(c.rect.center() - QPoint(s / 2, s / 2), QSize(s, s)),
                       SvgIcon::render(iconPath, QSize(s, s), ink));
    // Needs only a current row, so the control's frame stays on a selected row when the list loses
    // focus. The row's own frame below also asks for focus.
    if (current && focused_ == c.name) {
      painter->setPen(QPen(color(AppColors::focusFrame), 2));
      painter->setBrush(Qt::NoBrush);
      painter->drawRoundedRect(QRectF(c.rect).adjusted(1, 1, -1, -1), Scale::r(8), Scale::r(8));
    }
  }
  // The keyboard's place on a row: the frame around it when no control holds it.
  if (current && focused_.isEmpty() && option.state.testFlag(QStyle::State_HasFocus)) {
    painter->setPen(QPen(color(AppColors::focusFrame), 2));
    painter->setBrush(Qt::NoBrush);
    painter->drawRoundedRect(QRectF(r).adjusted(1.5, 1.5, -1.5, -1.5), radius, radius);
  }
  painter->restore();
}

UnitListView::UnitListView(Action action, QWidget* parent)
    : QListView(parent), action_(std::move(action)) {
  setObjectName(u"unitList"_s);
  // The first function answers the roles; the second gives a row's identifying text: its id, else
  // its code, else an empty string.
  model_ = new UnitListModel_(
      [](const UnitModel& row, int role) -> QVariant {
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
          return row.name.value_or(QString());
        // Hands out the address of the model's own row, without a copy. The code here uses it at
        // once and does not keep it, as it would dangle after the list is replaced.
        if (role == UnitRowPointerRole) return QVariant::fromValue(&row);
        return {};
      },
      [](const UnitModel& row) { return row.id.value_or(row.code.value_or(QString())); }, this);
  setModel(model_);
  delegate_ = new UnitItemDelegate(this);
  setItemDelegate(delegate_);
  setFrameShape(QFrame::NoFrame);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setFocusPolicy(Qt::StrongFocus);
  setProperty("focusFrame", false);
  viewport()->setAutoFillBackground(false);
  // Row widths come from the view's width, so the items have to be laid out again when it is
  // resized.
  setResizeMode(QListView::Adjust);
  // Heights differ with the code and factor lines, so one row's size cannot stand for all.
  setUniformItemSizes(false);
}

// visualRect() is in viewport coordinates and includes the scroll offset, so the boxes can be
// compared directly with mouse positions. A row outside the model has no unit and gives an empty
// geometry.
UnitRowGeometry UnitListView::geometryOf(int row) const {
  const QModelIndex index = model_->index(row);
  const auto* unit = index.data(UnitRowPointerRole).value<const UnitModel*>();
  if (!unit) return {};
  return layoutUnitRow(*unit, visualRect(index));
}

QString UnitListView::controlAt(QPoint pos) const {
  const QModelIndex index = indexAt(pos);
  if (!index.isValid()) return {};
  // An inactive control still reports its own name. A tap on a grey delete therefore ends in
  // activate() instead of counting as a tap on the row, which would open the form.
  for (const auto& c : geometryOf(index.row()).controls)
    if (c.rect.contains(pos)) return c.name;
  return UnitRowControl::row;
}

QRect UnitListView::controlRect(int row, const QString& control) const {
  for (const auto& c : geometryOf(row).controls)
    if (c.name == control) return c.rect;
  return {};
}

void UnitListView::activate(int row, const QString& control) {
  if (row < 0 || row >= model_->rowCount() || !action_) return;
  // A copy, because the action can lead to the rows being replaced while it still uses the unit.
  const UnitModel unit = (*model_->rows())[static_cast<std::size_t>(row)];
  // The page edits only what it knows to be a manual unit.
  if (!isManualUnit(unit)) return;
  // Keys get here without a hit test, so the inactive case is checked by name: the Delete key on a
  // unit that may not be deleted stops here. The row's own name matches no control and passes.
  for (const auto& c : geometryOf(row).controls)
    if (c.name == control && !c.active) return;  // grey and inert
  action_(control, unit);
}

void UnitListView::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint pos = event->position().toPoint();
  const QModelIndex index = indexAt(pos);
  QListView::mouseReleaseEvent(event);
  // Other buttons and taps outside the rows do nothing more than the base class does.
  if (event->button() != Qt::LeftButton || !index.isValid()) return;
  activate(index.row(), controlAt(pos));
}

void UnitListView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  // A new current row starts with the row itself, so Return cannot run a control chosen on the
  // previous one.
  if (delegate_) delegate_->setFocusedControl(QString());
  QListView::currentChanged(current, previous);
}

void UnitListView::keyPressEvent(QKeyEvent* event) {
  const QModelIndex current = currentIndex();
  if (!current.isValid()) {
    // With no current row yet, either arrow picks the first row, Up included.
    if (model_->rowCount() > 0 && (event->key() == Qt::Key_Down || event->key() == Qt::Key_Up)) {
      setCurrentIndex(model_->index(0));
      return;
    }
    QListView::keyPressEvent(event);
    return;
  }
  std::vector<QString> names;
  for (const auto& c : geometryOf(current.row()).controls) names.push_back(c.name);
  // The end iterator means that the row itself has the keyboard. Default units have no names and
  // are always in that case.
  const auto at = std::find(names.begin(), names.end(), delegate_->focusedControl());
  switch (event->key()) {
    case Qt::Key_Right:
      if (names.empty()) return;
      // Right goes from the row to the pencil, then to delete, and stays there. An inactive delete
      // can be reached too.
      delegate_->setFocusedControl(at == names.end()              ? names.front()
                                   : std::next(at) == names.end() ? *at
                                                                  : *std::next(at));
      viewport()->update();
      return;
    case Qt::Key_Left:
      // Left goes back from delete to the pencil and from there to the row, stored as an empty
      // name.
      delegate_->setFocusedControl(at == names.end() || at == names.begin() ? QString()
                                                                            : *std::prev(at));
      viewport()->update();
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
      activate(current.row(), delegate_->focusedControl().isEmpty() ? UnitRowControl::row
                                                                    : delegate_->focusedControl());
      return;
    case Qt::Key_Delete:
      // Works whichever control has the keyboard; activate() still decides whether the unit can be
      // deleted.
      activate(current.row(), UnitRowControl::remove);
      return;
    default:
      // Up and Down go to the base class, which moves the current row.
      QListView::keyPressEvent(event);
  }
}

}  // namespace zelmora
