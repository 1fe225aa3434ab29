#pragma once

// "/shift-management": the tablet app bar "Shift Management" (its back button leaves the whole
// screen) with the header's actions at its right, and a nested navigator as the body: "/" the
// home of three columns, "/history" and "/cash-count" inside the screen, any other name the
// error page. After its first layout the screen loads the current shop's shift and the
// cash-safe switch. The route's holder lives as long as the screen.

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <vector>

#include "app/presentation/features/shift/screens/shift_management_mobile_home.h"
#include "app/presentation/features/shift/widgets/close_batch_sheet.h"
#include "app/presentation/features/shift/widgets/manager_withdraw_sheet.h"
#include "app/presentation/features/shift/widgets/shift_summary_report_widget.h"
#include "app/presentation/kit/screen_base.h"

class QScrollArea;

namespace zelmora {

class AnalyticsService;
class ButtonContainer;
class Navigator;
class PinVerifier;
class PrinterDeviceBloc;
class Route;
class RouteObserver;
class RouteTable;
class ShiftManagementCubit;
class ShiftHistoryCubit;
class TabletAppBar;
class TimerScheduler;
struct RouteSettings;
struct StartPrintWithdrawalEvent;

// The cash drawer as the header sees it: whether some station prints customer receipts, a
// hook for station changes, and the drawer kick.
struct DrawerActions {
  std::function<bool()> hasCustomerStation;
  std::function<void(QObject* context, std::function<void()> changed)> listen;
  std::function<void()> openDrawer;
};
// Over the print holder; none: no drawer.
DrawerActions drawerActionsOf(std::shared_ptr<PrinterDeviceBloc> printers);

// The app bar's actions, right-aligned, scrolling sideways when narrow. "Open drawer" shows
// only while some station prints customer receipts; "Purchase Payout" and "Manager Withdraw"
// always.
class ShiftMgmHeaderWidget : public QWidget {
  Q_OBJECT

 public:
  explicit ShiftMgmHeaderWidget(DrawerActions drawer,
                                std::function<void(WithdrawalType)> onWithdraw = {},
                                QWidget* parent = nullptr);
  // "Enter cash count", hidden while `hidden` says so (asked again at each `listen` call).
  void setCashCount(std::function<void()> onTap, std::function<bool()> hidden,
                    std::function<void(QObject*, std::function<void()>)> listen);
  // "Close Batch", shown while `shown` says so (asked again at each `listen` call).
  void setCloseBatch(std::function<void()> onTap, std::function<bool()> shown,
                     std::function<void(QObject*, std::function<void()>)> listen);
  ButtonContainer* openDrawerButton() const { return openDrawer_; }
  ButtonContainer* closeBatchButton() const { return closeBatch_; }
  ButtonContainer* cashCountButton() const { return cashCount_; }
  ButtonContainer* purchasePayoutButton() const { return purchasePayout_; }
  ButtonContainer* managerWithdrawButton() const { return managerWithdraw_; }
  QSize sizeHint() const override;

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void render();
  void retranslateActions();

  DrawerActions drawer_;
  QScrollArea* scroll_;
  ButtonContainer* openDrawer_;
  ButtonContainer* cashCount_;
  std::function<void()> onCashCount_;
  std::function<bool()> cashCountHidden_;
  ButtonContainer* closeBatch_;
  std::function<void()> onCloseBatch_;
  std::function<bool()> closeBatchShown_;
  ButtonContainer* purchasePayout_;
  ButtonContainer* managerWithdraw_;
};

// What a manager withdrawal or purchase payout needs beyond the screen's holder.
struct WithdrawFlowDeps {
  std::shared_ptr<PinVerifier> verifier;
  std::function<Currency()> currency;  // none: dollars
  std::function<QString()> userName;   // the signed-in user's display name
  std::function<void(StartPrintWithdrawalEvent)> printVoucher;
  // Some shift-report station prints withdrawal vouchers by itself.
  std::function<bool()> autoVoucherStation;
  CashSafeQuestion ask;  // none: the dialog
};
// Over the print holder.
void withdrawPrintsOf(std::shared_ptr<PrinterDeviceBloc> printers, WithdrawFlowDeps& deps);

struct ShiftManagementScreenDeps {
  std::shared_ptr<ShiftManagementCubit> holder;  // the route's; closed with the screen
  std::function<QString()> shopId;               // the current shop's id, "" without one
  std::shared_ptr<AnalyticsService> analytics;   // may be null
  DrawerActions drawer;
  std::shared_ptr<TimerScheduler> timers;  // none: Qt timers
  SummaryPrintDeps summaryPrint;           // its isStaffBank also hides "Enter cash count"
  WithdrawFlowDeps withdraw;
  // Calls back when the signed-in user changes; none: never.
  std::function<void(QObject* context, std::function<void()> changed)> listenUser;
  // A new holder for each "/history" page; none: the page cannot open.
  std::function<std::shared_ptr<ShiftHistoryCubit>()> historyHolder;
  std::function<QString()> shopName;  // the current shop's name
  CloseBatchFlowDeps closeBatch;
  // Some method of the shop can close a batch; none: never. Asked again on each settings change.
  std::function<bool()> closeBatchShown;
  std::function<void(QObject* context, std::function<void()> changed)> listenSettings;
};

class ShiftManagementScreen : public ScreenBase {
  Q_OBJECT

 public:
  static inline const QString kScope = QStringLiteral("shift_management");

  explicit ShiftManagementScreen(ShiftManagementScreenDeps deps, QWidget* parent = nullptr);
  ~ShiftManagementScreen() override;

  Navigator* navigator() const { return navigator_; }
  TabletAppBar* appBar() const { return appBar_; }
  ShiftMgmHeaderWidget* header() const { return header_; }
  const ShiftManagementScreenDeps& deps() const { return deps_; }
  // The nested page of a name: "/" the home, the error page for a name it does not know.
  std::unique_ptr<Route> pageRoute(const RouteSettings& settings);
  // The header's "Manager Withdraw" and "Purchase Payout": the manager's check, the sheet, then
  // the success dialog beside the automatic voucher.
  void startWithdrawal(WithdrawalType type);
  // The nested "/history" page.
  void pushHistory();
  // A "/cash-count" page on top is taken off first; `onBack` runs however the page closes.
  void pushCashCount(std::function<void()> onBack);
  // "Enter cash count": the page, then the shift loaded again however it closed.
  void enterCashCount();
  // "Close Batch": the right, the method, the tips, the close.
  void closeBatch();
  // The phone drawer's entries over the same actions and rules.
  ShiftMenuActions menuActions();

 protected:
  void retranslate() override;

 private:
  void withdrawn(WithdrawalType type, const WithdrawResult& result);

  ShiftManagementScreenDeps deps_;
  TabletAppBar* appBar_ = nullptr;          // none on a phone
  ShiftMgmHeaderWidget* header_ = nullptr;  // none on a phone
  Navigator* navigator_;
  std::vector<std::shared_ptr<RouteObserver>> observers_;
};

// The home "/": the current shift over the sold-info card, the tip breakdown over the
// statistics, and the summary card. `openHistory`: the current shift's history button.
class ShiftManagementHomeScreen : public QWidget {
  Q_OBJECT

 public:
  ShiftManagementHomeScreen(std::shared_ptr<ShiftManagementCubit> holder,
                            std::shared_ptr<TimerScheduler> timers,
                            SummaryPrintDeps summaryPrint = {},
                            std::function<void()> openHistory = {}, QWidget* parent = nullptr);
};

// "/shift-management" with its holder from the service locator.
void registerShiftManagementRoutes(RouteTable& table);

}  // namespace zelmora
