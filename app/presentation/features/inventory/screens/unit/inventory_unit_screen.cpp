/*
 * Builds and drives the units page: a search field, an add button, a two-part type switch and a
 * list fed by the shared InventoryCubit. Search, tab, language and list changes end in render(),
 * which filters the units again and swaps in the rows. Each form and each delete gets a detail
 * cubit from makeDetail; after a closed form or a successful delete, loadData() asks the shared
 * cubit again and the new list returns through the bound slice. Work that waits holds the page by
 * QPointer, since the page can be destroyed meanwhile.
 */
#include "app/presentation/features/inventory/screens/unit/inventory_unit_screen.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QBoxLayout>

#include "app/common/di/service_locator.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/features/inventory/blocs/inventory/inventory_cubit.h"
#include "app/presentation/features/inventory/blocs/unit_detail/unit_detail_cubit.h"
#include "app/presentation/features/inventory/routes/inventory_routes.h"
#include "app/presentation/features/inventory/screens/inventory_root_screen.h"
#include "app/presentation/features/inventory/screens/unit/widgets/unit_form_widget.h"
#include "app/presentation/features/inventory/screens/unit/widgets/unit_item_widget.h"
#include "app/presentation/features/inventory/widgets/inventory_menu_widget.h"
#include "app/presentation/features/inventory/widgets/search_filter_widgets.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/confirm_dialogs.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/snack_bar.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/view_effects.h"
#include "app/presentation/theme/scale.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

int unitPagePx(double width) {
  return Scale::px(Scale::w(width));
}

constexpr QRgb kUnitSwitchBorder = 0xFFD5D9DE;

}  // namespace

// ---- the type switch ----------------------------------------------------------------------------

UnitTypeSwitch::UnitTypeSwitch(std::function<void(UnitTab)> onSelect,
                               std::shared_ptr<TimerScheduler> timers, QWidget* parent)
    : QWidget(parent), onSelect_(std::move(onSelect)) {
  setObjectName(u"unitTypeSwitch"_s);
  setFocusPolicy(Qt::StrongFocus);
  setAccessibleName(t().inventory().invUnitType());
  slide_ = new TimedAnimation(std::chrono::milliseconds(kSlideMs), std::move(timers), this);
  // The animation holds the knob's place. A tick only asks for a repaint, and paintEvent() reads
  // the value through knob().
  connect(slide_, &TimedAnimation::valueChanged, this, [this] { update(); });
}

QSize UnitTypeSwitch::sizeHint() const {
  // However small the scale makes the 44, the height stays at the minimum touch target.
  return QSize(unitPagePx(320), std::max(unitPagePx(44), Theme::kMinTouchTarget));
}

double UnitTypeSwitch::knob() const {
  return slide_->value();
}

UnitTab UnitTypeSwitch::tabAt(QPoint pos) const {
  // Looks at x alone, so callers check first that the point is inside. At width 320, x = 159 is
  // the left half and x = 160 the right.
  return pos.x() < width() / 2 ? UnitTab::defaultUnits : UnitTab::manualUnits;
}

void UnitTypeSwitch::choose(UnitTab tab) {
  // Returning here keeps onSelect_ to real changes: a tap on the selected half or an arrow key
  // toward it stays silent.
  if (tab == selected_) return;
  selected_ = tab;
  if (tab == UnitTab::manualUnits)
    slide_->forward();
  else
    slide_->reverse();
  update();
  // Comes last, so selected() already gives the new tab when the callback runs.
  if (onSelect_) onSelect_(tab);
}

void UnitTypeSwitch::mouseReleaseEvent(QMouseEvent* event) {
  // The release must still lie inside the switch, so dragging off it before letting go cancels the
  // tap.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
    choose(tabAt(event->position().toPoint()));
  QWidget::mouseReleaseEvent(event);
}

