/*
 * Builds the order history page and wires it to its holders. The screen hands one list holder to
 * the header, the filter bar and the list, and one detail holder to the rows and the detail sheet.
 * Loading waits for the first layout, which takes a waiting notification and then asks for page
 * one; later notifications arrive through a binding. The route function gathers the collaborators
 * from the service locator, and the screen closes both holders when it is destroyed.
 */
#include "app/presentation/features/pos_order/screens/pos_order_screen.h"
#include "app/common/di/app_handler.h"

#include <QtWidgets/QVBoxLayout>

#include "app/common/di/service_locator.h"
#include "app/common/utils/utils_context.h"
#include "app/common/wrappers/analytics_services/analytics_service.h"
#include "app/data/datasources/local/data_manager.h"
#include "app/presentation/common/notification/notification_cubit.h"
#include "app/presentation/common/order/order_bloc.h"
#include "app/presentation/common/printer/printer_device_bloc.h"
#include "app/presentation/common/setting/setting_cubit.h"
#include "app/presentation/common/table/table_cubit.h"
#include "app/presentation/common/user/user_cubit.h"
#include "app/presentation/features/pos_order/bloc/pos_order_cubit.h"
#include "app/presentation/features/pos_order/bloc/pos_order_detail_bloc.h"
#include "app/presentation/features/pos_order/bloc/pos_order_interactor.h"
#include "app/presentation/features/pos_order/widgets/pos_order_detail_view.h"
#include "app/presentation/features/pos_order/widgets/pos_order_printer.h"
#include "app/presentation/kit/app_bars.h"
#include "app/presentation/kit/auto_hide_keyboard.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/mixins/after_layout.h"
#include "app/presentation/routes/route_args.h"
#include "app/presentation/routes/route_names.h"
#include "app/presentation/routes/routes.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/theme/theme.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

PosOrderScreen::PosOrderScreen(bool isOnlineOrder, PosOrderScreenDeps deps, QWidget* parent)
    : ScreenBase(parent), isOnlineOrder_(isOnlineOrder), deps_(std::move(deps)) {
  setObjectName(u"posOrderScreen"_s);
  setAutoFillBackground(true);
  QPalette p = palette();
  p.setColor(QPalette::Window, color(AppColors::background));
  setPalette(p);

  // Must come before the header and filter bar are built, since both receive deps_.views.
  deps_.views.cubit = deps_.cubit;
  // A working copy: the holders and fallbacks are filled in here and the copy is moved into the
  // list widget below, while deps_.list stays as it was passed.
  PosOrderListDeps list = deps_.list;
  list.cubit = deps_.cubit;
  list.detail = deps_.detail;
  // A source given for the list wins; otherwise it shares the one used by the header and filter
  // bar.
  if (!list.shopId) list.shopId = deps_.views.shopId;
  if (!list.currency) list.currency = deps_.views.currency;

  auto* page = new QWidget;
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  header_ = new PosOrderHeaderWidget(deps_.views);
  // A phone has no room beside the title: the tabs and Refresh go on a line under it.
  const bool phone = AppHandler::instance().isSmallDevice();
  // On a larger screen the header goes into the app bar as its trailing widget; on a phone it must
  // stay out of it, because the block below places the same widget in its own line.
  appBar_ = phone ? new TabletAppBar(kitText("common.posOrders"))
                  : new TabletAppBar(kitText("common.posOrders"), {.trailing = header_});
  column->addWidget(appBar_);
  if (phone) {
    auto* headerLine = new QWidget;
    headerLine->setObjectName(u"posOrderHeaderLine"_s);
    auto* headerRow = new QVBoxLayout(headerLine);
    headerRow->setContentsMargins(16, 8, 16, 0);
    headerRow->addWidget(header_);
    column->addWidget(headerLine);
  }
  filterBar_ = new PosOrderTabWidget(deps_.views);
  auto* bar = new QWidget;
  auto* barRow = new QVBoxLayout(bar);
  barRow->setContentsMargins(16, 8, 16, 4);
  barRow->addWidget(filterBar_);
  column->addWidget(bar);
  list_ = new PosOrderManagementWidget(std::move(list));
  // The only stretch in the column, so the list takes all the height the bars leave.
  column->addWidget(list_, 1);

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(new AutoHideKeyboard(page));

  // The slice pairs the id with the flag: a second order arriving while the flag is still true
  // changes the id and is noticed too.
  if (deps_.notification)
    bindSlice(
        this, *deps_.notification,
        [](const NotificationState& s) { return std::make_pair(s.newOrderId, s.hasNewOrder); },
        [this](const std::pair<std::optional<QString>, bool>&) {
          // The first layout takes what is there on opening; later changes come here.
          if (listening_) takeNewOrder();
        });
  afterFirstLayout(this, [this] { firstLayout(); });
}

// This body runs before QWidget deletes the child widgets, so the holders are closed while the
// header, filter bar and list still exist. Anyone else sharing these holders finds them closed as
// well.
PosOrderScreen::~PosOrderScreen() {
  if (deps_.cubit) deps_.cubit->close();
  if (deps_.detail) deps_.detail->close();
}

// Hands a pending new order to the list holder once, then clears the notification. Called from the
// first layout and from the binding, and does nothing when no order is flagged.
void PosOrderScreen::takeNewOrder() {
  if (!deps_.notification || !deps_.cubit) return;
  // A copy, so the id remains readable whatever happens to the cubit's state. If the reset below
  // notifies the binding again, the nested call stops at the hasNewOrder check.
  const NotificationState state = deps_.notification->state();
  if (!state.hasNewOrder) return;
  // A flagged order without an id is still passed on, as an empty string.
  run(deps_.cubit->onNewWaitingOrder(state.newOrderId.value_or(QString())), u"posOrder new"_s);
  deps_.notification->resetOrder();
}

