#pragma once

// The waiter's serving screen of "/servingOrder": the header (menu or back, the tab bar, the
// unserved and delayed counts, "Clear all" and a turning "Refresh") over the three tab views,
// kept built, the current tab's shown. Its own realtime client on the shop's order topic keeps
// it current; the holder reloads every five minutes besides.

#include <QtCore/QTimer>

#include <functional>
#include <memory>

#include "app/common/bloc/timer_scheduler.h"
#include "app/presentation/app/shop_topic_link.h"
#include "app/presentation/kit/screen_base.h"

class QStackedLayout;

namespace zelmora {

class ButtonContainer;
class CountListWidget;
class KdsTicketPrinter;
class RouteTable;
class ServingOrderBloc;
class ServingOrderRealtime;
class ServingTabOrderWidget;
class ServingTabItemWidget;
class ServingTabTableWidget;
class SideMenuScaffold;
class TabPrimaryWidget;

// The refresh icon, turning while `turning` is set.
class TurningIcon final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kTurnMs = 1000;
  TurningIcon(const QString& asset, int side, QColor tint, QWidget* parent = nullptr);
  void setTurning(bool on);
  bool isTurning() const { return timer_.isActive(); }
  QSize sizeHint() const override { return {side_, side_}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString asset_;
  int side_;
  QColor tint_;
  double angle_ = 0;
  QTimer timer_;
};

struct ServingOrderHeaderDeps {
  std::shared_ptr<ServingOrderBloc> bloc;
  std::function<void(const QString& tabKey)> fetchTabOrder;
  std::shared_ptr<TimerScheduler> timers;  // none: Qt timers
};

class ServingOrderHeaderWidget final : public ScreenBase {
  Q_OBJECT

 public:
  static constexpr QRgb kClearInk = 0xFFEE6227;
  static constexpr QRgb kClearFace = 0xFFFDEFE9;
  static constexpr int kStopAfterMs = 500;

  ServingOrderHeaderWidget(bool isRootScreen, ServingOrderHeaderDeps deps,
                           QWidget* parent = nullptr);
  ~ServingOrderHeaderWidget() override;

  QWidget* menuButton() const { return menu_; }
  QWidget* backButton() const { return back_; }
  TabPrimaryWidget* tabs() const { return tabs_; }
  CountListWidget* counts() const { return counts_; }
  ButtonContainer* clearAllButton() const { return clearAll_; }
  ButtonContainer* refreshButton() const { return refresh_; }
  bool isRefreshTurning() const { return refreshIcon_->isTurning(); }
  int builds() const { return builds_; }
  // The header's tab stops in order.
  std::vector<QWidget*> tabStops() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void refreshOrder();
  void onConfirmClear();
  void onClear();
  void renderCounts();
  void onStatuses(bool anyLoading);
  QString currentTabKey() const;

  ServingOrderHeaderDeps deps_;
  QWidget* menu_ = nullptr;
  QWidget* back_ = nullptr;
  TabPrimaryWidget* tabs_;
  CountListWidget* counts_ = nullptr;
  ButtonContainer* clearAll_;
  ButtonContainer* refresh_;
  TurningIcon* refreshIcon_;
  TimerHandle stop_;
  int builds_ = 0;
};

struct ServingOrderScreenDeps {
  std::shared_ptr<ServingOrderBloc> bloc;
  std::shared_ptr<KdsTicketPrinter> printer;
  std::function<QString()> shopId;  // empty without a shop
  std::function<void(const QString& orderId)> notiNewOrder;
  ShopTopicLinkDeps link;            // no client factory: no realtime
  std::function<QWidget*()> drawer;  // the root screen's side menu
  // A phone shows the kitchen home in place of the header and tabs (`canGoBack` its back arrow);
  // the screen's client and loads run behind it all the same. None: the tabs.
  std::function<QWidget*(bool canGoBack)> kitchen;
  std::shared_ptr<TimerScheduler> timers;  // none: Qt timers
  std::function<qint64()> animationMs;     // none: a monotonic timer
};

class ServingOrderScreen final : public ScreenBase {
  Q_OBJECT

 public:
  ServingOrderScreen(ServingOrderScreenDeps deps, bool isRootScreen, QWidget* parent = nullptr);
  ~ServingOrderScreen() override;

  ServingOrderHeaderWidget* header() const { return header_; }
  ServingTabOrderWidget* orderTab() const { return orderTab_; }
  ServingTabTableWidget* tableTab() const { return tableTab_; }
  ServingTabItemWidget* itemTab() const { return itemTab_; }
  // The tab view shown now (by orders, by tables, by items).
  int shownTab() const;
  QWidget* tabView(int index) const;
  ServingOrderRealtime& realtime() const { return *realtime_; }
  SideMenuScaffold* scaffold() const { return scaffold_; }
  // Shown while the realtime link is down: new orders then wait for its retry.
  QWidget* linkBanner() const { return linkBanner_; }
  // The kitchen home a phone shows; none with the tabs.
  QWidget* kitchen() const { return kitchen_; }

 protected:
  QWidget* firstFocus() override;

 private:
  void afterFirstLayout();
  void buildTabs(bool isRootScreen);
  void chainFocus();

  ServingOrderScreenDeps deps_;
  std::unique_ptr<ServingOrderRealtime> realtime_;
  SideMenuScaffold* scaffold_ = nullptr;
  ServingOrderHeaderWidget* header_ = nullptr;
  QStackedLayout* tabsStack_ = nullptr;
  ServingTabOrderWidget* orderTab_ = nullptr;
  ServingTabTableWidget* tableTab_ = nullptr;
  ServingTabItemWidget* itemTab_ = nullptr;
  QWidget* linkBanner_ = nullptr;
  QWidget* kitchen_ = nullptr;
};

// "/servingOrder": a ServingOrderArgs argument, else the error screen; a new ServingOrderBloc
// from the locator, closed with the page.
void registerServingOrderRoutes(RouteTable& table);

}  // namespace zelmora
