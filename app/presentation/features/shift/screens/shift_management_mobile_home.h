#pragma once

// The phone home of "/shift-management": the app bar "Shift Management" whose back leaves the
// screen and whose menu button (or F10) opens the side drawer of cash actions, over one
// scrolling column of the current shift card, the folding summary report and the tip
// breakdown. Every action is the screen's own, as its tablet header runs it.

#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace zelmora {

class InkwellWidget;
class MainAppBar;
class MobileShiftSummaryReportWidget;
class ShiftManagementCubit;
class TimerScheduler;
struct SummaryPrintDeps;

using ListenFor = std::function<void(QObject* context, std::function<void()> changed)>;

struct ShiftMenuActions {
  std::function<bool()> hasCustomerStation;  // none: no "Open drawer"
  std::function<void()> openDrawer;
  // The header's rule: a staff-bank user is not given the count.
  std::function<bool()> cashCountHidden;
  std::function<void()> enterCashCount;
  std::function<void()> managerWithdraw;
  std::function<void()> purchasePayout;
  std::function<void()> closeBatch;
  ListenFor listenStations;  // the entries are listed again on each call
  ListenFor listenUser;
};

// The drawer's entries by name, in order, for these facts.
std::vector<QString> shiftMenuEntryNames(bool customerStation, bool cashCountHidden);

// The side drawer's entries: each closes the drawer (`close`), then runs its action.
class ShiftMenuDrawer : public QWidget {
  Q_OBJECT

 public:
  ShiftMenuDrawer(ShiftMenuActions actions, std::function<void()> close, QWidget* parent = nullptr);
  const std::vector<InkwellWidget*>& items() const { return items_; }
  // The entry of that name ("shiftMenuCashCount", ...); none when it is not listed.
  InkwellWidget* item(const QString& name) const;
  QStringList titles() const;

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void rebuild();

  ShiftMenuActions actions_;
  std::function<void()> close_;
  std::vector<InkwellWidget*> items_;
};

class ShiftManagementMobileHome : public QWidget {
  Q_OBJECT

 public:
  ShiftManagementMobileHome(std::shared_ptr<ShiftManagementCubit> holder,
                            std::shared_ptr<TimerScheduler> timers,
                            const SummaryPrintDeps& summaryPrint, std::function<void()> openHistory,
                            ShiftMenuActions actions, std::function<void()> leave,
                            QWidget* parent = nullptr);

  MainAppBar* appBar() const { return appBar_; }
  QWidget* drawerButton() const { return drawerButton_; }
  ShiftMenuDrawer* drawer() const { return drawer_; }
  bool isDrawerOpen() const;
  // Opens a closed drawer, closes an open one.
  void toggleDrawer();
  MobileShiftSummaryReportWidget* report() const { return report_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void placeDrawer();

  MainAppBar* appBar_;
  QWidget* drawerButton_;
  QWidget* barrier_;
  ShiftMenuDrawer* drawer_;
  MobileShiftSummaryReportWidget* report_;
};

}  // namespace zelmora
