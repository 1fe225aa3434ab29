#pragma once

#include <functional>

#include "app/presentation/features/catalogue/cart/screens/cart_screen.h"

namespace zelmora {

class RouteTable;
struct SaleHolders;

// The sale screens' shared holders from the service locator (the catalogue and the settings
// required, the rest when registered); a route adds its own customer list.
SaleHolders saleHoldersFromLocator();

// The phone cart's parts over the app-wide holders of the service locator, the route's own
// customer list among them.
CartScreenDeps cartScreenDepsFromLocator(const SaleHolders& holders);

// "/cart": an optional CartArgs (absent: both flags off). The sale cart builds CartScreen with
// the route's own CustomerBloc and CrmCustomerListBloc (its first page and the tiers loaded at
// once), both closed with the screen. The gift-card cart is not built yet: that flag shows the
// "not available yet" page.
// "/editOrder": the phone editor of the order OrderBloc holds, with its own CustomerBloc and
// CrmCustomerListBloc as "/cart" has them; an OrderEditArgs marks an edit from payment.
void registerCartRoutes(RouteTable& table);

}  // namespace zelmora
