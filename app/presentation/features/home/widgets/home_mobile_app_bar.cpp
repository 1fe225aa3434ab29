/*
 * Builds the top bar of the phone sale page: menu and quick sale at the left, orders, online
 * orders and tables at the right. Taps go to a callback from the dependencies; for the orders and
 * tables buttons an empty callback falls back to HomeActions, while the menu button talks to the
 * enclosing SideMenuScaffold. User state decides whether quick sale is visible, and notification
 * state drives the highlights and the badge.
 */
#include "app/presentation/features/home/widgets/home_mobile_app_bar.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>

#include "app/presentation/common/notification/notification_cubit.h"
#include "app/presentation/common/user/user_cubit.h"
#include "app/presentation/features/catalogue/widgets/product_actions.h"
#include "app/presentation/features/home/widgets/home_drawer_widget.h"
#include "app/presentation/kit/app_bar_buttons.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/routes/route_names.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"

using namespace Qt::Literals::StringLiterals;
using namespace zelmora::units;

namespace zelmora {

HomeMobileAppBar::HomeMobileAppBar(HomeMobileAppBarDeps deps, QWidget* parent)
    : QWidget(parent), deps_(std::move(deps)) {
  setObjectName(u"homeMobileAppBar"_s);
  setFixedHeight(Scale::px(Scale::w(kHeight)));
  auto* row = new QHBoxLayout(this);
  const int pad = Scale::px(16_w);
  row->setContentsMargins(pad, 0, pad, 0);
  row->setSpacing(Scale::px(8_w));

  menu_ = new AppBarIconButton({.icon = u"assets/icons/ic_drawable.svg"_s,
                                .onTap =
                                    [this] {
                                      // Opens the enclosing page's menu; never closes it.
                                      SideMenuScaffold* scaffold = SideMenuScaffold::of(this);
                                      // The scaffold is looked up at tap time, so the bar can be
                                      // built before it is placed in a page. Without a scaffold
                                      // above it, the tap does nothing.
                                      if (scaffold && !scaffold->isDrawerOpen())
                                        scaffold->openDrawer();
                                    },
                                .filled = true});
  menu_->setObjectName(u"mobileMenuButton"_s);
  menu_->setAccessibleName(kitText("main.menuManagement"));
  row->addWidget(menu_);
  quickSale_ = new AppBarIconButton({.icon = u"assets/icons/quick_sale.svg"_s,
                                     .onTap =
                                         [this] {
                                           // There is no fallback here: with no callback given,
                                           // the button does nothing.
                                           if (deps_.openQuickSale) deps_.openQuickSale(this);
                                         },
                                     .filled = true});
  quickSale_->setObjectName(u"mobileQuickSaleButton"_s);
  quickSale_->setAccessibleName(kitText("main.createQuicksaleItem"));
  row->addWidget(quickSale_);
  // Takes up the free width, which pushes the buttons added after it to the right edge.
  row->addStretch(1);

  // Shared by both order buttons, with false for POS orders and true for online ones. Each button
  // keeps its own copy, so the handlers outlive this local variable.
  auto openOrders = [this](bool online) {
    if (deps_.openOrders)
      deps_.openOrders(online);
    else
      HomeActions::navigateToPosOrder(online);
  };
  orders_ = new AppBarIconButton(
      {.icon = u"assets/icons/ic_computer.svg"_s, .onTap = [openOrders] { openOrders(false); }});
  orders_->setObjectName(u"mobileOrdersButton"_s);
  orders_->setAccessibleName(kitText("common.posOrders"));
  row->addWidget(orders_);
  row->addWidget(new SkeletonWidget);
  onlineOrders_ = new AppBarIconButton(
      {.icon = u"assets/icons/www.svg"_s, .onTap = [openOrders] { openOrders(true); }});
  onlineOrders_->setObjectName(u"mobileOnlineOrdersButton"_s);
  onlineOrders_->setAccessibleName(kitText("main.ecomOrders"));
  row->addWidget(onlineOrders_);
  row->addWidget(new SkeletonWidget);
  tables_ = new AppBarIconButton({.icon = u"assets/icons/restaurant_table.svg"_s, .onTap = [this] {
                                    if (deps_.openTables)
                                      deps_.openTables();
                                    else
                                      HomeActions::navigateToTable();
                                  }});
  tables_->setObjectName(u"mobileTablesButton"_s);
  tables_->setAccessibleName(kitText("common.tableManagement"));
  row->addWidget(tables_);

  // renderUser() must run even without a user cubit, because that is what hides the quick sale
  // button.
  if (deps_.user)
    bindState(this, *deps_.user, [this](const UserState&) { renderUser(); });
  else
    renderUser();
  if (deps_.notifications)
    bindState(this, *deps_.notifications, [this](const NotificationState& s) {
      // New orders and the count mark the online orders button, while a call for help marks the
      // tables button. Without a notification cubit none of these are set.
      onlineOrders_->setHighlighted(s.hasNewOrder);
      onlineOrders_->setBadge(s.countOnlineOrder);
      tables_->setHighlighted(s.needHelp);
    });
}

// Quick sale needs a signed-in user who may create orders and the home route. On another route it
// stays hidden whatever the user's rights. A change of user runs this again, so the button follows
// the rights of whoever is signed in.
void HomeMobileAppBar::renderUser() {
  const bool canCreate =
      deps_.user && deps_.user->state().user && deps_.user->state().user->canCreateOrder();
  quickSale_->setVisible(canCreate && deps_.routeName == RouteName::home);
}

void HomeMobileAppBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), color(AppColors::surface));
}

}  // namespace zelmora
