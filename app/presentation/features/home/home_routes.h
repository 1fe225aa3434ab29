#pragma once

#include <functional>
#include <memory>

#include "app/presentation/features/home/screens/home_screen.h"

namespace zelmora {

class RouteTable;
struct HomeDrawerDeps;
struct MobileHomeDeps;
struct SaleHolders;

// The sale screen's parts over the app-wide holders of the service locator, for this route's
// own layout holder.
HomeScreenDeps homeScreenDepsFromLocator(std::shared_ptr<HomeConfigCubit> homeConfig);

// The phone sale screen's parts over `holders`, with the side menu `drawer` (none: no menu).
MobileHomeDeps mobileHomeDepsFromLocator(SaleHolders holders, std::function<QWidget*()> drawer);

// The side menu over the app-wide holders, without a layout holder (its mode entries then do
// nothing), for the screens outside "/home" that show it.
HomeDrawerDeps homeDrawerDepsFromLocator();
QWidget* homeDrawerFromLocator();

// A new layout holder from the service locator.
std::shared_ptr<HomeConfigCubit> homeConfigFromLocator();

// "/home" and "/chooseProduct" (the phone sale screen in choose-product mode). "/home": a
// HomeArgs argument marks the first opening. On the desktop the route makes its own
// layout holder (restored from the preferences) and closes it with the screen; in the phone
// layout `newHomeConfig` gives the root's one holder, which the route neither restores nor closes.
void registerHomeRoutes(
    RouteTable& table,
    std::function<HomeScreenDeps(std::shared_ptr<HomeConfigCubit>)> deps =
        homeScreenDepsFromLocator,
    std::function<std::shared_ptr<HomeConfigCubit>()> newHomeConfig = homeConfigFromLocator);

}  // namespace zelmora
