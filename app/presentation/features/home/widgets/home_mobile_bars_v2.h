#pragma once

// The menu-based phone sale screen's bars: the app bar (the side-menu button and, on "/home"
// for a user who may create orders, the quick sale, both filled) and the bottom bar of
// shortcuts (the order list, the online orders with their count and highlight, the tables with
// the help highlight), each an equal share of the width.

#include <QtWidgets/QWidget>

#include <functional>
#include <memory>

namespace zelmora {

class AppBarIconButton;
class NotificationCubit;
class UserCubit;

struct HomeMobileAppBarV2Deps {
  std::shared_ptr<UserCubit> user;
  QString routeName;  // the quick sale shows on "/home" only
  std::function<void(QWidget* context)> openQuickSale;
};

class HomeMobileAppBarV2 : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kHeight = 48;  // .w

  explicit HomeMobileAppBarV2(HomeMobileAppBarV2Deps deps, QWidget* parent = nullptr);
  AppBarIconButton* menuButton() const { return menu_; }
  AppBarIconButton* quickSaleButton() const { return quickSale_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void renderUser();

  HomeMobileAppBarV2Deps deps_;
  AppBarIconButton* menu_;
  AppBarIconButton* quickSale_;
};

struct BottomNavigationBarDeps {
  std::shared_ptr<NotificationCubit> notifications;  // none: no highlights or counts
  // The shortcuts; none: HomeActions.
  std::function<void(bool isOnlineOrder)> openOrders;
  std::function<void()> openTables;
};

class BottomNavigationBarWidget : public QWidget {
  Q_OBJECT

 public:
  explicit BottomNavigationBarWidget(BottomNavigationBarDeps deps, QWidget* parent = nullptr);
  AppBarIconButton* ordersButton() const { return orders_; }
  AppBarIconButton* onlineOrdersButton() const { return onlineOrders_; }
  AppBarIconButton* tablesButton() const { return tables_; }

 protected:
  void changeEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void retranslate();

  BottomNavigationBarDeps deps_;
  AppBarIconButton* orders_;
  AppBarIconButton* onlineOrders_;
  AppBarIconButton* tables_;
};

}  // namespace zelmora
