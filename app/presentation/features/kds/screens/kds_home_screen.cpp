/*
 * Builds the kitchen home, in a desktop or a phone layout, and connects it to its holders and to
 * the realtime client. On the desktop the settings holder drives the view: its view type picks the
 * visible panel of a stack, and its summary settings decide how the row is laid out. The phone
 * layout passes the same holders to KdsMobileHomeScreen and creates no panels, summary or actions
 * drawer. Data is requested once the event loop runs. kdsHomeFromLocator() gathers the
 * dependencies and closes the order and history holders when the screen is destroyed.
 */
#include "app/presentation/features/kds/screens/kds_home_screen.h"

#include <QtCore/QTimer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QListView>
#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QVBoxLayout>

#include "app/common/di/service_locator.h"
#include "app/common/utils/error_routing.h"
#include "app/env/env.h"
#include "app/presentation/common/notification_sound/notification_sound_cubit.h"
#include "app/presentation/common/printer/printer_device_bloc.h"
#include "app/presentation/common/setting/setting_cubit.h"
#include "app/presentation/common/table/table_cubit.h"
#include "app/presentation/common/user/user_cubit.h"
#include "app/presentation/features/home/widgets/home_drawer_widget.h"
#include "app/presentation/features/kds/bloc/kds_config_cubit.h"
#include "app/presentation/features/kds/bloc/kds_history_completed_bloc.h"
#include "app/presentation/features/kds/bloc/kds_order_bloc.h"
#include "app/presentation/features/kds/kds_order_events.h"
#include "app/presentation/features/kds/screens/kds_mobile_home_screen.h"
#include "app/presentation/features/kds/screens/kds_setting_screen.h"
#include "app/presentation/features/kds/time_service.h"
#include "app/presentation/features/kds/widgets/kds_home_summary_widget.h"
#include "app/presentation/features/kds/widgets/kds_home_widgets.h"
#include "app/presentation/features/kds/widgets/kds_order_actions.h"
#include "app/presentation/features/kds/widgets/kds_order_drawer_widget.h"
#include "app/presentation/features/kds/widgets/kds_order_list_widget.h"
#include "app/presentation/features/kds/widgets/kds_ticket_list_view.h"
#include "app/presentation/features/shift/shift_report_print.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/routes/route_args.h"
#include "app/presentation/routes/route_names.h"
#include "app/presentation/routes/routes.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/widgets/connection_banner/connection_banner.h"
#include "app/presentation/widgets/dialogs/confirm_password_popup.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

KDSHomeScreen::KDSHomeScreen(KdsHomeDeps deps, bool canGoBack, QWidget* parent)
    : ScreenBase(parent),
      deps_(std::move(deps)),
      clock_(deps_.clock ? deps_.clock : &TimeService::instance()) {
  setObjectName(u"kdsHome"_s);
  clock_->startTimer();

  drawer_ = new KdsLeftDrawerActionWidget({.user = deps_.user,
                                           .setting = deps_.setting,
                                           .pinVerifier = deps_.pinVerifier,
                                           .logout = deps_.logout});
  // Either builder must set scaffold_ and linkBanner_: the layout below and the link handler use
  // them without a check.
  if (kitIsSmallDevice())
    buildPhone(canGoBack);
  else
    buildDesktop(canGoBack);
  auto* fill = new QVBoxLayout(this);
  fill->setContentsMargins(0, 0, 0, 0);
  fill->addWidget(scaffold_);

  // The shop is read once, so the topic stays the same for the life of the screen. Without a
  // session or a current shop the id is empty and the realtime client does not start.
  const UserState* session = deps_.user ? &deps_.user->state() : nullptr;
  const QString shopId = session && session->currentShop
                             ? session->currentShop->shopId.value_or(QString())
                             : QString();
  // Held weakly, so the callback does not keep the user holder alive. The employee id is read at
  // each call and is empty once the holder is gone or nobody is signed in.
  std::weak_ptr<UserCubit> user = deps_.user;
  events_ = new KdsOrderEventMixin(
      shopId,
      {.orders = deps_.orders,
       .config = deps_.config,
       .employeeId = [user]() -> QString {
         auto u = user.lock();
         return u && u->state().user ? u->state().user->id.value_or(QString()) : QString();
       },
       .notiNewOrder = deps_.notiNewOrder,
       .clientFactory = deps_.clientFactory,
       .timers = deps_.timers,
       .logError = {}},
      this);
  // Connected before start(), so that the first change of the link state reaches the banner.
  connect(events_, &KdsOrderEventMixin::linkDownChanged, this,
          [this] { linkBanner_->setVisible(events_->isLinkDown()); });
  events_->start();
  // Runs after the constructor has returned to the event loop; with this as the context, it is
  // dropped if the screen is destroyed first.
  QTimer::singleShot(0, this, [this] { afterFirstLayout(); });
}

