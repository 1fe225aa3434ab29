#pragma once

// The kitchen display: the kitchen home of "/kds" and its settings of "/kdsSetting". Where things
// are:
// - bloc/kds_order_bloc.h: KdsOrderBloc, the open orders with the held ones apart, the cook's
//   actions, the merge of announced orders, the five-minute reload on a CronScheduler. A factory:
//   the "/kds" route owns and closes it. A finished ticket's pause prunes the orders current when
//   it ends; the selection is looked up by id.
// - bloc/kds_history_completed_bloc.h: KdsHistoryCompletedBloc, the recall list; a factory.
// - bloc/kds_config_cubit.h: KdsConfigCubit, one for the process over the registered
//   SharedPreferences. Stored settings are read entry by entry, updates put back when the server
//   does not take them, realtime changes confirmed by confirmSetting against the server's row; the
//   quick filters live in memory only.
// - bloc/kds_order_filters.h: the ticket rules the board, the filter dialog and the filter bar
//   share (filterKdsOrders, groupKdsOrdersByTable, kdsTableChoices); bloc/kds_setting_rules.h: the
//   settings pages' rules without widgets.
// - time_service.h: TimeService, the one-second UTC clock the kitchen home starts and disposes,
//   over a Clock and a TimerScheduler.
// - kds_order_events.h: KdsOrderEventMixin, the home's realtime client: every message of a
//   delivery, retried every 30 s until subscribed, each subscription reloads.
// - screens/kds_home_screen.h: KDSHomeScreen (route in registerKdsRoutes): header, summary, the
//   three panels, the drawer; its pieces in widgets/kds_home_widgets.h. The header's "Settings"
//   goes through KdsActionMixin::navigateSettings, which reloads the orders once the settings
//   close.
// - widgets/kds_ticket_list_view.h: KdsTicketListView, a KdsTicketModel keyed by id, else number,
//   else place; KdsOrderCardDelegate paints the card laid out as data in kds_order_card.h with the
//   named controls "close", "more", "item:<id>", "card". The view keeps each ticket's busy flags,
//   inner scroll, banner clock and badge by key, checks held orders on each tick, and runs the
//   actions of kds_order_actions.h, which print through KdsTicketPrinter.
// - widgets/kds_order_list_widget.h: the board KDSOrderListWidget, the places filterKdsOrderPlaces
//   keeps, one row or one panel per table group, the empty picture unless loading; a ticket that
//   appears slides and fades in. The summary is KDSHomeSummaryWidget (kds_home_summary_widget.h).
// - screens/kds_setting_screen.h: KDSSettingScreen, the side menu of kdsSettingMenus (Printers only
//   with the hardware right) and its pages, created together: KdsSettingAppearanceWidget with its
//   painted KdsAppearancePreview, KdsSettingSummaryWidget, KdsSettingTransitionTimeWidget opening
//   KdsModal::showTransitionTimeModal (sheets/kds_transition_time_modal.h), KdsSettingPrinterWidget
//   over HardwarePrintersControlView (screens/kds_setting_pages.h), and KdsSettingFilteringWidget,
//   whose category and product lists are KdsFilterListModels painted by KdsFilterRowDelegate
//   (widgets/kds_setting_filtering.h).

namespace zelmora {

class ServiceLocator;

// Registers the kitchen display's holders over the registered KdsRepository: the order and
// history holders as factories (each opening of the kitchen display owns and closes its own),
// the settings holder once for the process, over the preferences store. Added to BlocModule
// when this layer is linked.
void provideKds(ServiceLocator& locator);

}  // namespace zelmora
