/*
 * Builds the phone sale screen's two bars: a top row with the menu and quick-sale buttons, and a
 * bottom row of three equal shortcuts. Taps go out through the callbacks in the deps structs, and
 * the bottom shortcuts fall back to HomeActions when none is given. State comes in the other way,
 * from the user cubit to the quick sale's visibility and from the notification cubit to the
 * highlights and the badge. The buttons have to exist before the bindings are made, since the
 * handlers write to them directly.
 */
#include "app/presentation/features/home/widgets/home_mobile_bars_v2.h"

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

HomeMobileAppBarV2::HomeMobileAppBarV2(HomeMobileAppBarV2Deps deps, QWidget* parent)
    : QWidget(parent), deps_(std::move(deps)) {
  setObjectName(u"homeMobileAppBarV2"_s);
  setFixedHeight(Scale::px(Scale::w(kHeight)));
  auto* row = new QHBoxLayout(this);
  const int pad = Scale::px(16_w);
  row->setContentsMargins(pad, 0, pad, 0);
  menu_ = new AppBarIconButton({.icon = u"assets/icons/ic_drawable.svg"_s,
                                .onTap =
                                    [this] {
                                      // The scaffold is looked up on each tap, so the bar may be
                                      // built before it is placed in one. With no scaffold found,
                                      // or with the drawer already open, the tap does nothing.
                                      SideMenuScaffold* scaffold = SideMenuScaffold::of(this);
                                      if (scaffold && !scaffold->isDrawerOpen())
                                        scaffold->openDrawer();
                                    },
                                .filled = true});
  menu_->setObjectName(u"mobileMenuButton"_s);
  menu_->setAccessibleName(kitText("main.menuManagement"));
  row->addWidget(menu_);
  row->addStretch(1);
  quickSale_ = new AppBarIconButton({.icon = u"assets/icons/quick_sale.svg"_s,
                                     .onTap =
                                         [this] {
                                           if (deps_.openQuickSale) deps_.openQuickSale(this);
                                         },
                                     .filled = true});
  quickSale_->setObjectName(u"mobileQuickSaleButton"_s);
  quickSale_->setAccessibleName(kitText("main.createQuicksaleItem"));
  row->addWidget(quickSale_);
  // With a user cubit the visibility follows its state. Without one nothing would call
  // renderUser(), so it runs once here and hides the button.
  if (deps_.user)
    bindState(this, *deps_.user, [this](const UserState&) { renderUser(); });
  else
    renderUser();
}

// The quick sale needs a cubit, a user in its state, that user's right to create orders, and the
// home route. A user with the right gets no button on another route, and neither does a missing
// user on the home route.
void HomeMobileAppBarV2::renderUser() {
  const bool canCreate =
      deps_.user && deps_.user->state().user && deps_.user->state().user->canCreateOrder();
  quickSale_->setVisible(canCreate && deps_.routeName == RouteName::home);
}

void HomeMobileAppBarV2::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), color(AppColors::surface));
}

BottomNavigationBarWidget::BottomNavigationBarWidget(BottomNavigationBarDeps deps, QWidget* parent)
    : QWidget(parent), deps_(std::move(deps)) {
  setObjectName(u"bottomNavigationBar"_s);
  auto* row = new QHBoxLayout(this);
  const int pad = Scale::px(8_w);
  row->setContentsMargins(pad, pad, pad, pad);
  row->setSpacing(pad);
  // Serves both order buttons: false opens the order list, true the online orders. It is copied
  // into each onTap because this local is gone by the time a button is tapped.
  auto openOrders = [this](bool online) {
    if (deps_.openOrders)
      deps_.openOrders(online);
    else
      HomeActions::navigateToPosOrder(online);
  };
  orders_ = new AppBarIconButton({.look = AppBarIconButton::Look::bottomBar,
                                  .icon = u"assets/icons/ic_computer.svg"_s,
                                  .onTap = [openOrders] { openOrders(false); }});
  orders_->setObjectName(u"bottomOrdersButton"_s);
  onlineOrders_ = new AppBarIconButton({.look = AppBarIconButton::Look::bottomBar,
                                        .icon = u"assets/icons/www.svg"_s,
                                        .onTap = [openOrders] { openOrders(true); }});
  onlineOrders_->setObjectName(u"bottomOnlineOrdersButton"_s);
  tables_ = new AppBarIconButton({.look = AppBarIconButton::Look::bottomBar,
                                  .icon = u"assets/icons/restaurant_table.svg"_s,
                                  .onTap = [this] {
                                    if (deps_.openTables)
                                      deps_.openTables();
                                    else
                                      HomeActions::navigateToTable();
                                  }});
  tables_->setObjectName(u"bottomTablesButton"_s);
  for (AppBarIconButton* button : {orders_, onlineOrders_, tables_}) row->addWidget(button, 1);
  // Sets the first texts through the three button pointers, so it must come after all of them are
  // created.
  retranslate();
  // For example, hasNewOrder true, countOnlineOrder 3 and needHelp false highlight the online
  // button, pass 3 to its badge and leave the tables button plain.
  if (deps_.notifications)
    bindState(this, *deps_.notifications, [this](const NotificationState& s) {
      onlineOrders_->setHighlighted(s.hasNewOrder);
      onlineOrders_->setBadge(s.countOnlineOrder);
      tables_->setHighlighted(s.needHelp);
    });
}

void BottomNavigationBarWidget::retranslate() {
  const std::pair<AppBarIconButton*, const char*> labels[] = {{orders_, "common.posOrders"},
                                                              {onlineOrders_, "main.onlineOrders"},
                                                              {tables_, "common.tableManagement"}};
  for (const auto& [button, key] : labels) {
    button->setLabel(kitText(key));
    button->setAccessibleName(kitText(key));
  }
}

// The buttons hold text that kitText() has already resolved, so a language switch has to fetch and
// set it again.
void BottomNavigationBarWidget::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::LanguageChange) retranslate();
}

void BottomNavigationBarWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::white);
}

}  // namespace zelmora
