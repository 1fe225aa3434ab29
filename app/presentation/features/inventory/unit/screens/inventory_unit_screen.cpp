/*
 * Builds the units page and its type switch, and puts the page on its route. Loaded units arrive
 * through the shared cubit's state; a change of the list or its failure flag, a settled search, a
 * chosen tab and a new language all end in render(), which filters again and picks the view to
 * show. Row buttons, swipes and the add button lead to openForm() or deleteUnit(). Both take a
 * fresh detail cubit and hand their task to a reload helper of the base page.
 */
#include "app/presentation/features/inventory/unit/screens/inventory_unit_screen.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QBoxLayout>

#include "app/common/di/service_locator.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/features/inventory/common/widgets/search_filter_widgets.h"
#include "app/presentation/features/inventory/shell/bloc/inventory_cubit.h"
#include "app/presentation/features/inventory/shell/inventory_cubit_scope.h"
#include "app/presentation/features/inventory/shell/inventory_routes.h"
#include "app/presentation/features/inventory/unit/bloc/unit_detail_cubit.h"
#include "app/presentation/features/inventory/unit/widgets/unit_form_widget.h"
#include "app/presentation/features/inventory/unit/widgets/unit_item_widget.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/row_action_pane.h"
#include "app/presentation/kit/view_effects.h"
#include "app/presentation/theme/scale.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

int unitPagePx(double width) {
  return Scale::px(Scale::w(width));
}

constexpr QRgb kUnitSwitchBorder = 0xFFD5D9DE;

// The part of the shared state this page depends on. Its equality tells bindSlice() whether a
// state change concerns the page.
struct UnitListSlice {
  SharedList<UnitModel> units;
  bool failed = false;
  bool operator==(const UnitListSlice&) const = default;
};

}  // namespace

// ---- the type switch ----------------------------------------------------------------------------

UnitTypeSwitch::UnitTypeSwitch(std::function<void(UnitTab)> onSelect,
                               std::shared_ptr<TimerScheduler> timers, QWidget* parent)
    : QWidget(parent), onSelect_(std::move(onSelect)) {
  setObjectName(u"unitTypeSwitch"_s);
  setFocusPolicy(Qt::StrongFocus);
  setAccessibleName(t().inventory().invUnitType());
  // The animation moves only the knob; each of its steps asks for a repaint, and paintEvent()
  // reads the position through knob().
  slide_ = new TimedAnimation(std::chrono::milliseconds(kSlideMs), std::move(timers), this);
  connect(slide_, &TimedAnimation::valueChanged, this, [this] { update(); });
}

QSize UnitTypeSwitch::sizeHint() const {
  return QSize(unitPagePx(320), std::max(unitPagePx(44), Theme::kMinTouchTarget));
}

double UnitTypeSwitch::knob() const {
  return slide_->value();
}

// The middle belongs to the right half: in a switch 320 wide, x = 159 is the default tab and x =
// 160 the manual one.
UnitTab UnitTypeSwitch::tabAt(QPoint pos) const {
  return pos.x() < width() / 2 ? UnitTab::defaultUnits : UnitTab::manualUnits;
}

// Tap and keyboard both end here. Choosing the selected tab returns early, so onSelect_ hears only
// real changes, and it runs last, when selected() already gives the new tab.
void UnitTypeSwitch::choose(UnitTab tab) {
  if (tab == selected_) return;
  selected_ = tab;
  if (tab == UnitTab::manualUnits)
    slide_->forward();
  else
    slide_->reverse();
  // Repaints the titles at once, without waiting for the first step of the slide.
  update();
  if (onSelect_) onSelect_(tab);
}

// The choice is made on release, and a release outside the switch chooses nothing, so a press can
// be dropped by dragging away.
void UnitTypeSwitch::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
    choose(tabAt(event->position().toPoint()));
  QWidget::mouseReleaseEvent(event);
}

// Left and Right name a half, so pressing one twice changes nothing more; Space and Return swap
// the halves. Other keys go to QWidget, which ignores them and so lets the parent have them.
void UnitTypeSwitch::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Left:
      choose(UnitTab::defaultUnits);
      return;
    case Qt::Key_Right:
      choose(UnitTab::manualUnits);
      return;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
      choose(selected_ == UnitTab::defaultUnits ? UnitTab::manualUnits : UnitTab::defaultUnits);
      return;
    default:
      QWidget::keyPressEvent(event);
  }
}