// Stacks the header, the link banner and the content row. The widgets come first and the bindings
// last, because placeSummary() and showPanel() use the row, the summary and the panels.
void KDSHomeScreen::buildDesktop(bool canGoBack) {
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, Scale::px(Scale::w(kInnerGap)));
  column->setSpacing(Scale::px(Scale::w(kOuterGap)));
  header_ = new KDSHomeHeaderWidget({.orders = deps_.orders,
                                     .history = deps_.history,
                                     .config = deps_.config,
                                     .tables = deps_.tables,
                                     .user = deps_.user,
                                     .clock = clock_,
                                     .canGoBack = canGoBack,
                                     .onBack = [this] { Navigator::popOf(this); }},
                                    body);
  column->addWidget(header_);
  linkBanner_ = new ConnectionBanner(u"realtimeLinkBanner"_s, body);
  linkBanner_->hide();
  column->addWidget(linkBanner_);
  // Left empty here; placeSummary() fills it and refills it on each change of the summary
  // settings.
  row_ = new QHBoxLayout;
  row_->setContentsMargins(0, 0, 0, 0);
  row_->setSpacing(0);
  column->addLayout(row_, 1);

  main_ = new QWidget(body);
  // Shows one of the three panels at a time; all are created up front, so a switch of view does
  // not rebuild them.
  panels_ = new QStackedLayout(main_);
  board_ = new KDSOrderListWidget({.orders = deps_.orders,
                                   .config = deps_.config,
                                   .tables = deps_.tables,
                                   .printer = deps_.printer,
                                   .clock = clock_,
                                   .animationMs = {}},
                                  main_);
  hold_ = new KDSHoldOrderListWidget(deps_.orders, deps_.config, clock_, main_);
  historyList_ =
      new KDSHistoryCompletedListWidget(deps_.orders, deps_.history, deps_.config, clock_, main_);
  panels_->addWidget(board_);
  panels_->addWidget(hold_);
  panels_->addWidget(historyList_);
  // Made after the board, so Tab reaches it after the board on either side.
  summary_ = new KDSHomeSummaryWidget(deps_.orders, body);

  scaffold_ = new SideMenuScaffold(body, drawer_, this);
  // A cook at a desk has no touch gesture: the left edge pulls the drawer out by mouse too.
  scaffold_->setEdgeDragEnabled(true);
  actionDrawer_ = new KDSOrderDrawerActionWidget(deps_.orders, deps_.printer);
  scaffold_->setEndDrawer(actionDrawer_, &KDSOrderDrawerActionWidget::widthFor);
  // However it closes (its button, the barrier, Escape), the selection goes with it.
  connect(scaffold_, &SideMenuScaffold::endDrawerClosed, this,
          [this] { deps_.orders->add(KdsOrderClearSelectedOrder{}); });
  // Visibility and position are watched as a pair, so a change of either lays the row out again.
  bindSlice(
      this, *deps_.config,
      [](const KdsConfigState& s) {
        return std::pair(s.showSummary, s.itemSummary.itemSummaryPosition);
      },
      [this](const auto&) { placeSummary(); });
  // Shared, so that every copy of the callback sees the same flag, and the callback can change it
  // without being mutable.
  auto first = std::make_shared<bool>(true);
  bindSlice(
      this, *deps_.config, [](const KdsConfigState& s) { return s.viewType; },
      [this, first](KdsViewType view) {
        // The first call only shows the panel, since afterFirstLayout() requests the data. Later
        // switches reload the list being opened: the history for historyCompletedView, the orders
        // for defaultView, and nothing for holdOrderView.
        showPanel();
        if (std::exchange(*first, false)) return;
        if (view == KdsViewType::historyCompletedView)
          deps_.history->add(KdsHistoryCompletedGetOrders{});
        else if (view == KdsViewType::defaultView)
          deps_.orders->add(KdsLoadAllOrderEvent{});
      });
}

