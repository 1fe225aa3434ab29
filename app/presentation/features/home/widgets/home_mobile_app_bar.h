#pragma once

// The phone sale screen's app bar (also the phone gift-card screen's): the side-menu button and,
// on "/home" for a user who may create orders, the quick-sale button; then at the end the order
// list, the online orders (highlighted while a new one waits, with their count) and the tables
// (highlighted while a table asks for help), thin separators between them.

#include <QtWidgets/QWidget>

#include <functional>
#include <memory>

namespace zelmora {

class AppBarIconButton;
class NotificationCubit;
class UserCubit;

struct HomeMobileAppBarDeps {
  std::shared_ptr<UserCubit> user;
  std::shared_ptr<NotificationCubit> notifications;  // none: no highlights or counts
  // The route the bar is on: the quick sale shows on "/home" only.
  QString routeName;
  std::function<void(QWidget* context)> openQuickSale;
  // The shortcuts; none: HomeActions.
  std::function<void(bool isOnlineOrder)> openOrders;
  std::function<void()> openTables;
};

class HomeMobileAppBar : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kHeight = 64;  // .w

  explicit HomeMobileAppBar(HomeMobileAppBarDeps deps, QWidget* parent = nullptr);

  AppBarIconButton* menuButton() const { return menu_; }
  AppBarIconButton* quickSaleButton() const { return quickSale_; }
  AppBarIconButton* ordersButton() const { return orders_; }
  AppBarIconButton* onlineOrdersButton() const { return onlineOrders_; }
  AppBarIconButton* tablesButton() const { return tables_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void renderUser();

  HomeMobileAppBarDeps deps_;
  AppBarIconButton* menu_;
  AppBarIconButton* quickSale_;
  AppBarIconButton* orders_;
  AppBarIconButton* onlineOrders_;
  AppBarIconButton* tables_;
};

}  // namespace zelmora