void UnitTypeSwitch::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Left:
      // Left and Right name a side instead of toggling; Space and Return below toggle.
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
  const double half = (bar.width() - 2 * inset) / 2;
  // knob() 0 puts the raised half on the left, 1 on the right. At width 320 with an inset of 4,
  // bar is 319 wide and half is 155.5, so a knob() of 0.5 shifts it by 77.75.
  const QRectF knobRect(bar.left() + inset + knob() * half, bar.top() + inset, half,
                        bar.height() - 2 * inset);
  // The raised half: white over a soft shadow.
  p.setBrush(QColor(0, 0, 0, 24));
  // Drawn before the white face and 1.5 px lower, so the face covers all but the shadow's lower
  // rim.
  p.drawRoundedRect(knobRect.translated(0, 1.5), radius - 2, radius - 2);
  p.setBrush(color(AppColors::surface));
  p.setPen(QPen(color(kUnitSwitchBorder), 1));
  p.drawRoundedRect(knobRect, radius - 2, radius - 2);
  const QString titles[2] = {t().inventory().invUnitTypeDefault(),
                             t().inventory().invUnitTypeManual()};
  for (int i = 0; i < 2; ++i) {
    // True for title 0 when the default tab is selected and for title 1 when the manual one is. It
    // follows selected_, so the titles change at once while the knob is still sliding.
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
    : ScreenBase(parent), deps_(std::move(deps)), debouncer_(deps_.timers) {
  setObjectName(u"inventoryUnitScreen"_s);
  setAutoFillBackground(true);
  QPalette face = palette();
  face.setColor(QPalette::Window, color(AppColors::surface));
  setPalette(face);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(new InventoryContentAppBar(t().inventory().invUnitTitle()));

  auto* body = new QWidget;
  auto* bodyColumn = new QVBoxLayout(body);
  const int pad = unitPagePx(24);
  bodyColumn->setContentsMargins(pad, unitPagePx(16), pad, unitPagePx(16));
  bodyColumn->setSpacing(unitPagePx(12));

  auto* toolbar = new QHBoxLayout;
  toolbar->setSpacing(unitPagePx(12));
  // The field edits query_, which the page owns; the connection to its changed signal below is
  // what starts a search.
  search_widget_ = new SearchInputWidget(t().inventory().invUnitSearchPlaceholder(), &query_);
  search_widget_->setObjectName(u"unitSearch"_s);
  toolbar->addWidget(search_widget_, 1);
  auto* addFace = new QWidget;
  auto* addRow = new QHBoxLayout(addFace);
  addRow->setContentsMargins(0, 0, 0, 0);
  addRow->setSpacing(unitPagePx(6));
  addRow->addWidget(
      new SvgIcon(u"assets/icons/ic_add.svg"_s, {.width = 16, .height = 16, .tint = Qt::white}));
  addText_ = new ThemedLabel(t().inventory().invUnitAddUnit(), TextRole::labelLarge, Qt::white);
  addText_->setObjectName(u"addUnitText"_s);
  addRow->addWidget(addText_);
  add_ = new ButtonContainer(addFace, [this] { openForm(); },
                             {.height = SearchInputWidget::kHeight,
                              .padding = QMargins(unitPagePx(16), 0, unitPagePx(16), 0)});
  add_->setObjectName(u"addUnit"_s);
  toolbar->addWidget(add_);
  bodyColumn->addLayout(toolbar);

  tabs_ = new UnitTypeSwitch([this](UnitTab tab) { selectUnitTypeTab(tab); }, deps_.timers);
  bodyColumn->addWidget(tabs_, 0, Qt::AlignLeft);

  // Only the delete control is told apart. The row itself and the pencil both open the form with
  // the unit, and a unit without an id cannot be deleted.
  list_ = new UnitListView([this](const QString& control, const UnitModel& unit) {
    if (control == UnitRowControl::remove) {
      if (unit.id) deleteUnit(*unit.id);
      return;
    }
    openForm(unit);
  });
  bodyColumn->addWidget(list_, 1);
  emptyText_ = new ThemedLabel({}, TextRole::titleMedium, color(AppColors::secondaryText));
  emptyText_->setObjectName(u"unitEmptyText"_s);
  emptyText_->setAlignment(Qt::AlignCenter);
  // Same stretch as the list: render() shows exactly one of the two, so the visible one fills the
  // space.
  bodyColumn->addWidget(emptyText_, 1);
  column->addWidget(body, 1);

  list_->rowDelegate()->setRowOpacity([this](int row) {
    // Before the first fade the rows are fully opaque.
    if (!fade_) return 1.0;
    // One clock for the whole list: row i starts 30 ms after row i - 1.
    const double elapsed = fade_->value() * fadeTotalMs_;
    // At 160 ms, row 2 gives (160 - 60) / 200 = 0.5 and row 6 gives (160 - 180) / 200 = -0.1.
    // Values outside 0 to 1 are expected here; the delegate clamps them.
    return (elapsed - kRowStaggerMs * row) / kRowFadeMs;
  });

  QWidget::setTabOrder(search_widget_->field()->input(), add_);
  QWidget::setTabOrder(add_, tabs_);
  QWidget::setTabOrder(tabs_, list_);

  connect(&query_, &TextController::changed, this, [this] {
    // Drops signals that leave both text and cursor as they were. A move of the cursor alone still
    // passes and restarts the search wait.
    if (query_.text() == lastQuery_ && query_.cursor() == lastCursor_) return;
    lastQuery_ = query_.text();
    lastCursor_ = query_.cursor();
    onSearchChanged();
  });
  // Only a new unit list redraws; other changes of the shared state do not.
  bindSlice(
      this, *deps_.cubit, [](const InventoryState& s) { return s.units; },
      [this](const SharedList<UnitModel>&) { render(); });
  // Must stay after the widgets are made, since it touches addText_, tabs_, list_ and emptyText_.
  // It also shows units the shared cubit already holds, before this page has loaded anything.
  retranslate();
}

InventoryUnitScreen::~InventoryUnitScreen() {
  debouncer_.cancelAll();
}

QWidget* InventoryUnitScreen::firstFocus() {
  return search_widget_->field()->input();
}

void InventoryUnitScreen::showEvent(QShowEvent* event) {
  ScreenBase::showEvent(event);
  // Only the first show loads; showing the page again later keeps what it has.
  if (std::exchange(started_, true)) return;
  // Puts the load off to the next turn of the event loop, so the show event finishes first.
  QTimer::singleShot(0, this, [self = QPointer<InventoryUnitScreen>(this)] {
    if (self) self->loadData();
  });
}

void InventoryUnitScreen::retranslate() {
  addText_->setText(t().inventory().invUnitAddUnit());
  // The switch reads its titles while painting, so a repaint is enough to change their language.
  tabs_->update();
  render();
}

void InventoryUnitScreen::loadData() {
  // Nothing is taken from the call here; new units arrive through the slice bound in the
  // constructor.
  run(deps_.cubit->getAllUnits(), u"InventoryUnitScreen::loadData"_s);
}

// search_ keeps its old value during the wait, so a tab change in that time still filters by the
// previous text.
void InventoryUnitScreen::onSearchChanged() {
  QPointer<InventoryUnitScreen> self(this);
  debouncer_.debounce(kSearchTag, std::chrono::milliseconds(kSearchWaitMs), [self] {
    if (!self) return;
    // Lower-cased, not trimmed: spaces match only names or codes holding them.
    self->search_ = self->query_.text().toLower();
    self->render();
  });
}

void InventoryUnitScreen::selectUnitTypeTab(UnitTab tab) {
  if (tab == tab_) return;
  tab_ = tab;
  render();
}

std::vector<UnitModel> InventoryUnitScreen::shownUnits() const {
  // Read from the cubit on each call and not cached, so the rows match its current state. A null
  // list gives no rows.
  const SharedList<UnitModel>& units = deps_.cubit->state().units;
  return units ? filterUnits(*units, search_, tab_) : std::vector<UnitModel>{};
}

void InventoryUnitScreen::startRowFade(int rows) {
  // The old animation is replaced within this one call, so the opacity function set on the
  // delegate never meets a deleted fade_.
  delete fade_;
  // Long enough for the last row to finish: 5 rows take 200 + 30 * 4 = 320 ms, the last one fading
  // from 120 to 320. The max keeps zero rows from shortening it.
  fadeTotalMs_ = kRowFadeMs + kRowStaggerMs * std::max(0, rows - 1);
  fade_ = new TimedAnimation(std::chrono::milliseconds(fadeTotalMs_), deps_.timers, this);
  connect(fade_, &TimedAnimation::valueChanged, list_->viewport(),
          [this] { list_->viewport()->update(); });
  fade_->forward();
}

void InventoryUnitScreen::render() {
  const SharedList<UnitModel>& units = deps_.cubit->state().units;
  std::vector<UnitModel> shown = shownUnits();
  // Taken, like the row count, before `shown` is moved into the model below.
  const bool empty = shown.empty();
  const int rows = int(shown.size());
  list_->rowsModel()->setRows(makeSharedList(std::move(shown)));
  list_->setVisible(!empty);
  emptyText_->setVisible(empty);
  // The first text is for a shop with no units at all. One whose units are all hidden by the tab
  // or the search gets the second.
  emptyText_->setText(!units || units->empty() ? t().inventory().invUnitNoUnitsYet()
                                               : t().inventory().invUnitNoUnitsFound());
  // A newly loaded list fades its rows in.
  const void* loaded = units.get();
  // Compares the list's address, not its contents, so search and tab changes on the same list do
  // not fade again. The exchange comes before the `empty` test: a list that arrives while nothing
  // matches counts as seen and does not fade in later.
  if (loaded != std::exchange(shownList_, loaded) && !empty) startRowFade(rows);
}

void InventoryUnitScreen::openForm(std::optional<UnitModel> unit) {
  run(runForm(std::move(unit)), u"InventoryUnitScreen::openForm"_s);
}

// Takes the unit by value because the coroutine outlives the call that started it; a reference
// could dangle while the form is open.
QCoro::Task<> InventoryUnitScreen::runForm(std::optional<UnitModel> unit) {
  QPointer<InventoryUnitScreen> self(this);
  auto shown = UnitFormWidget::show(this, deps_.makeDetail(), std::move(unit), deps_.timers);
  co_await std::move(shown);
  // Saved or dismissed, the list is read again.
  if (self) self->loadData();
}

void InventoryUnitScreen::deleteUnit(const QString& id) {
  if (id.isEmpty()) return;
  QPointer<InventoryUnitScreen> self(this);
  // The callback keeps its own copy of the id, as the caller's reference may be gone by the time
  // the user confirms.
  run(handleConfirmDialog(
          this, t().inventory().invUnitDeleteConfirm(),
          [self, id] {
            if (self) self->run(self->runDelete(id), u"InventoryUnitScreen::delete"_s);
          },
          {.title = t().inventory().invUnitDeleteTitle(), .confirmLabel = t().common().delete_()}),
      u"InventoryUnitScreen::confirmDelete"_s);
}

QCoro::Task<> InventoryUnitScreen::runDelete(QString id) {
  QPointer<InventoryUnitScreen> self(this);
  // These local shared pointers keep the cubit and the timers alive across the wait, even if the
  // page and its deps_ are destroyed.
  std::shared_ptr<UnitDetailCubit> detail = deps_.makeDetail();
  std::shared_ptr<TimerScheduler> timers = deps_.timers;
  const bool deleted = co_await detail->deleteUnit(id);
  // Closed before the page is checked, so the detail cubit is closed whether or not the page still
  // exists.
  detail->close();
  if (!self) co_return;
  if (deleted) {
    self->loadData();
    co_return;
  }
  SnackBar::show(self, t().inventory().invUnitDeleteFailed(), timers);
}

void registerInventoryUnitPage(InventoryRoutes& routes) {
  routes.setPage(InventoryRouteName::units, [](const RouteSettings&) -> QWidget* {
    // Looked up when the page is built, not at registration. The cubit in scope at the root
    // navigator comes first, so the page shares its state; the service locator is the fallback.
    // The timers are left unset.
    std::shared_ptr<InventoryCubit> cubit =
        InventoryCubitScope::of(InventoryRootScreen::navigator());
    if (!cubit) cubit = ServiceLocator::instance().get<InventoryCubit>();
    return new InventoryUnitScreen({.cubit = std::move(cubit), .makeDetail = [] {
                                      return ServiceLocator::instance().get<UnitDetailCubit>();
                                    }});
  });
}

}  // namespace zelmora
