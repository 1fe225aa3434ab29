/*
 * Supplies the building blocks of the product selectors: scaled gaps, dimming, tappable cells,
 * card faces, the quantity stepper, small layout helpers and header labels. Its main mechanism is
 * RedrawnView::swapBody, which replaces a view's whole content. It notes the name of the focused
 * control, detaches the old content, shows the new one, links its Tab stops in after whatever
 * precedes the view, and then looks the name up again. That works only if controls keep the same
 * object names from one redraw to the next.
 */
#include "app/presentation/features/catalogue/product/widgets/product_detail_view_parts.h"

#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGraphicsOpacityEffect>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

#include "app/presentation/common/user/user_cubit.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/scale.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

// StrongFocus and WheelFocus include the TabFocus bit and count as well; ClickFocus alone does
// not.
bool isTabStop(const QWidget* w) {
  return (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
}

// The Tab stops under `root` in reading order (the order the views build them in).
void collectTabStops(QWidget* root, std::vector<QWidget*>& out) {
  for (QObject* child : root->children()) {
    auto* w = qobject_cast<QWidget*>(child);
    // A dialog or popup parented here is a window with a Tab chain of its own, so its controls are
    // left out.
    if (!w || w->isWindow()) continue;
    if (isTabStop(w)) out.push_back(w);
    collectTabStops(w, out);
  }
}

// The last Tab stop before `target` in reading order; none when nothing precedes it.
QWidget* tabStopBefore(QWidget* target) {
  QWidget* last = nullptr;
  bool found = false;
  std::function<void(QWidget*)> walk = [&](QWidget* w) {
    for (QObject* child : w->children()) {
      // Once the target is met, this check ends the loop at each level of the recursion, so `last`
      // is not moved by anything after it.
      if (found) return;
      auto* c = qobject_cast<QWidget*>(child);
      if (!c || c->isWindow()) continue;
      if (c == target) {
        found = true;
        return;
      }
      // The widget is noted before its children are walked, so a stop nested deeper replaces its
      // holder as the nearest one.
      if (isTabStop(c)) last = c;
      walk(c);
    }
  };
  walk(target->window());
  return found ? last : nullptr;
}

// The name focus returns to: the focused control's own, else that of its nearest named holder
// (a stepper button's tap area is unnamed).
QString focusKey(QWidget* within) {
  QWidget* focused = QApplication::focusWidget();
  // isAncestorOf is false for the widget itself, so focus on the content's own root gives no name.
  if (!within || !focused || !within->isAncestorOf(focused)) return {};
  for (QWidget* w = focused; w && w != within; w = w->parentWidget())
    if (!w->objectName().isEmpty()) return w->objectName();
  return {};
}

}  // namespace

int gap(double units) {
  return Scale::px(Scale::w(units));
}

bool expandAddOnModifierAtStart(const UserCubit* user) {
  if (!user) return false;
  const std::optional<Shop>& shop = user->state().currentShop;
  return shop && shop->setting.layout.expandAddOnModifier;
}

void setDimmed(QWidget* widget, bool dimmed) {
  widget->setEnabled(!dimmed);
  if (dimmed) {
    // The widget takes ownership of the effect and deletes the previous one; setting null below
    // removes it.
    auto* effect = new QGraphicsOpacityEffect(widget);
    effect->setOpacity(0.5);
    widget->setGraphicsEffect(effect);
  } else {
    widget->setGraphicsEffect(nullptr);
  }
}

// Both signs are needed: a widget disabled for another reason, or by its parent, has no effect and
// does not count as dimmed.
bool isDimmed(const QWidget* widget) {
  return !widget->isEnabled() && widget->graphicsEffect();
}

ChoiceCell::ChoiceCell(std::function<void()> onTap, QColor plainFill, double radius,
                       QWidget* parent)
    : FocusTapTarget(std::move(onTap), Options{.fill = plainFill, .radius = radius}, parent),
      plainFill_(plainFill) {
  auto* row = new QHBoxLayout(this);
  const int h = Scale::px(Scale::w(12));
  const int v = Scale::px(Scale::w(10));
  row->setContentsMargins(h, v, h, v);
  row->setSpacing(0);
  // Two stretches centre the texts, which addText inserts between them.
  row->addStretch(1);
  row->addStretch(1);
  setMinimumHeight(Theme::kMinTouchTarget);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
}

