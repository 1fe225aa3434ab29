#pragma once

// The kitchen home of "/kds": the header, the item summary on its chosen side, and the board,
// the hold panel or the history, one shown by the panel switches; its own realtime client on
// the shop's order topic; the one-second clock from its start to its end; the drawer on the
// left. Every load starts after the first layout. On a phone the phone list stands in for the
// header, the panels and the summary; the client, the clock and the loads run all the same.

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

#include "app/common/bloc/timer_scheduler.h"
#include "app/common/mqtt/mqtt_client_manager.h"
#include "app/presentation/features/home/widgets/logout_widget.h"
#include "app/presentation/features/kds/widgets/kds_order_actions.h"
#include "app/presentation/kit/screen_base.h"

class QHBoxLayout;
class QStackedLayout;

namespace zelmora {

class KDSHistoryCompletedListWidget;
class KDSHoldOrderListWidget;
class KDSHomeHeaderWidget;
class KDSHomeSummaryWidget;
class KDSOrderDrawerActionWidget;
class KDSOrderListWidget;
class KdsConfigCubit;
class KdsHistoryCompletedBloc;
class KdsLeftDrawerActionWidget;
class KdsMobileHomeScreen;
class KdsOrderBloc;
class KdsOrderEventMixin;
class KdsTicketPrinter;
class PinVerifier;
class RouteTable;
class SettingCubit;
class SideMenuScaffold;
class TableCubit;
class TimeService;
class UserCubit;

struct KdsHomeDeps {
  std::shared_ptr<KdsOrderBloc> orders;
  std::shared_ptr<KdsHistoryCompletedBloc> history;
  std::shared_ptr<KdsConfigCubit> config;
  std::shared_ptr<TableCubit> tables;
  std::shared_ptr<UserCubit> user;
  std::shared_ptr<SettingCubit> setting;
  std::shared_ptr<KdsTicketPrinter> printer;
  std::shared_ptr<PinVerifier> pinVerifier;
  LogoutDeps logout;
  std::function<std::unique_ptr<MQTTClientManager>()> clientFactory;
  std::function<void(const QString& orderId)> notiNewOrder;
  std::shared_ptr<TimerScheduler> timers;  // the realtime retries; none: Qt timers
  TimeService* clock = nullptr;            // none: the process's service
};

class KDSHomeScreen final : public ScreenBase, public KdsActionDrawerHost {
  Q_OBJECT

 public:
  static constexpr double kOuterGap = 32;  // .w
  static constexpr double kInnerGap = 16;  // .w

  // `canGoBack`: opened over another screen (a back arrow instead of the menu).
  KDSHomeScreen(KdsHomeDeps deps, bool canGoBack, QWidget* parent = nullptr);
  ~KDSHomeScreen() override;

  KDSHomeHeaderWidget* header() const { return header_; }
  KDSHomeSummaryWidget* summary() const { return summary_; }
  KDSOrderListWidget* board() const { return board_; }
  KDSHoldOrderListWidget* holdList() const { return hold_; }
  KDSHistoryCompletedListWidget* historyList() const { return historyList_; }
  KdsLeftDrawerActionWidget* drawer() const { return drawer_; }
  KDSOrderDrawerActionWidget* actionDrawer() const { return actionDrawer_; }
  // Opens the actions drawer, or closes it and clears the selection.
  void toggleActionDrawer() override;
  SideMenuScaffold* scaffold() const { return scaffold_; }
  KdsOrderEventMixin* events() const { return events_; }
  const std::shared_ptr<KdsOrderBloc>& orders() const { return deps_.orders; }
  // Shown while the realtime link is down: new orders then wait for its retry.
  QWidget* linkBanner() const { return linkBanner_; }
  // The panel shown now; none on a phone.
  QWidget* currentPanel() const;
  // The phone's view, in place of the header, the panels and the summary; none on the desktop.
  KdsMobileHomeScreen* mobile() const { return mobile_; }

 private:
  void buildDesktop(bool canGoBack);
  void buildPhone(bool canGoBack);
  void afterFirstLayout();
  void placeSummary();
  void showPanel();

  KdsHomeDeps deps_;
  TimeService* clock_;
  KDSHomeHeaderWidget* header_ = nullptr;
  KDSHomeSummaryWidget* summary_ = nullptr;
  KDSOrderListWidget* board_ = nullptr;
  KDSHoldOrderListWidget* hold_ = nullptr;
  KDSHistoryCompletedListWidget* historyList_ = nullptr;
  KdsLeftDrawerActionWidget* drawer_;
  KdsMobileHomeScreen* mobile_ = nullptr;
  KDSOrderDrawerActionWidget* actionDrawer_ = nullptr;
  SideMenuScaffold* scaffold_ = nullptr;
  QHBoxLayout* row_ = nullptr;
  QWidget* main_ = nullptr;
  QStackedLayout* panels_ = nullptr;
  KdsOrderEventMixin* events_ = nullptr;
  QWidget* linkBanner_ = nullptr;
};

// The kitchen home over the locator's holders, a new order and history holder each, which close
// with it; none when the locator lacks one.
KDSHomeScreen* kdsHomeFromLocator(bool canGoBack);

// "/kds": a ServingOrderArgs, else the error page.
void registerKdsRoutes(RouteTable& table);

}  // namespace zelmora
