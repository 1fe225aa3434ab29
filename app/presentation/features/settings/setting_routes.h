#pragma once

#include <functional>

#include "app/presentation/features/settings/screens/setting_screen.h"

namespace zelmora {

class RouteTable;

// "/setting": no argument opens General; an argument that is not SettingScreenArgs shows the
// error page. `deps` is asked each time the page is built.
void registerSettingRoutes(RouteTable& table,
                           std::function<SettingScreenDeps()> deps = settingScreenDepsFromLocator);

}  // namespace zelmora
