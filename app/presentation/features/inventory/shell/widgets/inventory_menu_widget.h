#pragma once

// The inventory section's menu and the pieces around it: the menu of three groups, the
// sidebar's content ("Go back", the heading, the menu, the home row) and the page header.

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <memory>
#include <vector>

#include "app/presentation/features/inventory/shell/inventory_menu.h"
#include "app/presentation/features/inventory/shell/inventory_routes.h"
#include "app/presentation/kit/buttons.h"

namespace zelmora {

class ElidedLabel;
class InventoryMenuItemWidget;
class SidebarToggleButton;
class SvgIcon;
class TabletAppBar;
class ThemedLabel;
class TimedAnimation;
class TimerScheduler;

// The inactive entry's colour (7:1 on white); the active one uses the theme's primary orange
// on the design's accent at 10 %.
inline constexpr QRgb kInventoryMenuInactive = 0xFF4E5A65;
inline constexpr QRgb kInventoryMenuAccent = 0xFFFB7331;
inline constexpr QRgb kInventoryMenuActiveFill = 0x1AFB7331;

// One entry: icon, title on one line, arrow. An entry without a route is dimmed and inert.
class InventoryMenuItemWidget : public InkwellWidget {
  Q_OBJECT

 public:
  static constexpr int kChangeMs = 200;

  InventoryMenuItemWidget(InventoryMenu entry, bool active, std::function<void()> onTap,
                          std::shared_ptr<TimerScheduler> timers, QWidget* parent = nullptr);

  InventoryMenu entry() const { return entry_; }
  bool isActive() const { return active_; }
  void setActive(bool active);
  // 0 inactive, 1 active, in between while the change runs.
  double activeness() const;
  QColor contentColor() const;
  ThemedLabel* titleLabel() const { return title_; }
  void retranslate();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void follow();

  InventoryMenu entry_;
  bool active_;
  double shown_;
  std::shared_ptr<TimerScheduler> timers_;
  TimedAnimation* change_ = nullptr;
  SvgIcon* icon_;
  ThemedLabel* title_;
  SvgIcon* arrow_;
};

// A tap on an entry makes its page the only one of `section`.
class InventoryMenuWidget : public QWidget {
  Q_OBJECT

 public:
  explicit InventoryMenuWidget(InventorySection section,
                               std::shared_ptr<TimerScheduler> timers = {},
                               QWidget* parent = nullptr);

  const QString& currentRoute() const { return currentRoute_; }
  InventoryMenuItemWidget* item(InventoryMenu entry) const;
  const std::vector<InventoryMenuItemWidget*>& items() const { return items_; }
  // Whether `entry` is active for the current route (a prefix test).
  bool isRouteActive(InventoryMenu entry) const;

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void tap(InventoryMenu entry);
  void onNavigationComplete(const QString& route);
  void follow();

  InventorySection section_;
  QString currentRoute_;
  std::vector<ThemedLabel*> groupTitles_;
  std::vector<InventoryMenuItemWidget*> items_;
};

class InventorySideBarContentWidget : public QWidget {
  Q_OBJECT

 public:
  explicit InventorySideBarContentWidget(InventorySection section,
                                         std::shared_ptr<TimerScheduler> timers = {},
                                         QWidget* parent = nullptr);

  InkwellWidget* goBack() const { return goBack_; }  // none when the app's navigator can't pop
  InventoryMenuWidget* menu() const { return menu_; }
  InkwellWidget* homeButton() const { return home_; }
  // "Go back", the entries and the home row, in the order Tab visits them.
  std::vector<QWidget*> tabStops() const;

 protected:
  void changeEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void retranslate();

  InkwellWidget* goBack_ = nullptr;
  ThemedLabel* goBackText_ = nullptr;
  ThemedLabel* heading_;
  InventoryMenuWidget* menu_;
  InkwellWidget* home_;
  ThemedLabel* homeText_;
};

class AppBarIconButton;

// The header of every inventory page: the tablet app bar on white without a back button. On the
// desktop layout 72 high, compact, the sidebar toggle leading; on the phone the regular height
// with the menu button leading, which shows the menu page again with every other page removed.
class InventoryContentAppBar : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kHeight = 72;

  explicit InventoryContentAppBar(const QString& title, QWidget* parent = nullptr);
  QSize sizeHint() const override;
  TabletAppBar* appBar() const { return bar_; }
  SidebarToggleButton* toggle() const { return toggle_; }       // none on the phone
  AppBarIconButton* menuButton() const { return menuButton_; }  // none on the desktop

 private:
  TabletAppBar* bar_;
  SidebarToggleButton* toggle_ = nullptr;
  AppBarIconButton* menuButton_ = nullptr;
};

}  // namespace zelmora
