#pragma once

// "/inventory": the section's root. Until the section's services are registered it shows only
// the white folding cube; then the sidebar slot (closed at every opening) beside the section's
// own navigator, which opens at "/dashboard". Every page below finds the shared master-data
// holder through InventoryCubitScope, whose first lookup in an opening starts its loading.

#include <QCoro/QCoroTask>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <vector>

#include "app/presentation/kit/screen_base.h"

namespace zelmora {

class AnalyticsService;
class FoldingCube;
class InventoryCubit;
class InventoryRoutes;
class InventorySidebarNotifier;
class InventorySideBarContentWidget;
class Navigator;
class ResizableSidebar;
class RouteObserver;
class TimedAnimation;
class TimerScheduler;

// Hands the pages of one opening the shared holder; its first lookup starts `init`.
class InventoryCubitScope : public QObject {
  Q_OBJECT

 public:
  InventoryCubitScope(std::function<std::shared_ptr<InventoryCubit>()> cubit, QWidget* scope);

  // The holder of the nearest scope above `widget`; none outside the section.
  static std::shared_ptr<InventoryCubit> of(const QWidget* widget);
  std::shared_ptr<InventoryCubit> cubit();
  bool started() const { return started_; }

 private:
  std::function<std::shared_ptr<InventoryCubit>()> make_;
  std::shared_ptr<InventoryCubit> cubit_;
  bool started_ = false;
};

struct InventoryRootDeps {
  // Registers the section's services; none: the process's InventoryDI.
  std::function<QCoro::Task<>()> provide;
  // The shared holder; none: the locator's.
  std::function<std::shared_ptr<InventoryCubit>()> cubit;
  const InventoryRoutes* routes = nullptr;  // none: InventoryRoutes::instance()
  std::shared_ptr<AnalyticsService> analytics;
  std::shared_ptr<TimerScheduler> timers;  // none: Qt timers
};

class InventoryRootScreen : public ScreenBase {
  Q_OBJECT

 public:
  static constexpr int kSlotMs = 220;
  static inline const QString kScope = QStringLiteral("inventory");

  explicit InventoryRootScreen(InventoryRootDeps deps = {}, QWidget* parent = nullptr);
  ~InventoryRootScreen() override;

  // The inventory navigator of the section shown now; none without one.
  static Navigator* navigator();
  // The route table of the section shown now (the process's table without one).
  static const InventoryRoutes& routes();

  bool isReady() const { return ready_; }
  FoldingCube* loader() const { return loader_; }
  InventorySidebarNotifier* sidebarNotifier() const { return notifier_; }
  QWidget* sidebarSlot() const { return slot_; }
  ResizableSidebar* sidebar() const { return sidebar_; }  // none while closed
  InventorySideBarContentWidget* sidebarContent() const { return content_; }
  Navigator* pageNavigator() const { return navigator_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void becomeReady();
  void showFailure();
  void setSidebarOpen(bool open);
  void animateSlotTo(int width);
  // Tab goes from the page's sidebar toggle into the sidebar, then back to the page.
  void orderTabs();

  InventoryRootDeps deps_;
  static QPointer<InventoryRootScreen> current_;
  bool ready_ = false;
  FoldingCube* loader_ = nullptr;
  InventorySidebarNotifier* notifier_ = nullptr;
  QWidget* slot_ = nullptr;
  ResizableSidebar* sidebar_ = nullptr;
  InventorySideBarContentWidget* content_ = nullptr;
  Navigator* navigator_ = nullptr;
  TimedAnimation* slotAnimation_ = nullptr;
  int slotFrom_ = 0;
  int slotTo_ = 0;
  std::vector<std::shared_ptr<RouteObserver>> observers_;
  std::unique_ptr<RouteObserver> tabOrder_;
};

}  // namespace zelmora
