#pragma once

#include <functional>
#include <memory>

#include "app/presentation/features/home/screens/home_screen.h"

namespace zelmora {

class RouteTable;

// The sale screen's parts over the app-wide holders of the service locator, for this route's
// own layout holder.
HomeScreenDeps homeScreenDepsFromLocator(std::shared_ptr<HomeConfigCubit> homeConfig);

// "/home": a HomeArgs argument marks the first opening; the route makes its own layout holder
// (restored from the preferences) and closes it with the screen.
void registerHomeRoutes(RouteTable& table,
                        std::function<HomeScreenDeps(std::shared_ptr<HomeConfigCubit>)> deps =
                            homeScreenDepsFromLocator);

}  // namespace zelmora