void UnitTypeSwitch::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF bar = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  const double radius = Scale::r(10);
  p.setPen(Qt::NoPen);
  p.setBrush(color(AppColors::fieldFill));
  p.drawRoundedRect(bar, radius, radius);
  const double inset = unitPagePx(4);
  // Half of the bar without its insets: a bar 319 wide with an inset of 4 gives 155.5. At knob() =
  // 0 the raised part covers the left title, and at 1 it has moved by 155.5 onto the right one.
  const double half = (bar.width() - 2 * inset) / 2;
  const QRectF knobRect(bar.left() + inset + knob() * half, bar.top() + inset, half,
                        bar.height() - 2 * inset);
  // The raised half: white over a soft shadow.
  p.setBrush(QColor(0, 0, 0, 24));
  p.drawRoundedRect(knobRect.translated(0, 1.5), radius - 2, radius - 2);
  p.setBrush(color(AppColors::surface));
  p.setPen(QPen(color(kUnitSwitchBorder), 1));
  p.drawRoundedRect(knobRect, radius - 2, radius - 2);
  const QString titles[2] = {t().inventory().invUnitTypeDefault(),
                             t().inventory().invUnitTypeManual()};
  for (int i = 0; i < 2; ++i) {
    // Weight and colour follow selected_, not the knob, so the titles switch at once while the
    // knob is still sliding.
    const bool on = (i == 1) == (selected_ == UnitTab::manualUnits);
    QFont f = Theme::font(TextRole::labelLarge);
    f.setWeight(on ? QFont::DemiBold : QFont::Normal);
    p.setFont(f);
    p.setPen(on ? color(AppColors::primary) : color(AppColors::secondaryText));
    p.drawText(QRectF(bar.left() + inset + i * half, bar.top(), half, bar.height()),
               Qt::AlignCenter, titles[i]);
  }
  if (hasFocus()) {
    p.setPen(QPen(color(AppColors::focusFrame), 2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), radius, radius);
  }
}

// ---- the page -----------------------------------------------------------------------------------

InventoryUnitScreen::InventoryUnitScreen(InventoryUnitScreenDeps deps, QWidget* parent)
    : InventoryListPage({.key = u"unit"_s,
                         .title = t().inventory().invUnitTitle(),
                         .searchHint = t().inventory().invUnitSearchPlaceholder(),
                         .addText = [] { return t().inventory().invUnitAddUnit(); },
                         .searchTag = kSearchTag,
                         .timers = deps.timers},
                        parent),
      deps_(std::move(deps)) {
  setObjectName(u"inventoryUnitScreen"_s);
  tabs_ = new UnitTypeSwitch([this](UnitTab tab) { selectUnitTypeTab(tab); }, deps_.timers);
  body()->addWidget(tabs_, 0, Qt::AlignLeft);

  // The remove control deletes; whatever else the list reports opens the form with that unit.
  // Without an id there is nothing to delete by, so the tap is dropped.
  list_ = new UnitListView([this](const QString& control, const UnitModel& unit) {
    if (control == UnitRowControl::remove) {
      if (unit.id) deleteUnit(*unit.id);
      return;
    }
    openForm(unit);
  });
  // List, empty state and error view share the column with the same stretch; render() decides
  // which of them is visible.
  body()->addWidget(listArea(list_, [this] { return deps_.cubit->getAllUnits(); }), 1);
  body()->addWidget(emptyState(), 1);
  body()->addWidget(loadErrorView(), 1);

  if (phoneLayout()) {
    // A manual unit that may go swipes to its delete; the others do not swipe.
    list_->setSwipeActions(
        [this](int row) {
          // An empty result means the row has no swipe action. The rows may be null and `row` may
          // be out of range, so both are tested before the unit is read.
          std::vector<RowAction> actions;
          const auto& units = list_->rowsModel()->rows();
          if (!units || row < 0 || row >= int(units->size())) return actions;
          const UnitModel& unit = (*units)[static_cast<std::size_t>(row)];
          if (unitTabOf(unit) != UnitTab::manualUnits || !unit.canDelete.value_or(false) ||
              !unit.id)
            return actions;
          // The closure keeps its own copy of the id, because the model's rows may have been
          // replaced by the time the action runs.
          actions.push_back({.name = u"unitSwipeDelete"_s,
                             .icon = u"assets/icons/ic_delete_circle.svg"_s,
                             .disabledIcon = u"assets/icons/ic_delete_circle_disabled.svg"_s,
                             .label = t().common().delete_(),
                             .run = [this, id = *unit.id] { deleteUnit(id); }});
          return actions;
        },
        0.18);
    // The keyboard goes from the search field to the switch and then to the list on the phone;
    // elsewhere the add button comes before the switch.
    QWidget::setTabOrder(search()->field()->input(), tabs_);
  } else {
    QWidget::setTabOrder(addButton(), tabs_);
  }
  QWidget::setTabOrder(tabs_, list_);

  // Only a new unit list (or its failure) redraws; other changes of the shared state do not.
  bindSlice(
      this, *deps_.cubit,
      [](const InventoryState& s) {
        return UnitListSlice{s.units, s.unitsFailed};
      },
      [this](const UnitListSlice&) { render(); });
  // Needs tabs_ and list_, so it comes after both are built. It also does a first render() from
  // whatever the cubit already holds.
  retranslate();
}

