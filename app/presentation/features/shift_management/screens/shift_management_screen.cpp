/*
 * Builds the tablet shift-management screen: an app bar with an open-drawer button above a nested
 * navigator that shows the home page and the pages pushed over it. The screen gets its cubit and
 * callbacks in a deps struct, which the route factory at the end fills from the service locator.
 * Once the first layout is done it starts two loads on that cubit, the same one the home panels
 * were built with. The newest screen's navigator is kept in a static guarded pointer, so the
 * ShiftNavigate functions can push pages without being handed a screen.
 */
#include "app/presentation/features/shift_management/screens/shift_management_screen.h"

#include <QtCore/QEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include "app/common/di/service_locator.h"
#include "app/common/wrappers/analytics_services/analytics_service.h"
#include "app/presentation/common/printer/printer_device_bloc.h"
#include "app/presentation/common/user/user_cubit.h"
#include "app/presentation/features/shift/shift_requests.h"
#include "app/presentation/features/shift_management/blocs/cubit/shift_management_cubit.h"
#include "app/presentation/features/shift_management/widgets/panel_pieces.h"
#include "app/presentation/features/shift_management/widgets/shift_home_panels.h"
#include "app/presentation/features/shift_management/widgets/sold_info_widget.h"
#include "app/presentation/features/shift_management/widgets/tip_break_down_widget.h"
#include "app/presentation/kit/analytics_navigator_observers.h"
#include "app/presentation/kit/app_bars.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/mixins/after_layout.h"
#include "app/presentation/routes/route_names.h"
#include "app/presentation/routes/routes.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

// Page names inside the nested navigator only. pageRoute compares against them, and a name it
// doesn't match gets the ErrorScreen.
const QString kHome = u"/"_s;
const QString kHistory = u"/history"_s;
const QString kCashCount = u"/cash-count"_s;

}  // namespace

// ---- header -------------------------------------------------------------------------------------

DrawerActions drawerActionsOf(std::shared_ptr<PrinterDeviceBloc> printers) {
  // Without a bloc all three functions stay empty, so the header tests each one before calling it
  // and its button stays hidden.
  if (!printers) return {};
  // The lambdas hold a weak pointer, so the header never keeps the bloc alive. Once the bloc is
  // gone the query answers false and the other two do nothing.
  std::weak_ptr<PrinterDeviceBloc> weak = printers;
  return {.hasCustomerStation =
              [weak] {
                const auto p = weak.lock();
                return p && !p->customerDevices().empty();
              },
          .listen =
              [weak](QObject* context, std::function<void()> changed) {
                if (const auto p = weak.lock())
                  p->listen(context, [changed = std::move(changed)](const PrinterDeviceState&) {
                    // The state argument is dropped: a listener asks hasCustomerStation again
                    // instead of reading the devices from it.
                    changed();
                  });
              },
          .openDrawer =
              [weak] {
                if (const auto p = weak.lock()) p->add(StartOpenDrawerEvent{});
              }};
}

// The button is built once here and later only shown or hidden. render() uses both openDrawer_ and
// scroll_, so it may run only after the two are set.
ShiftMgmHeaderWidget::ShiftMgmHeaderWidget(DrawerActions drawer, QWidget* parent)
    : QWidget(parent), drawer_(std::move(drawer)) {
  setObjectName(u"shiftMgmHeader"_s);
  auto* outer = new QHBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  // Narrow windows scroll the actions sideways.
  auto* actions = new QWidget;
  auto* row = new QHBoxLayout(actions);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(panelPx(12));
  row->addStretch(1);

  auto* label = new ThemedLabel(QString(), TextRole::labelLarge, color(AppColors::primary));
  // changeEvent looks the label up by this name, so both strings have to stay equal.
  label->setObjectName(u"openDrawerText"_s);
  ButtonOptions options;
  options.height = 40;
  options.decoration = BoxDecoration{.color = color(AppColors::primaryLight),
                                     .borderColor = color(AppColors::primary),
                                     .radius = 8};
  options.padding = QMargins(panelPx(16), 0, panelPx(16), 0);
  options.throttleTag = u"shiftOpenDrawer"_s;
  openDrawer_ = new ButtonContainer(
      label,
      [this] {
        if (drawer_.openDrawer) drawer_.openDrawer();
      },
      options);
  openDrawer_->setObjectName(u"shiftOpenDrawer"_s);
  row->addWidget(openDrawer_);
  scroll_ = panelScroll("shiftMgmHeaderScroll", actions, "shiftMgmActions", Qt::Horizontal, this);
  // As wide as the actions while the bar has the room.
  scroll_->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
  outer->addWidget(scroll_);

  label->setText(kitText("common.openCashDrawer"));
  // The render that follows reads the present devices, so a station that is already known shows
  // the button without waiting for a change.
  if (drawer_.listen) drawer_.listen(this, [this] { render(); });
  render();
}