RowLabel* ChoiceCell::addText(const QString& text, RowLabel::Face face, bool muted) {
  auto* label = new RowLabel(text, muted ? TextRole::bodySmall : TextRole::bodyMedium,
                             color(AppColors::text), face, 2);
  // The mouse passes through the label, so a tap on the text reaches the cell.
  label->setAttribute(Qt::WA_TransparentForMouseEvents);
  keepWhole(label);
  auto* row = static_cast<QHBoxLayout*>(layout());
  // The position before the closing stretch: with only the two stretches the count is 2 and the
  // first text goes to 1, the next to 2.
  row->insertWidget(row->count() - 1, label);
  parts_.push_back({label, muted});
  // Colours the new text for the present selection, so texts may be added before or after
  // setSelected.
  recolour();
  return label;
}

void ChoiceCell::setSelected(bool selected) {
  selected_ = selected;
  setFill(selected ? color(detail_colors::selectedFill) : plainFill_);
  recolour();
}

QString ChoiceCell::text() const {
  QStringList texts;
  for (const Part& part : parts_)
    if (!part.label->isHidden()) texts << part.label->fullText();
  // The list price follows the shown price after a blank; the closing parenthesis does not.
  QString joined;
  for (int i = 0; i < texts.size(); ++i) {
    // Parts "Large", "$5 ($6" and ")" read "Large $5 ($6)": a blank before the second, none before
    // the third.
    if (i > 0 && texts[i] != u")"_s) joined += u' ';
    joined += texts[i];
  }
  return joined;
}

void ChoiceCell::recolour() {
  for (const Part& part : parts_) {
    const QRgb rgb = selected_ ? (part.muted ? detail_colors::mutedOnDark : 0xFFFFFFFF)
                               : (part.muted ? AppColors::disabledLabel : AppColors::text);
    part.label->setColor(color(rgb));
  }
}

ItemCard::ItemCard(bool chosen, QWidget* parent) : QWidget(parent), chosen_(chosen) {}

void ItemCard::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const double r = Scale::r(8);
  // A 1-pixel pen is centred on its path; the half-pixel inset keeps the border inside the widget
  // instead of cutting it at the edge.
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  p.setPen(chosen_ ? QPen(color(detail_colors::chosenBorder), 1) : Qt::NoPen);
  p.setBrush(color(chosen_ ? detail_colors::chosenTint : detail_colors::plainFill));
  p.drawRoundedRect(box, r, r);
}

bool linkedItemDisabled(const LinkedProduct& item, bool groupFull) {
  // In a full group an item with quantity 2 stays usable, so it can be reduced again, while one
  // with 0 is locked. An unavailable item is locked even when chosen.
  return (groupFull && item.quantity < 1) || item.visibility == ItemVisibilityEnum::unavailable;
}

QuantityStepper::QuantityStepper(const QString& id, std::int64_t quantity,
                                 std::function<void(std::int64_t)> onChange, QWidget* parent)
    : QWidget(parent) {
  setObjectName(u"stepper_"_s + id);
  // The handlers hold the quantity by value: drawn with 3, minus reports 2 and plus 4, however
  // often they are tapped before a redraw. No limits are applied here.
  minus_ = new ActionButton(
      u"assets/icons/ic_subtract.svg"_s, [onChange, quantity] { onChange(quantity - 1); },
      Qt::white);
  minus_->setObjectName(u"minus_"_s + id);
  quantity_ =
      new ThemedLabel(QString::number(quantity), TextRole::bodyLarge, color(AppColors::text));
  quantity_->setObjectName(u"qty_"_s + id);
  quantity_->setAlignment(Qt::AlignCenter);
  plus_ = new ActionButton(
      u"assets/icons/ic_add.svg"_s, [onChange, quantity] { onChange(quantity + 1); }, Qt::white);
  plus_->setObjectName(u"plus_"_s + id);
  // The focus lands on the buttons' tap areas: they carry the same names.
  for (ActionButton* button : {minus_, plus_})
    if (auto* tap = button->findChild<InkwellWidget*>()) tap->setObjectName(button->objectName());
  auto* row = new QHBoxLayout(this);
  const int pad = Scale::px(Scale::w(2));
  row->setContentsMargins(pad, pad, pad, pad);
  row->setSpacing(0);
  row->addWidget(minus_);
  row->addWidget(quantity_, 1);
  row->addWidget(plus_);
}

void QuantityStepper::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  const double r = Scale::r(8);
  p.drawRoundedRect(QRectF(rect()), r, r);
}

RedrawnView::RedrawnView(QWidget* parent) : QWidget(parent) {
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(0);
}