void PosOrderScreen::firstLayout() {
  takeNewOrder();
  // Set before the early return below, so a screen that opens without a shop still reacts to later
  // orders.
  listening_ = true;
  const QString shopId = deps_.views.currentShopId();
  if (shopId.isEmpty() || !deps_.cubit) return;
  GetPosOrdersArgs args;
  // Pages count from 1; the state's page 0 means nothing has been loaded yet.
  args.pageIndex = 1;
  // Opened for online orders, the list starts on the waiting ones; otherwise it starts unfiltered
  // by status.
  args.orderStatus = isOnlineOrder_ ? PosOrderStatusEnum::waiting : PosOrderStatusEnum::all;
  run(deps_.cubit->onGetPosOrders(shopId, std::move(args)), u"posOrder first page"_s);
}

namespace {

// Collects the screen's collaborators. Those fetched with get are needed to work at all; those
// fetched with tryGet may be missing, and the closures below fall back to empty values.
PosOrderScreenDeps posOrderScreenDepsFromLocator() {
  ServiceLocator& l = ServiceLocator::instance();
  PosOrderScreenDeps deps;
  deps.cubit = l.get<PosOrderCubit>();
  deps.detail = l.get<PosOrderDetailBloc>();
  deps.notification = l.tryGet<NotificationCubit>();
  auto user = l.tryGet<UserCubit>();
  auto setting = l.tryGet<SettingCubit>();
  auto tables = l.tryGet<TableCubit>();
  auto data = l.tryGet<DataManager>();
  // The closures keep weak pointers so that the screen's callbacks don't prolong the life of the
  // session holders.
  const std::weak_ptr<UserCubit> weakUser = user;
  deps.views.interactor = l.get<PosOrderInteractor>();
  // Reads the shop at each call, so a change of shop is seen without rebuilding the screen. No
  // user holder, no current shop or no id all give an empty string, which firstLayout treats as
  // nothing to load.
  deps.views.shopId = [weakUser] {
    auto u = weakUser.lock();
    return u && u->state().currentShop ? u->state().currentShop->shopId.value_or(QString())
                                       : QString();
  };
  deps.views.currency = [] { return UtilsContext::current().currency(); };
  if (tables)
    deps.views.tables = [weak = std::weak_ptr<TableCubit>(tables)] {
      auto t = weak.lock();
      return t ? t->state() : TableState{};
    };

  // Builds a fresh snapshot of the session at each call, so an action sees the shop, user, shift
  // and settings of that moment.
  deps.list.actionContext = [weakUser, weakSetting = std::weak_ptr<SettingCubit>(setting),
                             weakData = std::weak_ptr<DataManager>(data)] {
    PosOrderActionContext context;
    if (auto d = weakData.lock()) {
      context.session.shop = d->getShop();
      context.session.priceIncludedTaxPreference = d->getPriceIncludedTax();
    }
    if (auto u = weakUser.lock()) {
      context.session.user = u->state().user;
      context.session.currentShop = u->state().currentShop;
      if (u->state().currentShift) context.shiftCheckIn = u->state().currentShift->checkInTime;
    }
    // Needs both blocks above to have run. With stored shop A and no current shop from the user
    // holder, currentShop becomes A; if the user holder says B, currentShop stays B while
    // session.shop remains A.
    if (!context.session.currentShop) context.session.currentShop = context.session.shop;
    if (auto s = weakSetting.lock()) context.isZuzu = s->state().isZuzu;
    return context;
  };
  // A reference into deps, so the assignments below fill the value that is returned.
  PosOrderActionsDeps& actions = deps.list.actions;
  // The same detail holder the screen closes, so row actions and the detail sheet work on one held
  // order.
  actions.detail = deps.detail;
  actions.user = user;
  actions.pinPrompt = l.tryGet<ManagerPinPrompt>();
  // A row's "Edit" opens the order in the sale screen's editor, as the detail's does.
  actions.orderEdit = l.tryGet<OrderBloc>();
  actions.setting = setting;
  actions.analytics = l.tryGet<AnalyticsService>();
  actions.interactor = deps.views.interactor;
  // Without a printer holder no adapter is made and actions.printer keeps its default.
  if (auto printers = l.tryGet<PrinterDeviceBloc>())
    actions.printer = std::make_shared<PrinterDeviceBlocPrinter>(printers);
  return deps;
}

}  // namespace

void registerPosOrderRoutes(RouteTable& table) {
  table.setPage(RouteName::posOrder, [](const RouteSettings& settings) -> QWidget* {
    const auto* args = routeArgument<PosOrderArgs>(settings);
    // Checked before the lookup, so a wrong argument leaves no holders behind that nobody would
    // close.
    if (!args) return nullptr;
    PosOrderScreenDeps deps = posOrderScreenDepsFromLocator();
    // Taken before deps is moved into the screen, because the detail scope is provided only once
    // the screen exists.
    auto detail = deps.detail;
    auto* screen = new PosOrderScreen(args->isOnlineOrder, std::move(deps));
    // The detail sheet opened from a row works over this route's holder.
    PosOrderDetailScope::provide(screen, PosOrderDetailViewDeps::fromLocator(detail));
    return screen;
  });
}

}  // namespace zelmora