void ShiftMgmHeaderWidget::render() {
  openDrawer_->setVisible(drawer_.hasCustomerStation && drawer_.hasCustomerStation());
  // The bar gives the actions their new width.
  scroll_->widget()->adjustSize();
  // Showing or hiding the button changes what sizeHint() returns. These calls make the enclosing
  // layouts ask for it again; without them the bar would keep the old width.
  scroll_->updateGeometry();
  updateGeometry();
}

QSize ShiftMgmHeaderWidget::sizeHint() const {
  // The actions' width (the bar lets the title give way first), never more than half the bar.
  const QSize actions = scroll_->widget()->sizeHint();
  // In a parent 800 wide, actions of 500 are cut to 400 and the rest is reached by scrolling,
  // while actions of 180 keep their 180. Without a parent there is no cap.
  const int cap = parentWidget() ? parentWidget()->width() / 2 : actions.width();
  return {std::min(actions.width(), std::max(cap, 0)), actions.height()};
}

// The text is set from code, so a language change has to set it again; the button's visibility is
// not touched.
void ShiftMgmHeaderWidget::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange)
    if (auto* label = findChild<ThemedLabel*>(u"openDrawerText"_s))
      label->setText(kitText("common.openCashDrawer"));
  QWidget::changeEvent(event);
}

// ---- home ---------------------------------------------------------------------------------------

ShiftManagementHomeScreen::ShiftManagementHomeScreen(std::shared_ptr<ShiftManagementCubit> holder,
                                                     std::shared_ptr<TimerScheduler> timers,
                                                     QWidget* parent)
    : QWidget(parent) {
  // Three columns of equal stretch share the width. The panels in the first two are all built on
  // the same cubit, so they show one shift.
  setObjectName(u"shiftManagementHome"_s);
  auto* columns = new QHBoxLayout(this);
  const int gap = panelPx(16);
  columns->setContentsMargins(gap, gap, gap, gap);
  columns->setSpacing(gap);

  auto* left = new QVBoxLayout;
  left->setSpacing(gap);
  left->addWidget(new CurrentShiftInfoWidget(holder, timers));
  // Stretch 1 gives this panel the height left over in the column, while the current-shift panel
  // above gets no stretch of its own.
  left->addWidget(new SoldInfoWidget(holder, timers), 1);
  columns->addLayout(left, 1);

  auto* middle = new QVBoxLayout;
  middle->setSpacing(gap);
  middle->addWidget(new TipBreakDownWidget(holder), 1);
  middle->addWidget(new StatisticsInfoWidget(holder), 1);
  columns->addLayout(middle, 1);

  // The summary report's card.
  auto* right = new QWidget;
  makePanelCard(right, u"shiftRightInfo"_s);
  columns->addWidget(right, 1);
}

// ---- screen -------------------------------------------------------------------------------------

QPointer<Navigator> ShiftManagementScreen::current_;

ShiftManagementScreen::ShiftManagementScreen(ShiftManagementScreenDeps deps, QWidget* parent)
    : ScreenBase(parent), deps_(std::move(deps)) {
  setObjectName(u"shiftManagementScreen"_s);
  // A child widget paints its palette's Window colour only with auto fill on, so the colour set
  // below depends on this line.
  setAutoFillBackground(true);
  QPalette p = palette();
  p.setColor(QPalette::Window, color(AppColors::background));
  setPalette(p);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  header_ = new ShiftMgmHeaderWidget(deps_.drawer);
  // Outside the nested navigator: its back leaves the whole screen.
  appBar_ = new TabletAppBar(kitText("common.menuShiftManagement"),
                             {.onBack = [this] { Navigator::popOf(this); }, .trailing = header_});
  appBar_->setObjectName(u"shiftManagementAppBar"_s);
  column->addWidget(appBar_);
  navigator_ = new Navigator(this);
  navigator_->setObjectName(u"shiftManagementNavigator"_s);
  column->addWidget(navigator_, 1);
  // A later screen takes this pointer over. Being a QPointer, it turns null when the navigator is
  // deleted, so navigator() can't hand out a dangling one.
  current_ = navigator_;
  observers_ = analyticsNavigatorObservers(deps_.analytics, kScope);
  // Observers are added before the home page opens, so that first page is opened with them in
  // place. The navigator gets raw pointers; observers_ keeps the objects.
  for (const auto& observer : observers_) navigator_->addObserver(observer.get());
  navigator_->open(pageRoute(RouteSettings{kHome}));

  afterFirstLayout(this, [this] {
    // The shop id is asked for when this callback runs, not at construction, and is an empty
    // string if no shopId function was given.
    const QString shop = deps_.shopId ? deps_.shopId() : QString();
    // Neither waits for the other.
    run(deps_.holder->getShift(shop), u"ShiftManagementScreen.getShift"_s);
    run(deps_.holder->getCashSafeSetting(), u"ShiftManagementScreen.getCashSafeSetting"_s);
  });
}

