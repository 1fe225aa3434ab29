#pragma once

// "/inventory": the section's root. Until the section's services are registered it shows only
// the white folding cube; then the sidebar slot (closed at every opening) beside the section's
// own navigator, which opens at "/dashboard"; on the phone layout the nested section, opening at
// the menu page. Every page is built into the section (its
// navigator and route table) and finds the shared master-data holder through
// InventoryCubitScope, whose first lookup in an opening starts its loading.

#include <QCoro/QCoroTask>
#include <QtCore/QObject>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <vector>

#include "app/presentation/features/inventory/shell/inventory_routes.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/screen_base.h"

namespace zelmora {

class AnalyticsService;
class FoldingCube;
class InventoryCubit;
class InventorySidebarNotifier;
class InventorySideBarContentWidget;
class Navigator;
class ResizableSidebar;
class RouteObserver;
class TimedAnimation;
class TimerScheduler;

struct InventoryRootDeps {
  // Registers the section's services; none: the process's InventoryDI.
  std::function<QCoro::Task<>()> provide;
  // The shared holder; none: the locator's.
  std::function<std::shared_ptr<InventoryCubit>()> cubit;
  // The section's pages, outliving the screen; none: every page the "not available yet" one.
  const InventoryRoutes* routes = nullptr;
  std::shared_ptr<AnalyticsService> analytics;
  std::shared_ptr<TimerScheduler> timers;  // none: Qt timers
};

// The phone layout's section: the one inventory navigator, opening at the menu page "/", and a
// system back that does nothing anywhere inside (the menu page's back leaves the section).
class InventoryNestedScreen : public QWidget {
  Q_OBJECT

 public:
  explicit InventoryNestedScreen(QWidget* parent = nullptr);
  Navigator* navigator() const { return navigator_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  Navigator* navigator_;
};

class InventoryRootScreen : public ScreenBase, public SystemBackGuard {
  Q_OBJECT

 public:
  static constexpr int kSlotMs = 220;
  static inline const QString kScope = QStringLiteral("inventory");

  explicit InventoryRootScreen(InventoryRootDeps deps = {}, QWidget* parent = nullptr);
  ~InventoryRootScreen() override;

  bool isReady() const { return ready_; }
  FoldingCube* loader() const { return loader_; }
  InventorySidebarNotifier* sidebarNotifier() const { return notifier_; }
  QWidget* sidebarSlot() const { return slot_; }
  ResizableSidebar* sidebar() const { return sidebar_; }  // none while closed
  InventorySideBarContentWidget* sidebarContent() const { return content_; }
  Navigator* pageNavigator() const { return navigator_; }
  // The section its pages and menu move in; no navigator until ready.
  InventorySection section() const { return {navigator_, deps_.routes}; }
  InventoryNestedScreen* nested() const { return nested_; }  // the phone layout's
  // The phone layout refuses the system back for the whole section.
  bool interceptSystemBack() override { return nested_ != nullptr; }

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
  InventoryRoutes noPages_;
  bool ready_ = false;
  FoldingCube* loader_ = nullptr;
  InventorySidebarNotifier* notifier_ = nullptr;
  QWidget* slot_ = nullptr;
  ResizableSidebar* sidebar_ = nullptr;
  InventorySideBarContentWidget* content_ = nullptr;
  Navigator* navigator_ = nullptr;
  InventoryNestedScreen* nested_ = nullptr;
  TimedAnimation* slotAnimation_ = nullptr;
  int slotFrom_ = 0;
  int slotTo_ = 0;
  std::vector<std::shared_ptr<RouteObserver>> observers_;
  std::unique_ptr<RouteObserver> tabOrder_;
};

}  // namespace zelmora