void RedrawnView::swapBody(QWidget* fresh) {
  ++redraws_;
  // Must be read before the old content is hidden, since hiding the focused control moves the
  // focus away.
  const QString focusName = focusKey(body_);
  if (body_) {
    QWidget* old = body_;
    column_->removeWidget(old);
    old->hide();
    // Detached at once, so the searches for Tab stops and names below cannot meet the old controls
    // while they wait for deletion.
    old->setParent(nullptr);
    old->deleteLater();
  }
  body_ = fresh;
  if (!fresh) {
    // Hides the whole view, not just its content, so it takes no room in the layout around it.
    hide();
    return;
  }
  // Hidden with the explicit flag set means an earlier empty draw called hide(). Clearing the flag
  // on a view without a parent lets it appear together with the parent later.
  if (isHidden() && testAttribute(Qt::WA_WState_ExplicitShowHide)) {
    // Not placed yet (the first draw runs in the constructor): showing would open a window.
    if (parentWidget())
      show();
    else
      setAttribute(Qt::WA_WState_ExplicitShowHide, false);
  }
  column_->addWidget(fresh);
  // At once, not from the event loop as a layout would: the focus can only return to a shown
  // control.
  fresh->show();
  // New widgets join the end of the window's Tab chain: put them back where the old ones were.
  std::vector<QWidget*> stops;
  collectTabStops(fresh, stops);
  // Searched after `fresh` has joined the column, because the walk starts at the window and must
  // reach it.
  QWidget* previous = tabStopBefore(fresh);
  // Links the stops in a chain: with P before the view and new stops A and B, this sets P to A,
  // then A to B. Without a P, A simply starts the chain.
  for (QWidget* stop : stops) {
    if (previous) QWidget::setTabOrder(previous, stop);
    previous = stop;
  }
  if (focusName.isEmpty()) return;
  QWidget* again = fresh->objectName() == focusName ? fresh : fresh->findChild<QWidget*>(focusName);
  // The name may belong to a holder that takes no focus itself; its first inner Tab stop is used
  // then.
  if (again && !isTabStop(again)) {
    std::vector<QWidget*> inner;
    collectTabStops(again, inner);
    again = inner.empty() ? nullptr : inner.front();
  }
  // A control that the redraw disabled, perhaps through its dimmed card, does not get the focus
  // back.
  if (again && again->isEnabled()) again->setFocus(Qt::TabFocusReason);
}

void RedrawnView::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::LanguageChange) redraw();
}

QWidget* cellGrid(const std::vector<QWidget*>& cells, int columns, int gap) {
  auto* grid = new QWidget;
  auto* layout = new QGridLayout(grid);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setHorizontalSpacing(gap);
  layout->setVerticalSpacing(gap);
  // Stretch is set on empty columns too, so a single cell in a grid of two still takes half the
  // width.
  for (int c = 0; c < columns; ++c) layout->setColumnStretch(c, 1);
  // Cells fill row by row: with 2 columns, index 5 lands in row 2, column 1. `columns` must be at
  // least 1.
  for (std::size_t i = 0; i < cells.size(); ++i)
    layout->addWidget(cells[i], static_cast<int>(i) / columns, static_cast<int>(i) % columns,
                      Qt::AlignTop);
  return grid;
}

QWidget* stackOf(const std::vector<QWidget*>& parts, int gap) {
  auto* stack = new QWidget;
  auto* layout = new QVBoxLayout(stack);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(gap);
  for (QWidget* part : parts) layout->addWidget(part);
  return stack;
}

QWidget* lineOf(const std::vector<QWidget*>& parts) {
  auto* line = new QWidget;
  auto* layout = new QHBoxLayout(line);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  for (QWidget* part : parts) layout->addWidget(part);
  // The closing stretch takes the spare width and keeps the texts at the left.
  layout->addStretch(1);
  return line;
}

void keepWhole(RowLabel* label) {
  constexpr double kLongest = 480;
  label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  // The label's style adds a little around its text that its size hint leaves out.
  const QMargins m = label->contentsMargins();
  // The width is taken from the present text and margins, so call this again after changing
  // either. At scale 1, a hint of 100 with a left margin of 4 gives 110, and a hint of 600 is held
  // to 480.
  label->setMinimumWidth(
      std::min(label->sizeHint().width() + m.left() + m.right() + gap(6), gap(kLongest)));
}

namespace {
RowLabel* headerText(const QString& text, const QString& name, TextRole role, QRgb rgb) {
  auto* label = new RowLabel(text, role, color(rgb), RowLabel::Face{}, 2);
  label->setObjectName(name);
  keepWhole(label);
  return label;
}
}  // namespace

RowLabel* headerName(const QString& text, const QString& name) {
  return headerText(text, name, TextRole::titleSmall, AppColors::text);
}

RowLabel* headerNote(const QString& text, const QString& name) {
  return headerText(text, name, TextRole::bodyMedium, AppColors::secondaryText);
}

RowLabel* requiredMark(const QString& text, const QString& name) {
  return headerText(text, name, TextRole::titleSmall, detail_colors::requiredMark);
}

}  // namespace zelmora