// The switch reads its titles while painting, so a repaint is enough for it; render() sets the
// empty state's text again in the new language.
void InventoryUnitScreen::retranslate() {
  InventoryListPage::retranslate();
  tabs_->update();
  render();
}

// The loaded units are not taken from this call: they come back through the cubit's state and the
// slice bound in the constructor.
void InventoryUnitScreen::loadData() {
  run(deps_.cubit->getAllUnits(), u"InventoryUnitScreen::loadData"_s);
}

void InventoryUnitScreen::searchSettled(const QString& typed) {
  // Lower-cased, not trimmed: spaces match only names or codes holding them.
  search_ = typed.toLower();
  render();
}

void InventoryUnitScreen::selectUnitTypeTab(UnitTab tab) {
  if (tab == tab_) return;
  tab_ = tab;
  render();
}

// Units that have not been loaded (a null list) give no rows, just like a filter that matches
// none.
std::vector<UnitModel> InventoryUnitScreen::shownUnits() const {
  const SharedList<UnitModel>& units = deps_.cubit->state().units;
  return units ? filterUnits(*units, search_, tab_) : std::vector<UnitModel>{};
}

// Brings the rows, the visible view and the empty text in line with the cubit's state, search_ and
// tab_. It can be called at any time after construction, as it reads everything anew.
void InventoryUnitScreen::render() {
  const SharedList<UnitModel>& units = deps_.cubit->state().units;
  const bool failed = deps_.cubit->state().unitsFailed;
  std::vector<UnitModel> shown = shownUnits();
  // Emptiness and count are taken before `shown` is moved into the model, since both are needed
  // afterwards.
  const bool empty = shown.empty();
  const int rows = int(shown.size());
  list_->rowsModel()->setRows(makeSharedList(std::move(shown)));
  showList(!empty && !failed);
  emptyState()->setVisible(empty);
  showLoadFailure(failed);
  // The first text is for a shop without units. The second is for units that exist but are all
  // filtered out, which includes a manual tab with only default units loaded.
  setEmptyTexts(!units || units->empty() ? t().inventory().invUnitNoUnitsYet()
                                         : t().inventory().invUnitNoUnitsFound());
  // A newly loaded list fades its rows in.
  const void* loaded = units.get();
  // The list's address tells a new load from a new filter: search and tab changes keep the same
  // list and do not fade. The address is stored even when no row is shown, so a list first
  // filtered to nothing does not fade in later.
  if (loaded != std::exchange(shownList_, loaded) && !empty)
    list_->fadeInRows(rows, kRowFadeMs, kRowStaggerMs, deps_.timers);
}

void InventoryUnitScreen::openForm(std::optional<UnitModel> unit) {
  run(reloadAfterSheet(
          UnitFormWidget::show(this, deps_.makeDetail(), std::move(unit), deps_.timers)),
      u"InventoryUnitScreen::openForm"_s);
}

namespace {

// Holds the detail cubit by value, so it lives until the answer is in. It is closed here because
// it was made for this one delete.
QCoro::Task<bool> deleteUnitOnce(std::shared_ptr<UnitDetailCubit> detail, QString id) {
  const bool deleted = co_await detail->deleteUnit(id);
  detail->close();
  co_return deleted;
}

}  // namespace

// The confirmation may be answered after the page is gone, so the callback holds a QPointer and
// its own copy of the id. The detail cubit is made only once the delete is confirmed.
void InventoryUnitScreen::deleteUnit(const QString& id) {
  if (id.isEmpty()) return;
  QPointer<InventoryUnitScreen> self(this);
  confirmDelete(
      t().inventory().invUnitDeleteTitle(), t().inventory().invUnitDeleteConfirm(), [self, id] {
        if (!self) return;
        self->run(self->reloadAfterDelete(deleteUnitOnce(self->deps_.makeDetail(), id),
                                          [] { return t().inventory().invUnitDeleteFailed(); }),
                  u"InventoryUnitScreen::delete"_s);
      });
}

void registerInventoryUnitPage(InventoryRoutes& routes) {
  routes.setPage(
      InventoryRouteName::units,
      [](const InventorySection& section, const RouteSettings&) -> QWidget* {
        // The cubit in scope above the section's navigator comes first, so the page shares its
        // state with that section; the service locator's is used only when there is none.
        std::shared_ptr<InventoryCubit> cubit = InventoryCubitScope::of(section.navigator);
        if (!cubit) cubit = ServiceLocator::instance().get<InventoryCubit>();
        return new InventoryUnitScreen({.cubit = std::move(cubit), .makeDetail = [] {
                                          return ServiceLocator::instance().get<UnitDetailCubit>();
                                        }});
      });
}

}  // namespace zelmora