// Left to Qt, the navigator would be deleted as a child in the base destructor, after observers_
// had already been destroyed. Deleting it by hand puts the pages first.
ShiftManagementScreen::~ShiftManagementScreen() {
  // The pages go before the observers they report to, and the holder with the route.
  delete navigator_;
  if (deps_.holder) deps_.holder->close();
}

Navigator* ShiftManagementScreen::navigator() {
  return current_;
}

// Only the title is set here; the header renews its own button text in changeEvent.
void ShiftManagementScreen::retranslate() {
  appBar_->titleLabel()->setFullText(kitText("common.menuShiftManagement"));
}

// Wraps a page in a route that builds its widget on demand. The builder captures `this`, so it may
// run only while the screen lives.
std::unique_ptr<Route> ShiftManagementScreen::pageRoute(const RouteSettings& settings) {
  const QString name = settings.name;
  return std::make_unique<FadedTransitionRoute>(settings, [this, name]() -> QWidget* {
    if (name == kHome) return new ShiftManagementHomeScreen(deps_.holder, deps_.timers);
    // Their pages come with the history and the cash count.
    if (name == kHistory || name == kCashCount) return new NotAvailableScreen(name);
    return new ErrorScreen;
  });
}

// ---- navigation ---------------------------------------------------------------------------------

namespace ShiftNavigate {

namespace {

// Climbs the parent chain from the navigator to the screen that owns it, and gives null if no
// ancestor is one.
ShiftManagementScreen* screenOf(Navigator* navigator) {
  for (QWidget* w = navigator; w; w = w->parentWidget())
    if (auto* screen = qobject_cast<ShiftManagementScreen*>(w)) return screen;
  return nullptr;
}

// Parameters are taken by value because the coroutine outlives the caller's statement. `onBack`
// runs once the push has finished, whatever its result, but not if the push throws.
QCoro::Task<> pushAndWait(QPointer<Navigator> navigator, std::unique_ptr<Route> route,
                          std::function<void()> onBack) {
  co_await navigator->push<bool>(std::move(route));
  if (onBack) onBack();
}

}  // namespace

void pushHistory() {
  Navigator* navigator = ShiftManagementScreen::navigator();
  // With no screen open the pointer is null and the call does nothing.
  ShiftManagementScreen* screen = navigator ? screenOf(navigator) : nullptr;
  if (screen) navigator->open(screen->pageRoute(RouteSettings{kHistory}));
}

void pushCashCount(std::function<void()> onBack) {
  QPointer<Navigator> navigator = ShiftManagementScreen::navigator();
  ShiftManagementScreen* screen = navigator ? screenOf(navigator) : nullptr;
  if (!screen) return;
  // A cash count already on top is popped first, so a repeated call replaces it instead of
  // stacking a second one.
  if (navigator->top() && navigator->top()->settings().name == kCashCount) navigator->pop();
  runReporting(
      pushAndWait(navigator, screen->pageRoute(RouteSettings{kCashCount}), std::move(onBack)),
      u"ShiftNavigate.pushCashCount"_s);
}

}  // namespace ShiftNavigate

void registerShiftManagementRoutes(RouteTable& table) {
  // Runs for each page that is built, so the services are looked up then and not at registration.
  table.setPage(RouteName::shiftManagement, [](const RouteSettings&) -> QWidget* {
    auto& l = ServiceLocator::instance();
    const auto user = l.tryGet<UserCubit>();
    std::weak_ptr<UserCubit> weakUser = user;
    return new ShiftManagementScreen({.holder = l.get<ShiftManagementCubit>(),
                                      .shopId =
                                          [weakUser] {
                                            // The user's state is read at each call through a weak
                                            // pointer, so the id follows the current user and is
                                            // empty once the cubit is gone.
                                            const auto u = weakUser.lock();
                                            return u ? currentShopId(u->state()) : QString();
                                          },
                                      .analytics = l.tryGet<AnalyticsService>(),
                                      .drawer = drawerActionsOf(l.tryGet<PrinterDeviceBloc>())});
  });
}

}  // namespace zelmora