void KDSHomeScreen::buildPhone(bool canGoBack) {
  // The phone list is another view over the same holders; the drawer is the desktop's side menu.
  mobile_ = new KdsMobileHomeScreen(
      {.orders = deps_.orders,
       .history = deps_.history,
       .config = deps_.config,
       .tables = deps_.tables,
       .printer = deps_.printer,
       .clock = clock_,
       .onBack = [this] { Navigator::popOf(this); },
       .onMenu =
           [this] {
             // The guard makes a second tap on the menu harmless while the drawer is already open.
             if (!scaffold_->isDrawerOpen()) scaffold_->openDrawer();
           },
       .openSetting =
           [this] { run(KdsActionMixin::navigateSettings(deps_.orders), u"kdsSetting"_s); }},
      canGoBack);
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // The phone needs its own banner above the list, as the constructor's link handler shows and
  // hides it in both layouts.
  linkBanner_ = new ConnectionBanner(u"realtimeLinkBanner"_s, body);
  linkBanner_->hide();
  column->addWidget(linkBanner_);
  column->addWidget(mobile_, 1);
  scaffold_ = new SideMenuScaffold(body, drawer_, this);
}

// The client is stopped here instead of waiting for its deletion as a child: stop() may emit
// linkDownChanged, and the handler uses linkBanner_, which still exists at this point.
KDSHomeScreen::~KDSHomeScreen() {
  clock_->dispose();
  if (events_) events_->stop();
}

// The three requests are independent: the settings call is not awaited, so orders and history are
// asked for without waiting for it.
void KDSHomeScreen::afterFirstLayout() {
  unawaited(deps_.config->getShopSetting());
  deps_.orders->add(KdsLoadAllOrderEvent{});
  deps_.history->add(KdsHistoryCompletedGetOrders{});
}

// Rebuilds the whole row. takeAt() hands back layout items, and deleting those leaves the widgets
// alive, so main_ and summary_ can be added again. From left to right the result is outer,
// summary, inner, main, inner with the summary on the left; inner, main, inner, summary, outer
// with it on the right; and inner, main, inner when it is hidden.
void KDSHomeScreen::placeSummary() {
  while (QLayoutItem* item = row_->takeAt(0)) delete item;
  const KdsConfigState& s = deps_.config->state();
  const int outer = Scale::px(Scale::w(kOuterGap));
  const int inner = Scale::px(Scale::w(kInnerGap));
  const bool left = s.itemSummary.itemSummaryPosition == KdsShopItemSummaryPositionEnum::left;
  // A hidden summary is left out of the row but stays a child of the body, ready to be placed when
  // the setting is turned on again.
  summary_->setVisible(s.showSummary);
  if (s.showSummary && left) {
    row_->addSpacing(outer);
    row_->addWidget(summary_);
    row_->addSpacing(inner);
  } else {
    row_->addSpacing(inner);
  }
  // The only item with a stretch, so the panels take the width the summary and the gaps leave.
  row_->addWidget(main_, 1);
  if (s.showSummary && !left) {
    row_->addSpacing(inner);
    row_->addWidget(summary_);
    row_->addSpacing(outer);
  } else {
    row_->addSpacing(inner);
  }
}

// Reads the view type from the settings holder instead of taking it as an argument. It needs the
// panel stack, so it is for the desktop layout.
void KDSHomeScreen::showPanel() {
  switch (deps_.config->state().viewType) {
    case KdsViewType::defaultView:
      panels_->setCurrentWidget(board_);
      break;
    case KdsViewType::holdOrderView:
      panels_->setCurrentWidget(hold_);
      break;
    case KdsViewType::historyCompletedView:
      panels_->setCurrentWidget(historyList_);
      break;
  }
}

void KDSHomeScreen::toggleActionDrawer() {
  // The phone has no actions drawer.
  if (!actionDrawer_) return;
  if (scaffold_->isEndDrawerOpen())
    scaffold_->closeEndDrawer();
  else
    scaffold_->openEndDrawer();
}

// Null on the phone, which has no panel stack.
QWidget* KDSHomeScreen::currentPanel() const {
  return panels_ ? panels_->currentWidget() : nullptr;
}

KDSHomeScreen* kdsHomeFromLocator(bool canGoBack) {
  ServiceLocator& l = ServiceLocator::instance();
  KdsHomeDeps deps;
  deps.orders = l.tryGet<KdsOrderBloc>();
  deps.history = l.tryGet<KdsHistoryCompletedBloc>();
  deps.config = l.tryGet<KdsConfigCubit>();
  // These three are required, and without any of them there is no screen. The dependencies fetched
  // below are optional and may stay null.
  if (!deps.orders || !deps.history || !deps.config) return nullptr;
  deps.tables = l.tryGet<TableCubit>();
  deps.user = l.tryGet<UserCubit>();
  deps.setting = l.tryGet<SettingCubit>();
  auto printers = l.tryGet<PrinterDeviceBloc>();
  // The adapter is made only over an existing printer holder; otherwise the screen gets no ticket
  // printer.
  if (printers) deps.printer = std::make_shared<PrinterDeviceBlocTicketPrinter>(printers);
  deps.pinVerifier = l.tryGet<PinVerifier>();
  deps.logout = {
      .user = deps.user, .printers = printers, .shiftReport = l.tryGet<ShiftReportPrint>()};
  // The host is read once, when the screen is made. Each call returns a new client, as every
  // connection attempt needs its own.
  deps.clientFactory = [host = builtInEnv().mqttHost] {
    return std::make_unique<MQTTClientManager>(productionMqttOptions(host));
  };
  // The sound holder is looked up for each announced order; when none is registered the order
  // arrives silently.
  deps.notiNewOrder = [](const QString& orderId) {
    if (auto sound = ServiceLocator::instance().tryGet<NotificationSoundCubit>())
      unawaited(sound->notiNewOrder(orderId));
  };
  // Copied before deps is moved into the screen. The destroyed signal is sent from the QObject
  // destructor, when the screen's own members are already gone, so the handler needs references of
  // its own.
  auto orders = deps.orders;
  auto history = deps.history;
  auto* screen = new KDSHomeScreen(std::move(deps), canGoBack);
  // The two holders belong to this screen.
  QObject::connect(screen, &QObject::destroyed, [orders, history] {
    orders->close();
    history->close();
  });
  return screen;
}

// Registers the settings route along with the kitchen home, so one call covers both.
void registerKdsRoutes(RouteTable& table) {
  registerKdsSettingRoute(table);
  table.setPage(RouteName::kds, [](const RouteSettings& s) -> QWidget* {
    const auto* args = routeArgument<ServingOrderArgs>(s);
    // No page is built without a ServingOrderArgs argument.
    if (!args) return nullptr;
    // A root screen has nothing to return to, so isRootScreen true gives canGoBack false.
    return kdsHomeFromLocator(!args->isRootScreen);
  });
}

}  // namespace zelmora
